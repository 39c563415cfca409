#include "raster/quad_renderer.h"

#include <algorithm>
#include <cstddef>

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

void WhitenSpan(BandBuffer& band, std::int16_t y, std::int16_t a, std::int16_t b) {
  const std::int16_t from = std::min(a, b);
  const std::int16_t to = std::max(a, b);
  for (std::int32_t x = from; x <= to; ++x) {
    PlotPixel(band, static_cast<std::int16_t>(x), y, false);
  }
}

void FillRow(BandBuffer& band, const Quad& quad, std::int16_t y) {
  bool holding_crossing = false;
  std::int16_t saved_column = 0;
  for (std::size_t index = 0; index < quad.size(); ++index) {
    const Edge edge = EdgeOf(quad, index);
    if (!Crosses(edge, y)) continue;
    const std::int16_t column = CrossingColumn(edge, y);
    if (holding_crossing) {
      WhitenSpan(band, y, saved_column, column);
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

}  // namespace tamblo
