// Maze carving: the maze that the page shows, as a grid of walls. The
// program's maze is 32 x 24 cells; the book's may be any size from 4 x 3 to
// 64 x 48 (columns first), carved by the same rules.
//
// A maze of COLUMNS x ROWS cells is a grid of 2 ROWS + 1 rows by 2 COLUMNS + 1
// columns of 'W' (wall) and ' ' (open), indexed [row][column]: 49 by 65 for
// the program's. Its cells are the positions with odd row and odd column; the
// position between two neighbour cells is the one halfway between them. A
// randomised depth-first walk with backtracking opens every cell and the
// positions that join them into a tree, so there is exactly one path between
// any two cells. The entrance (row 0, column 1) and the exit (the last row,
// the last column but one) are the only openings in the border.
//
// Guarantees: for every seed the finished grid of C x R cells has 2 C R + 1
// open positions: its cells, the C R - 1 between them and the two openings
// (1537 of the program's 3185 positions, so 1648 walls); the
// walk draws from the generator in one fixed order (start column, start row,
// then one ordering of the four directions per cell as it is entered), so
// one seed and one size give one grid everywhere. Nothing here can fail.
//
// A grid is a value of fixed capacity, the largest size's, whatever its own
// size: it takes no memory from the heap and copies as one block.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "maze/random_generator.h"

namespace tamblo {

// A maze's size in cells, columns first as "32x24" writes it.
struct MazeSize {
  int columns;
  int rows;
  friend bool operator==(const MazeSize&, const MazeSize&) = default;
};
inline constexpr MazeSize kProgramMazeSize = {32, 24};
inline constexpr MazeSize kSmallestMazeSize = {4, 3};
inline constexpr MazeSize kLargestMazeSize = {64, 48};

// Whether a maze of `size` can be carved: from the smallest to the largest
// size on each axis.
constexpr bool IsMazeSize(MazeSize size) {
  return size.columns >= kSmallestMazeSize.columns && size.columns <= kLargestMazeSize.columns &&
         size.rows >= kSmallestMazeSize.rows && size.rows <= kLargestMazeSize.rows;
}

// The program's grid: 49 rows by 65 columns of positions.
inline constexpr int MazeRows = 2 * kProgramMazeSize.rows + 1;
inline constexpr int MazeColumns = 2 * kProgramMazeSize.columns + 1;
// The capacity of every grid: the largest size's.
inline constexpr int kMaxGridRows = 2 * kLargestMazeSize.rows + 1;
inline constexpr int kMaxGridColumns = 2 * kLargestMazeSize.columns + 1;

inline constexpr char kMazeWall = 'W';
inline constexpr char kMazeOpen = ' ';

// A position of the grid, by row and column from 0. Rows -1 and MazeRows lie
// just outside the grid, above and below it.
struct GridPosition {
  int row;
  int column;
  friend bool operator==(const GridPosition&, const GridPosition&) = default;
};

// The entrance, in the top border next to the first cell, opened once the
// walk is done; the exit (MazeGrid::Exit) likewise in the bottom border.
inline constexpr GridPosition kMazeEntrance = {0, 1};
// The program's exit.
inline constexpr GridPosition kMazeExit = {MazeRows - 1, MazeColumns - 2};

class MazeGrid {
 public:
  // Every position of the program's grid a wall.
  MazeGrid() noexcept : MazeGrid(kProgramMazeSize) {}
  // Every position of the grid of `size` a wall. REQUIRES: IsMazeSize(size).
  explicit MazeGrid(MazeSize size) noexcept;

  MazeSize size() const noexcept { return size_; }
  // The grid's rows and columns of positions: 2 ROWS + 1 and 2 COLUMNS + 1.
  int rows() const noexcept { return 2 * size_.rows + 1; }
  int columns() const noexcept { return 2 * size_.columns + 1; }
  // The exit: in the bottom border, next to the last cell.
  GridPosition Exit() const noexcept { return {rows() - 1, columns() - 2}; }

  // REQUIRES: 0 <= row < rows() and 0 <= column < columns().
  char At(int row, int column) const noexcept;
  bool IsWall(int row, int column) const noexcept { return At(row, column) == kMazeWall; }
  void Open(int row, int column) noexcept;

  // The columns() characters of one row, column 0 first.
  // REQUIRES: 0 <= row < rows().
  std::string_view Row(int row) const noexcept;

  // Beyond its own rows and columns a grid is all walls, so two grids are
  // equal exactly when their sizes and positions are.
  friend bool operator==(const MazeGrid&, const MazeGrid&) = default;

 private:
  MazeSize size_;
  std::array<std::array<char, kMaxGridColumns>, kMaxGridRows> positions_;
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
// same slot again before moving on; a neighbour is inside while its row and
// column lie strictly within the border. The walk keeps its own stack of at
// most one entry per cell, not the machine's.
// REQUIRES: 0 < row < grid.rows() - 1 and 0 < column < grid.columns() - 1.
void CarvePassage(MazeGrid& grid, int row, int column, GeneratorCells& cells,
                  const DirectionOrders& orders, CarvingTrace* trace = nullptr);

// The complete maze of `size`: draws the start column (RandomInteger mod
// COLUMNS) x 2 + 1, then the start row (RandomInteger mod ROWS) x 2 + 1,
// carves from that cell and then opens the entrance and the exit.
// REQUIRES: IsMazeSize(size).
MazeGrid GenerateMaze(GeneratorCells& cells, const DirectionOrders& orders,
                      MazeSize size = kProgramMazeSize, CarvingTrace* trace = nullptr);

}  // namespace tamblo
