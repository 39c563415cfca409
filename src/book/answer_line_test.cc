#include "book/answer_line.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/record_file.h"
#include "driver/pipeline.h"
#include "scene/height_field.h"

namespace tamblo {
namespace {

TEST(PagePointMapper, PutsEveryLatticePointWhereTheMeshHasIt) {
  const PageScene scene = SceneOf("abc");
  RecordFile file = RecordFile::InMemory(VertexRecordSize);
  std::int32_t first = NoRecord;
  std::int32_t last = NoRecord;
  BuildVertexFile(scene.params, scene.maze, scene.bounds, file, first, last);
  const PageMapping mapping(FitToPage(scene.bounds, scene.params.PageMaxX, scene.params.PageMaxY),
                            scene.bounds, scene.params.PageMaxY);
  const PagePointMapper mapper(scene.params, scene.bounds);
  std::int32_t k = 0;
  int mismatches = 0;
  WalkLattice(scene.params, [&](Real48 X, Real48 Y) {
    const VertexRecord record = ReadVertex(file, k++);
    const QuadCorner mesh = MapToPage(mapping, record.ProjAcross, record.ProjUp);
    const QuadCorner mapped = mapper.Map(X, Y, HeightAt(scene.maze, X, Y));
    if (mesh.column != mapped.column || mesh.row != mapped.row) ++mismatches;
  });
  EXPECT_EQ(k, 102 * 134);
  EXPECT_EQ(mismatches, 0);
}

TEST(ProjectAnswerLine, RunsFromOutsideTheEntranceToOutsideTheExitAtWallTop) {
  const PageScene scene = SceneOf("Maze1234");
  const std::vector<GridPosition> path = Solve(scene.maze);
  const std::vector<QuadCorner> points = ProjectAnswerLine(scene.params, scene.bounds, path);
  ASSERT_EQ(points.size(), path.size() + 2);
  const PagePointMapper mapper(scene.params, scene.bounds);
  const auto expect_at = [&](const QuadCorner& point, int X, int Y) {
    const QuadCorner want = mapper.Map(Real48::FromInt(static_cast<std::int16_t>(X)),
                                       Real48::FromInt(static_cast<std::int16_t>(Y)), WallHeight);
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
