#include "book/answer_line.h"

#include <cstddef>

#include "raster/brush_line.h"
#include "scene/height_field.h"

namespace tamblo {
namespace {

// The centre of grid position `at` in the sample plane: a position covers
// the two units from 2n + 2 along each axis.
Real48 CentreOf(int index) { return Real48::FromInt(static_cast<std::int16_t>(2 * index + 3)); }

}  // namespace

PagePointMapper::PagePointMapper(const SceneParams& params, const ViewBounds& bounds)
    : rotation_(MakeViewRotation(params.Azimuth, params.Elevation)),
      eye_(PlaceEye(bounds)),
      TowardMax_(bounds.TowardMax),
      mapping_(FitToPage(bounds, params.PageMaxX, params.PageMaxY), bounds, params.PageMaxY) {}

QuadCorner PagePointMapper::Map(Real48 X, Real48 Y, Real48 h) const {
  const VertexRecord record = ProjectVertex(RotatePoint(rotation_, X, Y, h), eye_, TowardMax_);
  return MapToPage(mapping_, record.ProjAcross, record.ProjUp);
}

std::vector<QuadCorner> ProjectAnswerLine(const SceneParams& params, const ViewBounds& bounds,
                                          std::span<const GridPosition> path) {
  const std::vector<GridPosition> drawn = PathThroughTheDoors(path);
  if (drawn.empty()) return {};
  const PagePointMapper mapper(params, bounds);
  std::vector<QuadCorner> points;
  points.reserve(drawn.size());
  for (const GridPosition at : drawn)
    points.push_back(mapper.Map(CentreOf(at.row), CentreOf(at.column), WallHeight));
  return points;
}

void PaintAnswerLine(BandBuffer& band, std::span<const QuadCorner> points) {
  DrawBrushPath(band, RoundBrush(kAnswerMarginDiameter, false), points);
  DrawBrushPath(band, RoundBrush(kAnswerLineDiameter, true), points);
}

}  // namespace tamblo
