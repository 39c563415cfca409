#include "scene/height_field.h"

#include <optional>

namespace tamblo {
namespace {

// The grid index that a sample coordinate falls on, Trunc(coordinate / 2) - 1,
// or nothing when that is off the grid: when the quotient is below 1 (index
// below 0) or reaches `quotient_limit` (one past the last index, plus one).
// The quotient is tested before it is truncated, so that a far-off coordinate
// can never wrap into the grid.
std::optional<int> GridIndex(Real48 coordinate, Real48 quotient_limit) {
  const Real48 half = coordinate / 2.0_r48;
  if (half < 1.0_r48 || !(half < quotient_limit)) return std::nullopt;
  return half.Trunc() - 1;
}

// The quotients at which the rows and the columns run off the grid.
constexpr Real48 kRowQuotientLimit = 50.0_r48;     // row 49
constexpr Real48 kColumnQuotientLimit = 66.0_r48;  // column 65
static_assert(MazeRows == 49 && MazeColumns == 65);

}  // namespace

int GridRowOf(Real48 X) { return GridIndex(X, kRowQuotientLimit).value_or(kOffGrid); }

int GridColumnOf(Real48 Y) { return GridIndex(Y, kColumnQuotientLimit).value_or(kOffGrid); }

Real48 HeightOver(const MazeGrid& maze, int row, int column) {
  if (row == kOffGrid || column == kOffGrid) return Real48();
  return maze.IsWall(row, column) ? WallHeight : Real48();
}

Real48 HeightAt(const MazeGrid& maze, Real48 X, Real48 Y) {
  // The row is found, and tested, before the column.
  const int row = GridRowOf(X);
  if (row == kOffGrid) return Real48();
  return HeightOver(maze, row, GridColumnOf(Y));
}

Real48 PositionCentre(int index) { return Real48::FromInt(2 * index + 3); }

}  // namespace tamblo
