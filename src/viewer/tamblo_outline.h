// tamblo's outline: where the picture of every page tamblo writes begins
// and ends on each of its rows, the same for every seed.
//
// The outer walls stand in every maze, so the edges of tamblo's picture do
// not depend on the seed: it covers rows 733 to 2014, every one of them,
// and tamblo's writer, which trims the blank bytes at both ends of a row,
// sends each of these rows from the same column with the same number of
// bytes, the same first byte and the same last byte. Only the bytes between
// differ from maze to maze. A page whose rows leave this outline is not one
// that tamblo writes, however closely it keeps to tamblo's commands: the
// pages of tamblo-book with a label above the picture, an answer line that
// runs out of the entrance and the exit, or a plan.
//
// The table was read from tamblo's page and is held to the pages drawn for
// several seeds by this module's test.
#pragma once

#include <cstdint>

namespace tamblo {

inline constexpr std::int32_t kTamblosFirstRow = 733;
inline constexpr std::int32_t kTamblosLastRow = 2014;

// One row of the outline as tamblo's writer sends it.
struct OutlineRow {
  std::int16_t column;  // of the first byte, a multiple of 8
  std::int16_t bytes;   // from the first byte to the last, both not blank
  std::uint8_t first;
  std::uint8_t last;

  friend bool operator==(const OutlineRow&, const OutlineRow&) = default;
};

// REQUIRES: kTamblosFirstRow <= row <= kTamblosLastRow.
const OutlineRow& TamblosOutlineRow(std::int32_t row) noexcept;

}  // namespace tamblo
