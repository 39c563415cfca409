// The page bitmap: the whole 3296 x 2550 dot landscape page that tamblo
// prints, held at once, as the viewer rebuilds it from a PCL stream and the
// book keeps a page it drew for the PDF and the PNGs.
//
// Row y (0 at the top) is `kPageRowBytes` bytes; byte k of a row holds
// columns 8k to 8k + 7, its most significant bit the leftmost, and a set bit
// is a black dot. This is the layout of tamblo's band rows and of a PCL
// raster row, so rows travel between them unchanged.
//
// Guarantees: the bitmap is allocated once, 1,050,600 bytes, all white; it
// never grows. Row and dot access are bounds-checked by their callers'
// REQUIRES, never silently wrapped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tamblo {

inline constexpr std::int32_t kPageWidth = 3296;   // dots across, 11 in less 4 dots
inline constexpr std::int32_t kPageHeight = 2550;  // dots down, 8.5 in
inline constexpr std::int32_t kPageRowBytes = kPageWidth / 8;
inline constexpr std::int32_t kDotsPerInch = 300;

class PageBitmap {
 public:
  using Row = std::span<std::uint8_t, kPageRowBytes>;
  using ConstRow = std::span<const std::uint8_t, kPageRowBytes>;

  PageBitmap();

  // REQUIRES: 0 <= y < kPageHeight.
  Row RowAt(std::int32_t y) noexcept;
  ConstRow RowAt(std::int32_t y) const noexcept;

  // REQUIRES: 0 <= x < kPageWidth, 0 <= y < kPageHeight.
  bool IsBlack(std::int32_t x, std::int32_t y) const noexcept;
  void SetBlack(std::int32_t x, std::int32_t y) noexcept;

  // All rows, top row first, without gaps: kPageHeight x kPageRowBytes bytes.
  std::span<const std::uint8_t> Bytes() const noexcept { return bytes_; }

  friend bool operator==(const PageBitmap&, const PageBitmap&) = default;

 private:
  std::vector<std::uint8_t> bytes_;
};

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
