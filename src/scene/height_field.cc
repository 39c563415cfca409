#include "scene/height_field.h"

#include <optional>

namespace tamblo {
namespace {

// The grid index that a sample coordinate falls on among `positions` rows or
// columns, Trunc(coordinate / 2) - 1, or nothing when that is off the grid:
// when the quotient is below 1 (index below 0) or reaches positions + 1 (one
// past the last index, plus one: 50 for the program's 49 rows). The quotient
// is tested before it is truncated, so that a far-off coordinate can never
// wrap into the grid.
//
// Halving a real is exact, so the quotient is never formed: it lies below a
// bound exactly when the coordinate lies below twice the bound, and from 1
// on its whole part is half the coordinate's, rounded down.
std::optional<int> GridIndex(Real48 coordinate, int positions) {
  if (coordinate < 2.0_r48 || !(coordinate < Real48::FromInt(2 * (positions + 1)))) {
    return std::nullopt;
  }
  return (coordinate.Trunc() >> 1) - 1;
}

}  // namespace

int GridRowOf(const MazeGrid& maze, Real48 X) {
  return GridIndex(X, maze.rows()).value_or(kOffGrid);
}

int GridColumnOf(const MazeGrid& maze, Real48 Y) {
  return GridIndex(Y, maze.columns()).value_or(kOffGrid);
}

Real48 HeightOver(const MazeGrid& maze, int row, int column) {
  if (row == kOffGrid || column == kOffGrid) return Real48();
  return maze.IsWall(row, column) ? WallHeight : Real48();
}

Real48 HeightAt(const MazeGrid& maze, Real48 X, Real48 Y) {
  // The row is found, and tested, before the column.
  const int row = GridRowOf(maze, X);
  if (row == kOffGrid) return Real48();
  return HeightOver(maze, row, GridColumnOf(maze, Y));
}

Real48 PositionCentre(int index) { return Real48::FromInt(2 * index + 3); }

}  // namespace tamblo
