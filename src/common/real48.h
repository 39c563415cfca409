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
//
// Decimal constants (FromDecimal, the _r48 literal) are converted at compile
// time where the compiler can. The kernels behind the inline operations are
// internal to this module (real48_kernels.h).
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "common/real48_kernels.h"
#include "common/run_error.h"

namespace tamblo {

class Real48 {
 public:
  using Bytes = std::array<std::uint8_t, 6>;

  constexpr Real48() noexcept = default;  // 0.0

  // The value held by six bytes in file order. An exponent byte of 0 gives 0,
  // whatever the other bytes hold.
  static constexpr Real48 FromBytes(const Bytes& bytes) noexcept {
    if (bytes[0] == 0) return Real48();
    std::uint64_t file_order = 0;  // byte 0 lowest, as the bytes lie in a file
    for (std::size_t i = bytes.size(); i-- > 0;) file_order = file_order << 8 | bytes[i];
    const std::uint64_t exponent = file_order & 0xFFu;
    const std::uint64_t fraction = (file_order >> 8) & (real48_detail::kLeadingBit - 1);
    const std::uint64_t sign = (file_order >> 47) << 63;
    return Real48(sign | exponent << real48_detail::kExponentShift | real48_detail::kLeadingBit |
                  fraction);
  }
  constexpr Bytes ToBytes() const noexcept {
    Bytes bytes{};
    if (form_ == 0) return bytes;
    bytes[0] = static_cast<std::uint8_t>(form_ >> real48_detail::kExponentShift);
    const std::uint64_t fraction = form_ & (real48_detail::kLeadingBit - 1);
    for (std::size_t i = 1; i <= 5; ++i)
      bytes[i] = static_cast<std::uint8_t>(fraction >> (8 * (i - 1)));
    if (real48_detail::IsNegative(form_)) bytes[5] |= 0x80u;
    return bytes;
  }

  // Exact: every 32-bit integer is a Real48.
  static Real48 FromInt(std::int32_t value) noexcept;

  // A decimal constant such as "3.4", "-0.5", "1e-3" or "101.0", correctly
  // rounded; nullopt when the text is not a decimal number. A number beyond
  // the Real48 range is an overflow (RunError 205).
  static constexpr std::optional<Real48> FromDecimal(std::string_view text) {
    const std::optional<std::uint64_t> form = real48_detail::ParseDecimal(text);
    if (!form) return std::nullopt;
    return Real48(*form);
  }

  friend constexpr Real48 operator+(Real48 a, Real48 b) {
    return Real48(real48_detail::AddForms(a.form_, b.form_, Operation::Add));
  }
  friend constexpr Real48 operator-(Real48 a, Real48 b) {
    return Real48(real48_detail::AddForms(a.form_, (-b).form_, Operation::Subtract));
  }
  friend constexpr Real48 operator*(Real48 a, Real48 b) {
    return Real48(real48_detail::MultiplyForms(a.form_, b.form_));
  }
  friend constexpr Real48 operator/(Real48 a, Real48 b) {
    return Real48(real48_detail::DivideForms(a.form_, b.form_));
  }
  friend constexpr Real48 operator-(Real48 a) noexcept {  // exact
    return a.form_ == 0 ? a : Real48(a.form_ ^ real48_detail::kSignBit);
  }

  friend constexpr bool operator==(Real48 a, Real48 b) noexcept { return a.form_ == b.form_; }
  friend constexpr std::strong_ordering operator<=>(Real48 a, Real48 b) noexcept {
    return a.OrderKey() <=> b.OrderKey();
  }

  // Truncation toward zero.
  constexpr std::int32_t Trunc() const {
    // Below 1 in magnitude (0 included) truncation gives 0; from exponent 161 on
    // the magnitude is at least 2^32. In between the integer part is the
    // significand shifted right by at least 8 bits.
    constexpr std::int32_t kLastInRange = 160;
    const std::int32_t exponent = real48_detail::ExponentOf(form_);
    if (exponent < real48_detail::kExponentBias) return 0;
    const auto out_of_range = [] {
      return RunError(error::InvalidRealOperation, Unit::RealArithmetic, Operation::Truncate);
    };
    if (exponent > kLastInRange) throw out_of_range();
    const auto magnitude =
        static_cast<std::int64_t>(real48_detail::SignificandOf(form_) >> (168 - exponent));
    const std::int64_t value = real48_detail::IsNegative(form_) ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
      throw out_of_range();
    }
    return static_cast<std::int32_t>(value);
  }

  friend Real48 Sqrt(Real48 a);
  friend Real48 Sin(Real48 a);     // a in radians
  friend Real48 Cos(Real48 a);     // a in radians
  friend Real48 ArcTan(Real48 a);  // result in radians

 private:
  constexpr explicit Real48(std::uint64_t form) noexcept : form_(form) {}

  // The value's place in the signed order, as an integer.
  constexpr std::int64_t OrderKey() const noexcept {
    const auto magnitude = static_cast<std::int64_t>(form_ & real48_detail::kMagnitudeMask);
    return real48_detail::IsNegative(form_) ? -magnitude : magnitude;
  }

  std::uint64_t form_ = 0;  // see real48_detail
};

// Also reachable by qualified name (tamblo::Sqrt), not only by argument lookup.
Real48 Sqrt(Real48 a);
Real48 Sin(Real48 a);
Real48 Cos(Real48 a);
Real48 ArcTan(Real48 a);

// A Real48 constant written as a decimal literal: 3.4_r48, 2.0_r48. Converted
// at compile time; a literal out of range does not compile.
consteval Real48 operator""_r48(const char* text) {
  const std::optional<Real48> value = Real48::FromDecimal(text);
  if (!value) throw "not a decimal Real48 constant";
  return *value;
}

}  // namespace tamblo
