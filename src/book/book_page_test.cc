#include "book/book_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "image/sheet_text.h"
#include "maze/maze_solution.h"
#include "page/page_scene.h"
#include "pcl/pcl_writer.h"
#include "sheet/answer_line.h"
#include "sheet/plan_page.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_words.h"
#include "support/known_good.h"
#include "support/known_scenes.h"
#include "support/mesh_quads.h"
#include "support/sha256.h"
#include "viewer/pcl_reader.h"
#include "viewer/pcl_scanner.h"

namespace tamblo {
namespace {

// Pages made into every output, for tests that look at any of them.
constexpr PageOutputs kEveryOutput = {.pcl = true, .dots = true, .pdf = true};
DrawnPage DrawBookPage(const PageRequest& request) {
  return tamblo::DrawBookPage(request, kEveryOutput);
}
std::vector<DrawnPage> DrawBookPages(const std::vector<const PageRequest*>& requests) {
  return tamblo::DrawBookPages(requests, kEveryOutput);
}

// A page of seed number 3 as the program places it, with its dots.
PageRequest ProgramRequest(PageKind kind, const std::string& seed, bool label,
                           const SceneChoice& scene = {}) {
  PageRequest request;
  request.kind = kind;
  request.cells = {{.number = 3, .seed = seed}};
  request.look.layout = BookLayout::kProgram;
  request.label = label;
  request.doors = label;
  request.scene = scene;
  return request;
}

DrawnPage Draw(PageKind kind, const std::string& seed, bool label, const SceneChoice& scene = {}) {
  return DrawBookPage(ProgramRequest(kind, seed, label, scene));
}

// The one page of a PCL stream, as the viewer reads it back.
PclPage ReadBack(const std::vector<std::uint8_t>& stream) {
  SpanSource source(stream);
  PclPageReader reader(source);
  const PclPage* page = reader.NextPage();
  EXPECT_NE(page, nullptr);
  PclPage copy = page != nullptr ? *page : PclPage{};
  EXPECT_EQ(reader.NextPage(), nullptr);
  return copy;
}

TEST(BookPage, PuzzleWithoutLabelIsTheProgramsPage) {
  for (const char* seed : {"abc", "", "Maze1234"}) {
    SCOPED_TRACE(seed);
    const DrawnPage page = Draw(PageKind::kPuzzle, seed, false);
    EXPECT_EQ(testing::Sha256Of(page.pcl), testing::KnownGood(seed, "TAMBLO.LST").sha256);
    // The dots kept beside the stream are the stream's own.
    EXPECT_TRUE(ReadBack(page.pcl).bitmap == *page.dots);
  }
}

TEST(BookPage, PuzzleWithoutLabelOfAnySizeIsThePipelinesPage) {
  for (const testing::KnownScene& known : testing::kKnownScenes) {
    SCOPED_TRACE(known.option);
    const DrawnPage page = Draw(PageKind::kPuzzle, known.seed, false, known.scene);
    EXPECT_EQ(testing::Sha256Of(page.pcl), known.sha256);
  }
}

// The page dots that some wall quad of the scene covers, fill or outline.
std::vector<bool> WallArea(const PageScene& scene) {
  std::vector<bool> area(static_cast<std::size_t>(kPageWidth) * kPageHeight, false);
  testing::QuadDots quad_dots;
  for (const testing::MeshQuad& quad : testing::MeshQuadsInDrawingOrder(scene)) {
    if (!quad.raised) continue;
    quad_dots.ForEach(quad.corners, [&](std::int32_t x, std::int32_t y) {
      area[static_cast<std::size_t>(y) * kPageWidth + static_cast<std::size_t>(x)] = true;
    });
  }
  return area;
}

TEST(BookPage, LabelStartAndFinishOnlyAddBlackAndTheMarksStayOffEveryWall) {
  // The program's scene, the extremes of size, and views from low to steep.
  // The steepest fills the page's height: the label then meets the picture,
  // and Finish has no room left on the page; what is there of the marks
  // still keeps off the walls.
  const struct {
    SceneChoice scene;
    std::int64_t least_mark_dots;  // two arrows and two words: some 6000
  } cases[] = {{{}, 5000},
               {{.size = kSmallestMazeSize, .elevation = 45}, 5000},
               {{.size = {12, 9}, .elevation = 55}, 5000},
               {{.size = kLargestMazeSize, .elevation = 10}, 5000},
               {{.size = {16, 12}, .elevation = 80}, 1500}};
  for (const auto& [scene, least_mark_dots] : cases) {
    SCOPED_TRACE(LabelText(PageKind::kPuzzle, 3, "abc", scene));
    const DrawnPage bare = Draw(PageKind::kPuzzle, "abc", false, scene);
    const DrawnPage labelled = Draw(PageKind::kPuzzle, "abc", true, scene);
    PageBitmap label;
    LayText(SetText(ProgramLabel(labelled.title)), label);
    const std::vector<bool> walls = WallArea(SceneOf("abc", scene));
    std::int64_t label_dots = 0;
    std::int64_t mark_dots = 0;
    std::int64_t marks_over_walls = 0;
    for (std::int32_t y = 0; y < kPageHeight; ++y) {
      if (std::ranges::equal(bare.dots->RowAt(y), labelled.dots->RowAt(y))) continue;
      for (std::int32_t x = 0; x < kPageWidth; ++x) {
        if (bare.dots->IsBlack(x, y) == labelled.dots->IsBlack(x, y)) continue;
        ASSERT_TRUE(labelled.dots->IsBlack(x, y)) << x << ", " << y;
        if (label.IsBlack(x, y)) {
          ++label_dots;
          continue;
        }
        ++mark_dots;
        if (walls[static_cast<std::size_t>(y) * kPageWidth + static_cast<std::size_t>(x)])
          ++marks_over_walls;
      }
    }
    EXPECT_EQ(marks_over_walls, 0);
    EXPECT_GT(label_dots, 2000);
    EXPECT_GT(mark_dots, least_mark_dots);
  }
}

TEST(BookPage, PlanStartAndFinishStayOffTheGrid) {
  for (const MazeSize size : {kProgramMazeSize, kSmallestMazeSize, kLargestMazeSize}) {
    const SceneChoice scene = {.size = size};
    SCOPED_TRACE(LabelText(PageKind::kPlanPuzzle, 3, "abc", scene));
    const DrawnPage bare = Draw(PageKind::kPlanPuzzle, "abc", false, scene);
    const DrawnPage labelled = Draw(PageKind::kPlanPuzzle, "abc", true, scene);
    const MazeGrid maze = SceneOf("abc", scene).maze;
    const PlanPage plan(maze, {});
    const int d = plan.PositionDots();
    const PageDot first = plan.CentreOf(0, 0);
    const PageDot last = plan.CentreOf(maze.rows() - 1, maze.columns() - 1);
    std::int64_t mark_dots = 0;
    for (std::int32_t y = kLabelTop + kLabelRows; y < kPageHeight; ++y) {
      for (std::int32_t x = 0; x < kPageWidth; ++x) {
        if (bare.dots->IsBlack(x, y) == labelled.dots->IsBlack(x, y)) continue;
        ++mark_dots;
        const bool on_grid = x >= first.column - d / 2 && x < last.column - d / 2 + d &&
                             y >= first.row - d / 2 && y < last.row - d / 2 + d;
        ASSERT_FALSE(on_grid) << x << ", " << y;
      }
    }
    EXPECT_GT(mark_dots, 3000);
  }
}

// The distance from dot (x, y) to the segment from a to b.
double DistanceToSegment(double x, double y, PageDot a, PageDot b) {
  const double dx = b.column - a.column;
  const double dy = b.row - a.row;
  const double length = dx * dx + dy * dy;
  double t = length == 0 ? 0 : ((x - a.column) * dx + (y - a.row) * dy) / length;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (a.column + t * dx), y - (a.row + t * dy));
}

TEST(BookPage, AnswerDiffersFromPuzzleOnlyUnderTheLinesBrush) {
  for (const char* seed : {"abc", "Maze1234"}) {
    SCOPED_TRACE(seed);
    const DrawnPage puzzle = Draw(PageKind::kPuzzle, seed, false);
    const DrawnPage answer = Draw(PageKind::kAnswer, seed, false);
    const PageScene scene = SceneOf(seed);
    const std::vector<PageDot> line = ProjectAnswerLine(scene.view, Solve(scene.maze));
    // The white margin's brush reaches sqrt(r (r + 1)) dots from its
    // centre, which keeps within a dot of the exact line.
    const int r = (kAnswerMarginDiameter - 1) / 2;
    const double reach = std::sqrt(r * (r + 1)) + 1.0;
    std::int64_t blackened = 0;
    std::int64_t far = 0;
    for (std::int32_t y = 0; y < kPageHeight; ++y) {
      if (std::ranges::equal(puzzle.dots->RowAt(y), answer.dots->RowAt(y))) continue;
      for (std::int32_t x = 0; x < kPageWidth; ++x) {
        if (puzzle.dots->IsBlack(x, y) == answer.dots->IsBlack(x, y)) continue;
        blackened += answer.dots->IsBlack(x, y) ? 1 : 0;
        double nearest = 1e9;
        for (std::size_t k = 1; k < line.size(); ++k)
          nearest = std::min(nearest, DistanceToSegment(x, y, line[k - 1], line[k]));
        far += nearest > reach ? 1 : 0;
      }
    }
    EXPECT_EQ(far, 0);
    // About 7 dots across the whole length of the line.
    EXPECT_GT(blackened, 5000);
  }
}

TEST(BookPage, PlanHasTheLabelOfItsKind) {
  PageRequest request = ProgramRequest(PageKind::kPlan, "a b\xE9", true);
  request.cells.front().number = 12;
  const DrawnPage plan = tamblo::DrawBookPage(request, {.pcl = true, .dots = false, .pdf = false});
  EXPECT_EQ(plan.title, "Plan answer 12 \u00B7 seed \"a b\\xE9\"");
  EXPECT_EQ(plan.dots, nullptr);
  EXPECT_GT(ReadBack(plan.pcl).raster_rows, 2000);
}

// A page laid out for its paper: seeds numbered from 1, on a sheet of
// `per_sheet` answers of the kind where there are several seeds.
PageRequest FitRequest(PageKind kind, const std::vector<std::string>& seeds, const SetLook& look,
                       int per_sheet = 1) {
  PageRequest request;
  request.kind = kind;
  for (std::size_t k = 0; k < seeds.size(); ++k) {
    request.cells.push_back({.number = static_cast<int>(k + 1), .seed = seeds[k]});
  }
  request.per_sheet = per_sheet;
  request.look = look;
  return request;
}

SetLook ClassLook(Paper paper) {
  SetLook look;
  look.paper = paper;
  look.title = "Mazes for class 3";
  look.name_line = true;
  return look;
}

// A fit page's PCL stream read back onto its sheet: the sheet's set-up, then
// raster rows anywhere on it, each column counted from the logical page's
// left edge.
PageBitmap SheetOfStream(const std::vector<std::uint8_t>& stream, const Sheet& sheet) {
  MemorySink setup;
  WriteSheetSetup(setup, sheet);
  EXPECT_TRUE(std::equal(setup.bytes().begin(), setup.bytes().end(), stream.begin()));
  const DotSize size = SheetDots(sheet);
  PageBitmap dots(size.width, size.height);
  std::size_t at = setup.bytes().size();
  const auto number = [&](char end) {
    int value = 0;
    while (stream[at] != static_cast<std::uint8_t>(end)) value = value * 10 + (stream[at++] - '0');
    ++at;
    return value;
  };
  while (at < stream.size()) {
    at += 3;  // ESC * p
    const int x = number('X');
    at += 3;
    const int y = number('Y');
    at += 5 + 3;  // ESC * r 1 A, ESC * b
    const int count = number('W');
    dots.OrRow(y, x + SheetOriginColumn(sheet),
               std::span(stream.data() + at, static_cast<std::size_t>(count)));
    at += static_cast<std::size_t>(count) + 4;  // ESC * r B
  }
  return dots;
}

// How far the page's black dots keep from each side of the sheet.
struct Margins {
  std::int32_t left, top, right, bottom;
};
Margins MarginsOf(const PageBitmap& sheet) {
  const std::optional<DotBox> box = FindPictureBox(sheet);
  if (!box) return {};
  return {box->left, box->top, sheet.width() - 1 - box->right, sheet.height() - 1 - box->bottom};
}

TEST(FitPage, IsCentredWithinTheMarginsOfItsPaperAndPrintedWhereItsDotsAre) {
  const std::vector<std::string> four = {"abc", "def", "ghi", "jkl"};
  struct Case {
    PageKind kind;
    Paper paper;
    std::optional<Orientation> orientation;
    SceneChoice scene;
    int per_sheet;
  } const cases[] = {
      {PageKind::kPuzzle, Paper::kA4, {}, {}, 1},
      {PageKind::kAnswer, Paper::kLetter, {}, {}, 1},
      {PageKind::kPlanPuzzle, Paper::kA4, {}, {}, 1},
      {PageKind::kPlan, Paper::kLetter, Orientation::kPortrait, {}, 1},
      {PageKind::kPlanPuzzle, Paper::kLetter, {}, {.size = {10, 20}}, 1},  // taller than wide
      {PageKind::kAnswer, Paper::kA4, {}, {}, 4},
      {PageKind::kPlan, Paper::kLetter, {}, {.size = {12, 9}}, 4},
      {PageKind::kAnswer, Paper::kA4, Orientation::kPortrait, {.size = {8, 6}}, 2},
  };
  for (const Case& c : cases) {
    SetLook look = ClassLook(c.paper);
    look.orientation = c.orientation;
    const std::vector<std::string> seeds(four.begin(), four.begin() + c.per_sheet);
    PageRequest request = FitRequest(c.kind, seeds, look, c.per_sheet);
    request.scene = c.scene;
    SCOPED_TRACE(LabelText(c.kind, c.per_sheet, "", c.scene));
    const DrawnPage page = DrawBookPage(request);
    const Sheet sheet = SheetFor(c.kind, c.scene, look);
    const DotSize size = SheetDots(sheet);
    ASSERT_EQ(page.dots->width(), size.width);
    ASSERT_EQ(page.dots->height(), size.height);
    if (c.scene.size.rows > c.scene.size.columns) {
      EXPECT_EQ(sheet.orientation, Orientation::kPortrait);
    }
    const Margins m = MarginsOf(*page.dots);
    for (const std::int32_t side : {m.left, m.top, m.right, m.bottom}) {
      EXPECT_GE(side, kSheetMarginDots);
    }
    // Centred by the words' outlines and the pictures' dots, which the
    // words' dots follow to a dot or two.
    EXPECT_LE(std::abs(m.left - m.right), 2);
    EXPECT_LE(std::abs(m.top - m.bottom), 2);
    // Filled across or down, but for the room the words take.
    EXPECT_TRUE(std::min(m.left, m.right) < kSheetMarginDots + 60 ||
                std::min(m.top, m.bottom) < kSheetMarginDots + 60);
    // The printer gets the paper and these very dots.
    EXPECT_TRUE(SheetOfStream(page.pcl, sheet) == *page.dots);
  }
}

TEST(FitPage, APuzzleAndItsAnswerDrawnTogetherAreThePagesDrawnAlone) {
  for (const BookLayout layout : {BookLayout::kFit, BookLayout::kProgram}) {
    for (const bool plan : {false, true}) {
      SetLook look = ClassLook(Paper::kLetter);
      look.layout = layout;
      const PageRequest puzzle =
          FitRequest(plan ? PageKind::kPlanPuzzle : PageKind::kPuzzle, {"abc"}, look);
      const PageRequest answer =
          FitRequest(plan ? PageKind::kPlan : PageKind::kAnswer, {"abc"}, look);
      const std::vector<DrawnPage> together = DrawBookPages({&puzzle, &answer});
      ASSERT_EQ(together.size(), 2u);
      const DrawnPage alone[] = {DrawBookPage(puzzle), DrawBookPage(answer)};
      for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(together[k].pcl, alone[k].pcl) << k;
        EXPECT_TRUE(*together[k].dots == *alone[k].dots) << k;
      }
      EXPECT_NE(together[0].pcl, together[1].pcl);
    }
  }
}

