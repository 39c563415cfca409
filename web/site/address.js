// @ts-check
// The address: the page's choices named as the book's options name them
// (?seed=abc&level=easy, &size=12x9, &elevation=60, &view=plan) and the
// toggles as &answer=1 and &marks=0 (Start and Finish are shown unless
// turned off, as the book shows them). A choice at its default is left
// out, so the program's maze is ?seed=abc alone.
import {choices, elevationProblem, isCount, isProgramScene, levelNames, levelOf, state,
        wholeNumber} from './choices.js';
import {bytesFromAddress, seedToAddress} from './seed_bytes.js';
import {ask} from './worker_client.js';

/** @typedef {Record<string, string>} AddressParts */

/**
 * The address's parts by their names, as they are written.
 * @returns {AddressParts}
 */
function addressParts() {
  /** @type {AddressParts} */
  const found = {};
  for (const part of location.search.replace(/^\?/, '').split('&')) {
    if (part === '') continue;
    const equals = part.indexOf('=');
    const key = equals < 0 ? part : part.slice(0, equals);
    found[key] = equals < 0 ? '' : part.slice(equals + 1);
  }
  return found;
}

/**
 * A part's text, its escapes undone where they are whole.
 * @param {AddressParts} found
 * @param {string} key
 */
function partText(found, key) {
  try {
    return decodeURIComponent(found[key].replace(/\+/g, ' '));
  } catch {
    return found[key];
  }
}

/**
 * The maze's size of the address, or what is wrong with it.
 * @param {string} text
 * @returns {{columns: number, rows: number} | string}
 */
function sizeOf(text) {
  const [columns, rows, extra] = text.split(/[xX]/).map(wholeNumber);
  if (rows === undefined || extra !== undefined || columns === null || rows === null) {
    return `The address's size "${text}" is not COLUMNSxROWS, as in size=12x9.`;
  }
  if (!isCount(columns, 'columns') || !isCount(rows, 'rows')) {
    return `The address's size "${text}" cannot be drawn: a maze has ${choices().sizeLimits}.`;
  }
  return {columns, rows};
}

/**
 * The maze's choices of the address: a level, then a size and an elevation
 * in place of the level's, as the book takes --level, --size and
 * --elevation, each in any case. A value the book would refuse leaves the
 * level's (or the program's) and a message that says what was wrong.
 * @param {AddressParts} found
 * @param {string[]} problems
 */
function readScene(found, problems) {
  /** @type {import('../tamblo_web').SceneFields} */
  let base = choices().program;
  if ('level' in found) {
    const text = partText(found, 'level');
    const level = choices().levels.find((l) => l.name === text.toLowerCase());
    if (level) base = level;
    else problems.push(`The address's level "${text}" is not one of the book's: give ` +
                       `${levelNames()}.`);
  }
  Object.assign(state, {columns: base.columns, rows: base.rows, elevation: base.elevation});
  if ('size' in found) {
    const size = sizeOf(partText(found, 'size'));
    if (typeof size === 'string') problems.push(size);
    else Object.assign(state, size);
  }
  if ('elevation' in found) {
    const text = partText(found, 'elevation');
    if (elevationProblem(text)) {
      problems.push(`The address's elevation "${text}" cannot be drawn: give ` +
                    `${choices().elevationLimits}.`);
    } else {
      state.elevation = Number(text);
    }
  }
}

const kViews = ['3d', 'plan'];

/**
 * Reads the address into the state: whether it names a seed, and what it
 * asks for that cannot be drawn. The seed is the address's bytes taken as
 * the program takes a typed line: up to its first line end, edited, cut.
 * @returns {Promise<{named: boolean, problems: string[]}>}
 */
export async function readAddress() {
  const found = addressParts();
  /** @type {string[]} */
  const problems = [];
  if ('seed' in found) state.seed = (await ask('take', {line: bytesFromAddress(found.seed)})).seed;
  readScene(found, problems);
  state.answer = found.answer === '1';
  const view = 'view' in found ? partText(found, 'view') : '3d';
  state.plan = view.toLowerCase() === 'plan';
  if (!kViews.includes(view.toLowerCase())) {
    problems.push(`The address's view "${view}" is not one of the page's: give 3d or plan.`);
  }
  state.marks = found.marks !== '0';
  return {named: 'seed' in found, problems};
}

function addressOfState() {
  const parts = [`seed=${seedToAddress(state.seed)}`];
  const level = levelOf(state);
  const program = choices().program;
  if (level && !isProgramScene(level)) {
    parts.push(`level=${level.name}`);
  } else if (!level) {
    if (state.columns !== program.columns || state.rows !== program.rows) {
      parts.push(`size=${state.columns}x${state.rows}`);
    }
    if (state.elevation !== program.elevation) parts.push(`elevation=${state.elevation}`);
  }
  if (state.answer) parts.push('answer=1');
  if (state.plan) parts.push('view=plan');
  if (!state.marks) parts.push('marks=0');
  return '?' + parts.join('&');
}

/**
 * The address of the state. A new maze (another seed, size or view) is a
 * new entry of the history; a toggle changes the one shown.
 * @param {boolean} newMaze
 */
export function writeAddress(newMaze) {
  const address = addressOfState();
  if (address === location.search) return;
  if (newMaze) history.pushState(null, '', address);
  else history.replaceState(null, '', address);
}
