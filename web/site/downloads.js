// @ts-check
// The files: the PCL file, the book's page without labels exactly as
// tamblo-book --layout=program --no-labels writes it for the size and view
// shown (no label, no Start and Finish); the PNG and the PDF, the sheet as it
// prints; and the book's sets.
import {choices, constants, isProgramPage, state} from './choices.js';
import {randomSeed} from './controls.js';
import {anyElement, clearFailure, element, inputBox, selectBox, showFailure} from './dom.js';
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

/** The sheet of the page shown as a PDF, as it prints. */
export async function savePdf() {
  const options = shownOptions({});
  if (options === null) return;
  try {
    const sheet = await prepareSheet();
    if (sheet === null) return;
    const [{pdfWriter}, face] = await loadPdfParts();
    const writer = await pdfWriter(face, constants().page.dotsPerInch,
                                   sheet.texts[0]?.text ?? 'tamblo');
    writer.add(sheet);
    save(new Uint8Array(await writer.save()), `${fileStem(options)}.pdf`, 'application/pdf');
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
 * The set's seeds: the lines of its box, then as many new random seeds as
 * asked for; or null, said why, for a set past what the page holds.
 */
async function bookSeeds() {
  const typed = await setSeeds();
  const random = Number(inputBox('set-random').value) || 0;
  const limit = constants().setPageLimit;
  if (typed.length + random > limit) {
    showFailure(`A set drawn here holds at most ${limit} pages, not ${typed.length + random} ` +
                'or more: draw it in parts, or with tamblo-book.');
    return null;
  }
  for (let n = 0; n < random; n++) typed.push(utf8.encode(randomSeed()));
  return typed;
}

/**
 * The book's choices for the set's PDF: the size and view shown, and the
 * set's own boxes.
 * @returns {import('../tamblo_web').BookOptions}
 */
function bookOptions() {
  const {columns, rows, elevation, puzzles, answers, plans, interleaved} = setOptions();
  return {columns, rows, elevation, puzzles, answers, plans, interleaved,
          answersPerSheet: Number(selectBox('set-per-sheet').value),
          title: inputBox('set-title').value.trim(),
          nameLine: inputBox('set-name-line').checked, paper: selectBox('set-paper').value};
}

/** @param {string} text */
const setNote = (text) => { anyElement('set-note').textContent = text; };

/**
 * The book's set of the seeds listed and drawn at random, as one PDF laid out
 * as tamblo-book lays out its sets: each sheet drawn by the worker and
 * added to the file before the next is asked for.
 * @param {SubmitEvent} event
 */
export async function saveSetPdf(event) {
  event.preventDefault();
  setNote('');
  const seeds = await bookSeeds();
  if (seeds === null) return;
  if (seeds.length === 0) {
    showFailure('The set has no seeds: write one a line, or ask for random ones.');
    return;
  }
  try {
    const {sheets} = await ask('planBook', {seeds, options: bookOptions()});
    clearFailure();
    const [{pdfWriter}, face] = await loadPdfParts();
    const title = bookOptions().title || `Mazes by tamblo (${seeds.length})`;
    const writer = await pdfWriter(face, constants().page.dotsPerInch, title);
    for (let index = 0; index < sheets; index++) {
      setNote(`Drawing sheet ${index + 1} of ${sheets}…`);
      writer.add(await ask('bookSheet', {index}));
    }
    save(new Uint8Array(await writer.save()), 'tamblo-set.pdf', 'application/pdf');
    setNote(`The set's PDF: ${sheets} sheet${sheets === 1 ? '' : 's'} of ${seeds.length} ` +
            `maze${seeds.length === 1 ? '' : 's'}.`);
  } catch (failure) {
    setNote('');
    showFailure('The set could not be drawn: ' + messageOf(failure));
  }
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
 * The book's set of the seeds listed, with the size and view shown, without
 * labels, as one PCL stream.
 * @param {Event} event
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
