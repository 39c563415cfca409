#include "sheet/maze_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "maze/maze_solution.h"
#include "scene/height_field.h"
#include "scene/view_rotation.h"
#include "sheet/maze_level.h"
#include "support/mesh_quads.h"

namespace tamblo {
namespace {

// A 4 x 3 maze drawn as its grid, 'W' a wall, its solution marked '.'.
using GridPicture = std::vector<std::string>;

MazeGrid GridOf(const GridPicture& picture) {
  MazeGrid maze(kSmallestMazeSize);
  for (int row = 0; row < maze.rows(); ++row) {
    for (int column = 0; column < maze.columns(); ++column) {
      if (picture[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] != 'W') {
        maze.Open(row, column);
      }
    }
  }
  return maze;
}

// What seed s1 carves at 4 x 3.
const GridPicture kSeedS1 = {
    "W.WWWWWWW",  //
    "W.    W W",  //
    "W.WWW W W",  //
    "W...W W W",  //
    "W W.WWW W",  //
    "W W.....W",  //
    "WWWWWWW.W",
};

TEST(MazeFigures, CountTheSolutionsCellsAndTurnsAndTheMazesDeadEnds) {
  const struct {
    const char* name;
    GridPicture picture;
    int cells;
    int turns;
    int dead_ends;
  } cases[] = {
      // Down two cells, right, down, right along the bottom and down out:
      // 4 turns; dead ends at the bottom left, in the middle row and at the
      // top right.
      {"seed s1", kSeedS1, 6, 4, 3},
      // Every cell on the way, each row entered and left by a turn; no cell
      // with one open side, the first and the last open to the border.
      {"serpentine",
       {"W.WWWWWWW", "W.......W", "WWWWWWW.W", "W.......W", "W.WWWWWWW", "W.......W", "WWWWWWW.W"},
       12,
       6,
       0},
      // Down the first column, along the bottom past three teeth, each a
      // dead end at its top, and out: one turn into the row, one out.
      {"comb",
       {"W.WWWWWWW", "W.W W W W", "W.W W W W", "W.W W W W", "W.W W W W", "W.......W", "WWWWWWW.W"},
       6,
       2,
       3},
  };
  for (const auto& [name, picture, cells, turns, dead_ends] : cases) {
    SCOPED_TRACE(name);
    const MazeGrid maze = GridOf(picture);
    const std::vector<GridPosition> path = Solve(maze);
    std::size_t marked = 0;
    for (const std::string& row : picture)
      marked += static_cast<std::size_t>(std::count(row.begin(), row.end(), '.'));
    ASSERT_EQ(path.size(), marked);
    for (const GridPosition at : path) {
      EXPECT_EQ(picture[static_cast<std::size_t>(at.row)][static_cast<std::size_t>(at.column)], '.')
          << at.row << ", " << at.column;
    }
    const MazeFigures figures = FiguresOf(SceneOf(maze, SceneParamsFor({kSmallestMazeSize, 45})));
    EXPECT_EQ(figures.solution_cells, cells);
    EXPECT_EQ(figures.turns, turns);
    EXPECT_EQ(figures.dead_ends, dead_ends);
  }
}

TEST(MazeFigures, OfASeedAreThoseOfItsMazeSeenFromItsView) {
  const SceneChoice choice = {kSmallestMazeSize, 45};
  const PageScene scene = SceneOf("s1", choice);
  ASSERT_EQ(scene.maze, GridOf(kSeedS1));
  const MazeFigures figures = FiguresOf("s1", choice);
  EXPECT_EQ(figures, FiguresOf(scene));
  EXPECT_EQ(figures, (MazeFigures{6, 4, 3, figures.hidden_percent}));
  EXPECT_EQ(TurnsAlong({}), 0);
  EXPECT_EQ(SolutionCells({}), 0);
}

TEST(HiddenPercent, RoundsToTheNearestWholePerCentAHalfUp) {
  const struct {
    FloorSight sight;
    int percent;
  } cases[] = {{{0, 0}, 0},   {{3, 0}, 0},       {{3, 1}, 33},  {{3, 2}, 67},
               {{200, 1}, 1}, {{200, 199}, 100}, {{201, 1}, 0}, {{7, 7}, 100}};
  for (const auto& [sight, percent] : cases) {
    EXPECT_EQ(HiddenPercent(sight), percent) << sight.hidden << " of " << sight.points;
  }
}

// The same share the slow way: for every dot of the page the last quad
// painted over it, found by drawing every quad whole.
FloorSight SightOfWholePage(const PageScene& scene) {
  const std::int32_t width = scene.params.PageMaxX + 1;
  const std::int32_t height = scene.params.PageMaxY + 1;
  const std::vector<testing::MeshQuad> quads = testing::MeshQuadsInDrawingOrder(scene);
  std::vector<std::int32_t> last(static_cast<std::size_t>(width * height), -1);
  testing::QuadDots quad_dots;
  for (std::size_t q = 0; q < quads.size(); ++q) {
    quad_dots.ForEach(quads[q].corners, [&](std::int32_t x, std::int32_t y) {
      last[static_cast<std::size_t>(y * width + x)] = static_cast<std::int32_t>(q);
    });
  }
  const MazeGrid& maze = scene.maze;
  std::vector<bool> on_path(static_cast<std::size_t>(maze.rows() * maze.columns()), false);
  for (const GridPosition at : Solve(maze)) {
    on_path[static_cast<std::size_t>(at.row * maze.columns() + at.column)] = true;
  }
  const std::int32_t YSamples = scene.params.YSamples;
  FloorSight sight;
  std::int32_t k = -1;
  WalkLattice(scene.params, [&](Real48 X, Real48 Y) {
    ++k;
    const int row = GridRowOf(maze, X);
    const int column = GridColumnOf(maze, Y);
    if (row == kOffGrid || column == kOffGrid) return;
    if (!on_path[static_cast<std::size_t>(row * maze.columns() + column)]) return;
    ++sight.points;
    const PageDot dot = scene.view.PageDotOf(X, Y, Real48());
    const std::int32_t q = last[static_cast<std::size_t>(dot.row * width + dot.column)];
    if (q < 0) return;
    const testing::MeshQuad& over = quads[static_cast<std::size_t>(q)];
    const bool own = over.first == k || over.first == k - 1 || over.first == k - YSamples ||
                     over.first == k - YSamples - 1;
    if (over.raised && !own) ++sight.hidden;
  });
  return sight;
}

TEST(SolutionFloorSight, HidesWhatTheWholePageShowsHidden) {
  // Small and large cells, views from low to steep.
  const struct {
    const char* seed;
    SceneChoice choice;
  } cases[] = {{"s1", {kSmallestMazeSize, 10}},
               {"abc", {{8, 6}, 45}},
               {"Maze1234", {{16, 12}, 30}},
               {"s7", {{12, 9}, 75}}};
  for (const auto& [seed, choice] : cases) {
    SCOPED_TRACE(seed);
    const PageScene scene = SceneOf(seed, choice);
    const FloorSight fast = SolutionFloorSight(scene, Solve(scene.maze));
    const FloorSight slow = SightOfWholePage(scene);
    EXPECT_EQ(fast.points, slow.points);
    EXPECT_EQ(fast.hidden, slow.hidden);
    EXPECT_GT(fast.hidden, 0);
    EXPECT_LT(fast.hidden, fast.points);
  }
}

TEST(MazeFigures, HideMoreOfTheFloorTheFlatterTheView) {
  // Over a few seeds, since one maze may have a corridor that a flatter
  // view happens to look along.
  const int elevations[] = {15, 30, 45, 60, 80};
  int previous = 100 * 12 + 1;
  for (const int elevation : elevations) {
    int sum = 0;
    for (int n = 1; n <= 12; ++n) {
      const int hidden =
          FiguresOf(std::string("s").append(std::to_string(n)), {{16, 12}, elevation})
              .hidden_percent;
      EXPECT_GE(hidden, 0);
      EXPECT_LE(hidden, 100);
      sum += hidden;
    }
    EXPECT_LT(sum, previous) << elevation << " degrees";
    previous = sum;
  }
}

TEST(DifficultyScore, RanksEveryEasyMazeBelowEveryMediumOneAndThoseBelowEveryHardOne) {
  int below = -1;  // the hardest score of the level before
  for (const MazeLevel& level : MazeLevels()) {
    SCOPED_TRACE(level.name);
    int least = -1;
    int most = -1;
    for (int n = 1; n <= 12; ++n) {
      const int score =
          DifficultyScore(FiguresOf(std::string("s").append(std::to_string(n)), level.scene));
      least = least < 0 ? score : std::min(least, score);
      most = std::max(most, score);
    }
    EXPECT_GT(least, below);
    below = most;
  }
}

TEST(DifficultyScore, WeighsADeadEndAsFourCellsAndRaisesThemByTheHiddenShare) {
  const struct {
    MazeFigures figures;
    int score;
  } cases[] = {{{.solution_cells = 20, .turns = 9, .dead_ends = 5, .hidden_percent = 0}, 40},
               {{.solution_cells = 20, .turns = 0, .dead_ends = 5, .hidden_percent = 50}, 60},
               {{.solution_cells = 21, .turns = 3, .dead_ends = 0, .hidden_percent = 99}, 41},
               {{.solution_cells = 6, .turns = 4, .dead_ends = 3, .hidden_percent = 100}, 36}};
  for (const auto& [figures, score] : cases) EXPECT_EQ(DifficultyScore(figures), score);
}

}  // namespace
}  // namespace tamblo
