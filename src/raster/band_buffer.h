// The band buffer: one horizontal band of the 3296 x 2550 dot page bitmap,
// and the two primitives that draw into it dot by dot (runs of dots along a
// row: raster/row_runs.h).
//
// The page is painted in bands of at most `BandRows` page rows, because the
// whole bitmap does not fit in memory. The buffer owns `BandRows` rows of
// `RowBytes` bytes, each a block of its own; its k-th row (from 0) holds page
// row `BandStart` + k, and a row is always asked for by its page row. Byte n
// of a row holds page columns 8n to 8n + 7, its most significant bit the
// leftmost; a set bit is a black dot.
//
// Guarantees:
//   - The rows are allocated one after the other, the first row first; a
//     refused allocation throws RunError 203 (BandMemory, Allocate) after
//     releasing the rows already taken. The rows are released in the same
//     order.
//   - PlotPixel and DrawLine change only dots whose page row lies in
//     `BandStart`..`BandEnd`; every other dot is dropped without touching
//     memory, so the whole picture can be drawn once per band.
//   - A dot column outside 0..3295 has no place in a row: such a dot is
//     dropped too, so no call ever writes outside the rows.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tamblo {

inline constexpr std::int16_t BandRows = 638;
inline constexpr std::int16_t RowBytes = 412;

// Indexed by column mod 8: OR-ing SetMask blackens the dot, AND-ing ClearMask
// whitens it, and neither touches the byte's other seven dots.
inline constexpr std::array<std::uint8_t, 8> SetMask = {0x80, 0x40, 0x20, 0x10,
                                                        0x08, 0x04, 0x02, 0x01};
inline constexpr std::array<std::uint8_t, 8> ClearMask = {0x7F, 0xBF, 0xDF, 0xEF,
                                                          0xF7, 0xFB, 0xFD, 0xFE};

// Where the rows come from. It must return memory that std::free releases, or
// nullptr when it has none; tests pass one that runs out early.
using RowAllocator = void* (*)(std::size_t size);

class BandBuffer {
 public:
  using Row = std::span<std::uint8_t, RowBytes>;
  using ConstRow = std::span<const std::uint8_t, RowBytes>;

  // Allocates the rows; their contents are undefined until Clear. The band
  // window starts as page rows 0..637.
  BandBuffer();
  explicit BandBuffer(RowAllocator allocate);
  BandBuffer(const BandBuffer&) = delete;
  BandBuffer& operator=(const BandBuffer&) = delete;
  ~BandBuffer();

  // Makes page rows BandStart..BandEnd the current band. A window taller
  // than the buffer is cut to its first `BandRows` rows, since there are no
  // rows to hold the rest; BandEnd < BandStart makes an empty band.
  void SetBand(std::int16_t BandStart, std::int16_t BandEnd);
  std::int16_t BandStart() const noexcept { return BandStart_; }
  std::int16_t BandEnd() const noexcept { return BandEnd_; }

  // Sets every byte of all `BandRows` rows to 0 (all dots white).
  void Clear() noexcept;

  // The row that holds page row y. REQUIRES: BandStart() <= y <= BandEnd().
  Row RowOfPage(std::int32_t y) noexcept {
    assert(y >= BandStart_ && y <= BandEnd_);
    return Row(rows_[static_cast<std::size_t>(y - BandStart_)], static_cast<std::size_t>(RowBytes));
  }
  ConstRow RowOfPage(std::int32_t y) const noexcept {
    assert(y >= BandStart_ && y <= BandEnd_);
    return ConstRow(rows_[static_cast<std::size_t>(y - BandStart_)],
                    static_cast<std::size_t>(RowBytes));
  }
  // The rows that hold page rows first..last, in order, as the buffer's
  // table of rows holds them: for a walk that steps from row to row, where a
  // step to the next entry costs less than asking for the next row.
  // REQUIRES: BandStart() <= first <= last <= BandEnd().
  std::span<std::uint8_t* const> RowsOfPage(std::int32_t first, std::int32_t last) noexcept {
    assert(first >= BandStart_ && first <= last && last <= BandEnd_);
    return {&rows_[static_cast<std::size_t>(first - BandStart_)],
            static_cast<std::size_t>(last - first + 1)};
  }

 private:
  void AllocateRows(RowAllocator allocate);
  void ReleaseRows() noexcept;

  std::array<std::uint8_t*, BandRows> rows_{};
  std::int16_t BandStart_ = 0;
  std::int16_t BandEnd_ = BandRows - 1;
};

inline constexpr std::int16_t kLastPageColumn = RowBytes * 8 - 1;  // 3295

// Blackens (black) or whitens the dot at column x, row y if row y lies in the
// current band; otherwise, or when x is outside 0..3295, nothing changes.
inline void PlotPixel(BandBuffer& band, std::int16_t x, std::int16_t y, bool black) {
  // Most dots of a picture fall outside the current band: the row test comes
  // first and costs two comparisons.
  if (y < band.BandStart() || y > band.BandEnd()) return;
  if (x < 0 || x > kLastPageColumn) return;
  std::uint8_t& byte = band.RowOfPage(y)[static_cast<std::size_t>(x >> 3)];
  const auto bit = static_cast<std::size_t>(x & 7);
  byte = static_cast<std::uint8_t>(black ? byte | SetMask[bit] : byte & ClearMask[bit]);
}

// The dots of DrawLine's path from (x1, y1) to (x2, y2), in order, both ends
// included: visit(x, y) for each. Each step moves one column or one row,
// whichever leaves the error E = (x - x1) dy - (y - y1) dx smaller, x on a
// tie. 32 bits keep any pair of 16-bit end points free of overflow.
template <typename Visit>
void WalkLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, Visit&& visit) {
  const std::int32_t step_x = x2 < x1 ? -1 : 1;
  const std::int32_t step_y = y2 < y1 ? -1 : 1;
  const std::int32_t dx = x2 - x1;
  const std::int32_t dy = y2 - y1;
  std::int32_t x = x1;
  std::int32_t y = y1;
  std::int32_t e = 0;
  visit(x, y);
  while (x != x2 || y != y2) {
    const std::int32_t e_after_x = e + step_x * dy;
    const std::int32_t e_after_y = e - step_y * dx;
    if ((e_after_x < 0 ? -e_after_x : e_after_x) > (e_after_y < 0 ? -e_after_y : e_after_y)) {
      y += step_y;
      e = e_after_y;
    } else {
      x += step_x;
      e = e_after_x;
    }
    visit(x, y);
  }
}

// Plots a black 4-connected line from (x1, y1) to (x2, y2), both ends
// included: |x2 - x1| + |y2 - y1| + 1 dots, each through PlotPixel. Each step
// moves one column or one row, whichever keeps the dot nearer the exact line;
// on a tie it moves in x, so the dots depend on the direction of drawing.
void DrawLine(BandBuffer& band, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

// DrawLine for a line known to lie within the band and on the page, without
// the tests that find it does: for the outline of a quad that does.
// REQUIRES: both ends' rows within BandStart()..BandEnd(), their columns
// within 0..kLastPageColumn.
void DrawLineWithin(BandBuffer& band, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                    std::int16_t y2);

}  // namespace tamblo
