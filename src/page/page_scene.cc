#include "page/page_scene.h"

#include "maze/random_generator.h"
#include "scene/height_field.h"

namespace tamblo {

SceneParams ProgramSceneParams() {
  return SceneParams{
      .XStart = PositionCentre(-1),
      .XEnd = PositionCentre(MazeRows),
      .YStart = PositionCentre(-1),
      .YEnd = PositionCentre(MazeColumns),
      .XSamples = 102,
      .YSamples = 134,
      .Azimuth = 20.0_r48,
      .Elevation = 30.0_r48,
      .PageMaxX = 3295,
      .PageMaxY = 2549,
  };
}

PageScene SceneOf(std::string_view seed_text, const SceneParams& params) {
  GeneratorCells cells = SeedRandom(seed_text);
  return SceneOf(GenerateMaze(cells, BuildDirectionOrders()), params);
}

PageScene SceneOf(const MazeGrid& maze, const SceneParams& params) {
  return PageScene{.maze = maze, .params = params, .view = SceneView(params, maze)};
}

}  // namespace tamblo