TEST(FitPage, AnAnswerSheetHoldsItsAnswersInTheOrderOfThePuzzles) {
  const SetLook look = ClassLook(Paper::kA4);
  const std::vector<std::string> seeds = {"abc", "def", "ghi", "jkl"};
  const DrawnPage sheet = DrawBookPage(FitRequest(PageKind::kAnswer, seeds, look, 4));
  EXPECT_EQ(sheet.title, "Answers 1 to 4");
  // The captions read in the order of the puzzles, row by row.
  std::vector<const SheetText*> captions;
  for (const SheetText& text : sheet.pdf.texts) {
    if (text.text.starts_with("Answer ")) captions.push_back(&text);
  }
  ASSERT_EQ(captions.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(captions[k]->text, LabelText(PageKind::kAnswer, static_cast<int>(k + 1), seeds[k]));
  }
  EXPECT_LT(captions[0]->left, captions[1]->left);
  EXPECT_EQ(captions[0]->baseline, captions[1]->baseline);
  EXPECT_LT(captions[1]->baseline, captions[2]->baseline);
  // Each cell shows its own seed's answer: the seeds of each row swapped
  // swap the pictures, and only them.
  ASSERT_EQ(sheet.pdf.pictures.size(), 4u);
  const DrawnPage swapped =
      DrawBookPage(FitRequest(PageKind::kAnswer, {"def", "abc", "jkl", "ghi"}, look, 4));
  for (std::size_t k = 0; k < 4; ++k) {
    const PdfPicture& here = sheet.pdf.pictures[k];
    const PdfPicture& there = swapped.pdf.pictures[k ^ 1];
    EXPECT_EQ(here.left, swapped.pdf.pictures[k].left);
    EXPECT_TRUE(*here.dots == *there.dots) << k;
    EXPECT_FALSE(*here.dots == *sheet.pdf.pictures[k ^ 1].dots) << k;
  }
}

