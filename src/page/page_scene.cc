#include "page/page_scene.h"

#include <cstdint>

#include "maze/random_generator.h"
#include "scene/height_field.h"

namespace tamblo {

namespace {

// Where the lattice ends along an axis of `cells` cells: at the centre of
// the position after the grid's last, whose index is 2 cells, as the
// program works it out for its 48 rows: the last index as a real, doubled,
// and 5 added (101 for 24 rows, 133 for 32 columns).
Real48 LatticeEnd(int cells) {
  const Real48 last_index = Real48::FromInt(2 * cells);
  return 2.0_r48 * last_index + 5.0_r48;
}

// Four samples a position and six more: 102 for 24 rows, 134 for 32 columns.
std::int16_t LatticeSamples(int cells) { return static_cast<std::int16_t>(4 * cells + 6); }

}  // namespace

bool IsSceneChoice(const SceneChoice& choice) {
  return IsMazeSize(choice.size) && choice.elevation >= kLowestElevation &&
         choice.elevation <= kHighestElevation;
}

SceneParams SceneParamsFor(const SceneChoice& choice) {
  return SceneParams{
      .XStart = PositionCentre(-1),
      .XEnd = LatticeEnd(choice.size.rows),
      .YStart = PositionCentre(-1),
      .YEnd = LatticeEnd(choice.size.columns),
      .XSamples = LatticeSamples(choice.size.rows),
      .YSamples = LatticeSamples(choice.size.columns),
      .Azimuth = 20.0_r48,
      .Elevation = Real48::FromInt(choice.elevation),
      .PageMaxX = 3295,
      .PageMaxY = 2549,
  };
}

SceneParams ProgramSceneParams() { return SceneParamsFor(SceneChoice{}); }

PageScene SceneOf(std::string_view seed_text, const SceneChoice& choice) {
  GeneratorCells cells = SeedRandom(seed_text);
  return SceneOf(GenerateMaze(cells, BuildDirectionOrders(), choice.size), SceneParamsFor(choice));
}

PageScene SceneOf(std::string_view seed_text, const SceneParams& params) {
  GeneratorCells cells = SeedRandom(seed_text);
  return SceneOf(GenerateMaze(cells, BuildDirectionOrders()), params);
}

PageScene SceneOf(const MazeGrid& maze, const SceneParams& params) {
  return PageScene{.maze = maze, .params = params, .view = SceneView(params, maze)};
}

}  // namespace tamblo
