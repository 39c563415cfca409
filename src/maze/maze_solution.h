// The solution of a maze: the one path from the entrance to the exit.
//
// A finished maze is perfect: its open positions form a tree, four-neighbour
// (up, down, left, right), so between the entrance and the exit
// (maze/maze_carving.h), at any size, there is exactly one path through open positions.
// Solve finds it by a breadth-first search from the entrance, which in a tree
// reaches every position along the only path there is.
#pragma once

#include <span>
#include <vector>

#include "maze/maze_carving.h"

namespace tamblo {

// The positions of the path from the entrance to the exit, both included,
// each a four-neighbour of the one before. Empty when the exit cannot be
// reached from the entrance (never for a maze GenerateMaze made).
std::vector<GridPosition> Solve(const MazeGrid& maze);

// The path as a page draws it: from the position just outside the entrance,
// above the first row, through `path` to the one just outside the exit,
// below the last row. Nothing for no path.
std::vector<GridPosition> PathThroughTheDoors(std::span<const GridPosition> path);

}  // namespace tamblo
