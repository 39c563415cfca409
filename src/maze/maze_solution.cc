/*
 * Finds the way from a maze's entrance to its exit, and lengthens such a path by one position at
 * each end for drawing. The search numbers positions row by row, so one table of predecessors
 * serves both as the mark of what was reached and as the trail read back from the exit and then
 * reversed. A maze without a way through gives an empty path, which stays empty when lengthened.
 */
#include "maze/maze_solution.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tamblo {
namespace {

constexpr int kUnreached = -1;

constexpr std::array<GridPosition, 4> kNeighbourSteps = {GridPosition{-1, 0}, GridPosition{1, 0},
                                                         GridPosition{0, -1}, GridPosition{0, 1}};

// The range is tested before the wall, since IsWall takes only positions inside the grid and the
// entrance's upper neighbour is in row -1.
bool IsOpen(const MazeGrid& maze, GridPosition at) {
  return at.row >= 0 && at.row < maze.rows() && at.column >= 0 && at.column < maze.columns() &&
         !maze.IsWall(at.row, at.column);
}

// Positions numbered row by row, for the search's tables.
class PositionNumbers {
 public:
  explicit PositionNumbers(const MazeGrid& maze) : columns_(maze.columns()) {}
  // In the program's grid, 65 columns wide, the entrance (0, 1) is 1 and the exit (48, 63) is 48 x
  // 65 + 63 = 3183.
  int Of(GridPosition at) const { return at.row * columns_ + at.column; }
  GridPosition At(int index) const { return {index / columns_, index % columns_}; }

 private:
  int columns_;
};

}  // namespace

std::vector<GridPosition> Solve(const MazeGrid& maze) {
  const GridPosition exit = maze.Exit();
  if (!IsOpen(maze, kMazeEntrance) || !IsOpen(maze, exit)) return {};
  const PositionNumbers number(maze);
  const auto positions = static_cast<std::size_t>(maze.rows() * maze.columns());
  // came_from[p]: the position the search reached p from; the entrance its own.
  std::vector<int> came_from(positions, kUnreached);
  // A position is marked in came_from when it is queued, so it is queued at most once and one slot
  // per position is enough.
  std::vector<int> queue(positions);
  std::size_t head = 0;
  std::size_t tail = 0;
  const int entrance = number.Of(kMazeEntrance);
  // Being its own predecessor marks the entrance as reached, so no neighbour queues it again.
  came_from[static_cast<std::size_t>(entrance)] = entrance;
  queue[tail++] = entrance;
  while (head < tail) {
    const int index = queue[head++];
    if (index == number.Of(exit)) break;
    const GridPosition at = number.At(index);
    for (const GridPosition step : kNeighbourSteps) {
      const GridPosition next = {at.row + step.row, at.column + step.column};
      if (!IsOpen(maze, next)) continue;
      int& from = came_from[static_cast<std::size_t>(number.Of(next))];
      if (from != kUnreached) continue;
      from = index;
      queue[tail++] = number.Of(next);
    }
  }
  if (came_from[static_cast<std::size_t>(number.Of(exit))] == kUnreached) return {};
  std::vector<GridPosition> path;
  for (int index = number.Of(exit);; index = came_from[static_cast<std::size_t>(index)]) {
    path.push_back(number.At(index));
    if (index == entrance) break;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

std::vector<GridPosition> PathThroughTheDoors(std::span<const GridPosition> path) {
  if (path.empty()) return {};
  std::vector<GridPosition> drawn;
  drawn.reserve(path.size() + 2);
  drawn.push_back({path.front().row - 1, path.front().column});
  drawn.insert(drawn.end(), path.begin(), path.end());
  drawn.push_back({path.back().row + 1, path.back().column});
  return drawn;
}

}  // namespace tamblo
