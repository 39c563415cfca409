// @ts-check
// The page's controls: the seed box and its note, the maze's level, size
// and view and their note, the toggles, the paper, and the set's puzzles.
// Each shows the state; each change of the user's goes into the state and
// draws.
import {choices, constants, countProblem, elevationProblem, levelOf, sceneText, state} from
    './choices.js';
import {anyElement, element, formOf, inputBox, selectBox} from './dom.js';
import {sameSeed, seedAsText, utf8} from './seed_bytes.js';
import {drawState, tiltTo} from './view.js';
import {ask} from './worker_client.js';

/** @typedef {import('../tamblo_web').SceneFields} SceneFields */

const kSceneBoxes = /** @type {const} */ (['columns', 'rows', 'elevation']);

// --- The seed box ------------------------------------------------------------

// Set while the box shows a seed from the address whose bytes are not text:
// Enter draws those bytes until the box is edited.
let boxHoldsAddressSeed = false;

/**
 * The seed the box gives, quoted as the book's messages quote it.
 * @returns {Promise<{seed: Uint8Array, cut: boolean, quoted: string}>}
 */
async function seedOfBox() {
  if (boxHoldsAddressSeed) {
    const {quoted} = await ask('quote', {seed: state.seed});
    return {seed: state.seed, cut: false, quoted};
  }
  return ask('take', {line: utf8.encode(inputBox('seed').value)});
}

async function describeSeed() {
  const {cut, quoted} = await seedOfBox();
  const note = anyElement('seed-note');
  note.textContent = cut
      ? `Only the first ${constants().seedLength} characters count: the seed is ${quoted}.`
      : `The seed is ${quoted}.`;
  note.classList.toggle('warning', cut);
}

// The seed in the box; a seed whose bytes are no text shows quoted in its
// place.
async function showBoxSeed() {
  const text = seedAsText(state.seed);
  const box = inputBox('seed');
  boxHoldsAddressSeed = text === null;
  box.value = text === null ? '' : text;
  box.placeholder = text === null ? (await ask('quote', {seed: state.seed})).quoted : '';
}

/**
 * The seed of the box drawn; a new seed is a new entry of the history.
 * @param {SubmitEvent} event
 */
export async function drawBox(event) {
  event.preventDefault();
  const {seed} = await seedOfBox();
  const changed = !sameSeed(seed, state.seed);
  state.seed = seed;
  await drawState(changed, event.timeStamp);
}

export function editSeed() {
  boxHoldsAddressSeed = false;
  inputBox('seed').placeholder = '';
  describeSeed();
}

// A random seed of the book's alphabet, drawn: bytes below the largest
// multiple of the alphabet's size pick a letter evenly; the rest are drawn
// again.
export function randomSeed() {
  const {seedAlphabet: alphabet, seedLength: length} = constants();
  const usable = Math.floor(256 / alphabet.length) * alphabet.length;
  let seed = '';
  while (seed.length < length) {
    for (const byte of crypto.getRandomValues(new Uint8Array(16))) {
      if (byte < usable && seed.length < length) seed += alphabet[byte % alphabet.length];
    }
  }
  return seed;
}

// A new random seed, drawn.
export function newSeed() {
  inputBox('seed').value = randomSeed();
  boxHoldsAddressSeed = false;
  formOf('seed-form').requestSubmit();
}

// --- The maze ----------------------------------------------------------------

/**
 * The level list, the limits of the size and the view, and the papers,
 * from the module's.
 */
export function fillControls() {
  const select = selectBox('level');
  for (const level of choices().levels) {
    select.add(new Option(`${level.name}: ${level.columns} x ${level.rows}, ` +
                          `${level.elevation} degrees`, level.name));
  }
  // Shown when the size and the view are no level's; not to be chosen.
  const other = new Option('another size or view', '');
  other.disabled = true;
  select.add(other);
  const {smallest, largest, lowestElevation, highestElevation} = choices();
  const limits = {columns: [smallest.columns, largest.columns], rows: [smallest.rows, largest.rows],
                  elevation: [lowestElevation, highestElevation]};
  for (const id of kSceneBoxes) {
    inputBox(id).min = String(limits[id][0]);
    inputBox(id).max = String(limits[id][1]);
  }
  for (const id of ['paper', 'set-paper']) {
    for (const {name} of constants().papers) {
      selectBox(id).add(new Option(name.charAt(0).toUpperCase() + name.slice(1), name));
    }
  }
}

