// @ts-check
// The page: the seed box, the picture, the toggles, the downloads. It only
// asks and shows: the drawing, the line rules, the page's size, the papers,
// the limits and the files are the page module's, which the worker
// (worker.js) runs. Each concern has its module: the address (address.js),
// the controls (controls.js), the view and the print (view.js), the files
// (downloads.js) and the worker's client (worker_client.js), over what they
// share (choices.js, seed_bytes.js, dom.js).
import {readAddress} from './address.js';
import {setConstants, state} from './choices.js';
import {applyMaze, chooseLevel, drawBox, editSeed, fillControls, fillSetSeeds, flip, moveTilt,
        newSeed, syncControls} from './controls.js';
import {anyElement, formOf, inputBox, selectBox, showFailure} from './dom.js';
import {savePcl, savePdf, savePng, saveSet, saveSetPdf} from './downloads.js';
import {utf8} from './seed_bytes.js';
import {drawState, measureDoorWords, prepareSheet, refit, toggleZoom} from './view.js';
import {ask, startWorker} from './worker_client.js';

function wire() {
  formOf('seed-form').addEventListener('submit', drawBox);
  inputBox('seed').addEventListener('input', editSeed);
  anyElement('new-seed').addEventListener('click', newSeed);
  selectBox('level').addEventListener('change', chooseLevel);
  formOf('maze-form').addEventListener('submit', (event) => {
    event.preventDefault();
    applyMaze();
  });
  for (const id of ['columns', 'rows', 'elevation']) {
    inputBox(id).addEventListener('change', applyMaze);
  }
  inputBox('elevation').addEventListener('input', moveTilt);
  for (const toggle of /** @type {const} */ (['answer', 'plan', 'marks'])) {
    inputBox(toggle).addEventListener('change', () => flip(toggle));
  }
  anyElement('zoom').addEventListener('click', toggleZoom);
  anyElement('save-pcl').addEventListener('click', savePcl);
  anyElement('save-png').addEventListener('click', savePng);
  anyElement('save-pdf').addEventListener('click', savePdf);
  anyElement('print').addEventListener('click', () => {
    if (prepareSheet() !== null) window.print();
  });
  window.addEventListener('beforeprint', prepareSheet);
  // The screen shows the sheet as it prints: another paper is another sheet.
  selectBox('paper').addEventListener('change', () => drawState(false));
  formOf('set-form').addEventListener('submit', saveSetPdf);
  anyElement('save-set').addEventListener('click', saveSet);
  window.addEventListener('resize', refit);
  window.addEventListener('popstate', async () => {
    syncControls((await readAddress()).problems);
    drawState(false);
  });
}

async function start() {
  if (typeof WebAssembly !== 'object' || typeof Worker !== 'function') {
    showFailure('This browser cannot draw the maze: the page needs WebAssembly and Web ' +
                'Workers, which every current browser has. Try another browser, or the ' +
                'program itself.');
    document.body.classList.add('unable');
    return;
  }
  startWorker();
  setConstants(await ask('constants', {}));
  fillControls();
  measureDoorWords();
  const {named, problems} = await readAddress();
  if (!named) state.seed = utf8.encode('abc');
  syncControls(problems);
  fillSetSeeds();
  wire();
  await drawState(false);
  inputBox('seed').focus();
  keepOffline();
}

// The site kept for use offline by its service worker (sw.js), where the
// browser has them and the page is served securely (or from this machine).
function keepOffline() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('sw.js').then(() => {
    document.body.dataset.offline = 'registered';
  }, (failure) => {
    document.body.dataset.offline = `not kept: ${failure}`;
  });
}

start().catch((failure) => {
  showFailure('The drawing could not start: ' +
              (failure instanceof Error ? failure.message : String(failure)) +
              '. Reload the page to try again.');
});