bool Overlap(const DotRect& a, const DotRect& b) {
  return a.left <= b.right() && b.left <= a.right() && a.top <= b.bottom() && b.top <= a.bottom();
}

bool Inside(const DotRect& part, const DotRect& whole) {
  return part.left >= whole.left && part.top >= whole.top && part.right() <= whole.right() &&
         part.bottom() <= whole.bottom();
}

DotRect InkBoxOf(const SheetText& text) {
  const TextInk ink = SheetFace().InkOf(text.text, text.size);
  return {static_cast<std::int32_t>(text.left) + ink.left,
          static_cast<std::int32_t>(text.baseline) + ink.top, ink.width, ink.height};
}

// Full answer sheets of long, narrow, tall and small mazes, seen steeply
// and flat, 6 and 9 to a sheet, on both papers either way up: each picture
// keeps to its cell, with Start, Finish and their words beside it, and
// every dot of the sheet keeps within the margins.
TEST(FitPage, AnswerSheetsOfEveryShapeKeepEachAnswerToItsCell) {
  const std::vector<std::string> nine = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
  constexpr auto kPortrait = Orientation::kPortrait;
  constexpr auto kLandscape = Orientation::kLandscape;
  struct Case {
    MazeSize size;
    int elevation;
    int per_sheet;
    PageKind kind;
    Orientation orientation;
    Paper paper;
    bool title = false;  // "Answers" over the sheet
    int first_seed = 0;  // seeds "s<first_seed>" on, in place of "a" on
  } const cases[] = {
      {{64, 3}, 30, 9, PageKind::kPlan, kLandscape, Paper::kLetter},
      {{64, 3}, 30, 6, PageKind::kPlan, kLandscape, Paper::kLetter},
      {{48, 3}, 45, 9, PageKind::kPlan, kLandscape, Paper::kLetter},
      {{64, 4}, 80, 9, PageKind::kPlan, kLandscape, Paper::kA4},
      {{4, 48}, 30, 9, PageKind::kPlan, kPortrait, Paper::kLetter},
      {{4, 48}, 30, 6, PageKind::kPlan, kLandscape, Paper::kA4},
      {{4, 3}, 45, 9, PageKind::kPlan, kPortrait, Paper::kA4},
      {{48, 3}, 10, 9, PageKind::kAnswer, kPortrait, Paper::kLetter},
      {{63, 4}, 10, 9, PageKind::kAnswer, kPortrait, Paper::kA4},
      {{17, 5}, 10, 9, PageKind::kAnswer, kPortrait, Paper::kA4},
      {{4, 48}, 80, 6, PageKind::kAnswer, kLandscape, Paper::kLetter},
      {{7, 19}, 45, 9, PageKind::kAnswer, kLandscape, Paper::kA4},
      {{4, 3}, 80, 9, PageKind::kAnswer, kPortrait, Paper::kLetter},
      {{32, 24}, 10, 9, PageKind::kAnswer, kPortrait, Paper::kA4},
      {kLargestMazeSize, 10, 9, PageKind::kAnswer, kPortrait, Paper::kA4},
      // Cells so narrow that the maze, as it shrinks, leaves its marks
      // more room than where it is large.
      {{9, 33}, 45, 9, PageKind::kAnswer, kLandscape, Paper::kA4, true},
      // Marks that move a dot with every new fit of a small picture.
      {{9, 3}, 45, 9, PageKind::kAnswer, kPortrait, Paper::kLetter, false, 6970},
  };
  for (const Case& c : cases) {
    const SceneChoice scene = {.size = c.size, .elevation = c.elevation};
    SCOPED_TRACE(LabelText(c.kind, c.per_sheet, "", scene) +
                 (c.orientation == kPortrait ? " portrait" : " landscape"));
    SetLook look;
    look.paper = c.paper;
    look.orientation = c.orientation;
    if (c.title) look.title = "Mazes";
    std::vector<std::string> seeds(nine.begin(), nine.begin() + c.per_sheet);
    if (c.first_seed != 0) {
      for (std::size_t k = 0; k < seeds.size(); ++k) {
        seeds[k] = std::string("s").append(std::to_string(c.first_seed + static_cast<int>(k)));
      }
    }
    PageRequest request = FitRequest(c.kind, seeds, look, c.per_sheet);
    request.scene = scene;
    const SheetContent sheet = LayOutBookSheet(request);
    const DotRect area = PrintableArea(sheet.sheet);
    ASSERT_EQ(sheet.pictures.size(), seeds.size());
    for (std::size_t k = 0; k < sheet.pictures.size(); ++k) {
      const DotRect& box = sheet.pictures[k].box;
      EXPECT_TRUE(Inside(box, area)) << k;
      for (std::size_t j = 0; j < k; ++j) EXPECT_FALSE(Overlap(box, sheet.pictures[j].box)) << k;
    }
    // The words of a door lie beside their picture, in its box; a caption
    // lies above its picture, clear of every picture's.
    for (const SheetText& text : sheet.texts) {
      const DotRect ink = InkBoxOf(text);
      EXPECT_TRUE(Inside(ink, area)) << text.text;
      const bool door = text.text == kStartWord || text.text == kFinishWord;
      const auto in_it = [&](const SheetPicture& p) { return Inside(ink, p.box); };
      const auto over_it = [&](const SheetPicture& p) { return Overlap(ink, p.box); };
      if (door) {
        EXPECT_TRUE(std::ranges::any_of(sheet.pictures, in_it)) << text.text;
      } else {
        EXPECT_TRUE(std::ranges::none_of(sheet.pictures, over_it)) << text.text;
      }
    }
    const Margins m = MarginsOf(*SheetDotsOf(sheet));
    for (const std::int32_t side : {m.left, m.top, m.right, m.bottom}) {
      EXPECT_GE(side, kSheetMarginDots);
    }
  }
}

