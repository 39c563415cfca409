// The pages of a set: each puzzle, answer or plan page of one seed, or an
// answer sheet of several, drawn in memory from start to end with nothing
// shared between two jobs, so that pages can be drawn on any thread in any
// order and come out the same.
//
// A puzzle page is the program's page of the seed, at the chosen size and
// elevation (page/page_scene.h); an answer page is the same picture with the
// answer line laid over the finished mesh; a plan page shows the maze from
// above (book/plan_page.h), as a puzzle or with its solution. A labelled
// page has its label and Start and Finish at the maze's doors
// (page/door_marks.h).
//
// Two layouts (BookLayout):
//   - kFit: the page laid out for its paper (page/sheet_layout.h): the
//     title, the name line and the label in lines above the picture, the
//     picture drawn for the room they leave (book/picture_page.h), the
//     block centred within the margins. An answer sheet holds several
//     answers, each with its caption (its label) in a cell of a grid, in
//     the order of the puzzles. The sheet is landscape, or portrait when
//     asked or, by default, for the plan of a maze with more rows than
//     columns. The PCL page feeds the paper in its orientation.
//   - kProgram: the program's placement, 3296 x 2550 dots from the top
//     left of a landscape page, the label in the top margin; without labels
//     a puzzle page is, byte for byte, the page the program's pipeline
//     draws for the seed with the chosen scene constants, and for the
//     program's choice the page the program writes.
// In the PDF every word is text and a plan is vectors (black boxes that
// fill exactly its dots); the perspective pictures are 1-bit images.
//
// A puzzle and its answer of the same picture may be drawn as one job
// (DrawBookPages): the mesh is then painted once and the answer drawn over
// a copy of it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/page_label.h"
#include "common/paper.h"
#include "image/page_bitmap.h"
#include "image/page_image.h"
#include "page/page_scene.h"

namespace tamblo {

enum class BookLayout : std::uint8_t { kFit, kProgram };

// How every page of a set looks.
struct SetLook {
  BookLayout layout = BookLayout::kFit;
  Paper paper = Paper::kLetter;
  std::optional<Orientation> orientation{};  // none: landscape, but see above
  std::string title{};                       // none when empty
  bool name_line = false;
};

// The words of the fit layout: "Answers" over answer sheets when the set
// has a title, and the name line under the title of every puzzle.
inline constexpr const char* kAnswersTitle = "Answers";
inline constexpr const char* kNameLine = "Name ________  Date ________";

// What is made of a page: its PCL stream, its dots (for a PNG), its parts
// for a PDF.
struct PageOutputs {
  bool pcl = true;
  bool dots = false;
  bool pdf = false;
};

// A seed on a page: its number in the set, from 1, and its text as the
// program takes it (at most kSeedLength characters).
struct SeedCell {
  int number = 1;
  std::string seed{};
};

struct PageRequest {
  PageKind kind = PageKind::kPuzzle;
  std::vector<SeedCell> cells{};  // the page's seed, or the seeds of an answer sheet
  int per_sheet = 1;              // the answers a sheet is laid out for; 1: a page
  DotSize shape{};                // a sheet's: AnswerShape, or 0 x 0 to work it out
  SceneChoice scene{};
  bool label = true;  // the labels, the captions, and Start and Finish
  SetLook look{};
  PageOutputs outputs{};
};

// A picture of a PDF page: its dots, until they are compressed in group 4
// (then only the size is kept), and where it lies. An answer drawn with its
// puzzle shows the puzzle's picture again (`same_as` its `name`, so the
// document holds it once) and, over it, what the answer line whitens and
// blackens (image/page_image.h, SheetImage).
struct PdfPicture {
  std::unique_ptr<PageBitmap> dots;
  DotSize size;
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::vector<std::uint8_t> ccitt_g4{};
  std::string name{};
  std::string same_as{};
  bool white = false;
};

// What a PDF page shows.
struct PdfParts {
  PaperSize paper{};
  std::vector<PdfPicture> pictures;
  std::vector<DotBox> boxes;
  std::vector<SheetText> texts;
};

struct DrawnPage {
  std::string title;                 // what the label says, or names the sheet
  std::vector<std::uint8_t> pcl;     // the page's PCL stream, when asked
  std::unique_ptr<PageBitmap> dots;  // the whole page as dots, when asked
  PdfParts pdf;                      // when asked
};

// The sheet a page of `kind` of a maze of `scene` is laid on.
Sheet SheetFor(PageKind kind, const SceneChoice& scene, const SetLook& look);

// The proportions of a picture of the request's scene and kind, for
// choosing an answer sheet's grid: the plan's grid, or the bounds of the
// turned surface of a maze. The same for every sheet of a set, so a set
// works it out once, as it costs a picture's making.
DotSize AnswerShape(const PageRequest& request);

// REQUIRES: IsSceneChoice(request.look.scene); one cell, or up to
// per_sheet of an answer kind.
DrawnPage DrawBookPage(const PageRequest& request);

// Several pages as one job: a puzzle and its answer of the same seed and
// the same picture share its mesh. Each page comes out as DrawBookPage
// would draw it.
std::vector<DrawnPage> DrawBookPages(const std::vector<const PageRequest*>& requests);

}  // namespace tamblo
