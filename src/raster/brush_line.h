// Brush lines: thick lines drawn with a round brush, for marks laid over a
// finished picture.
//
// A round brush of odd diameter d = 2r + 1 covers the dots (x, y) around its
// centre with x^2 + y^2 <= r (r + 1): d dots across its middle row and its
// middle column, and round rather than diamond- or square-shaped at the sizes
// a page uses. A brush line moves the brush's centre along the 4-connected
// path that DrawLine would plot between its ends, and marks every dot the
// brush covers on the way: black, or white to clear a margin around a mark.
//
// Like every other drawing, a brush line changes only dots in the current
// band and on the page; it may start or end off the band, or off the page.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "raster/band_buffer.h"
#include "scene/scene_view.h"

namespace tamblo {

class RoundBrush {
 public:
  static constexpr int kMaxDiameter = 63;

  // REQUIRES: diameter odd, 1 <= diameter <= kMaxDiameter.
  RoundBrush(int diameter, bool black);

  int radius() const noexcept { return radius_; }
  bool black() const noexcept { return black_; }
  // How far the brush reaches left and right of its centre on the row dy
  // below it. REQUIRES: -radius() <= dy <= radius().
  int HalfWidth(int dy) const noexcept {
    return half_width_[static_cast<std::size_t>(dy + radius_)];
  }

 private:
  int radius_;
  bool black_;
  std::array<int, kMaxDiameter> half_width_{};
};

// Marks every dot the brush covers with its centre at (x, y).
void StampBrush(BandBuffer& band, const RoundBrush& brush, std::int32_t x, std::int32_t y);

// Marks every dot the brush covers as its centre moves from (x1, y1) to
// (x2, y2), both ends included.
void DrawBrushLine(BandBuffer& band, const RoundBrush& brush, std::int32_t x1, std::int32_t y1,
                   std::int32_t x2, std::int32_t y2);

// Marks every dot the brush covers as its centre moves through `points` in
// turn: a brush line from each point to the next, one stamp for a single
// point, nothing for none.
void DrawBrushPath(BandBuffer& band, const RoundBrush& brush, std::span<const PageDot> points);

}  // namespace tamblo