// A long title is set in lines above the picture, every word of it at a
// readable size, and the option check that takes it agrees.
TEST(FitPage, ALongTitleWrapsToLinesAboveThePicture) {
  const std::string title =
      "Mazes for the summer holidays of class 3 at the school by the river, with their answers "
      "and plans, for everyone who wants to find the way through them all before September";
  for (const Orientation orientation : {Orientation::kLandscape, Orientation::kPortrait}) {
    SetLook look = ClassLook(Paper::kA4);
    look.title = title;
    look.orientation = orientation;
    EXPECT_TRUE(TitleFits(look, SheetFace()));
    const SheetContent sheet = LayOutBookSheet(FitRequest(PageKind::kPuzzle, {"abc"}, look));
    const DotRect area = PrintableArea(sheet.sheet);
    std::string words;
    const SheetText* last = nullptr;
    for (const SheetText& text : sheet.texts) {
      if (text.text.starts_with("Name _")) break;
      EXPECT_TRUE(Inside(InkBoxOf(text), area)) << text.text;
      EXPECT_GE(text.size, kTitleLeastDots) << text.text;
      if (last != nullptr) {
        EXPECT_GT(text.baseline, last->baseline);
      }
      words += (words.empty() ? "" : " ") + text.text;
      last = &text;
    }
    EXPECT_EQ(words, title);
    ASSERT_NE(last, nullptr);
    EXPECT_LT(last->baseline, sheet.pictures.front().box.top);
  }
}

