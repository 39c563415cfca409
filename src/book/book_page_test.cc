#include "book/book_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "book/answer_line.h"
#include "book/plan_page.h"
#include "maze/maze_solution.h"
#include "page/page_scene.h"
#include "support/known_good.h"
#include "support/known_scenes.h"
#include "support/mesh_quads.h"
#include "support/sha256.h"
#include "viewer/pcl_reader.h"
#include "viewer/pcl_scanner.h"

namespace tamblo {
namespace {

DrawnPage Draw(PageKind kind, const std::string& seed, bool label, const SceneChoice& scene = {}) {
  return DrawBookPage(
      {.kind = kind, .number = 3, .seed = seed, .scene = scene, .label = label, .bitmap = true});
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
    const PageLabel label(labelled.title);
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
  const DrawnPage plan = DrawBookPage({.kind = PageKind::kPlan, .number = 12, .seed = "a b\xE9"});
  EXPECT_EQ(plan.title, "Plan answer 12 \u00B7 seed \"a b\\xE9\"");
  EXPECT_EQ(plan.dots, nullptr);
  EXPECT_GT(ReadBack(plan.pcl).raster_rows, 2000);
}

}  // namespace
}  // namespace tamblo
