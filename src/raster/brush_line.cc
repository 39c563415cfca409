#include "raster/brush_line.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <limits>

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
  if (std::max(y1, y2) + radius < band.BandStart() || std::min(y1, y2) - radius > band.BandEnd())
    return;
  // Every stamp marks its dots alike, so the line marks the union of the
  // stamps along DrawLine's path. On each row that union is one run: the
  // path's rows only move toward y2, so the stamps that reach a row are
  // consecutive ones, and two consecutive stamps each cover their centre,
  // one step apart, so their runs on the row overlap or touch. So each
  // row's run is found first, from the ends of the stamps' runs, and marked
  // once, instead of a run for every stamp.
  const std::int32_t first = std::max<std::int32_t>(std::min(y1, y2) - radius, band.BandStart());
  const std::int32_t last = std::min<std::int32_t>(std::max(y1, y2) + radius, band.BandEnd());
  // Rows first..last, at most the band's.
  std::array<std::int32_t, BandRows> from;
  std::array<std::int32_t, BandRows> to;
  const auto rows = static_cast<std::size_t>(last - first + 1);
  std::fill_n(from.begin(), rows, std::numeric_limits<std::int32_t>::max());
  std::fill_n(to.begin(), rows, std::numeric_limits<std::int32_t>::min());
  WalkLine(x1, y1, x2, y2, [&](std::int32_t x, std::int32_t y) {
    const int low = std::max(-radius, first - y);
    const int high = std::min(radius, last - y);
    for (int dy = low; dy <= high; ++dy) {
      const int half = brush.HalfWidth(dy);
      const auto at = static_cast<std::size_t>(y + dy - first);
      from[at] = std::min(from[at], x - half);
      to[at] = std::max(to[at], x + half);
    }
  });
  for (std::size_t at = 0; at < rows; ++at) {
    if (from[at] > to[at]) continue;  // no stamp reaches the row
    const BandBuffer::Row row = band.RowOfPage(first + static_cast<std::int32_t>(at));
    if (brush.black()) {
      PaintRunInRow(row, from[at], to[at], 0xFF);
    } else {
      WhitenRunInRow(row, from[at], to[at]);
    }
  }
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