/** @param {string[]} problems */
function showMazeNote(problems) {
  const note = anyElement('maze-note');
  note.textContent = problems.join(' ');
  note.classList.toggle('warning', problems.length > 0);
}

// The set's puzzles are set afresh whenever the page's maze or view
// changes: the plan where the plan is shown, else the level's (easy's both),
// else the picture; the box then chooses otherwise for the set alone.
export function followSetPuzzles() {
  selectBox('set-puzzles').value = state.plan ? 'plan' : levelOf(state)?.puzzles ?? '3d';
}

function showMaze() {
  selectBox('level').value = levelOf(state)?.name ?? '';
  for (const id of kSceneBoxes) {
    inputBox(id).value = String(state[id]);
    inputBox(id).setAttribute('aria-invalid', 'false');
  }
  showTilt();
}

// The tilt's degrees beside its slider, and in words for a screen reader.
function showTilt() {
  const degrees = inputBox('elevation').value;
  anyElement('elevation-shown').textContent = `${degrees}°`;
  inputBox('elevation').setAttribute('aria-valuetext', `${degrees} degrees up`);
}

// The slider moving: the picture follows it; the page is drawn exactly,
// and named in the address, when it stops (its change, applyMaze).
export function moveTilt() {
  showTilt();
  tiltTo(Number(inputBox('elevation').value));
}

/** @type {Record<typeof kSceneBoxes[number], (text: string) => string | null>} */
const problemOf = {
  columns: (text) => countProblem(text, 'columns'),
  rows: (text) => countProblem(text, 'rows'),
  elevation: elevationProblem,
};

// The size and the view of the boxes, drawn once all three can be; each
// box that cannot is marked and the note says why.
export function applyMaze() {
  /** @type {string[]} */
  const problems = [];
  /** @type {Partial<SceneFields>} */
  const scene = {};
  for (const id of kSceneBoxes) {
    const box = inputBox(id);
    const text = box.validity.badInput ? '' : box.value.trim();
    const found = problemOf[id](text);
    box.setAttribute('aria-invalid', String(found !== null));
    if (found) problems.push(found);
    else scene[id] = Number(text);
  }
  showMazeNote(problems);
  if (problems.length > 0) return;
  selectBox('level').value = levelOf(scene)?.name ?? '';
  if (kSceneBoxes.every((id) => scene[id] === state[id])) return;
  Object.assign(state, scene);
  followSetPuzzles();
  drawState(true);
}

export function chooseLevel() {
  const level = choices().levels.find((l) => l.name === selectBox('level').value);
  if (!level) return;
  for (const id of kSceneBoxes) inputBox(id).value = String(level[id]);
  applyMaze();
}

/**
 * A toggle's change, drawn.
 * @param {'answer' | 'plan' | 'marks'} toggle
 */
export function flip(toggle) {
  state[toggle] = inputBox(toggle).checked;
  if (toggle === 'plan') followSetPuzzles();
  drawState(false);
}

/**
 * The controls as the state has them, and what the address asked for that
 * could not be drawn.
 * @param {string[]} problems
 */
export function syncControls(problems) {
  showBoxSeed();
  showMaze();
  if (problems.length > 0) problems.push(`The page shows ${sceneText(state)}.`);
  showMazeNote(problems);
  inputBox('answer').checked = state.answer;
  inputBox('plan').checked = state.plan;
  inputBox('marks').checked = state.marks;
  followSetPuzzles();
  describeSeed();
}

/** The set's box starts with the page's seed, where it is text. */
export function fillSetSeeds() {
  element('set-seeds', HTMLTextAreaElement).value = seedAsText(state.seed) ?? '';
}
