// What the page and its worker say to each other: each request by its type,
// and the answer it gets. The page's worker client (worker_client.js) and
// the worker (worker.js) are both checked against these, and the module's
// own types come from tamblo_web.d.ts, so that neither side can ask for or
// hand over what the other does not know.
import type {
  BookOptions, DoorWords, LaidSheet, MazeChoices, PageOptions, PageSize, Paper, SetOptions,
} from '../tamblo_web';

/** Bytes the worker hands over: its own copies, the page's to keep. */
export type Bytes = Uint8Array<ArrayBuffer>;

/** The size of a word's ink, in page dots. */
export interface InkSize {
  width: number;
  height: number;
}

/** A dot of the page or the sheet. */
export interface Corner {
  column: number;
  row: number;
}

/** What the page needs of the module before it draws anything. */
export interface Constants {
  seedLength: number;
  seedAlphabet: string;
  choices: MazeChoices;
  page: PageSize;
  papers: Paper[];
  words: DoorWords;
  /** The most pages a set drawn in the page holds. */
  setPageLimit: number;
}

/** Each request's fields, by its type. */
export interface Requests {
  constants: {};
  /** A line of bytes, taken as the program takes a seed line. */
  take: {line: Uint8Array};
  /** A seed's bytes, to show. */
  quote: {seed: Uint8Array};
  /** `words`: the ink of the words beside Start and Finish, which the module places. */
  /** The page of `options` and its sheet on `paper` (papers()' name), its picture made smaller
   *  by `factor` for the screen. */
  draw: {options: PageOptions; paper: string; factor: number;
         words: {start: InkSize; finish: InkSize}};
  /** The sheet of `options` for the screen alone, while the tilt moves. */
  tilt: {options: PageOptions; paper: string; factor: number};
  /** The sheet's picture drawn last, made smaller by `factor` for the screen. */
  reduce: {factor: number};
  pcl: {options: PageOptions};
  /** Dots to encode as a 1-bit PNG at 300 dpi. */
  png: {image: {width: number; height: number; rowBytes: number; dots: Uint8Array}};
  set: {seeds: Uint8Array[]; options: SetOptions};
  /** The book's set of the seeds, planned: its sheets are then asked for one at a time. */
  planBook: {seeds: Uint8Array[]; options: BookOptions};
  bookSheet: {index: number};
}

/** Each request's answer, by its type. */
export interface Answers {
  constants: Constants;
  /** quoted: the seed as the book's messages quote it. */
  take: {seed: Bytes; cut: boolean; quoted: string};
  quote: {quoted: string};
  /** pcl: the page's file, without Start and Finish; sha256: its digest, or null where the
   *  browser gives no digests; dots and words: the page's, dot for dot; sheet: the page laid
   *  out on its paper with its label, as the screen, the print and the files show it, and
   *  reduced its picture made smaller; drawMs: the module's time for both. */
  draw: {pcl: Bytes; sha256: string | null; reduced: ImageBitmap; dots: Bytes;
         words: {start: Corner; finish: Corner}; sheet: HandedSheet;
         drawMs: number};
  /** The sheet without its pictures' dots; box: where its picture lies. */
  tilt: {reduced: ImageBitmap; sheet: HandedSheet; box: SheetBox; drawMs: number};
  reduce: {reduced: ImageBitmap};
  pcl: {pcl: Bytes};
  png: {png: Bytes};
  set: {pcl: Bytes};
  planBook: {sheets: number};
  bookSheet: HandedSheet;
}

/** Where a picture lies on its sheet, in dots. */
export interface SheetBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** A laid-out sheet, its pictures' dots the page's own. */
export type HandedSheet = Omit<LaidSheet, 'pictures'> &
    {pictures: (Omit<LaidSheet['pictures'][number], 'dots'> & {dots: Bytes})[]};

export type RequestType = keyof Requests;

/** A request as it is posted: its id, its type and its fields. */
export type PageRequest =
    {[Type in RequestType]: {id: number; type: Type} & Requests[Type]}[RequestType];

/** An answer as it is posted: the request's id, and its answer or what went wrong. */
export type Reply = {id: number; error: string} |
                    ({id: number; error?: undefined} & Record<string, unknown>);

/** An answer and the buffers it hands over instead of copying. */
export interface Handed<Answer> {
  answer: Answer;
  transfer: Transferable[];
}
