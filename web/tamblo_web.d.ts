// The page module as JavaScript sees it: tamblo.js and tamblo.wasm, built
// from tamblo_web.cc. Every Uint8Array it returns is a view into the
// module's memory, valid until the next call: copy it (slice()) to keep it.

/** The maze's size in cells and how steeply it is seen, in whole degrees. */
export interface SceneFields {
  columns: number;
  rows: number;
  elevation: number;
}

/** How a page is asked for. Every field is needed. */
export interface PageOptions extends SceneFields {
  /** The seed's bytes, as takeSeed gives them. */
  seed: Uint8Array | string;
  /** The solution's line, over the picture as the book's answer page draws it, or over the plan. */
  answer: boolean;
  /** The maze from straight above instead of the picture; with answer, the book's plan page. */
  plan: boolean;
  /** Start's and Finish's arrows, as a labelled book page has them (their words are the caller's). */
  doors: boolean;
}

/** How a set is asked for: tamblo-book's choices, without labels. Every field is needed. */
export interface SetOptions extends SceneFields {
  /** tamblo-book's --puzzle. */
  puzzles: '3d' | 'plan' | 'both';
  /** --answers, --plan and --order=interleaved. */
  answers: boolean;
  plans: boolean;
  interleaved: boolean;
}

export interface MazeLevel extends SceneFields {
  name: string;
  puzzles: '3d' | 'plan' | 'both';
}

/** The sizes, views and levels tamblo-book draws. */
export interface MazeChoices {
  smallest: {columns: number; rows: number};
  largest: {columns: number; rows: number};
  lowestElevation: number;
  highestElevation: number;
  /** The limits in words, for messages: "4 to 64 columns and 3 to 48 rows". */
  sizeLimits: string;
  /** "whole degrees from 10 to 80" */
  elevationLimits: string;
  /** tamblo's own: 32 x 24 from 30 degrees. */
  program: SceneFields;
  /** easy, medium, hard. */
  levels: MazeLevel[];
}

/** Where a mark's word goes: the corner, and whether the word lies left of it and above it. */
export interface WordPlace {
  column: number;
  row: number;
  left: boolean;
  above: boolean;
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
  /** Where the words beside Start's and Finish's arrows go, arrows drawn or not. */
  words: {start: WordPlace; finish: WordPlace};
}

export interface DrawnSet {
  /** The pages' PCL streams, each after the first preceded by a form feed and a printer reset. */
  pcl: Uint8Array;
}

/** How a page's sheet is asked for: a page's choices and the paper, in landscape. */
export interface SheetOptions extends SceneFields {
  seed: Uint8Array | string;
  answer: boolean;
  plan: boolean;
  doors: boolean;
  /** One of papers()' names. */
  paper: string;
}

/** How the book's set of sheets is asked for: tamblo-book's choices, with labels, laid out to
 *  fit the paper. Every field is needed. */
export interface BookOptions extends SceneFields {
  puzzles: '3d' | 'plan' | 'both';
  answers: boolean;
  plans: boolean;
  interleaved: boolean;
  /** --answers-per-page: 1, 2, 4, 6 or 9. */
  answersPerSheet: number;
  /** --title, or '' for none. */
  title: string;
  nameLine: boolean;
  /** One of papers()' names. */
  paper: string;
}

/** The measures of the face a sheet's words are set in, as the page measures it, in dots. */
export interface SheetFace {
  /** How far the face reaches above its baseline and below it at `size`. */
  line(size: number): {ascent: number; descent: number};
  /** How far `text` at `size` moves the pen. */
  advance(text: string, size: number): number;
  /** The text's ink in whole dots round its origin: `top` above the baseline, so negative. */
  ink(text: string, size: number): {left: number; top: number; width: number; height: number};
}

/** A sheet as the book lays it out: its pictures and its words, every length in dots at
 *  300 dpi from the sheet's top left. */
export interface LaidSheet {
  sheetWidth: number;
  sheetHeight: number;
  /** The paper's size in points of 1/72 in, as the sheet lies (landscape or portrait). */
  points: {width: number; height: number};
  pictures: {dots: Uint8Array; width: number; height: number; rowBytes: number; left: number;
             top: number}[];
  texts: PlacedText[];
}

/** The page's size, in dots, whatever the maze's size and view. */
export interface PageSize {
  width: 3296;
  height: 2550;
  dotsPerInch: 300;
}

/** A paper the printed sheet may be, in landscape, as tamblo-book's --paper names it. */
export interface Paper {
  /** "letter", "a4" */
  name: string;
  /** The whole dots that fit on the sheet at PageSize's dots per inch. */
  dots: {width: number; height: number};
  /** Its exact size in points of 1/72 in. */
  points: {width: number; height: number};
}

/** A line of words on the page: its text's origin (left, baseline) and its size, in page dots. */
export interface PlacedText {
  text: string;
  left: number;
  baseline: number;
  size: number;
}

/** The words beside Start's and Finish's arrows, and their size in dots. */
export interface DoorWords {
  start: string;
  finish: string;
  size: number;
}

export interface Failure {
  /** The run-time error's report, "Runtime error NNN at UUUU:OOOO.", or what is wrong with the
      size, view or paper asked for. */
  error: string;
}

export interface TambloModule {
  /** The seed of a line of bytes, edited and cut as the program's prompt does. */
  takeSeed(line: Uint8Array | string): TakenSeed;
  mazeChoices(): MazeChoices;
  pageSize(): PageSize;
  /** letter first, the default. */
  papers(): Paper[];
  /** The seed as the book's messages quote it, every byte unambiguous: "abc" -> "\"abc\"". */
  quotedSeed(seed: Uint8Array | string): string;
  /** The page's label as tamblo-book labels the page in a set of its seed alone
   *  ("Maze 1 · seed abc · 12 x 9"), where the book places it in the top margin. */
  pageLabel(options: PageOptions): PlacedText;
  doorWords(): DoorWords;
  drawPage(options: PageOptions): DrawnPage | Failure;
  /** The top-left dot of a word's ink, width x height dots, at its place, as the book places it. */
  wordTopLeft(place: WordPlace, width: number, height: number): {column: number; row: number};
  /** The page laid out on its sheet as the book lays out a page, with its label where `label`
   *  and Start's and Finish's words where the options' doors, in the page's face. */
  layOutSheet(options: SheetOptions, label: boolean, face: SheetFace): LaidSheet | Failure;
  /** The book's set of the seeds planned, as tamblo-book lays it out: its count of sheets, or
   *  what is wrong, a set past setPageLimit refused before any sheet is drawn. */
  planBookSet(seeds: (Uint8Array | string)[], options: BookOptions, face: SheetFace):
      {sheets: number} | Failure;
  /** The sheet at `index` (from 0) of the set last planned. */
  bookSheet(index: number, face: SheetFace): LaidSheet | Failure;
  /** The set of the seeds (as takeSeed gives them), in tamblo-book's order. */
  drawSet(seeds: (Uint8Array | string)[], options: SetOptions): DrawnSet | Failure;
  /** How many characters of a line count: 8. */
  readonly seedLength: number;
  /** The letters and digits the book draws random seeds from. */
  readonly seedAlphabet: string;
  /** The most pages drawSet draws: a larger set is refused before any is drawn. */
  readonly setPageLimit: number;
}

/** Loads the module; in node, hand over the .wasm's bytes as wasmBinary. */
export default function createTamblo(overrides?: {wasmBinary?: ArrayBuffer | Uint8Array}):
    Promise<TambloModule>;
