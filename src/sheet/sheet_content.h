// The sheets of a set, laid out: what each page shows and where, its
// pictures drawn and its words placed, before any output makes it into
// bytes. Every program that makes sheets (the book, the browser's page)
// lays them out here, so a sheet is the same in every output and every
// program; the outputs only set down what a SheetContent holds (PCL,
// pcl/pcl_writer.h; PNG and PDF, image/sheet_forms.h).
//
// A puzzle page is the program's page of the seed, at the chosen size and
// elevation (page/page_scene.h); an answer page is the same picture with the
// answer line laid over the finished mesh; a plan page shows the maze from
// above (sheet/plan_page.h), as a puzzle or with its solution. A page with
// labels has its label; a page with doors has Start and Finish at the maze's
// doors (sheet/door_marks.h).
//
// Two layouts (BookLayout):
//   - kFit: the page laid out for its paper (sheet/sheet_layout.h): the
//     title (wrapped to lines, sheet/sheet_words.h, WrapTitle), the name
//     line and the label in lines above the picture, the
//     picture drawn for the room they leave (sheet/picture_page.h), the ink
//     of the whole centred within the margins. A sheet of several puzzles
//     has the lines of a puzzle page's top (the title, the name line) and
//     below them the puzzles, each with its caption (its label) and its
//     Start and Finish in a cell of a grid, in the order of the seeds, as
//     large as the cells allow; an answer sheet likewise holds several
//     answers, each with its caption (its label) in a cell of a grid, in the
//     order of the puzzles. The sheet is landscape, or portrait when asked
//     or, by default, for the plan of a maze with more rows than columns.
//   - kProgram: the program's placement, a page of 3296 x 2550 dots from the
//     top left of a landscape sheet, the label in the top margin; without
//     labels a puzzle page's dots are those the program's pipeline draws for
//     the seed with the chosen scene constants.
// The words are placed by the measures of the caller's font (sheet_font.h)
// and kept as text, for the outputs to set in that face, every word in the
// look's language (sheet/sheet_language.h). A page laid out for its paper
// may have a line of instructions under the title, and its number at its
// foot ("Page 3 of 12"), below the block, whose room it takes from every
// page of the set alike, so that a puzzle and its answer stay the same
// size. A puzzle's label may come from a template (sheet/sheet_words.h);
// answers and plans keep theirs, with the seed, for whoever checks them.
// An index sheet lists mazes with the figures of their difficulty
// (sheet/index_sheet.h).
//
// A puzzle and its answer of the same picture may be laid out as one job
// (LayOutSheets): the mesh is then painted once and the answer drawn over a
// copy of it. Nothing is shared between two jobs, so sheets can be laid out
// on any thread in any order and come out the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/paper.h"
#include "page/page_scene.h"
#include "raster/page_bitmap.h"
#include "sheet/answer_colour.h"
#include "sheet/maze_level.h"
#include "sheet/picture_page.h"
#include "sheet/sheet_font.h"
#include "sheet/sheet_language.h"
#include "sheet/sheet_layout.h"

