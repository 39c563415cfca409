// @ts-check
// What every part of the page shares: the module's constants (its page
// size, papers, seed rules and the sizes, views and levels the book
// offers), the choices the page is drawn with, and the book's rules for
// those choices in the words the page's messages use.

/** @typedef {import('./worker_protocol').Constants} Constants */
/** @typedef {import('../tamblo_web').SceneFields} SceneFields */
/** @typedef {import('../tamblo_web').MazeLevel} MazeLevel */
/** @typedef {import('../tamblo_web').PageOptions} PageOptions */
/** A page's options with the seed as the page keeps it, in bytes. */
/** @typedef {Omit<PageOptions, 'seed'> & {seed: Uint8Array}} PageChoice */
/**
 * The choices a page is drawn with: the seed's bytes, the maze's size and
 * view, and the toggles.
 * @typedef {SceneFields & {seed: Uint8Array, answer: boolean, plan: boolean, marks: boolean}}
 *     PageState
 */

/** @type {Constants | null} */
let known = null;

/** The module's constants, once the worker has handed them over. */
export function constants() {
  if (known === null) throw new Error('the page module has not started');
  return known;
}

/** @param {Constants} given */
export function setConstants(given) {
  known = given;
}

export const choices = () => constants().choices;

/**
 * The page's choices. The maze is the program's once the address is read;
 * until then, no maze at all.
 * @type {PageState}
 */
export const state = {
  seed: new Uint8Array(),
  columns: 0,
  rows: 0,
  elevation: 0,
  answer: false,
  plan: false,
  marks: true,
};

/** @param {SceneFields} scene */
export const isProgramScene = (scene) => scene.columns === choices().program.columns &&
    scene.rows === choices().program.rows && scene.elevation === choices().program.elevation;

/**
 * The level whose maze and view these are, or undefined.
 * @param {Partial<SceneFields>} scene
 * @returns {MazeLevel | undefined}
 */
export function levelOf(scene) {
  return choices().levels.find((level) => level.columns === scene.columns &&
      level.rows === scene.rows && level.elevation === scene.elevation);
}

/**
 * Whether these are the options of the program's own page, TAMBLO.LST.
 * @param {PageOptions} options
 */
export const isProgramPage = (options) =>
  isProgramScene(options) && !options.plan && !options.answer && !options.doors;

/**
 * A whole number as the book reads one: digits, perhaps after a minus.
 * @param {string} text
 */
export const wholeNumber = (text) => (/^-?[0-9]+$/.test(text) ? Number(text) : null);

/**
 * Whether `count` of a maze's columns or rows (`what`) can be drawn.
 * @param {number | null} count
 * @param {'columns' | 'rows'} what
 */
export const isCount = (count, what) =>
  count !== null && count >= choices().smallest[what] && count <= choices().largest[what];

/**
 * What is wrong with the text of a maze's columns or rows (`what`), or null.
 * @param {string} text
 * @param {'columns' | 'rows'} what
 */
export function countProblem(text, what) {
  const count = wholeNumber(text);
  const limits = choices().sizeLimits;
  if (count === null) return `The ${what} need a whole number: a maze has ${limits}.`;
  if (!isCount(count, what)) return `A maze cannot have ${count} ${what}: it has ${limits}.`;
  return null;
}

/**
 * What is wrong with the text of the view's elevation, or null.
 * @param {string} text
 */
export function elevationProblem(text) {
  const degrees = wholeNumber(text);
  const {lowestElevation, highestElevation, elevationLimits} = choices();
  if (degrees === null) return `The view needs a number of degrees: give ${elevationLimits}.`;
  if (degrees < lowestElevation || degrees > highestElevation) {
    return `The view cannot be ${degrees} degrees up: give ${elevationLimits}.`;
  }
  return null;
}

/** "easy, medium or hard" */
export function levelNames() {
  const names = choices().levels.map((level) => level.name);
  return `${names.slice(0, -1).join(', ')} or ${names.at(-1)}`;
}

/**
 * "12 x 9 cells seen from 60 degrees"
 * @param {SceneFields} scene
 */
export const sceneText = (scene) =>
  `${scene.columns} x ${scene.rows} cells seen from ${scene.elevation} degrees`;

/**
 * The page module's options for the state.
 * @returns {PageChoice}
 */
export const pageOptions = () => ({
  seed: state.seed, columns: state.columns, rows: state.rows, elevation: state.elevation,
  answer: state.answer, plan: state.plan, doors: state.marks});
