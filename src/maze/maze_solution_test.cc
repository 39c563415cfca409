#include "maze/maze_solution.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/seeded_maze.h"

namespace tamblo {
namespace {

bool Adjacent(GridPosition a, GridPosition b) {
  return std::abs(a.row - b.row) + std::abs(a.column - b.column) == 1;
}

// Open positions, open four-neighbour pairs, and the open positions a flood
// from the entrance reaches.
struct PassageCount {
  int open = 0;
  int adjacencies = 0;
  int reached = 0;
};
int CountReached(const MazeGrid& maze) {
  std::vector<GridPosition> stack = {kMazeEntrance};
  std::vector<bool> seen(static_cast<std::size_t>(maze.rows() * maze.columns()), false);
  seen[kMazeEntrance.column] = true;
  int reached = 0;
  while (!stack.empty()) {
    const GridPosition at = stack.back();
    stack.pop_back();
    ++reached;
    for (const GridPosition next :
         {GridPosition{at.row - 1, at.column}, GridPosition{at.row + 1, at.column},
          GridPosition{at.row, at.column - 1}, GridPosition{at.row, at.column + 1}}) {
      if (next.row < 0 || next.row >= maze.rows() || next.column < 0 ||
          next.column >= maze.columns())
        continue;
      const auto index = static_cast<std::size_t>(next.row * maze.columns() + next.column);
      if (maze.IsWall(next.row, next.column) || seen[index]) continue;
      seen[index] = true;
      stack.push_back(next);
    }
  }
  return reached;
}
PassageCount CountPassages(const MazeGrid& maze) {
  PassageCount count;
  for (int row = 0; row < maze.rows(); ++row) {
    for (int column = 0; column < maze.columns(); ++column) {
      if (maze.IsWall(row, column)) continue;
      ++count.open;
      if (row + 1 < maze.rows() && !maze.IsWall(row + 1, column)) ++count.adjacencies;
      if (column + 1 < maze.columns() && !maze.IsWall(row, column + 1)) ++count.adjacencies;
    }
  }
  count.reached = CountReached(maze);
  return count;
}

TEST(Solve, FindsTheOnlyPathThroughEveryMazeOfEverySize) {
  // The smallest and the largest sizes, the program's, and some between,
  // wide, tall and square.
  const MazeSize sizes[] = {kSmallestMazeSize, {5, 12},  {12, 9},
                            kProgramMazeSize,  {48, 48}, kLargestMazeSize};
  for (int n = 0; n < 200; ++n) {
    std::string seed;
    if (n > 0) seed.append("s").append(std::to_string(n * 7919));
    const MazeSize size = sizes[static_cast<std::size_t>(n) % std::size(sizes)];
    SCOPED_TRACE("seed '" + seed + "', " + std::to_string(size.columns) + "x" +
                 std::to_string(size.rows));
    const MazeGrid maze = testing::MazeOf(seed, size);
    const std::vector<GridPosition> path = Solve(maze);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), kMazeEntrance);
    EXPECT_EQ(path.back(), (GridPosition{2 * size.rows, 2 * size.columns - 1}));
    for (std::size_t k = 0; k < path.size(); ++k) {
      EXPECT_FALSE(maze.IsWall(path[k].row, path[k].column));
      if (k > 0) {
        EXPECT_TRUE(Adjacent(path[k - 1], path[k])) << "step " << k;
      }
    }
    // A connected graph with one edge fewer than nodes is a tree: the path
    // between any two of its positions is unique.
    const PassageCount count = CountPassages(maze);
    EXPECT_EQ(count.reached, count.open);
    EXPECT_EQ(count.adjacencies, count.open - 1);
    EXPECT_EQ(count.open, 2 * size.columns * size.rows + 1);
  }
}

TEST(Solve, EndsEmptyWhenThePathIsCut) {
  // In a tree, walling one position of the path leaves the exit unreached.
  MazeGrid maze = testing::MazeOf("abc");
  const std::vector<GridPosition> path = Solve(maze);
  ASSERT_GT(path.size(), 3u);
  MazeGrid blocked;
  for (int row = 0; row < MazeRows; ++row) {
    for (int column = 0; column < MazeColumns; ++column) {
      if (!maze.IsWall(row, column) && !(GridPosition{row, column} == path[path.size() / 2])) {
        blocked.Open(row, column);
      }
    }
  }
  EXPECT_TRUE(Solve(blocked).empty());
}

TEST(Solve, TakesTheShorterWayWhereAWallIsMissing) {
  // Open a straight corridor down column 1 and along row 47 to the exit:
  // the search must return a path of adjacent open positions even where
  // the grid is not a tree.
  MazeGrid maze = testing::MazeOf("abc");
  for (int row = 0; row < MazeRows - 1; ++row) maze.Open(row, 1);
  for (int column = 1; column < MazeColumns - 1; ++column) maze.Open(MazeRows - 2, column);
  const std::vector<GridPosition> path = Solve(maze);
  EXPECT_EQ(path.size(), static_cast<std::size_t>((MazeRows - 1) + (MazeColumns - 3) + 1));
}

TEST(Solve, AWalledEntranceHasNoPath) { EXPECT_TRUE(Solve(MazeGrid()).empty()); }

}  // namespace
}  // namespace tamblo
