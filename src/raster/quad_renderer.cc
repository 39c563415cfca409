#include "raster/quad_renderer.h"

#include <algorithm>
#include <cstddef>

#include "scene/vertex_file.h"

namespace tamblo {
namespace {

struct Edge {
  QuadCorner first;
  QuadCorner second;
};

Edge EdgeOf(const Quad& quad, std::size_t index) {
  return {quad[index], quad[(index + 1) % quad.size()]};
}

bool Crosses(const Edge& edge, std::int32_t y) {
  const std::int16_t low = std::min(edge.first.row, edge.second.row);
  const std::int16_t high = std::max(edge.first.row, edge.second.row);
  return low < y && y <= high;
}

// Interpolated from the edge's first corner, with the quotient truncated
// toward zero, so an edge and its reverse may cross a row one column apart.
// Page coordinates keep the product within 32 bits; it is taken in 64 so
// that no pair of 16-bit corners can overflow it. The result lies between
// the two corner columns and so fits 16 bits.
std::int16_t CrossingColumn(const Edge& edge, std::int32_t y) {
  const std::int64_t run = std::int64_t{edge.second.column} - edge.first.column;
  const std::int64_t rise = std::int64_t{edge.second.row} - edge.first.row;
  const std::int64_t climbed = y - std::int64_t{edge.first.row};
  return static_cast<std::int16_t>(edge.first.column + run * climbed / rise);
}

void FillRow(BandBuffer& band, const Quad& quad, std::int16_t y) {
  bool holding_crossing = false;
  std::int16_t saved_column = 0;
  for (std::size_t index = 0; index < quad.size(); ++index) {
    const Edge edge = EdgeOf(quad, index);
    if (!Crosses(edge, y)) continue;
    const std::int16_t column = CrossingColumn(edge, y);
    if (holding_crossing) {
      WhitenRun(band, y, std::min(saved_column, column), std::max(saved_column, column));
    } else {
      saved_column = column;
    }
    holding_crossing = !holding_crossing;
  }
}

}  // namespace

void FillQuad(BandBuffer& band, const Quad& quad) {
  std::int16_t top = quad[0].row;
  std::int16_t bottom = quad[0].row;
  for (const QuadCorner& corner : quad) {
    top = std::min(top, corner.row);
    bottom = std::max(bottom, corner.row);
  }
  // Each row is filled on its own, so rows outside the band can be skipped
  // whole: none of their dots would be kept.
  const std::int32_t first = std::max<std::int32_t>(top, band.BandStart());
  const std::int32_t last = std::min<std::int32_t>(bottom, band.BandEnd());
  for (std::int32_t y = first; y <= last; ++y) {
    FillRow(band, quad, static_cast<std::int16_t>(y));
  }
}

void OutlineQuad(BandBuffer& band, const Quad& quad) {
  for (std::size_t index = 0; index < quad.size(); ++index) {
    const Edge edge = EdgeOf(quad, index);
    DrawLine(band, edge.first.column, edge.first.row, edge.second.column, edge.second.row);
  }
}

PageFit FitToPage(const ViewBounds& bounds, std::int16_t PageMaxX, std::int16_t PageMaxY) {
  const Real48 PX = Real48::FromInt(PageMaxX);
  const Real48 PY = Real48::FromInt(PageMaxY);
  const Real48 W = bounds.AcrossMax - bounds.AcrossMin;
  const Real48 H = bounds.UpMax - bounds.UpMin;
  const Real48 width_on_page = W * PY;
  const Real48 height_on_page = H * PX;
  if (width_on_page > height_on_page) {
    const Real48 scale = PX / W;
    return {.PageScale = scale, .ColumnOffset = Real48(), .RowOffset = -(PY - H * scale) / 2.0_r48};
  }
  if (width_on_page < height_on_page) {
    const Real48 scale = PY / H;
    return {.PageScale = scale, .ColumnOffset = (PX - W * scale) / 2.0_r48, .RowOffset = Real48()};
  }
  return {.PageScale = 1.0_r48, .ColumnOffset = PX / 2.0_r48, .RowOffset = -PY / 2.0_r48};
}

PageMapping::PageMapping(const PageFit& page_fit, const ViewBounds& bounds, std::int16_t PageMaxY)
    : fit(page_fit),
      AcrossMin(bounds.AcrossMin),
      UpMin(bounds.UpMin),
      row_base(page_fit.RowOffset + Real48::FromInt(PageMaxY)) {}

QuadCorner MapToPage(const PageMapping& mapping, Real48 ProjAcross, Real48 ProjUp) {
  const PageFit& fit = mapping.fit;
  const Real48 column = (ProjAcross - mapping.AcrossMin) * fit.PageScale + fit.ColumnOffset;
  const Real48 row = mapping.row_base - (ProjUp - mapping.UpMin) * fit.PageScale;
  // A page coordinate is 16 bits wide; the fit keeps every corner on the page.
  return {.column = static_cast<std::int16_t>(column.Trunc()),
          .row = static_cast<std::int16_t>(row.Trunc())};
}

bool StartsQuad(std::int32_t k, std::int16_t XSamples, std::int16_t YSamples) {
  if (YSamples < 1) return false;
  const std::int32_t N = std::int32_t{XSamples} * YSamples;
  return (k + 1) % YSamples != 0 && k + YSamples < N;
}

void RenderBand(RecordFile& file, std::int32_t DrawFirst, const ViewBounds& bounds,
                const SceneParams& params, BandBuffer& band) {
  const PageMapping mapping(FitToPage(bounds, params.PageMaxX, params.PageMaxY), bounds,
                            params.PageMaxY);
  const std::int16_t YSamples = params.YSamples;
  const auto corner_of = [&](const VertexRecord& record) {
    return MapToPage(mapping, record.ProjAcross, record.ProjUp);
  };
  for (std::int32_t k = DrawFirst; k != NoRecord;) {
    const VertexRecord walk = ReadVertex(file, k);
    if (StartsQuad(k, params.XSamples, YSamples)) {
      // The corners in ring order are (i, j), (i, j + 1), (i + 1, j + 1) and
      // (i + 1, j); the records are read in file order.
      Quad quad;
      quad[0] = corner_of(walk);
      quad[1] = corner_of(ReadVertex(file, k + 1));
      quad[3] = corner_of(ReadVertex(file, k + YSamples));
      quad[2] = corner_of(ReadVertex(file, k + YSamples + 1));
      FillQuad(band, quad);
      OutlineQuad(band, quad);
    }
    k = walk.DrawNext;
  }
}

}  // namespace tamblo
