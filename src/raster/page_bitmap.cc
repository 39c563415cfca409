#include "raster/page_bitmap.h"

#include <algorithm>
#include <bit>

namespace tamblo {
namespace {

constexpr std::uint8_t DotMask(std::int32_t x) noexcept {
  return static_cast<std::uint8_t>(0x80u >> (x % 8));
}

// Column of the leftmost (or rightmost) black dot of a byte that is not 0,
// the byte being the k-th of its row.
std::int32_t LeftmostDot(std::int32_t k, std::uint8_t byte) noexcept {
  return 8 * k + std::countl_zero(byte);
}
std::int32_t RightmostDot(std::int32_t k, std::uint8_t byte) noexcept {
  return 8 * k + 7 - std::countr_zero(byte);
}

}  // namespace

PageBitmap::PageBitmap() : PageBitmap(kPageWidth, kPageHeight) {}

PageBitmap::PageBitmap(std::int32_t width, std::int32_t height)
    : width_(width),
      height_(height),
      row_bytes_((width + 7) / 8),
      bytes_(static_cast<std::size_t>(height) * static_cast<std::size_t>(row_bytes_)) {}

PageBitmap::Row PageBitmap::RowAt(std::int32_t y) noexcept {
  return {bytes_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(row_bytes_),
          static_cast<std::size_t>(row_bytes_)};
}

PageBitmap::ConstRow PageBitmap::RowAt(std::int32_t y) const noexcept {
  return {bytes_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(row_bytes_),
          static_cast<std::size_t>(row_bytes_)};
}

void PageBitmap::OrRow(std::int32_t y, std::int32_t x,
                       std::span<const std::uint8_t> dots) noexcept {
  OrDotsInto(RowAt(y), width_, x, dots);
}

void OrDotsInto(std::span<std::uint8_t> row, std::int32_t width, std::int32_t x,
                std::span<const std::uint8_t> dots) noexcept {
  // In 64 bits: no column, however far off the row, overflows a sum here.
  const std::int64_t row_bytes = (std::int64_t{width} + 7) / 8;
  // Column x is bit `shift` of byte `first`, counting from the top bit.
  const std::int64_t first = x >= 0 ? std::int64_t{x} / 8 : -((7 - std::int64_t{x}) / 8);
  const auto shift = static_cast<std::int32_t>(x - 8 * first);
  const auto count = static_cast<std::int64_t>(dots.size());
  // The bytes n of `dots` whose byte first + n lies in the row; with a
  // shift, the one before the row's first spills into it too.
  const std::int64_t begin = std::max<std::int64_t>(-first - (shift != 0 ? 1 : 0), 0);
  const std::int64_t end = std::min(count, row_bytes - first);
  const auto at = [&](std::int64_t n) { return dots[static_cast<std::size_t>(n)]; };
  const auto out = [&](std::int64_t k) -> std::uint8_t& {
    return row[static_cast<std::size_t>(k)];
  };
  if (shift == 0) {
    for (std::int64_t n = begin; n < end; ++n) out(first + n) |= at(n);
  } else {
    // Every byte n lands in bytes first + n and first + n + 1; the loop
    // takes those with both in the row, the ends one of them each.
    const auto left = [&](std::int64_t n) { return static_cast<std::uint8_t>(at(n) >> shift); };
    const auto right = [&](std::int64_t n) {
      return static_cast<std::uint8_t>(at(n) << (8 - shift));
    };
    const std::int64_t whole_begin = std::max(begin, -first);
    const std::int64_t whole_end = std::max(std::min(end, row_bytes - first - 1), whole_begin);
    if (begin < whole_begin && begin < end) out(0) |= right(begin);  // the byte before the row
    for (std::int64_t n = whole_begin; n < whole_end; ++n) {
      out(first + n) |= left(n);
      out(first + n + 1) |= right(n);
    }
    for (std::int64_t n = whole_end; n < end; ++n) out(first + n) |= left(n);
  }
  // The bits past the last column stay white.
  if (width % 8 != 0) out(row_bytes - 1) &= static_cast<std::uint8_t>(0xFFu << (8 - width % 8));
}

bool PageBitmap::IsBlack(std::int32_t x, std::int32_t y) const noexcept {
  return (RowAt(y)[static_cast<std::size_t>(x / 8)] & DotMask(x)) != 0;
}

void PageBitmap::SetBlack(std::int32_t x, std::int32_t y) noexcept {
  RowAt(y)[static_cast<std::size_t>(x / 8)] |= DotMask(x);
}

std::int64_t CountBlackDots(const PageBitmap& page) noexcept {
  std::int64_t dots = 0;
  for (const std::uint8_t byte : page.Bytes()) dots += std::popcount(byte);
  return dots;
}

std::optional<DotBox> FindPictureBox(const PageBitmap& page) noexcept {
  std::optional<DotBox> box;
  for (std::int32_t y = 0; y < page.height(); ++y) {
    const PageBitmap::ConstRow row = page.RowAt(y);
    const auto is_inked = [](std::uint8_t byte) { return byte != 0; };
    const auto first = std::find_if(row.begin(), row.end(), is_inked);
    if (first == row.end()) continue;
    const auto last = std::find_if(row.rbegin(), row.rend(), is_inked);
    const auto first_k = static_cast<std::int32_t>(first - row.begin());
    const auto last_k = static_cast<std::int32_t>(row.rend() - last) - 1;
    const std::int32_t left = LeftmostDot(first_k, *first);
    const std::int32_t right = RightmostDot(last_k, *last);
    if (!box) {
      box = DotBox{left, y, right, y};
    } else {
      box->left = std::min(box->left, left);
      box->right = std::max(box->right, right);
      box->bottom = y;
    }
  }
  return box;
}

}  // namespace tamblo