namespace tamblo {

enum class BookLayout : std::uint8_t { kFit, kProgram };

// How every page of a set looks.
struct SetLook {
  BookLayout layout = BookLayout::kFit;
  Paper paper = Paper::kLetter;
  std::optional<Orientation> orientation{};  // none: landscape, but see above
  std::string title{};                       // none when empty
  bool name_line = false;
  // Dots kept free inside the margins on every side, for an output that
  // places the sheet on coarser units than dots (a screen's pixels).
  std::int32_t inset = 0;
  int line_weight = 1;  // the pictures' outlines, in dots (PictureChoice)
  // The answer line's ink where an output has colours; none: black.
  std::optional<InkColour> answer_colour{};
  Language language = Language::kEnglish;
  std::string instructions{};  // under the title of every puzzle; none when empty
  // A puzzle's label made from this template; none: "Maze 3 · seed abc".
  // Empty, a puzzle has no label (but keeps Start and Finish).
  std::optional<std::string> label_template{};
  bool page_numbers = false;  // each page's number at its foot (PageRequest)
  friend bool operator==(const SetLook&, const SetLook&) = default;
};

// A seed on a page: its number in the set, from 1, and its text as the
// program takes it (at most kSeedLength characters).
struct SeedCell {
  int number = 1;
  std::string seed{};
};

// A maze an index sheet lists: its number and seed, how it is drawn and
// which puzzles show it.
struct IndexEntry {
  int number = 1;
  std::string seed{};
  SceneChoice scene{};
  PuzzleView puzzles = PuzzleView::kPerspective;
};

struct PageRequest {
  PageKind kind = PageKind::kPuzzle;
  std::vector<SeedCell> cells{};  // the page's seed, or the seeds of a sheet of several
  int per_sheet = 1;              // the pictures a sheet is laid out for; 1: a page
  PictureShape shape{};           // a sheet's: AnswerShape, or all 0 to work it out
  SceneChoice scene{};
  bool label = true;  // the label and the captions
  bool doors = true;  // Start and Finish
  SetLook look{};
  // The page's number in the set, from 1, and the set's pages, shown at the
  // foot when the look asks (NumberPages).
  int page_number = 0;
  int pages = 0;
  // An index sheet's mazes (sheet/index_sheet.h); none for every other page.
  std::vector<IndexEntry> index{};
};

// A picture placed on a sheet: its dots, and where they lie.
struct SheetPicture {
  std::unique_ptr<PageBitmap> dots;
  DotRect box;
  bool plan = false;
  // Of an answer when the look has an answer colour: the dots of `dots`
  // that are the answer line's own ink, the same size; null otherwise.
  std::unique_ptr<PageBitmap> answer_ink{};
};

// What a sheet shows: its pictures, then its words over them.
struct SheetContent {
  Sheet sheet{};
  bool program_placement = false;  // a page of the program's, from the sheet's top left
  std::string title{};             // what the label says, or names the sheet
  std::vector<SheetPicture> pictures{};
  std::vector<SheetText> texts{};
  // Of a job's sheets, the one whose only picture this sheet's is, with the
  // answer's line drawn over it; none for every other sheet.
  std::optional<std::size_t> answer_over{};
  // What the pictures' answer_ink is printed in, where any has some.
  std::optional<InkColour> answer_colour{};
};

// Numbers the pages of one document in their order, for their feet: "Page
// 3 of 12".
void NumberPages(std::span<PageRequest* const> pages);

// The room a sheet's block may take: the sheet less its margins, the look's
// inset and, where pages are numbered, the foot's line.
DotRect BodyArea(const Sheet& sheet, const SetLook& look, const SheetFont& font);

// The request's page number at the foot of the sheet, below its body, when
// its look numbers pages.
void AddPageNumber(const PageRequest& request, const SheetFont& font, SheetContent& content);

// Whether the look's title can be printed on every sheet of the look's
// paper: in at most kTitleLines lines at no less than kTitleLeastDots
// (sheet/sheet_words.h). A title that does not is cut to its first lines
// at the least size.
bool TitleFits(const SetLook& look, const SheetFont& font);

// Whether the look's instructions can be printed on every sheet of the
// look's paper: in at most kTitleLines lines at kTextDots
// (WrapInstructions). Instructions that do not are cut to their first
// lines.
bool InstructionsFit(const SetLook& look, const SheetFont& font);

// What those rules ask, for the messages that refuse a title or
// instructions: "it must fit 3 lines of 15-point letters across the sheet;
// give fewer words".
std::string WhatATitleMustFit();
std::string WhatInstructionsMustFit();

// The sheet a page of `kind` of a maze of `scene` is laid on.
Sheet SheetFor(PageKind kind, const SceneChoice& scene, const SetLook& look);

// The shape of a picture of the request's scene and kind, for choosing the
// grid of a sheet of several: the proportions of the maze as drawn (the plan's
// grid, the perspective picture's mesh and answer line), and the room its
// marks take beside it at the most, where the maze is drawn as small as it
// gets. The same for every sheet of a set, so a set works it out once, as
// it costs two pictures' making.
PictureShape AnswerShape(const PageRequest& request, const SheetFont& font);

// REQUIRES: IsSceneChoice(request.scene); one cell, or up to per_sheet.
SheetContent LayOutSheet(const PageRequest& request, const SheetFont& font);

// Several sheets as one job: a puzzle and its answer of the same seed and
// the same picture share its mesh. Each comes out as LayOutSheet would lay
// it out.
std::vector<SheetContent> LayOutSheets(const std::vector<const PageRequest*>& requests,
                                       const SheetFont& font);

}  // namespace tamblo
