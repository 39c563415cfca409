// PCL streams spelled out by hand in the tests of the reader and the
// viewer: tamblo's page set-up, one raster row as tamblo writes it, and the
// rows of tamblo's outline, to be joined with anything else a test wants
// the reader to meet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/tamblo_outline.h"

namespace tamblo::testing {

inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// tamblo's page set-up: landscape, 300 dpi, presentation mode 0.
inline constexpr std::string_view kSetup = "\x1B&l1O\x1B*t300R\x1B*r0F";

// One row as tamblo writes it.
inline std::string Block(int x, int y, std::string_view data) {
  return "\x1B*p" + std::to_string(x) + "X\x1B*p" + std::to_string(y) + "Y\x1B*r1A\x1B*b" +
         std::to_string(data.size()) + "W" + std::string(data) + "\x1B*rB";
}

// Row `row` of tamblo's outline as tamblo writes it, with `fill` for the
// bytes between its first and its last, which are a maze's own.
inline std::string OutlineBlock(std::int32_t row, char fill = '\x55') {
  const OutlineRow& outline = TamblosOutlineRow(row);
  std::string data(static_cast<std::size_t>(outline.bytes), fill);
  data.front() = static_cast<char>(outline.first);
  data.back() = static_cast<char>(outline.last);
  return Block(outline.column, row, data);
}

// tamblo's set-up and its outline's rows from `first` to `last`: with 733
// to 2014, a page that tamblo could have written.
inline std::string TamblosRows(std::int32_t first, std::int32_t last) {
  std::string stream(kSetup);
  for (std::int32_t row = first; row <= last; ++row) stream += OutlineBlock(row);
  return stream;
}

}  // namespace tamblo::testing
