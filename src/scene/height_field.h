// The height field: the maze as a surface, raised by WallHeight over every
// wall position of the grid and flat everywhere else.
//
// Grid position (row r, column k) covers the square of the sample plane with
// X in [2r + 2, 2r + 4) and Y in [2k + 2, 2k + 4): X runs along the grid's rows
// and Y along its columns. Every point off the grid (X below 2 or from 100 on,
// Y below 2 or from 132 on) lies on the flat margin around the maze.
#pragma once

#include "common/real48.h"
#include "maze/maze_carving.h"

namespace tamblo {

// 3.4, stored as 82 9A 99 99 99 59: exactly 467292441805 / 2^37.
inline const Real48 WallHeight = 3.4_r48;

// WallHeight over a wall position, 0.0 elsewhere.
Real48 HeightAt(const MazeGrid& maze, Real48 X, Real48 Y);

}  // namespace tamblo
