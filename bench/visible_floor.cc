// tamblo_visible_floor: how much of the solution's floor a puzzle page
// shows, for choosing the book's levels from figures rather than guesses.
//
//   tamblo_visible_floor [SEEDS]
//
// For every size and elevation of its table it draws the perspective page
// of SEEDS seeds (default 40: "s1", "s2", ...) and looks at every lattice
// point on the floor of the solution's positions, as the figures of a
// maze's difficulty do (sheet/maze_figures.h): the point is hidden when
// the last quad the renderer paints over its dot is a wall's that does not
// start or end at the point itself, so lies nearer to the eye; otherwise it
// is visible. It prints the share of visible points over all the seeds,
// and the least share of any one seed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "maze/maze_solution.h"
#include "page/page_scene.h"
#include "sheet/maze_figures.h"

int main(int argc, char** argv) {
  using namespace tamblo;
  const int seeds = argc > 1 ? std::atoi(argv[1]) : 40;
  if (argc > 2 || seeds < 1) {
    std::fprintf(stderr, "usage: %s [SEEDS]\n", argv[0]);
    return 2;
  }
  const MazeSize sizes[] = {kProgramMazeSize, {16, 12}, {8, 6}};
  const int elevations[] = {30, 40, 45, 60};
  std::printf("size    elevation  visible floor of the solution (all seeds, least seed)\n");
  for (const MazeSize size : sizes) {
    for (const int elevation : elevations) {
      double visible = 0;
      double points = 0;
      double least = 1.0;
      for (int n = 1; n <= seeds; ++n) {
        std::string seed = "s";
        seed.append(std::to_string(n));
        const PageScene scene = SceneOf(seed, SceneChoice{size, elevation});
        const FloorSight sight = SolutionFloorSight(scene, Solve(scene.maze));
        const int seen = sight.points - sight.hidden;
        visible += seen;
        points += sight.points;
        least = std::min(least, static_cast<double>(seen) / sight.points);
      }
      std::printf("%2dx%-2d   %2d         %5.1f %%  %5.1f %%\n", size.columns, size.rows, elevation,
                  100.0 * visible / points, 100.0 * least);
    }
  }
  return 0;
}
