/*
 * Projects a maze's path onto the page as dots and paints a line through them in two strokes.
 */
#include "sheet/answer_line.h"

#include "raster/brush_line.h"
#include "scene/height_field.h"

namespace tamblo {

std::vector<PageDot> ProjectAnswerLine(const SceneView& view, std::span<const GridPosition> path) {
  const std::vector<GridPosition> drawn = PathThroughTheDoors(path);
  std::vector<PageDot> points;
  points.reserve(drawn.size());
  for (const GridPosition at : drawn)
    points.push_back(view.PageDotOf(PositionCentre(at.row), PositionCentre(at.column), WallHeight));
  return points;
}

void PaintAnswerLine(BandBuffer& band, std::span<const PageDot> points) {
  // The margin goes first: its white brush is the wider, and painted second it would wipe out the
  // black line.
  DrawBrushPath(band, RoundBrush(kAnswerMarginDiameter, false), points);
  DrawBrushPath(band, RoundBrush(kAnswerLineDiameter, true), points);
}

}  // namespace tamblo
