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
// time where the compiler can, so their code lives in this header.
#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "common/run_error.h"

namespace tamblo {

// The integer kernels shared by the decimal conversion below and by
// real48.cc. Not meant for use outside the Real48 module.
namespace real48_detail {

// The in-memory form of a Real48, one 64-bit word: the sign in bit 63, the
// exponent byte in bits 40..47 and the 40-bit significand, its leading 1 made
// explicit, in bits 0..39; 0 is the all-zero word. Below the sign the word grows
// with the magnitude, so comparing values is comparing integers.
inline constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
inline constexpr int kExponentShift = 40;
inline constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 39;
inline constexpr std::uint64_t kSignificandMask = (std::uint64_t{1} << 40) - 1;
inline constexpr std::uint64_t kMagnitudeMask = ~kSignBit;
inline constexpr std::int32_t kExponentBias = 129;
inline constexpr std::int32_t kLargestExponent = 255;

// The number of bits up to the highest set one (0 for 0).
constexpr int BitLength(std::uint64_t value) { return 64 - std::countl_zero(value); }

constexpr bool IsNegative(std::uint64_t form) { return (form & kSignBit) != 0; }
constexpr std::int32_t ExponentOf(std::uint64_t form) {
  return static_cast<std::int32_t>((form >> kExponentShift) & 0xFFu);
}
constexpr std::uint64_t SignificandOf(std::uint64_t form) { return form & kSignificandMask; }

// Shifts right, folding every bit shifted out into bit 0 so that rounding
// still sees that the value was not exact ("sticky" bit).
constexpr std::uint64_t ShiftRightSticky(std::uint64_t value, int count) {
  if (count <= 0) return value;
  if (count >= 64) return value != 0 ? 1 : 0;
  const bool lost = (value & ((std::uint64_t{1} << count) - 1)) != 0;
  return (value >> count) | (lost ? 1 : 0);
}

// The one rounding step every operation ends in. `significand` lies in
// [2^62, 2^63) and the value it stands for is significand x 2^(exponent - 191),
// so `exponent` is the would-be exponent byte; the 23 bits below the kept 40
// decide the rounding (any inexactness further down must already be folded
// into bit 0). The exponent is unbounded until after rounding: a rounded value
// below 2^-128 becomes 0, one beyond the largest Real48 is an overflow of
// `operation`.
constexpr std::uint64_t RoundPack(bool negative, std::int32_t exponent, std::uint64_t significand,
                                  Operation operation) {
  constexpr int kDroppedBits = 23;
  constexpr std::uint64_t kHalf = std::uint64_t{1} << (kDroppedBits - 1);
  const std::uint64_t dropped = significand & ((std::uint64_t{1} << kDroppedBits) - 1);
  std::uint64_t kept = significand >> kDroppedBits;
  if (dropped > kHalf || (dropped == kHalf && (kept & 1) != 0)) ++kept;
  if (kept > kSignificandMask) {  // rounded up to the next power of two
    kept >>= 1;
    ++exponent;
  }
  if (exponent > kLargestExponent) {
    throw RunError(error::RealOverflow, Unit::RealArithmetic, operation);
  }
  if (exponent < 1) return 0;
  return (negative ? kSignBit : 0) | static_cast<std::uint64_t>(exponent) << kExponentShift | kept;
}

inline constexpr int kRoundingBits = 23;  // below the 40 kept bits in RoundPack's input

// + - * /: the exact result in at most 64 bits plus a sticky bit, then
// RoundPack. They are here, inline, because the picture's arithmetic runs
// through them some two million times.

constexpr std::uint64_t AddForms(std::uint64_t a, std::uint64_t b, Operation operation) {
  if (a == 0) return b;
  if (b == 0) return a;
  if ((a & kMagnitudeMask) < (b & kMagnitudeMask)) std::swap(a, b);
  std::int32_t exponent = ExponentOf(a);
  const std::uint64_t larger = SignificandOf(a) << kRoundingBits;
  // The smaller operand loses bits only when shifted by more than the 23
  // rounding bits; then the difference keeps at least 62 bits and the lost ones
  // stay below the rounding position as a sticky bit.
  const std::uint64_t smaller =
      ShiftRightSticky(SignificandOf(b) << kRoundingBits, exponent - ExponentOf(b));
  if (IsNegative(a) == IsNegative(b)) {
    std::uint64_t sum = larger + smaller;  // below 2^64
    if (sum >> 63 != 0) {
      sum = ShiftRightSticky(sum, 1);
      ++exponent;
    }
    return RoundPack(IsNegative(a), exponent, sum, operation);
  }
  std::uint64_t difference = larger - smaller;
  if (difference == 0) return 0;  // x - x is +0
  const int shift = std::countl_zero(difference) - 1;
  difference <<= shift;
  return RoundPack(IsNegative(a), exponent - shift, difference, operation);
}

constexpr std::uint64_t MultiplyForms(std::uint64_t a, std::uint64_t b) {
  if (a == 0 || b == 0) return 0;
  // The 80-bit product of two 40-bit significands from two 60-bit partial
  // products; only its top 64 bits and whether the rest is zero matter.
  const std::uint64_t a_significand = SignificandOf(a);
  const std::uint64_t b_significand = SignificandOf(b);
  const std::uint64_t high = a_significand * (b_significand >> 20);
  const std::uint64_t low = a_significand * (b_significand & 0xFFFFF);
  std::uint64_t product = (high << 4) + (low >> 16);  // the product / 2^16
  if ((low & 0xFFFF) != 0) product |= 1;
  std::int32_t exponent = ExponentOf(a) + ExponentOf(b) - 129;
  if (product >> 63 != 0) {
    product = ShiftRightSticky(product, 1);
    ++exponent;
  }
  return RoundPack(IsNegative(a) != IsNegative(b), exponent, product, Operation::Multiply);
}

constexpr std::uint64_t DivideForms(std::uint64_t a, std::uint64_t b) {
  if (b == 0) throw RunError(error::DivisionByZero, Unit::RealArithmetic, Operation::Divide);
  if (a == 0) return 0;
  // Long division in 24-bit steps: the remainder stays below the 40-bit
  // divisor, so each shifted remainder fits in 64 bits. 48 quotient bits
  // beyond the first leave 8 or more for rounding; a quotient of Real48
  // values is never exactly halfway, so the remainder only adds a sticky bit.
  const std::uint64_t divisor = SignificandOf(b);
  const bool negative = IsNegative(a) != IsNegative(b);
  if (divisor == kLeadingBit) {
    // A power of two: the quotient is exact, only its exponent changes.
    const std::int32_t exponent = ExponentOf(a) - ExponentOf(b) + kExponentBias;
    return RoundPack(negative, exponent, SignificandOf(a) << kRoundingBits, Operation::Divide);
  }
  std::uint64_t remainder = SignificandOf(a);
  // Both significands have their top bit at bit 39: the first quotient bit is
  // a comparison, not a division.
  std::uint64_t quotient = remainder >= divisor ? 1 : 0;
  remainder -= divisor & (0 - quotient);
  for (int step = 0; step < 2; ++step) {
    remainder <<= 24;
    quotient = quotient << 24 | remainder / divisor;
    remainder %= divisor;
  }
  const int length = BitLength(quotient);  // 48 or 49
  quotient <<= 63 - length;
  if (remainder != 0) quotient |= 1;
  const std::int32_t exponent = ExponentOf(a) - ExponentOf(b) + 80 + length;
  return RoundPack(negative, exponent, quotient, Operation::Divide);
}

// An unsigned integer of up to 1024 bits, usable at compile time: enough for
// every exact step of a decimal conversion (see ParseDecimal).
class WideNatural {
 public:
  constexpr WideNatural() = default;
  constexpr explicit WideNatural(std::uint32_t value) { limbs_[0] = value; }

