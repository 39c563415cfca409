// The page as a PNG file: 1 bit per pixel greyscale, black where the page
// has a black dot, with a physical pixel size of 300 dpi so that it prints
// at the page's own size, as tamblo-view's --png writes it. fast-png encodes
// the image; its encoder writes no pHYs chunk, so the one chunk that states
// the resolution is put in after the header, its CRC from crc-32.
import {encode} from 'fast-png';
import CRC32 from 'crc-32';

const kDotsPerMetre = 11811;  // 300 dpi
const kSignatureBytes = 8;
const kHeaderChunkBytes = 4 + 4 + 13 + 4;  // length, type, IHDR's fields, CRC

function physicalSizeChunk() {
  const chunk = new Uint8Array(4 + 4 + 9 + 4);
  const view = new DataView(chunk.buffer);
  view.setUint32(0, 9);
  chunk.set([0x70, 0x48, 0x59, 0x73], 4);  // "pHYs"
  view.setUint32(8, kDotsPerMetre);
  view.setUint32(12, kDotsPerMetre);
  chunk[16] = 1;  // the unit is the metre
  view.setInt32(17, CRC32.buf(chunk.subarray(4, 17)));
  return chunk;
}

// `page`: {width, height, rowBytes, dots}, rows of rowBytes bytes, the most
// significant bit the leftmost dot, a set bit black.
/**
 * @param {{width: number, height: number, rowBytes: number, dots: Uint8Array}} page
 * @returns {Uint8Array<ArrayBuffer>}
 */
export function encodePagePng({width, height, rowBytes, dots}) {
  // In PNG greyscale 0 is black: every bit is the dot's opposite.
  const grey = new Uint8Array(rowBytes * height);
  for (let n = 0; n < grey.length; n++) grey[n] = ~dots[n] & 0xff;
  const png = encode({width, height, data: grey, depth: 1, channels: 1});
  const split = kSignatureBytes + kHeaderChunkBytes;
  const phys = physicalSizeChunk();
  const file = new Uint8Array(png.length + phys.length);
  file.set(png.subarray(0, split), 0);
  file.set(phys, split);
  file.set(png.subarray(split), split + phys.length);
  return file;
}
