// @ts-check
// The files of the page shown: the PCL file, the book's page without labels
// exactly as tamblo-book --layout=program --no-labels writes it for the size
// and view shown (no label, no Start and Finish); the PNG and the PDF, the
// sheet as it prints. The set's files are book_set.js's.
import {choices, constants, isProgramPage} from './choices.js';
import {showFailure} from './dom.js';
import {loadPdfParts, messageOf, save} from './saving.js';
import {prepareSheet, sheetDots, shownPage} from './view.js';
import {ask} from './worker_client.js';

/** @typedef {import('./choices.js').PageChoice} PageChoice */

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