  constexpr bool IsZero() const {
    for (const std::uint32_t limb : limbs_) {
      if (limb != 0) return false;
    }
    return true;
  }

  constexpr int BitLength() const {
    for (std::size_t i = kLimbs; i-- > 0;) {
      if (limbs_[i] != 0) return static_cast<int>(32 * i) + real48_detail::BitLength(limbs_[i]);
    }
    return 0;
  }

  // *this = *this x factor + addend.
  constexpr void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t wide = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(wide);
      carry = wide >> 32;
    }
  }

  constexpr void ShiftLeft(int bits) {
    const std::size_t limb_shift = static_cast<std::size_t>(bits / 32);
    const int bit_shift = bits % 32;
    for (std::size_t i = kLimbs; i-- > 0;) {
      std::uint64_t wide = 0;
      if (i >= limb_shift) wide = std::uint64_t{limbs_[i - limb_shift]} << bit_shift;
      if (i > limb_shift && bit_shift != 0) wide |= limbs_[i - limb_shift - 1] >> (32 - bit_shift);
      limbs_[i] = static_cast<std::uint32_t>(wide);
    }
  }

  constexpr void ShiftRightOne() {
    for (std::size_t i = 0; i < kLimbs; ++i) {
      const std::uint32_t from_above = i + 1 < kLimbs ? limbs_[i + 1] << 31 : 0;
      limbs_[i] = (limbs_[i] >> 1) | from_above;
    }
  }

