/*
 * Keeps a page as one block of packed one-bit dots and measures the black ones. Reading or setting
 * a dot goes through RowAt to its byte, where DotMask picks the bit. Counting runs over the whole
 * block, while the box search takes rows from the top down.
 */
#include "image/page_bitmap.h"

#include <algorithm>
#include <bit>

namespace tamblo {
namespace {

// Column 10 gives 0x20, the third bit of byte 1. A negative x would make the shift count negative,
// which is undefined.
constexpr std::uint8_t DotMask(std::int32_t x) noexcept {
  return static_cast<std::uint8_t>(0x80u >> (x % 8));
}

// Column of the leftmost (or rightmost) black dot of a byte that is not 0,
// the byte being the k-th of its row.
std::int32_t LeftmostDot(std::int32_t k, std::uint8_t byte) noexcept {
  return 8 * k + std::countl_zero(byte);
}
std::int32_t RightmostDot(std::int32_t k, std::uint8_t byte) noexcept {
  // For k = 2 and byte 0x14, the leftmost dot is 16 + 3 = 19 and the rightmost 16 + 7 - 2 = 21.
  return 8 * k + 7 - std::countr_zero(byte);
}

}  // namespace

PageBitmap::PageBitmap()
    : bytes_(static_cast<std::size_t>(kPageHeight) * static_cast<std::size_t>(kPageRowBytes)) {}

PageBitmap::Row PageBitmap::RowAt(std::int32_t y) noexcept {
  return Row(bytes_.data() + static_cast<std::size_t>(y) * kPageRowBytes, kPageRowBytes);
}

PageBitmap::ConstRow PageBitmap::RowAt(std::int32_t y) const noexcept {
  return ConstRow(bytes_.data() + static_cast<std::size_t>(y) * kPageRowBytes, kPageRowBytes);
}

bool PageBitmap::IsBlack(std::int32_t x, std::int32_t y) const noexcept {
  return (RowAt(y)[static_cast<std::size_t>(x / 8)] & DotMask(x)) != 0;
}

void PageBitmap::SetBlack(std::int32_t x, std::int32_t y) noexcept {
  RowAt(y)[static_cast<std::size_t>(x / 8)] |= DotMask(x);
}

std::int64_t CountBlackDots(const PageBitmap& page) noexcept {
  std::int64_t dots = 0;
  // Rows have no padding bits (412 x 8 = 3296), so every set bit is a dot.
  for (const std::uint8_t byte : page.Bytes()) dots += std::popcount(byte);
  return dots;
}

std::optional<DotBox> FindPictureBox(const PageBitmap& page) noexcept {
  std::optional<DotBox> box;
  for (std::int32_t y = 0; y < kPageHeight; ++y) {
    const PageBitmap::ConstRow row = page.RowAt(y);
    const auto is_inked = [](std::uint8_t byte) { return byte != 0; };
    const auto first = std::find_if(row.begin(), row.end(), is_inked);
    if (first == row.end()) continue;
    // Cannot fail, since the forward search found an inked byte.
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
      // Rows come in ascending order, so the latest inked one is the bottom and top stays as first
      // set.
      box->bottom = y;
    }
  }
  return box;
}

}  // namespace tamblo
