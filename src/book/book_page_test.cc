#include "book/book_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "book/answer_line.h"
#include "maze/maze_solution.h"
#include "page/page_scene.h"
#include "support/known_good.h"
#include "support/sha256.h"
#include "viewer/pcl_reader.h"
#include "viewer/pcl_scanner.h"

namespace tamblo {
namespace {

DrawnPage Draw(PageKind kind, const std::string& seed, bool label) {
  return DrawBookPage({.kind = kind, .number = 3, .seed = seed, .label = label, .bitmap = true});
}

// The one page of a PCL stream, as the viewer reads it back.
PclPage ReadBack(const std::vector<std::uint8_t>& stream) {
  SpanSource source(stream);
  PclPageReader reader(source);
  std::optional<PclPage> page = reader.NextPage();
  EXPECT_TRUE(page.has_value());
  EXPECT_FALSE(reader.NextPage().has_value());
  return page ? std::move(*page) : PclPage{};
}

bool InLabelBox(std::int32_t y) { return y >= kLabelTop && y < kLabelTop + kLabelRows; }

TEST(BookPage, PuzzleWithoutLabelIsTheProgramsPage) {
  for (const char* seed : {"abc", "", "Maze1234"}) {
    SCOPED_TRACE(seed);
    const DrawnPage page = Draw(PageKind::kPuzzle, seed, false);
    EXPECT_EQ(testing::Sha256Of(page.pcl), testing::KnownGood(seed, "TAMBLO.LST").sha256);
    // The dots kept beside the stream are the stream's own.
    EXPECT_TRUE(ReadBack(page.pcl).bitmap == *page.dots);
  }
}

TEST(BookPage, LabelChangesOnlyTheLabelBox) {
  const DrawnPage bare = Draw(PageKind::kPuzzle, "abc", false);
  const DrawnPage labelled = Draw(PageKind::kPuzzle, "abc", true);
  EXPECT_EQ(labelled.title, "Maze 3 \u00B7 seed \"abc\"");
  std::int64_t label_dots = 0;
  for (std::int32_t y = 0; y < kPageHeight; ++y) {
    for (std::int32_t x = 0; x < kPageWidth; ++x) {
      if (InLabelBox(y)) {
        EXPECT_FALSE(bare.dots->IsBlack(x, y));  // the picture leaves the margin blank
        label_dots += labelled.dots->IsBlack(x, y) ? 1 : 0;
      } else if (bare.dots->IsBlack(x, y) != labelled.dots->IsBlack(x, y)) {
        ADD_FAILURE() << "dot " << x << ", " << y << " changed outside the label";
        return;
      }
    }
  }
  EXPECT_GT(label_dots, 2000);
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
  const DrawnPage plan = DrawBookPage({.kind = PageKind::kPlan, .number = 12, .seed = "a b\xE9"});
  EXPECT_EQ(plan.title, "Plan 12 \u00B7 seed \"a b\\xE9\"");
  EXPECT_EQ(plan.dots, nullptr);
  EXPECT_GT(ReadBack(plan.pcl).raster_rows, 2000);
}

}  // namespace
}  // namespace tamblo
