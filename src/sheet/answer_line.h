// The answer line: the solution of a maze drawn over its perspective page.
//
// The line runs at wall-top height through the centres of the path's
// positions (PositionCentre, scene/height_field.h), from one position outside
// the entrance, (1, 5), to one outside the exit, (101, 129). Every point is
// put on the page by the scene's own view (SceneView::PageDotOf), the one the
// mesh was projected and mapped with, so the line lies exactly over the
// walls' tops of the picture it is drawn on. Laid over the finished mesh, it
// is never hidden: first a white margin (a round brush 13 dots across) that
// parts it from the walls' outlines, then the line itself (7 dots, black).
#pragma once

#include <span>
#include <vector>

#include "maze/maze_solution.h"
#include "raster/band_buffer.h"
#include "scene/scene_view.h"

namespace tamblo {

inline constexpr int kAnswerMarginDiameter = 13;
inline constexpr int kAnswerLineDiameter = 7;

// The page dots of the line's points, in order from outside the entrance to
// outside the exit, as `view` puts them on the page.
std::vector<PageDot> ProjectAnswerLine(const SceneView& view, std::span<const GridPosition> path);

// Draws the line through `points` into the current band: all of its white
// margin first, then all of its black.
void PaintAnswerLine(BandBuffer& band, std::span<const PageDot> points);

}  // namespace tamblo
