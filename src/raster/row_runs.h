// Runs of dots along one row of the band: every painter that marks more
// than a dot at a time goes through these, the quad fill, the brush and the
// book's grey alike.
//
// A run covers the columns from its first to its last, both included; the
// bytes a run touches keep the dots outside it as they were. Columns off the
// page (below 0, above kLastPageColumn) have no place in a row and are left
// out, so a run may start or end off the page; only WhitenDotsOfRow, the
// quad fill's inner step, takes a run already cut to the page.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "raster/band_buffer.h"

namespace tamblo {

namespace row_runs_detail {

// The masks of a run of dots within one word of eight bytes, as the eight
// bytes lie in memory: the dots from a dot of the word on, and the dots up
// to one, each by its place in the word. A word is taken in page order, its
// first byte most significant, and brought to the host's byte order, so the
// mask meets the bytes the row holds.
constexpr std::uint64_t InMemoryOrder(std::uint64_t page_order) {
  return std::endian::native == std::endian::little ? __builtin_bswap64(page_order) : page_order;
}
inline constexpr std::array<std::uint64_t, 64> kDotsFrom = [] {
  std::array<std::uint64_t, 64> masks{};
  for (std::size_t k = 0; k < masks.size(); ++k) masks[k] = InMemoryOrder(~std::uint64_t{0} >> k);
  return masks;
}();
inline constexpr std::array<std::uint64_t, 64> kDotsUpTo = [] {
  std::array<std::uint64_t, 64> masks{};
  for (std::size_t k = 0; k < masks.size(); ++k) {
    masks[k] = InMemoryOrder(~std::uint64_t{0} << (63 - k));
  }
  return masks;
}();

}  // namespace row_runs_detail

// Whitens the dots of a band row from column `first` to column `last`: the
// quad fill's own, for runs it has already cut to the page.
// REQUIRES: 0 <= first <= last <= kLastPageColumn.
inline void WhitenDotsOfRow(std::uint8_t* row, std::int32_t first, std::int32_t last) {
  assert(0 <= first && first <= last && last <= kLastPageColumn);
  // Most runs of a picture are a few bytes long: a run within one word is
  // whitened as one, the word being the one from the run's first byte, or
  // the row's last eight bytes near its end.
  constexpr auto kLastWord = static_cast<std::size_t>(RowBytes) - 8;
  const std::size_t word_at = std::min(static_cast<std::size_t>(first >> 3), kLastWord);
  const std::size_t from = static_cast<std::size_t>(first) - word_at * 8;
  const std::size_t reach = static_cast<std::size_t>(last) - word_at * 8;
  if (reach < 64) {
    const std::uint64_t run = row_runs_detail::kDotsFrom[from] & row_runs_detail::kDotsUpTo[reach];
    std::uint64_t word;
    std::memcpy(&word, row + word_at, sizeof word);
    word &= ~run;
    std::memcpy(row + word_at, &word, sizeof word);
    return;
  }
  // Keep the dots left of `first` and right of `last` in their bytes.
  const auto first_byte = static_cast<std::size_t>(first >> 3);
  const auto last_byte = static_cast<std::size_t>(last >> 3);
  const auto keep_left = static_cast<std::uint8_t>(~(0xFFu >> (first & 7)));
  const auto keep_right = static_cast<std::uint8_t>(0xFFu >> ((last & 7) + 1));
  row[first_byte] &= keep_left;
  std::memset(row + first_byte + 1, 0, last_byte - first_byte - 1);
  row[last_byte] &= keep_right;
}

// Whitens the dots of a band row from column `from` to column `to`; columns
// off the page are left out, and nothing changes when to < from.
inline void WhitenRunInRow(BandBuffer::Row row, std::int32_t from, std::int32_t to) {
  const std::int32_t first = from < 0 ? 0 : from;
  const std::int32_t last = to > kLastPageColumn ? kLastPageColumn : to;
  if (last < first) return;
  WhitenDotsOfRow(row.data(), first, last);
}

// Blackens the dots of a band row from column `from` to column `to` where
// `pattern` has a set bit (0xFF: all of them; the bits repeat every eight
// columns, as the bytes do). Nothing changes when to < from.
void PaintRunInRow(BandBuffer::Row row, std::int32_t from, std::int32_t to, std::uint8_t pattern);

}  // namespace tamblo
