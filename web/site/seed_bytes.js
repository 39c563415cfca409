// @ts-check
// A seed is bytes, as the program reads them: the seed box's text as
// UTF-8, and in the address each byte outside letters and digits as %XX, so
// that a seed cut in the middle of a character still comes back exactly.

export const utf8 = new TextEncoder();

/** @param {Uint8Array} bytes */
export function seedToAddress(bytes) {
  return Array.from(bytes, (b) =>
      /[A-Za-z0-9._~-]/.test(String.fromCharCode(b)) ? String.fromCharCode(b)
          : '%' + b.toString(16).toUpperCase().padStart(2, '0')).join('');
}

/**
 * The bytes an address's seed spells, before the program's line rules.
 * @param {string} text
 */
export function bytesFromAddress(text) {
  /** @type {number[]} */
  const bytes = [];
  for (let n = 0; n < text.length; n++) {
    const hex = text.slice(n + 1, n + 3);
    if (text[n] === '%' && /^[0-9A-Fa-f]{2}$/.test(hex)) {
      bytes.push(parseInt(hex, 16));
      n += 2;
    } else if (text[n] === '+') {
      bytes.push(0x20);
    } else {
      bytes.push(...utf8.encode(text[n]));
    }
  }
  return new Uint8Array(bytes);
}

/**
 * @param {Uint8Array} one
 * @param {Uint8Array} other
 */
export const sameSeed = (one, other) => seedToAddress(one) === seedToAddress(other);

/**
 * The seed as the box should show it: its text when its bytes are UTF-8,
 * null when they are not (the address keeps them).
 * @param {Uint8Array} bytes
 */
export function seedAsText(bytes) {
  try {
    return new TextDecoder('utf-8', {fatal: true}).decode(bytes);
  } catch {
    return null;
  }
}
