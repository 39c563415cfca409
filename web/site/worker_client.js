// @ts-check
// The page's side of the worker (worker.js): each request posted with an
// id, its answer matched back to it by that id. The requests and answers
// are worker_protocol.d.ts's.
import {showFailure} from './dom.js';

/** @typedef {import('./worker_protocol').Requests} Requests */
/** @typedef {import('./worker_protocol').Answers} Answers */
/** @typedef {import('./worker_protocol').Reply} Reply */
/** @typedef {{resolve: (answer: any) => void, reject: (failure: Error) => void}} Pending */

/** @type {Worker | null} */
let worker = null;
let nextId = 1;
/** @type {Map<number, Pending>} */
const waiting = new Map();

/**
 * The worker's answer to a request of `type`.
 * @template {keyof Requests} Type
 * @param {Type} type
 * @param {Requests[Type]} fields
 * @param {Transferable[]} [transfer] buffers handed over instead of copied
 * @returns {Promise<Answers[Type]>}
 */
export function ask(type, fields, transfer = []) {
  if (worker === null) return Promise.reject(new Error('the worker has not started'));
  const id = nextId++;
  const started = worker;
  return new Promise((resolve, reject) => {
    waiting.set(id, {resolve, reject});
    started.postMessage({id, type, ...fields}, transfer);
  });
}

/** @param {MessageEvent<Reply>} event */
function takeReply(event) {
  const {id, error, ...answer} = event.data;
  const pending = waiting.get(id);
  if (pending === undefined) return;
  waiting.delete(id);
  if (error !== undefined) pending.reject(new Error(error));
  else pending.resolve(answer);
}

/** @param {ErrorEvent} event */
function failToStart(event) {
  event.preventDefault();
  showFailure('The drawing could not start: ' + (event.message || 'its script did not load') +
              '. Reload the page to try again.');
  for (const pending of waiting.values()) pending.reject(new Error('no worker'));
  waiting.clear();
}

export function startWorker() {
  worker = new Worker('worker.js');
  worker.onmessage = takeReply;
  worker.onerror = failToStart;
}
