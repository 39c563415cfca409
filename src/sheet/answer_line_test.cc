#include "sheet/answer_line.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "page/page_scene.h"
#include "scene/height_field.h"

namespace tamblo {
namespace {

TEST(ProjectAnswerLine, RunsFromOutsideTheEntranceToOutsideTheExitAtWallTop) {
  const PageScene scene = SceneOf("Maze1234");
  const std::vector<GridPosition> path = Solve(scene.maze);
  const std::vector<PageDot> points = ProjectAnswerLine(scene.view, path);
  ASSERT_EQ(points.size(), path.size() + 2);
  const auto expect_at = [&](const PageDot& point, int X, int Y) {
    const PageDot want = scene.view.PageDotOf(Real48::FromInt(X), Real48::FromInt(Y), WallHeight);
    EXPECT_EQ(point.column, want.column) << X << ", " << Y;
    EXPECT_EQ(point.row, want.row) << X << ", " << Y;
  };
  expect_at(points.front(), 1, 5);
  expect_at(points[1], 3, 5);  // the entrance, row 0 column 1
  expect_at(points.back(), 101, 129);
  expect_at(points[points.size() - 2], 99, 129);  // the exit, row 48 column 63
  for (std::size_t k = 1; k < points.size(); ++k) {
    // One position is two units, some 42 dots across the page at this scale
    // and half as many down it, where the tilt shortens them.
    const int step = std::abs(points[k].column - points[k - 1].column) +
                     std::abs(points[k].row - points[k - 1].row);
    EXPECT_GT(step, 15) << k;
    EXPECT_LT(step, 60) << k;
  }
}

}  // namespace
}  // namespace tamblo
