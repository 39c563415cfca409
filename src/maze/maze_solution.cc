#include "maze/maze_solution.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tamblo {
namespace {

constexpr std::size_t kPositions = std::size_t{MazeRows} * MazeColumns;
constexpr int kUnreached = -1;

constexpr std::array<GridPosition, 4> kNeighbourSteps = {GridPosition{-1, 0}, GridPosition{1, 0},
                                                         GridPosition{0, -1}, GridPosition{0, 1}};

int IndexOf(GridPosition at) { return at.row * MazeColumns + at.column; }
GridPosition PositionOf(int index) { return {index / MazeColumns, index % MazeColumns}; }

bool IsOpen(const MazeGrid& maze, GridPosition at) {
  return at.row >= 0 && at.row < MazeRows && at.column >= 0 && at.column < MazeColumns &&
         !maze.IsWall(at.row, at.column);
}

}  // namespace

std::vector<GridPosition> Solve(const MazeGrid& maze) {
  if (!IsOpen(maze, kMazeEntrance) || !IsOpen(maze, kMazeExit)) return {};
  // came_from[p]: the position the search reached p from; the entrance its own.
  std::array<int, kPositions> came_from;
  came_from.fill(kUnreached);
  std::array<int, kPositions> queue;
  std::size_t head = 0;
  std::size_t tail = 0;
  came_from[static_cast<std::size_t>(IndexOf(kMazeEntrance))] = IndexOf(kMazeEntrance);
  queue[tail++] = IndexOf(kMazeEntrance);
  while (head < tail) {
    const int index = queue[head++];
    if (index == IndexOf(kMazeExit)) break;
    const GridPosition at = PositionOf(index);
    for (const GridPosition step : kNeighbourSteps) {
      const GridPosition next = {at.row + step.row, at.column + step.column};
      if (!IsOpen(maze, next)) continue;
      int& from = came_from[static_cast<std::size_t>(IndexOf(next))];
      if (from != kUnreached) continue;
      from = index;
      queue[tail++] = IndexOf(next);
    }
  }
  if (came_from[static_cast<std::size_t>(IndexOf(kMazeExit))] == kUnreached) return {};
  std::vector<GridPosition> path;
  for (int index = IndexOf(kMazeExit);; index = came_from[static_cast<std::size_t>(index)]) {
    path.push_back(PositionOf(index));
    if (index == IndexOf(kMazeEntrance)) break;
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
