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
// Sqrt, Sin, Cos and ArcTan are correctly rounded in the same sense. So a
// result is the same on every compiler and CPU, however it is computed: + - *
// / and Sqrt by IEEE double arithmetic with an exact correction, the rest (and
// everything at compile time) by integer arithmetic.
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
  static constexpr Real48 FromBytes(const Bytes& bytes) noexcept;
  constexpr Bytes ToBytes() const noexcept;
  // The same six bytes as one word, byte 0 lowest (bits 48 and up zero):
  // for readers and writers that move a field of a record in one go.
  static constexpr Real48 FromFileWord(std::uint64_t word) noexcept;
  constexpr std::uint64_t ToFileWord() const noexcept;
  // The double of the same value, exactly: for estimates that decide no dot
  // (how wide to make a table's slots); the picture's arithmetic stays in
  // Real48.
  constexpr double ToDouble() const noexcept { return value_; }

  // Exact: every 32-bit integer is a Real48.
  static constexpr Real48 FromInt(std::int32_t value) noexcept;

  // A decimal constant such as "3.4", "-0.5", "1e-3" or "101.0", correctly
  // rounded; nullopt when the text is not a decimal number. A number beyond
  // the Real48 range is an overflow (RunError 205).
  static constexpr std::optional<Real48> FromDecimal(std::string_view text);

  // Truncation toward zero.
  constexpr std::int32_t Trunc() const;

  friend constexpr Real48 operator+(Real48 a, Real48 b);
  friend constexpr Real48 operator-(Real48 a, Real48 b);
  friend constexpr Real48 operator*(Real48 a, Real48 b);
  friend constexpr Real48 operator/(Real48 a, Real48 b);
  friend constexpr Real48 operator-(Real48 a) noexcept;  // exact

  friend constexpr bool operator==(Real48 a, Real48 b) noexcept;
  friend constexpr std::strong_ordering operator<=>(Real48 a, Real48 b) noexcept;

  friend constexpr Real48 Sqrt(Real48 a);
  friend std::int32_t TruncOfScaled(Real48 x, Real48 origin, Real48 scale, Real48 offset);
  friend Real48 Sin(Real48 a);     // a in radians
  friend Real48 Cos(Real48 a);     // a in radians
  friend Real48 ArcTan(Real48 a);  // result in radians

 private:
  constexpr explicit Real48(double value) noexcept : value_(value) {}
  static constexpr Real48 OfForm(std::uint64_t form) noexcept {
    return Real48(real48_detail::DoubleOf(form));
  }
  constexpr std::uint64_t Form() const noexcept { return real48_detail::FormOf(value_); }

  // The double of the same value, +0 for 0: every Real48 is one (see
  // real48_kernels.h), and a double is what the fast arithmetic works on.
  double value_ = 0;
};

// ---------------------------------------------------------------------------
// The inline part: conversions and the arithmetic the picture runs through
// some two million times.

constexpr Real48 Real48::FromBytes(const Bytes& bytes) noexcept {
  std::uint64_t word = 0;  // byte 0 lowest, as the bytes lie in a file
  for (std::size_t i = bytes.size(); i-- > 0;) word = word << 8 | bytes[i];
  return FromFileWord(word);
}

constexpr Real48 Real48::FromFileWord(std::uint64_t word) noexcept {
  return Real48(real48_detail::DoubleOfFileWord(word));
}

constexpr std::uint64_t Real48::ToFileWord() const noexcept {
  return real48_detail::FileWordOf(value_);
}

constexpr Real48::Bytes Real48::ToBytes() const noexcept {
  const std::uint64_t word = ToFileWord();
  Bytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
  return bytes;
}

constexpr Real48 Real48::FromInt(std::int32_t value) noexcept {
  return Real48(static_cast<double>(value));  // 32 bits: exact, and within 40
}

constexpr std::optional<Real48> Real48::FromDecimal(std::string_view text) {
  const std::optional<std::uint64_t> form = real48_detail::ParseDecimal(text);
  if (!form) return std::nullopt;
  return OfForm(*form);
}

constexpr std::int32_t Real48::Trunc() const {
  // Exactly the values strictly between -2^31 - 1 and 2^31 truncate to a
  // 32-bit integer; both bounds are doubles.
  if (!(value_ > -2147483649.0 && value_ < 2147483648.0)) {
    throw RunError(error::InvalidRealOperation, Unit::RealArithmetic, Operation::Truncate);
  }
  return static_cast<std::int32_t>(value_);
}