TEST(FitPage, APlanIsBoxesThatFillItsDotsAndEveryWordIsText) {
  SetLook look = ClassLook(Paper::kLetter);
  const DrawnPage labelled = DrawBookPage(FitRequest(PageKind::kPlan, {"abc"}, look));
  std::vector<std::string> words;
  for (const SheetText& text : labelled.pdf.texts) words.push_back(text.text);
  EXPECT_EQ(words, (std::vector<std::string>{kAnswersTitle, "Plan answer 1 \u00B7 seed abc",
                                             kStartWord, kFinishWord}));
  look.title.clear();
  PageRequest bare = FitRequest(PageKind::kPlan, {"abc"}, look);
  bare.label = false;
  bare.doors = false;
  const DrawnPage plan = DrawBookPage(bare);
  EXPECT_TRUE(plan.pdf.pictures.empty());
  EXPECT_TRUE(plan.pdf.texts.empty());
  PageBitmap filled(plan.dots->width(), plan.dots->height());
  for (const DotBox& box : plan.pdf.boxes) {
    for (std::int32_t y = box.top; y <= box.bottom; ++y) {
      for (std::int32_t x = box.left; x <= box.right; ++x) filled.SetBlack(x, y);
    }
  }
  EXPECT_TRUE(filled == *plan.dots);
  // Solid walls and a line make some hundreds of boxes, not a box a dot.
  EXPECT_LT(plan.pdf.boxes.size(), 5000u);
}

}  // namespace
}  // namespace tamblo
