// The answer line: the solution of a maze drawn over its perspective page.
//
// The line runs at wall-top height through the centres of the path's
// positions, (X, Y) = (2r + 3, 2k + 3) for grid position (r, k), from one
// position outside the entrance, (1, 5), to one outside the exit, (101, 129).
// Every point goes through the same rotation, projection toward the eye and
// page mapping as the mesh corners, so the line lies exactly over the walls'
// tops of the picture it is drawn on. Laid over the finished mesh, it is
// never hidden: first a white margin (a round brush 13 dots across) that
// parts it from the walls' outlines, then the line itself (7 dots, black).
#pragma once

#include <span>
#include <vector>

#include "book/solution.h"
#include "common/scene_records.h"
#include "raster/band_buffer.h"
#include "raster/quad_renderer.h"
#include "scene/vertex_file.h"
#include "scene/view_rotation.h"

namespace tamblo {

inline constexpr int kAnswerMarginDiameter = 13;
inline constexpr int kAnswerLineDiameter = 7;

// Where a point of the sample plane, raised to a height, lands on the page:
// the mesh corners' rotation, projection and page mapping, set up once.
class PagePointMapper {
 public:
  PagePointMapper(const SceneParams& params, const ViewBounds& bounds);
  QuadCorner Map(Real48 X, Real48 Y, Real48 h) const;

 private:
  ViewRotation rotation_;
  EyePoint eye_;
  Real48 TowardMax_;
  PageMapping mapping_;
};

// The page dots of the line's points, in order from outside the entrance to
// outside the exit.
std::vector<QuadCorner> ProjectAnswerLine(const SceneParams& params, const ViewBounds& bounds,
                                          std::span<const GridPosition> path);

// Draws the line through `points` into the current band: all of its white
// margin first, then all of its black.
void PaintAnswerLine(BandBuffer& band, std::span<const QuadCorner> points);

}  // namespace tamblo
