// Real48 figures in the tests: a value from its six bytes in hexadecimal, as
// the figures are written down, and a value as a double, to check it to a
// few decimals.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/real48.h"

namespace tamblo::testing {

// A Real48 from its six bytes written in hexadecimal, exponent byte first:
// "82 9A 99 99 99 59" is 3.4.
inline Real48 RealFromHex(std::string_view hex) {
  Real48::Bytes bytes{};
  std::size_t at = 0;
  for (std::uint8_t& byte : bytes) {
    while (at < hex.size() && hex[at] == ' ') ++at;
    byte = static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16));
    at += 2;
  }
  return Real48::FromBytes(bytes);
}

// The value of a Real48 as a double.
inline double ToDouble(Real48 value) {
  const Real48::Bytes b = value.ToBytes();
  if (b[0] == 0) return 0.0;
  std::uint64_t fraction = b[5] & 0x7Fu;
  for (int k = 4; k >= 1; --k) fraction = fraction << 8 | b[static_cast<std::size_t>(k)];
  const double magnitude =
      std::ldexp(1.0 + std::ldexp(static_cast<double>(fraction), -39), b[0] - 129);
  return (b[5] & 0x80u) != 0 ? -magnitude : magnitude;
}

}  // namespace tamblo::testing
