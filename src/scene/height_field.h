// The height field: the maze as a surface, raised by WallHeight over every
// wall position of the grid and flat everywhere else.
//
// Grid position (row r, column k) covers the square of the sample plane with
// X in [2r + 2, 2r + 4) and Y in [2k + 2, 2k + 4): X runs along the grid's rows
// and Y along its columns, and the square's centre is (2r + 3, 2k + 3). Every
// point off the grid, of whatever size (for the program's X below 2 or from
// 100 on, Y below 2 or from 132 on), lies on the flat margin around the maze.
#pragma once

#include "common/real48.h"
#include "maze/maze_carving.h"

namespace tamblo {

// 3.4, stored as 82 9A 99 99 99 59: exactly 467292441805 / 2^37.
inline const Real48 WallHeight = 3.4_r48;

// WallHeight over a wall position, 0.0 elsewhere.
Real48 HeightAt(const MazeGrid& maze, Real48 X, Real48 Y);

// The same in two halves, for a walk that meets each X and each Y many
// times: the grid row that X falls on and the grid column that Y falls on
// (kOffGrid when off the grid), then the height over the two.
inline constexpr int kOffGrid = -1;
int GridRowOf(const MazeGrid& maze, Real48 X);
int GridColumnOf(const MazeGrid& maze, Real48 Y);
Real48 HeightOver(const MazeGrid& maze, int row, int column);

// The centre of grid row or column `index` along its axis, 2 index + 3: for
// a row its X, for a column its Y. Index -1 and one past the last are the
// positions just outside the grid, on the margin.
Real48 PositionCentre(int index);

}  // namespace tamblo
