#include "maze/maze_carving.h"

#include <cassert>
#include <cstddef>

namespace tamblo {
namespace {

// Base directions 1..4, in the order ordering 1 holds them.
constexpr std::array<DirectionStep, kDirectionSlots> kBaseDirections = {{
    {-1, 0},  // 1: one column to the left
    {0, +1},  // 2: one row down
    {+1, 0},  // 3: one column to the right
    {0, -1},  // 4: one row up
}};

constexpr std::size_t Index(int number_from_one) {
  return static_cast<std::size_t>(number_from_one - 1);
}

// Digits above 24 name no ordering and are drawn again.
int DrawOrdering(GeneratorCells& cells, int& digits_drawn) {
  std::int16_t digit = 0;
  do {
    digit = NextRandomDigit(cells);
    ++digits_drawn;
  } while (digit > kDirectionOrderings);
  return digit;
}

// One unfinished CarvePassage call: its cell, its ordering and the slot it is
// to examine next.
struct OpenCall {
  int row;
  int column;
  int ordering;
  int slot;
};

// Opens the cell, draws its ordering and puts the call on the stack, exactly as
// a call does on entry.
void EnterCell(MazeGrid& grid, int row, int column, GeneratorCells& cells,
               std::vector<OpenCall>& open_calls, CarvingTrace* trace) {
  grid.Open(row, column);
  int digits_drawn = 0;
  const int ordering = DrawOrdering(cells, digits_drawn);
  open_calls.push_back({row, column, ordering, 1});
  if (trace != nullptr) {
    trace->digits_drawn += digits_drawn;
    trace->calls.push_back({column, row, ordering, static_cast<int>(open_calls.size())});
  }
}

// A neighbour must lie strictly inside the border: the first and the last
// row and column are border (0 and 48, 0 and 64 in the program's grid), and
// anything beyond is off the grid.
bool IsInsideBorder(const MazeGrid& grid, int row, int column) {
  return column > 0 && column < grid.columns() - 1 && row > 0 && row < grid.rows() - 1;
}

}  // namespace

MazeGrid::MazeGrid(MazeSize size) noexcept : size_(size) {
  assert(IsMazeSize(size));
  for (auto& row : positions_) row.fill(kMazeWall);
}

char MazeGrid::At(int row, int column) const noexcept {
  assert(row >= 0 && row < rows() && column >= 0 && column < columns());
  return positions_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void MazeGrid::Open(int row, int column) noexcept {
  assert(row >= 0 && row < rows() && column >= 0 && column < columns());
  positions_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = kMazeOpen;
}

std::string_view MazeGrid::Row(int row) const noexcept {
  assert(row >= 0 && row < rows());
  const auto& characters = positions_[static_cast<std::size_t>(row)];
  return {characters.data(), static_cast<std::size_t>(columns())};
}

DirectionStep DirectionOrders::Step(int slot, int ordering) const noexcept {
  assert(slot >= 1 && slot <= kDirectionSlots && ordering >= 1 && ordering <= kDirectionOrderings);
  return steps_[Index(slot)][Index(ordering)];
}

void DirectionOrders::SetStep(int slot, int ordering, DirectionStep step) noexcept {
  assert(slot >= 1 && slot <= kDirectionSlots && ordering >= 1 && ordering <= kDirectionOrderings);
  steps_[Index(slot)][Index(ordering)] = step;
}

DirectionOrders BuildDirectionOrders() noexcept {
  DirectionOrders orders;
  // The permutations come in lexicographic order from four nested choices;
  // permutation (a1, a2, a3, a4) puts base direction k into slot ak.
  int ordering = 0;
  for (int a1 = 1; a1 <= 4; ++a1) {
    for (int a2 = 1; a2 <= 4; ++a2) {
      if (a2 == a1) continue;
      for (int a3 = 1; a3 <= 4; ++a3) {
        if (a3 == a1 || a3 == a2) continue;
        const int a4 = 10 - a1 - a2 - a3;  // the one value left
        ++ordering;
        const std::array<int, kDirectionSlots> slots = {a1, a2, a3, a4};
        for (int direction = 1; direction <= kDirectionSlots; ++direction) {
          orders.SetStep(slots[Index(direction)], ordering, kBaseDirections[Index(direction)]);
        }
      }
    }
  }
  return orders;
}

void CarvePassage(MazeGrid& grid, int row, int column, GeneratorCells& cells,
                  const DirectionOrders& orders, CarvingTrace* trace) {
  // An explicit stack in place of the recursion: each entry is one call
  // waiting on its slot loop, so cells are entered and digits drawn in exactly
  // the order of the recursive walk. Every entry but the first is a cell that
  // was still walled, so the stack never holds more than the maze's cells.
  std::vector<OpenCall> open_calls;
  open_calls.reserve(static_cast<std::size_t>(grid.size().columns * grid.size().rows));
  EnterCell(grid, row, column, cells, open_calls, trace);
  while (!open_calls.empty()) {
    OpenCall& call = open_calls.back();
    if (call.slot > kDirectionSlots) {
      open_calls.pop_back();
      continue;
    }
    const DirectionStep step = orders.Step(call.slot, call.ordering);
    const int neighbour_column = call.column + 2 * step.column;
    const int neighbour_row = call.row + 2 * step.row;
    if (!IsInsideBorder(grid, neighbour_row, neighbour_column) ||
        !grid.IsWall(neighbour_row, neighbour_column)) {
      ++call.slot;
      continue;
    }
    if (neighbour_column == call.column) {
      grid.Open((call.row + neighbour_row) / 2, neighbour_column);
    } else {
      grid.Open(neighbour_row, (call.column + neighbour_column) / 2);
    }
    // The slot stays as it is: on return it is examined once more, finds the
    // neighbour open and moves on without drawing. `call` is not used after
    // the push, which may move the stack.
    EnterCell(grid, neighbour_row, neighbour_column, cells, open_calls, trace);
  }
}

MazeGrid GenerateMaze(GeneratorCells& cells, const DirectionOrders& orders, MazeSize size,
                      CarvingTrace* trace) {
  MazeGrid grid(size);
  // The column is drawn before the row.
  const int start_column = RandomInteger(cells) % size.columns * 2 + 1;
  const int start_row = RandomInteger(cells) % size.rows * 2 + 1;
  if (trace != nullptr) {
    trace->start_column = start_column;
    trace->start_row = start_row;
    trace->digits_drawn += 2 * kRandomIntegerDigits;
  }
  CarvePassage(grid, start_row, start_column, cells, orders, trace);
  // Opened only now, so the walk never sees them.
  grid.Open(kMazeEntrance.row, kMazeEntrance.column);
  grid.Open(grid.Exit().row, grid.Exit().column);
  return grid;
}

}  // namespace tamblo
