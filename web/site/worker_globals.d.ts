// What the worker's importScripts brings in, as globals: the page module's
// factory (tamblo.js) and the PNG encoder's bundle (png.js, ../png).
import type createTambloModule from '../tamblo_web';
import type {encodePagePng} from '../png/page_png.js';

declare global {
  const createTamblo: typeof createTambloModule;
  const TambloPng: {encodePagePng: typeof encodePagePng};
}
