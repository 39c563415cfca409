// @ts-check
// The set panel: the book's sets of the seeds typed and drawn at random, as
// tamblo-book makes them for the same choices. Its PDF is laid out by the
// page module a sheet at a time (planBookSet, bookSheet), with the answer
// key, where asked, as a PDF of its own; its PCL file is the book's set
// without labels. The panel's lists are the module's: the levels, the
// counts a sheet may hold, the languages.
import {choices, constants, state} from './choices.js';
import {randomSeed} from './controls.js';
import {anyElement, clearFailure, element, inputBox, selectBox, showFailure} from './dom.js';
import {loadPdfParts, messageOf, save} from './saving.js';
import {utf8} from './seed_bytes.js';
import {shownPage} from './view.js';
import {ask} from './worker_client.js';

/** @typedef {import('../tamblo_web').BookOptions} BookOptions */
/** @typedef {import('../tamblo_web').SetOptions} SetOptions */

/**
 * A language's name in itself, "Deutsch", where the browser knows it; else
 * its code.
 * @param {string} code
 */
function languageName(code) {
  const name = new Intl.DisplayNames([code], {type: 'language', fallback: 'code'}).of(code) ?? code;
  return name.charAt(0).toLocaleUpperCase(code) + name.slice(1);
}

/**
 * Fills `id`'s list with `entries`: each a value and the words that show it.
 * @param {string} id
 * @param {[string | number, string][]} entries
 */
function fillList(id, entries) {
  for (const [value, text] of entries) selectBox(id).add(new Option(text, String(value)));
}

/**
 * @param {number[]} counts
 * @returns {[number, string][]}
 */
const countEntries = (counts) => counts.map((count) => [count, String(count)]);

/** The set's levels, counts a sheet and languages, from the module's. */
export function fillSetControls() {
  fillList('set-level', choices().levels.map((level) =>
    [level.name, `${level.name}: ${level.columns} x ${level.rows}, ${level.elevation} degrees`]));
  const {answersPerSheet, puzzlesPerSheet, languages} = constants().book;
  fillList('set-puzzles-per-sheet', countEntries(puzzlesPerSheet));
  fillList('set-per-sheet', countEntries(answersPerSheet));
  fillList('set-language', languages.map((code) => [code, languageName(code)]));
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

/** The set's level, or '' for the size and view of the maze shown. */
const setLevel = () => selectBox('set-level').value;

/** The set's maze: its level's, or the size and view of the maze shown. */
function setScene() {
  const level = choices().levels.find((known) => known.name === setLevel());
  const {columns, rows, elevation} = level ?? shownPage() ?? state;
  return {columns, rows, elevation};
}

const setPuzzles = () => /** @type {SetOptions['puzzles']} */ (selectBox('set-puzzles').value);

/**
 * The book's choices for the set's PDF, as the set's boxes give them.
 * @returns {BookOptions}
 */
function bookOptions() {
  return {level: setLevel(), ...setScene(), puzzles: setPuzzles(),
          answers: inputBox('set-answers').checked, plans: inputBox('set-plans').checked,
          interleaved: inputBox('set-interleaved').checked,
          answersPerSheet: Number(selectBox('set-per-sheet').value),
          puzzlesPerSheet: Number(selectBox('set-puzzles-per-sheet').value),
          title: inputBox('set-title').value.trim(),
          instructions: inputBox('set-instructions').value.trim(),
          nameLine: inputBox('set-name-line').checked,
          pageNumbers: inputBox('set-page-numbers').checked,
          language: selectBox('set-language').value, key: inputBox('set-key').checked,
          paper: selectBox('set-paper').value};
}

/** @param {string} text */
const setNote = (text) => { anyElement('set-note').textContent = text; };

/**
 * "3 sheets"
 * @param {number} count
 */
const sheetsText = (count) => `${count} sheet${count === 1 ? '' : 's'}`;

/**
 * The PDFs of a set planned, the puzzles' and, with the key apart, the
 * key's, titled as tamblo-book titles them: each sheet drawn by the worker
 * and added to its file before the next is asked for.
 * @param {import('../tamblo_web').PlannedSet} plan
 * @param {BookOptions} options
 * @param {number} seeds
 */
async function writeSetPdfs(plan, options, seeds) {
  const [{pdfWriter}, face] = await loadPdfParts();
  const title = options.title || `Mazes by tamblo (${seeds})`;
  const dotsPerInch = constants().page.dotsPerInch;
  const puzzles = await pdfWriter(face, dotsPerInch, title);
  const key = options.key ? await pdfWriter(face, dotsPerInch, `Answers: ${title}`) : null;
  for (let index = 0; index < plan.sheets; index++) {
    setNote(`Drawing sheet ${index + 1} of ${plan.sheets}…`);
    const sheet = await ask('bookSheet', {index});
    (plan.inKey[index] && key !== null ? key : puzzles).add(sheet);
  }
  return {puzzles: new Uint8Array(await puzzles.save()),
          key: key === null ? null : new Uint8Array(await key.save())};
}

/**
 * The book's set of the seeds listed and drawn at random, as tamblo-book
 * lays out its sets: one PDF, or the puzzles' and the answer key's.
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
    const options = bookOptions();
    const plan = await ask('planBook', {seeds, options});
    clearFailure();
    const files = await writeSetPdfs(plan, options, seeds.length);
    save(files.puzzles, 'tamblo-set.pdf', 'application/pdf');
    if (files.key !== null) save(files.key, 'tamblo-set-key.pdf', 'application/pdf');
    const keySheets = plan.inKey.filter(Boolean).length;
    setNote(`The set's PDF: ${sheetsText(plan.sheets - keySheets)} of ${seeds.length} ` +
            `maze${seeds.length === 1 ? '' : 's'}` +
            (files.key === null ? '.' : `, and the answer key's: ${sheetsText(keySheets)}.`));
  } catch (failure) {
    setNote('');
    showFailure('The set could not be drawn: ' + messageOf(failure));
  }
}

/**
 * The set's choices for its PCL file, without labels.
 * @returns {SetOptions}
 */
function setOptions() {
  return {...setScene(), puzzles: setPuzzles(), answers: inputBox('set-answers').checked,
          plans: inputBox('set-plans').checked, interleaved: inputBox('set-interleaved').checked};
}

/**
 * The book's set of the seeds listed, with the set's size and view, without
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
