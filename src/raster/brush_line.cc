/*
 * Turns a brush into a table of half-widths once, then lays it down as horizontal runs of one
 * colour. A path is split into lines, a line into the centres WalkLine visits, and each centre
 * becomes one stamp clipped to the band's rows. Neighbouring stamps overlap, which is harmless
 * because a brush has a single colour.
 */
#include "raster/brush_line.h"

#include <algorithm>
#include <cassert>

#include "raster/row_runs.h"

namespace tamblo {

RoundBrush::RoundBrush(int diameter, bool black) : radius_((diameter - 1) / 2), black_(black) {
  assert(diameter % 2 == 1 && diameter >= 1 && diameter <= kMaxDiameter);
  // For diameter 7, radius_ is 3 and reach 12: row dy = 3 stops at half 1, since 1 + 9 fits but 4
  // + 9 does not.
  const int reach = radius_ * (radius_ + 1);
  for (int dy = -radius_; dy <= radius_; ++dy) {
    int half = 0;
    while ((half + 1) * (half + 1) + dy * dy <= reach) ++half;
    half_width_[static_cast<std::size_t>(dy + radius_)] = half;
  }
}

void StampBrush(BandBuffer& band, const RoundBrush& brush, std::int32_t x, std::int32_t y) {
  const int radius = brush.radius();
  // Most stamps of a page miss the band: two comparisons reject them.
  if (y + radius < band.BandStart() || y - radius > band.BandEnd()) return;
  const std::int32_t first = std::max<std::int32_t>(y - radius, band.BandStart());
  const std::int32_t last = std::min<std::int32_t>(y + radius, band.BandEnd());
  for (std::int32_t row_y = first; row_y <= last; ++row_y) {
    const int half = brush.HalfWidth(row_y - y);
    const BandBuffer::Row row = band.RowOfPage(row_y);
    if (brush.black()) {
      PaintRunInRow(row, x - half, x + half, 0xFF);
    } else {
      WhitenRunInRow(row, x - half, x + half);
    }
  }
}

void DrawBrushLine(BandBuffer& band, const RoundBrush& brush, std::int32_t x1, std::int32_t y1,
                   std::int32_t x2, std::int32_t y2) {
  // A line wholly above or below the band leaves it alone.
  const int radius = brush.radius();
  // The radius counts here because a centre path just outside the band still marks rows inside it.
  if (std::max(y1, y2) + radius < band.BandStart() || std::min(y1, y2) - radius > band.BandEnd())
    return;
  // The centre's path is DrawLine's.
  WalkLine(x1, y1, x2, y2, [&](std::int32_t x, std::int32_t y) { StampBrush(band, brush, x, y); });
}

void DrawBrushPath(BandBuffer& band, const RoundBrush& brush, std::span<const PageDot> points) {
  // The loop needs two points, so a lone one is stamped here.
  if (points.size() == 1) StampBrush(band, brush, points[0].column, points[0].row);
  for (std::size_t k = 1; k < points.size(); ++k) {
    DrawBrushLine(band, brush, points[k - 1].column, points[k - 1].row, points[k].column,
                  points[k].row);
  }
}

}  // namespace tamblo