constexpr Real48 operator+(Real48 a, Real48 b) {
  if (real48_detail::OnIntegerKernels()) {
    return Real48::OfForm(real48_detail::AddForms(a.Form(), b.Form(), Operation::Add));
  }
  return Real48(real48_detail::AddDoubles(a.value_, b.value_, Operation::Add));
}

constexpr Real48 operator-(Real48 a, Real48 b) {
  if (real48_detail::OnIntegerKernels()) {
    return Real48::OfForm(real48_detail::AddForms(a.Form(), (-b).Form(), Operation::Subtract));
  }
  return Real48(real48_detail::AddDoubles(a.value_, -b.value_, Operation::Subtract));
}

constexpr Real48 operator*(Real48 a, Real48 b) {
  if (real48_detail::OnIntegerKernels()) {
    return Real48::OfForm(real48_detail::MultiplyForms(a.Form(), b.Form()));
  }
  return Real48(real48_detail::MultiplyDoubles(a.value_, b.value_));
}

constexpr Real48 operator/(Real48 a, Real48 b) {
  if (real48_detail::OnIntegerKernels()) {
    return Real48::OfForm(real48_detail::DivideForms(a.Form(), b.Form()));
  }
  return Real48(real48_detail::DivideDoubles(a.value_, b.value_));
}

constexpr Real48 operator-(Real48 a) noexcept {
  return Real48(0.0 - a.value_);  // rather than -x: 0 stays +0
}

constexpr bool operator==(Real48 a, Real48 b) noexcept { return a.value_ == b.value_; }

constexpr std::strong_ordering operator<=>(Real48 a, Real48 b) noexcept {
  // Without NaNs and with a single zero, doubles are totally ordered.
  if (a.value_ < b.value_) return std::strong_ordering::less;
  if (a.value_ > b.value_) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

constexpr Real48 Sqrt(Real48 a) {
  if (real48_detail::OnIntegerKernels()) {
    return Real48::OfForm(real48_detail::SquareRootForm(a.Form()));
  }
  return Real48(real48_detail::SquareRootDouble(a.value_));
}

// Also reachable by qualified name (tamblo::Sqrt), not only by argument lookup.
Real48 Sin(Real48 a);
Real48 Cos(Real48 a);
Real48 ArcTan(Real48 a);

// ((x - origin) * scale + offset).Trunc(), every step rounded as the operators
// round it and failing as they fail: the same integer, found without the
// three roundings whenever it can be. The steps done in plain doubles differ
// from the rounded ones by less than (|product| + |sum|) x 2^-38 (three
// roundings to 40 bits against three to 53, each within half a unit of its
// last place), so a double sum farther than four times that from every
// integer truncates as the rounded sum does; only a sum that close to an
// integer (an exact one above all) takes the three rounded steps.
inline std::int32_t TruncOfScaled(Real48 x, Real48 origin, Real48 scale, Real48 offset) {
  if (!real48_detail::OnIntegerKernels()) {
    const double difference = x.value_ - origin.value_;
    const double product = difference * scale.value_;
    const double sum = product + offset.value_;
    const double margin = ((product < 0 ? -product : product) + (sum < 0 ? -sum : sum)) * 0x1p-36;
    // Within these bounds no step can overflow, and the sum's whole part is
    // a 32-bit integer, so the fraction below is exact.
    if (difference > -0x1p100 && difference < 0x1p100 && sum > -0x1p30 && sum < 0x1p30) {
      const auto whole = static_cast<std::int32_t>(sum);
      const double fraction = sum - whole;
      const double distance = fraction < 0 ? -fraction : fraction;
      if (distance > margin && distance < 1 - margin) return whole;
    }
  }
  return ((x - origin) * scale + offset).Trunc();
}

// A Real48 constant written as a decimal literal: 3.4_r48, 2.0_r48. Converted
// at compile time; a literal out of range does not compile.
consteval Real48 operator""_r48(const char* text) {
  const std::optional<Real48> value = Real48::FromDecimal(text);
  if (!value) throw "not a decimal Real48 constant";
  return *value;
}

}  // namespace tamblo
