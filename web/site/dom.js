// @ts-check
// The page's elements by their ids, each of the kind the page's script
// expects, and the one line where it says what went wrong.

/**
 * The element with that id, of that kind; a page without it is a broken
 * page, not a choice of the user's.
 * @template {HTMLElement} Kind
 * @param {string} id
 * @param {{new (): Kind}} kind
 * @returns {Kind}
 */
export function element(id, kind) {
  const found = document.getElementById(id);
  if (!(found instanceof kind)) throw new Error(`the page has no ${kind.name} #${id}`);
  return found;
}

/** @param {string} id */
export const inputBox = (id) => element(id, HTMLInputElement);
/** @param {string} id */
export const selectBox = (id) => element(id, HTMLSelectElement);
/** @param {string} id */
export const canvasOf = (id) => element(id, HTMLCanvasElement);
/** @param {string} id */
export const formOf = (id) => element(id, HTMLFormElement);
/** @param {string} id */
export const anyElement = (id) => element(id, HTMLElement);

/**
 * A canvas's 2D context, which every browser the page runs in has.
 * @param {HTMLCanvasElement} canvas
 */
export function contextOf(canvas) {
  const context = canvas.getContext('2d');
  if (context === null) throw new Error(`#${canvas.id} gives no 2D context`);
  return context;
}

/** @param {string} text */
export function showFailure(text) {
  const message = anyElement('message');
  message.textContent = text;
  message.classList.add('failure');
}

export function clearFailure() {
  anyElement('message').textContent = '';
}
