// Real48: the six-byte real number of all the picture's geometry.
//
// Layout of the six bytes, as stored in files:
//   byte 0      binary exponent biased by 129; the value is 0 when this byte is 0
//   bytes 1..5  the 39 fraction bits below an implicit leading 1, least
//               significant byte first; the top bit of byte 5 is the sign
//   value = (-1)^sign x (1 + fraction / 2^39) x 2^(exponent - 129)
// Example: 3.4 is 82 9A 99 99 99 59, 1.0 is 81 00 00 00 00 00.
//
// Every operation, every conversion included, returns the exact mathematical
// result rounded once to the nearest Real48, ties to the even significand;
// Sqrt, Sin, Cos and ArcTan are correctly rounded in the same sense. All of it
// is integer arithmetic, so a result is the same on every compiler and CPU.
//
// Results too small for the exponent range round to 0 (zero has a single
// encoding: six zero bytes). Results too large end the run with RunError 205,
// a division by zero with 200, the square root of a negative number and a
// truncation outside the 32-bit range with 207.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tamblo {

class Real48 {
 public:
  using Bytes = std::array<std::uint8_t, 6>;

  constexpr Real48() noexcept = default;  // 0.0

  // The value held by six bytes in file order. An exponent byte of 0 gives 0,
  // whatever the other bytes hold.
  static Real48 FromBytes(const Bytes& bytes) noexcept;
  Bytes ToBytes() const noexcept;

  // Exact: every 32-bit integer is a Real48.
  static Real48 FromInt(std::int32_t value) noexcept;

  // A decimal constant such as "3.4", "-0.5", "1e-3" or "101.0", correctly
  // rounded; nullopt when the text is not a decimal number.
  static std::optional<Real48> FromDecimal(std::string_view text);

  friend Real48 operator+(Real48 a, Real48 b);
  friend Real48 operator-(Real48 a, Real48 b);
  friend Real48 operator*(Real48 a, Real48 b);
  friend Real48 operator/(Real48 a, Real48 b);
  friend Real48 operator-(Real48 a) noexcept;  // exact

  friend bool operator==(Real48 a, Real48 b) noexcept;
  friend std::strong_ordering operator<=>(Real48 a, Real48 b) noexcept;

  // Truncation toward zero.
  std::int32_t Trunc() const;

  friend Real48 Sqrt(Real48 a);
  friend Real48 Sin(Real48 a);     // a in radians
  friend Real48 Cos(Real48 a);     // a in radians
  friend Real48 ArcTan(Real48 a);  // result in radians

 private:
  // Implementation-defined representation; see real48.cc.
};

// A Real48 constant written as a decimal literal: 3.4_r48, 2.0_r48.
Real48 operator""_r48(const char* text);

}  // namespace tamblo
