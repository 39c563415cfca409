// @ts-check
// Sheets as a PDF, as the book writes its sheets: each sheet a page of its
// paper's size, its pictures 1-bit images at 300 dpi, its words text set in
// DejaVu Sans, embedded as a subset, so that they can be searched and
// copied. pdf-lib writes the file and @pdf-lib/fontkit reads the face; this
// script is bundled on its own (pdf.js) and loaded only when a PDF is asked
// for, so the page's first load goes without it.
import fontkit from '@pdf-lib/fontkit';
import {PDFDocument, popGraphicsState, pushGraphicsState,
        concatTransformationMatrix, drawObject} from 'pdf-lib';

const kPointsPerInch = 72;

/**
 * @typedef {{dots: Uint8Array, width: number, height: number, rowBytes: number,
 *            left: number, top: number}} Picture
 * @typedef {{text: string, left: number, baseline: number, size: number}} Text
 * @typedef {{pictures: Picture[], texts: Text[],
 *            points: {width: number, height: number}}} PdfSheet
 */

/**
 * The picture's dots as an image of the document: rows of whole bytes, a
 * set bit black, compressed.
 * @param {PDFDocument} document
 * @param {Picture} picture
 */
function pictureImage(document, picture) {
  const stream = document.context.flateStream(picture.dots, {
    Type: 'XObject',
    Subtype: 'Image',
    Width: picture.width,
    Height: picture.height,
    ColorSpace: 'DeviceGray',
    BitsPerComponent: 1,
    // A set bit is black: the grey scale read the other way round.
    Decode: [1, 0],
  });
  return document.context.register(stream);
}

/**
 * The embedded face's name as a subset's is given: six capitals, then
 * "+DejaVuSans". The capitals tell this file's subset from another's: they
 * are drawn from the file's title, so the same sheets give the same file.
 * @param {string} title
 */
function subsetName(title) {
  let hash = 2166136261;
  for (const unit of title) hash = Math.imul(hash ^ (unit.codePointAt(0) ?? 0), 16777619) >>> 0;
  let tag = '';
  for (let n = 0; n < 6; n++, hash = Math.floor(hash / 26)) tag += String.fromCharCode(65 + hash % 26);
  return `${tag}+DejaVuSans`;
}

/**
 * A PDF being written, a sheet at a time, so that only the sheet being
 * added is held as dots: each picture is compressed as it comes. `face`:
 * the face's TrueType file; `dotsPerInch`: the sheets' dots' (300).
 * @param {ArrayBuffer} face
 * @param {number} dotsPerInch
 * @param {string} title
 */
export async function pdfWriter(face, dotsPerInch, title) {
  const document = await PDFDocument.create();
  document.registerFontkit(fontkit);
  document.setTitle(title);
  document.setCreator('tamblo');
  document.setProducer('tamblo');
  const font = await document.embedFont(face, {subset: true, customName: subsetName(title)});
  const points = (/** @type {number} */ dots) => dots * kPointsPerInch / dotsPerInch;
  return {
    /** @param {PdfSheet} sheet */
    add(sheet) {
      const page = document.addPage([sheet.points.width, sheet.points.height]);
      const top = sheet.points.height;
      sheet.pictures.forEach((picture, n) => {
        const name = page.node.newXObject(`Picture${n}`, pictureImage(document, picture));
        page.pushOperators(
          pushGraphicsState(),
          concatTransformationMatrix(points(picture.width), 0, 0, points(picture.height),
                                     points(picture.left),
                                     top - points(picture.top + picture.height)),
          drawObject(name),
          popGraphicsState());
      });
      for (const text of sheet.texts) {
        // The book sets each line from its origin rounded to the nearest dot.
        page.drawText(text.text, {x: points(Math.round(text.left)),
                                  y: top - points(Math.round(text.baseline)),
                                  size: points(text.size), font});
      }
    },
    /** The file's bytes, once every sheet is in. */
    save: () => document.save(),
  };
}
