// PCL streams spelled out by hand in the tests of the reader and the
// viewer: tamblo's page set-up and one raster row as tamblo writes it, to be
// joined with anything else a test wants the reader to meet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamblo::testing {

inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// tamblo's page set-up: landscape, 300 dpi, presentation mode 0.
inline constexpr std::string_view kSetup = "\x1B&l1O\x1B*t300R\x1B*r0F";

// One row as tamblo writes it.
inline std::string Block(int x, int y, std::string_view data) {
  return "\x1B*p" + std::to_string(x) + "X\x1B*p" + std::to_string(y) + "Y\x1B*r1A\x1B*b" +
         std::to_string(data.size()) + "W" + std::string(data) + "\x1B*rB";
}

}  // namespace tamblo::testing
