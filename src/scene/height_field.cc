#include "scene/height_field.h"

#include <optional>

namespace tamblo {
namespace {

// The grid index that a sample coordinate falls on, Trunc(coordinate / 2) - 1,
// or nothing when that is off the grid. The quotient is tested before it is
// truncated, so that a far-off coordinate can never wrap into the grid.
std::optional<int> GridIndex(Real48 coordinate, int index_count) {
  const Real48 half = coordinate / 2.0_r48;
  if (half < 1.0_r48 || !(half < Real48::FromInt(index_count + 1))) return std::nullopt;
  return half.Trunc() - 1;
}

}  // namespace

Real48 HeightAt(const MazeGrid& maze, Real48 X, Real48 Y) {
  // The row is found, and tested, before the column.
  const std::optional<int> row = GridIndex(X, MazeRows);
  if (!row) return Real48();
  const std::optional<int> column = GridIndex(Y, MazeColumns);
  if (!column) return Real48();
  return maze.IsWall(*row, *column) ? WallHeight : Real48();
}

}  // namespace tamblo
