// @ts-check
// The files: the PCL file, the book's page without labels exactly as
// tamblo-book --layout=program --no-labels writes it for the size and view
// shown (no label, no Start and Finish); the PNG and the PDF, the sheet as it
// prints; and the book's sets.
import {choices, constants, isProgramPage, state} from './choices.js';
import {clearFailure, element, inputBox, selectBox, showFailure} from './dom.js';
import {utf8} from './seed_bytes.js';
import {prepareSheet, sheetDots, shownPage} from './view.js';
import {ask} from './worker_client.js';

/** @typedef {import('../tamblo_web').PageOptions} PageOptions */
/** @typedef {import('./choices.js').PageChoice} PageChoice */
/** @typedef {import('../tamblo_web').SetOptions} SetOptions */

/**
 * Hands `bytes` to the browser as a download named `name`.
 * @param {Uint8Array<ArrayBuffer>} bytes
 * @param {string} name
 * @param {string} type
 */
function save(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], {type}));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

/**
 * "tamblo-abc", then the size and the view where they are not the
 * program's, and the kind of page: "tamblo-abc-12x9-60deg-plan-answer".
 * @param {PageChoice} options
 */
function fileStem(options) {
  const {program} = choices();
  const safe = Array.from(options.seed, (b) => /[A-Za-z0-9]/.test(String.fromCharCode(b))
      ? String.fromCharCode(b) : '_').join('');
  let stem = `tamblo-${safe || 'empty'}`;
  if (options.columns !== program.columns || options.rows !== program.rows) {
    stem += `-${options.columns}x${options.rows}`;
  }
  if (options.elevation !== program.elevation) stem += `-${options.elevation}deg`;
  return stem + (options.plan ? '-plan' : '') + (options.answer ? '-answer' : '');
}

/**
 * The options of the page shown, with `changes`.
 * @param {Partial<PageChoice>} changes
 * @returns {PageChoice | null}
 */
function shownOptions(changes) {
  const shown = shownPage();
  if (shown === null) return null;
  const {seed, columns, rows, elevation, answer, plan, doors} = shown;
  return {seed, columns, rows, elevation, answer, plan, doors, ...changes};
}

/** @param {unknown} failure */
const messageOf = (failure) => (failure instanceof Error ? failure.message : String(failure));

/**
 * The puzzle of the page shown, to print: with the program's maze and
 * view, the program's own file of the seed, TAMBLO.LST.
 */
export async function savePcl() {
  const shown = shownPage();
  const options = shownOptions({answer: false, doors: false});
  if (shown === null || options === null) return;
  try {
    const {pcl} = shown.answer ? await ask('pcl', {options}) : shown;
    save(pcl, isProgramPage(options) ? 'TAMBLO.LST' : `${fileStem(options)}.lst`,
         'application/vnd.hp-pcl');
  } catch (failure) {
    showFailure('The PCL page could not be made: ' + messageOf(failure));
  }
}

/** The sheet of the page shown, as it prints: label, marks, answer and all. */
export async function savePng() {
  const options = shownOptions({});
  if (options === null) return;
  try {
    if ((await prepareSheet()) === null) return;
    const image = sheetDots();
    const {png} = await ask('png', {image}, [image.dots.buffer]);
    save(png, `${fileStem(options)}.png`, 'image/png');
  } catch (failure) {
    showFailure('The PNG could not be made: ' + messageOf(failure));
  }
}

// The PDF writer (pdf.js, pdf-lib and its fontkit bundled) and the face its
// words are set in, DejaVu Sans as the book sets them, fetched the first
// time a PDF is asked for: the page's first load goes without both.
/** @typedef {typeof import('../pdf/sheet_pdf.js')} PdfWriter */
/** @type {Promise<[PdfWriter, ArrayBuffer]> | null} */
let pdfParts = null;

function loadPdfParts() {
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

/**
 * The paper's size in points, as the module lists it.
 * @param {string} name
 */
function paperPoints(name) {
  const paper = constants().papers.find((known) => known.name === name);
  if (paper === undefined) throw new Error(`the page offers no paper "${name}"`);
  return paper.points;
}

/** The sheet of the page shown as a PDF, as it prints. */
export async function savePdf() {
  const options = shownOptions({});
  if (options === null) return;
  try {
    const sheet = await prepareSheet();
    if (sheet === null) return;
    const [{sheetsPdf}, face] = await loadPdfParts();
    const points = paperPoints(selectBox('paper').value);
    const title = sheet.texts[0]?.text ?? 'tamblo';
    const pdf = await sheetsPdf([{...sheet, points}], face, constants().page.dotsPerInch, title);
    save(new Uint8Array(pdf), `${fileStem(options)}.pdf`, 'application/pdf');
  } catch (failure) {
    showFailure('The PDF could not be made: ' + messageOf(failure));
  }
}

/**
 * The lines of the set's box, each taken as the program takes a line;
 * empty lines are skipped, as the book skips them in a file of seeds.
 */
async function setSeeds() {
  const lines = element('set-seeds', HTMLTextAreaElement).value.split('\n')
      .filter((line) => line !== '' && line !== '\r');
  const seeds = [];
  for (const line of lines) seeds.push((await ask('take', {line: utf8.encode(line)})).seed);
  return seeds;
}

/**
 * The set's choices: the size and view shown, and the set's own boxes.
 * @returns {SetOptions}
 */
function setOptions() {
  const {columns, rows, elevation} = shownPage() ?? state;
  const puzzles = /** @type {SetOptions['puzzles']} */ (selectBox('set-puzzles').value);
  return {columns, rows, elevation, puzzles, answers: inputBox('set-answers').checked,
          plans: inputBox('set-plans').checked, interleaved: inputBox('set-interleaved').checked};
}

/**
 * The book's set of the seeds listed, with the size and view shown.
 * @param {SubmitEvent} event
 */
export async function saveSet(event) {
  event.preventDefault();
  const seeds = await setSeeds();
  if (seeds.length === 0) {
    showFailure('The set has no seeds: write one a line.');
    return;
  }
  try {
    const {pcl} = await ask('set', {seeds, options: setOptions()});
    clearFailure();
    save(pcl, 'tamblo-set.lst', 'application/vnd.hp-pcl');
  } catch (failure) {
    showFailure('The set could not be drawn: ' + messageOf(failure));
  }
}
