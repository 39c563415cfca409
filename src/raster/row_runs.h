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

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "raster/band_buffer.h"

namespace tamblo {

// Whitens the dots of a band row from column `first` to column `last`: the
// quad fill's own, for runs it has already cut to the page.
// REQUIRES: 0 <= first <= last <= kLastPageColumn.
inline void WhitenDotsOfRow(std::uint8_t* row, std::int32_t first, std::int32_t last) {
  assert(0 <= first && first <= last && last <= kLastPageColumn);
  const auto first_byte = static_cast<std::size_t>(first >> 3);
  const auto last_byte = static_cast<std::size_t>(last >> 3);
  // Most runs of a picture are a few bytes long: a run within the eight
  // bytes from its first one is whitened as one word. Its mask is made in
  // page order (the first byte most significant) and brought to the host's
  // byte order, so the word itself is stored as it was loaded.
  if (last_byte < first_byte + 8 && first_byte + 8 <= static_cast<std::size_t>(RowBytes)) {
    const auto last_bit = static_cast<unsigned>(last - static_cast<std::int32_t>(first_byte * 8));
    std::uint64_t run = (~std::uint64_t{0} >> (first & 7)) & (~std::uint64_t{0} << (63 - last_bit));
    if constexpr (std::endian::native == std::endian::little) run = __builtin_bswap64(run);
    std::uint64_t word;
    std::memcpy(&word, row + first_byte, sizeof word);
    word &= ~run;
    std::memcpy(row + first_byte, &word, sizeof word);
    return;
  }
  // Keep the dots left of `first` and right of `last` in their bytes.
  const auto keep_left = static_cast<std::uint8_t>(~(0xFFu >> (first & 7)));
  const auto keep_right = static_cast<std::uint8_t>(0xFFu >> ((last & 7) + 1));
  if (first_byte == last_byte) {
    row[first_byte] &= static_cast<std::uint8_t>(keep_left | keep_right);
    return;
  }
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
