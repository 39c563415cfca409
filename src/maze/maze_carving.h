// Maze carving: the 32 x 24 cell maze that the page shows, as a grid of walls.
//
// MazeGrid is 49 rows by 65 columns of 'W' (wall) and ' ' (open), indexed
// [row][column]. Its cells are the positions with odd row and odd column; the
// position between two neighbour cells is the one halfway between them. A
// randomised depth-first walk with backtracking opens every cell and the
// positions that join them into a tree, so there is exactly one path between
// any two cells. The entrance (row 0, column 1) and the exit (row 48,
// column 63), kMazeEntrance and kMazeExit, are the only openings in the
// border.
//
// Guarantees: for every seed the finished grid has 1537 open positions and 1648
// walls; the walk draws from the generator in one fixed order (start column,
// start row, then one ordering of the four directions per cell as it is
// entered), so one seed gives one grid everywhere. Nothing here can fail.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "maze/random_generator.h"

namespace tamblo {

inline constexpr int MazeRows = 49;
inline constexpr int MazeColumns = 65;
inline constexpr char kMazeWall = 'W';
inline constexpr char kMazeOpen = ' ';

// A position of the grid, by row and column from 0. Rows -1 and MazeRows lie
// just outside the grid, above and below it.
struct GridPosition {
  int row;
  int column;
  friend bool operator==(const GridPosition&, const GridPosition&) = default;
};

// The two openings in the border, opened once the walk is done.
inline constexpr GridPosition kMazeEntrance = {0, 1};
inline constexpr GridPosition kMazeExit = {MazeRows - 1, MazeColumns - 2};

class MazeGrid {
 public:
  // Every position a wall.
  MazeGrid() noexcept;

  // REQUIRES: 0 <= row < MazeRows and 0 <= column < MazeColumns.
  char At(int row, int column) const noexcept;
  bool IsWall(int row, int column) const noexcept { return At(row, column) == kMazeWall; }
  void Open(int row, int column) noexcept;

  // The 65 characters of one row, column 0 first. REQUIRES: 0 <= row < MazeRows.
  std::string_view Row(int row) const noexcept;

  friend bool operator==(const MazeGrid&, const MazeGrid&) = default;

 private:
  std::array<std::array<char, MazeColumns>, MazeRows> positions_;
};

// One move between neighbour cells, in cells: each step is -1, 0 or +1.
struct DirectionStep {
  std::int16_t column;
  std::int16_t row;
  friend bool operator==(const DirectionStep&, const DirectionStep&) = default;
};

inline constexpr int kDirectionSlots = 4;
inline constexpr int kDirectionOrderings = 24;

// The 24 orders in which a cell can try the four directions: ordering n holds
// every direction once, in slots 1 to 4. Slots and orderings are numbered from
// 1, as the digits that choose them are.
class DirectionOrders {
 public:
  // REQUIRES: 1 <= slot <= 4 and 1 <= ordering <= 24.
  DirectionStep Step(int slot, int ordering) const noexcept;
  void SetStep(int slot, int ordering, DirectionStep step) noexcept;

 private:
  std::array<std::array<DirectionStep, kDirectionOrderings>, kDirectionSlots> steps_{};
};

// The 24 orderings, numbered by the lexicographic order of the permutations
// that produce them (ordering n holds the inverse of the n-th permutation).
// Draws nothing from the generator.
DirectionOrders BuildDirectionOrders() noexcept;

// What a carving did, kept only when a caller hands one in (the run does not):
// one entry per CarvePassage call in the order of the calls, and the count of
// every digit drawn. A carving appends to it, so hand in a fresh one.
struct PassageCall {
  int column;
  int row;
  int ordering;  // 1..24, the digit accepted for this cell
  int nesting;   // 1 for the outermost call
};
struct CarvingTrace {
  int start_column = 0;
  int start_row = 0;
  std::vector<PassageCall> calls;
  int digits_drawn = 0;  // dropped and accepted ones, the start's included
};

// Carves everything reachable from the cell at (row, column) of `grid`, as a
// depth-first walk that enters only cells still walled. Each cell it enters is
// opened and draws its ordering at once (digits above 24 are dropped); the cell
// then tries its slots in turn and, after returning from a neighbour, tries the
// same slot again before moving on. The walk keeps its own stack of at most
// 768 cells, not the machine's.
// REQUIRES: 0 < row < MazeRows - 1 and 0 < column < MazeColumns - 1.
void CarvePassage(MazeGrid& grid, int row, int column, GeneratorCells& cells,
                  const DirectionOrders& orders, CarvingTrace* trace = nullptr);

// The complete maze: draws the start column, then the start row, carves from
// that cell and then opens the entrance and the exit.
MazeGrid GenerateMaze(GeneratorCells& cells, const DirectionOrders& orders,
                      CarvingTrace* trace = nullptr);

}  // namespace tamblo
