// @ts-check
// What every download shares: handing bytes to the browser as a file, and
// the PDF writer (pdf.js, pdf-lib and its fontkit bundled) with the face
// its words are set in, DejaVu Sans as the book sets them, fetched the
// first time a PDF is asked for: the page's first load goes without both.

/**
 * Hands `bytes` to the browser as a download named `name`.
 * @param {Uint8Array<ArrayBuffer>} bytes
 * @param {string} name
 * @param {string} type
 */
export function save(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], {type}));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

/** @param {unknown} failure */
export const messageOf = (failure) => (failure instanceof Error ? failure.message : String(failure));

/** @typedef {typeof import('../pdf/sheet_pdf.js')} PdfWriter */
/** @type {Promise<[PdfWriter, ArrayBuffer]> | null} */
let pdfParts = null;

export function loadPdfParts() {
  if (pdfParts === null) {
    const script = new URL('pdf.js', import.meta.url).href;
    pdfParts = Promise.all([
      /** @type {Promise<PdfWriter>} */ (import(script)),
      fetch('DejaVuSans.ttf').then((answer) => {
        if (!answer.ok) throw new Error(`the face did not load (${answer.status})`);
        return answer.arrayBuffer();
      }),
    ]);
    pdfParts.catch(() => { pdfParts = null; });
  }
  return pdfParts;
}