  // REQUIRES: other <= *this.
  constexpr void Subtract(const WideNatural& other) {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < kLimbs; ++i) {
      const std::uint64_t wide = std::uint64_t{limbs_[i]} - other.limbs_[i] - borrow;
      limbs_[i] = static_cast<std::uint32_t>(wide);
      borrow = (wide >> 63) & 1;
    }
  }

  friend constexpr std::strong_ordering operator<=>(const WideNatural& a, const WideNatural& b) {
    for (std::size_t i = kLimbs; i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
    }
    return std::strong_ordering::equal;
  }
  friend constexpr bool operator==(const WideNatural& a, const WideNatural& b) = default;

 private:
  static constexpr std::size_t kLimbs = 32;
  std::array<std::uint32_t, kLimbs> limbs_{};
};

// The Real48 form of numerator / denominator (both nonzero), rounded once.
constexpr std::uint64_t RoundQuotient(bool negative, WideNatural numerator, WideNatural denominator,
                                      Operation operation) {
  // Scaling by 2^scale puts the quotient in [2^62, 2^64): 64 bits of it are
  // enough for rounding, the remainder tells whether it was exact.
  const int scale = 63 + denominator.BitLength() - numerator.BitLength();
  if (scale > 0) numerator.ShiftLeft(scale);
  if (scale < 0) denominator.ShiftLeft(-scale);
  denominator.ShiftLeft(63);
  std::uint64_t quotient = 0;
  for (int bit = 63; bit >= 0; --bit) {
    if (numerator >= denominator) {
      numerator.Subtract(denominator);
      quotient |= std::uint64_t{1} << bit;
    }
    denominator.ShiftRightOne();
  }
  if (!numerator.IsZero()) quotient |= 1;
  int exponent = 191 - scale;  // value = quotient x 2^-scale
  if (quotient >> 63 != 0) {
    quotient = ShiftRightSticky(quotient, 1);
    ++exponent;
  }
  return RoundPack(negative, exponent, quotient, operation);
}

// The digits of a decimal number as an integer and a power of ten. Only the
// first kKeptDigits significant digits are kept exactly; any nonzero digit
// after them is stood for by one more digit 1. That cannot change the rounding:
// every Real48 and every midpoint between neighbouring Real48 values (down to
// the 2^-128 threshold) has at most 132 significant decimal digits, so none of
// them lies strictly between two neighbouring numbers of kKeptDigits digits.
class DecimalDigits {
 public:
  static constexpr int kKeptDigits = 160;

