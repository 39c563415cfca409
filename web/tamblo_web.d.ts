// The page module as JavaScript sees it: tamblo.js and tamblo.wasm, built
// from tamblo_web.cc. Every Uint8Array it returns is a view into the
// module's memory, valid until the next call: copy it (slice()) to keep it.

/** How a page is asked for. Every field is needed. */
export interface PageOptions {
  /** The seed's bytes, as takeSeed gives them. */
  seed: Uint8Array | string;
  /** The solution's line, over the picture as the book's answer page draws it, or over the plan. */
  answer: boolean;
  /** The maze from straight above instead of the picture; with answer, the book's plan page. */
  plan: boolean;
}

export interface TakenSeed {
  /** The seed the line gives by the program's rules: at most seedLength bytes. */
  seed: Uint8Array;
  /** Whether characters of the line were left off. */
  cut: boolean;
}

export interface DrawnPage {
  /** The page's PCL stream: with neither option, the program's TAMBLO.LST. */
  pcl: Uint8Array;
  /** height rows of rowBytes bytes, the most significant bit the leftmost dot, 1 black. */
  dots: Uint8Array;
  width: 3296;
  height: 2550;
  rowBytes: 412;
}

export interface FailedPage {
  /** The run-time error's report, "Runtime error NNN at UUUU:OOOO.". */
  error: string;
}

export interface TambloModule {
  /** The seed of a line of bytes, edited and cut as the program's prompt does. */
  takeSeed(line: Uint8Array | string): TakenSeed;
  drawPage(options: PageOptions): DrawnPage | FailedPage;
  /** How many characters of a line count: 8. */
  readonly seedLength: number;
  /** The letters and digits the book draws random seeds from. */
  readonly seedAlphabet: string;
}

/** Loads the module; in node, hand over the .wasm's bytes as wasmBinary. */
export default function createTamblo(overrides?: {wasmBinary?: ArrayBuffer | Uint8Array}):
    Promise<TambloModule>;
