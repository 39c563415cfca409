// The page bitmap: a whole page of dots held at once. By default the
// 3296 x 2550 dot landscape page that tamblo prints, as the viewer rebuilds
// it from a PCL stream and the book keeps a page it drew; or a bitmap of
// any size, such as a whole sheet of paper (common/paper.h) that a page is
// laid out on, or a picture placed on one.
//
// Row y (0 at the top) is row_bytes() bytes, the width rounded up to whole
// bytes; byte k of a row holds columns 8k to 8k + 7, its most significant
// bit the leftmost, and a set bit is a black dot. This is the layout of
// tamblo's band rows and of a PCL raster row, so rows travel between them
// unchanged. The bits past the last column stay 0.
//
// Guarantees: the bitmap is allocated once, all white (1,050,600 bytes for
// the program's page); it never grows. Row and dot access are bounds-checked
// by their callers' REQUIRES, never silently wrapped; OrRow keeps what lies
// off the bitmap off it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/paper.h"

namespace tamblo {

inline constexpr std::int32_t kPageWidth = 3296;   // dots across, 11 in less 4 dots
inline constexpr std::int32_t kPageHeight = 2550;  // dots down, 8.5 in
inline constexpr std::int32_t kPageRowBytes = kPageWidth / 8;
inline constexpr std::int32_t kDotsPerInch = kSheetDotsPerInch;

class PageBitmap {
 public:
  using Row = std::span<std::uint8_t>;
  using ConstRow = std::span<const std::uint8_t>;

  // The program's page, kPageWidth x kPageHeight.
  PageBitmap();
  // REQUIRES: width >= 1, height >= 1.
  PageBitmap(std::int32_t width, std::int32_t height);

  std::int32_t width() const noexcept { return width_; }
  std::int32_t height() const noexcept { return height_; }
  std::int32_t row_bytes() const noexcept { return row_bytes_; }

  // REQUIRES: 0 <= y < height().
  Row RowAt(std::int32_t y) noexcept;
  ConstRow RowAt(std::int32_t y) const noexcept;

  // REQUIRES: 0 <= x < width(), 0 <= y < height().
  bool IsBlack(std::int32_t x, std::int32_t y) const noexcept;
  void SetBlack(std::int32_t x, std::int32_t y) noexcept;

  // Lays the black dots of `dots`, a row of bytes laid out as a row here
  // whose column 0 falls on column `x` (which may be negative), into row y:
  // a dot that falls off the bitmap is dropped. REQUIRES: 0 <= y < height().
  void OrRow(std::int32_t y, std::int32_t x, std::span<const std::uint8_t> dots) noexcept;

  // All rows, top row first, without gaps: height() x row_bytes() bytes.
  std::span<const std::uint8_t> Bytes() const noexcept { return bytes_; }

  friend bool operator==(const PageBitmap&, const PageBitmap&) = default;

 private:
  std::int32_t width_;
  std::int32_t height_;
  std::int32_t row_bytes_;
  std::vector<std::uint8_t> bytes_;
};

// Lays the black dots of `dots` into `row`, a row of `width` dots laid out
// as the bitmap's, with the first dot of `dots` on column `x` (which may be
// negative): what falls outside 0..width-1 is dropped.
void OrDotsInto(std::span<std::uint8_t> row, std::int32_t width, std::int32_t x,
                std::span<const std::uint8_t> dots) noexcept;

// The smallest rectangle of dots that holds every black dot, both ends
// included.
struct DotBox {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;

  friend bool operator==(const DotBox&, const DotBox&) = default;
};

std::int64_t CountBlackDots(const PageBitmap& page) noexcept;

// The picture's extent; nothing for a page without a black dot.
std::optional<DotBox> FindPictureBox(const PageBitmap& page) noexcept;

}  // namespace tamblo
