// tamblo_visible_floor: how much of the solution's floor a puzzle page
// shows, for choosing the book's levels from figures rather than guesses.
//
//   tamblo_visible_floor [SEEDS]
//
// For every size and elevation of its table it draws the perspective page
// of SEEDS seeds (default 40: "s1", "s2", ...) and looks at every lattice
// point on the floor of the solution's positions: the point is hidden when
// the last quad the renderer paints over its dot is a wall's that does not
// start or end at the point itself, so lies nearer to the eye; otherwise it
// is visible. It prints the share of visible points over all the seeds,
// and the least share of any one seed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "maze/maze_solution.h"
#include "page/page_scene.h"
#include "scene/height_field.h"
#include "scene/view_rotation.h"
#include "support/mesh_quads.h"

namespace tamblo {
namespace {

constexpr std::int32_t kPageWidth = kLastPageColumn + 1;
constexpr std::int32_t kPageHeight = 2550;

struct FloorShare {
  double visible = 0;
  double points = 0;
};

struct FloorPoint {
  std::int32_t record;  // of the lattice point
  PageDot dot;
};

// The lattice points on the floor of the solution's positions.
std::vector<FloorPoint> SolutionFloor(const PageScene& scene) {
  const MazeGrid& maze = scene.maze;
  std::vector<bool> on_path(static_cast<std::size_t>(maze.rows() * maze.columns()), false);
  for (const GridPosition at : Solve(maze))
    on_path[static_cast<std::size_t>(at.row * maze.columns() + at.column)] = true;
  std::vector<FloorPoint> points;
  std::int32_t record = -1;
  WalkLattice(scene.params, [&](Real48 X, Real48 Y) {
    ++record;
    const int row = (X / 2.0_r48).Trunc() - 1;
    const int column = (Y / 2.0_r48).Trunc() - 1;
    if (row < 0 || row >= maze.rows() || column < 0 || column >= maze.columns()) return;
    if (!on_path[static_cast<std::size_t>(row * maze.columns() + column)]) return;
    points.push_back({record, scene.view.PageDotOf(X, Y, Real48())});
  });
  return points;
}

FloorShare ShareOf(const PageScene& scene, testing::QuadDots& quad_dots) {
  // For every dot of the page, the last quad painted over it.
  const std::vector<testing::MeshQuad> quads = testing::MeshQuadsInDrawingOrder(scene);
  std::vector<std::int32_t> last(static_cast<std::size_t>(kPageWidth) * kPageHeight, -1);
  for (std::size_t q = 0; q < quads.size(); ++q) {
    quad_dots.ForEach(quads[q].corners, [&](std::int32_t x, std::int32_t y) {
      last[static_cast<std::size_t>(y) * kPageWidth + static_cast<std::size_t>(x)] =
          static_cast<std::int32_t>(q);
    });
  }
  const std::int32_t YSamples = scene.params.YSamples;
  FloorShare share;
  for (const FloorPoint point : SolutionFloor(scene)) {
    share.points += 1;
    const std::int32_t q = last[static_cast<std::size_t>(point.dot.row) * kPageWidth +
                                static_cast<std::size_t>(point.dot.column)];
    if (q < 0) continue;
    const testing::MeshQuad& over = quads[static_cast<std::size_t>(q)];
    const std::int32_t k = point.record;
    const bool own = over.first == k || over.first == k - 1 || over.first == k - YSamples ||
                     over.first == k - YSamples - 1;
    if (!over.raised || own) share.visible += 1;
  }
  return share;
}

}  // namespace
}  // namespace tamblo

int main(int argc, char** argv) {
  using namespace tamblo;
  const int seeds = argc > 1 ? std::atoi(argv[1]) : 40;
  if (argc > 2 || seeds < 1) {
    std::fprintf(stderr, "usage: %s [SEEDS]\n", argv[0]);
    return 2;
  }
  const MazeSize sizes[] = {kProgramMazeSize, {16, 12}, {8, 6}};
  const int elevations[] = {30, 40, 45, 60};
  testing::QuadDots quad_dots;
  std::printf("size    elevation  visible floor of the solution (all seeds, least seed)\n");
  for (const MazeSize size : sizes) {
    for (const int elevation : elevations) {
      FloorShare all;
      double least = 1.0;
      for (int n = 1; n <= seeds; ++n) {
        std::string seed = "s";
        seed.append(std::to_string(n));
        const PageScene scene = SceneOf(seed, SceneChoice{size, elevation});
        const FloorShare share = ShareOf(scene, quad_dots);
        all.visible += share.visible;
        all.points += share.points;
        least = std::min(least, share.visible / share.points);
      }
      std::printf("%2dx%-2d   %2d         %5.1f %%  %5.1f %%\n", size.columns, size.rows, elevation,
                  100.0 * all.visible / all.points, 100.0 * least);
    }
  }
  return 0;
}