  constexpr void TakeIntegerDigit(std::uint32_t digit) {
    if (!Take(digit)) ++power_of_ten_;
  }
  constexpr void TakeFractionDigit(std::uint32_t digit) {
    if (count_ == 0 && digit == 0) {
      --power_of_ten_;  // a leading zero after the point
    } else if (Take(digit)) {
      --power_of_ten_;
    }
  }
  constexpr void ScaleByPowerOfTen(std::int64_t exponent) { power_of_ten_ += exponent; }

  // The value, rounded once to a Real48 form.
  constexpr std::uint64_t Round(bool negative) {
    if (count_ == 0) return 0;
    if (dropped_nonzero_) {
      digits_.MultiplyAdd(10, 1);
      ++count_;
      --power_of_ten_;
    }
    // The value lies in [10^(count - 1 + power), 10^(count + power)): at or
    // above 10^39 it exceeds the largest Real48 (about 1.7 x 10^38), at or below
    // 10^-40 it is under half the smallest (2^-128, about 2.9 x 10^-39). Past
    // these tests the power of ten is small.
    if (count_ - 1 + power_of_ten_ >= 39) {
      throw RunError(error::RealOverflow, Unit::RealArithmetic, Operation::Convert);
    }
    if (count_ + power_of_ten_ <= -40) return 0;
    WideNatural numerator = digits_;
    WideNatural denominator(1);
    for (std::int64_t i = 0; i < power_of_ten_; ++i) numerator.MultiplyAdd(10, 0);
    for (std::int64_t i = 0; i > power_of_ten_; --i) denominator.MultiplyAdd(10, 0);
    return RoundQuotient(negative, numerator, denominator, Operation::Convert);
  }

 private:
  // Appends a significant digit; false when it is past the kept ones.
  constexpr bool Take(std::uint32_t digit) {
    if (count_ == 0 && digit == 0) return true;  // a leading zero counts for nothing
    if (count_ == kKeptDigits) {
      dropped_nonzero_ = dropped_nonzero_ || digit != 0;
      return false;
    }
    digits_.MultiplyAdd(10, digit);
    ++count_;
    return true;
  }

  WideNatural digits_;
  std::int64_t count_ = 0;
  std::int64_t power_of_ten_ = 0;
  bool dropped_nonzero_ = false;
};

// [sign] digits [. digits] [(e|E) [sign] digits], at least one digit before
// the exponent, nothing else (no blanks). nullopt when the text is not of
// this form.
constexpr std::optional<std::uint64_t> ParseDecimal(std::string_view text) {
  std::size_t at = 0;
  const auto at_digit = [&] { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  const auto digit = [&] { return static_cast<std::uint32_t>(text[at++] - '0'); };
  const auto take_sign = [&] {
    const bool minus = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    return minus;
  };

  const bool negative = take_sign();
  DecimalDigits digits;
  bool any_digit = false;
  while (at_digit()) {
    digits.TakeIntegerDigit(digit());
    any_digit = true;
  }
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at_digit()) {
      digits.TakeFractionDigit(digit());
      any_digit = true;
    }
  }
  if (!any_digit) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    const bool exponent_negative = take_sign();
    if (!at_digit()) return std::nullopt;
    // An exponent of 10^17 or more saturates at 10^18: with fewer than 10^17
    // digits either gives a number far out of range the same way.
    constexpr std::int64_t kSaturated = 1'000'000'000'000'000'000;
    std::int64_t exponent = 0;
    while (at_digit()) {
      const std::uint32_t next = digit();
      exponent = exponent < kSaturated / 10 ? exponent * 10 + next : kSaturated;
    }
    digits.ScaleByPowerOfTen(exponent_negative ? -exponent : exponent);
  }
  if (at != text.size()) return std::nullopt;
  return digits.Round(negative);
}

}  // namespace real48_detail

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
