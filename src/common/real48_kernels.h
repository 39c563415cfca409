// Internal to the Real48 module: the arithmetic behind real48.h and
// real48.cc. Nothing outside src/common/real48* includes this header; the rest
// of the program sees only the Real48 type.
//
// Two ways to the same results. The integer kernels work on the form of a
// Real48 as a 64-bit word (below) and compute the exact result, rounded once
// with RoundPack: they are the reference the arithmetic is defined by, what
// runs at compile time (decimal constants), and what Sin, Cos and ArcTan are
// built from. The fast path (further down) works on the double of the same
// value and gives, bit for bit, what the kernels give.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/bit_cast.h"
#include "common/run_error.h"

namespace tamblo::real48_detail {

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

// The integer square root of significand x 2^(2 x extra_pairs) by the
// digit-by-digit method, and whether a remainder was left.
constexpr std::pair<std::uint64_t, bool> IntegerSquareRoot(std::uint64_t significand,
                                                           int extra_pairs) {
  const int pairs = (BitLength(significand) + 1) / 2 + extra_pairs;
  std::uint64_t root = 0;
  std::uint64_t remainder = 0;  // at most 2 x root, so it never overflows
  for (int pair = pairs - 1; pair >= 0; --pair) {
    const int bit = 2 * (pair - extra_pairs);
    const std::uint64_t next_two = bit >= 0 ? (significand >> bit) & 3 : 0;
    remainder = remainder << 2 | next_two;
    const std::uint64_t trial = root << 2 | 1;
    // Taken or not by arithmetic rather than a branch: the bits of a root
    // are as good as random, and a mispredicted branch per bit would cost
    // more than the rest of the step.
    const std::uint64_t take = remainder >= trial ? 1 : 0;
    remainder -= trial & (0 - take);
    root = root << 1 | take;
  }
  return {root, remainder != 0};
}

constexpr std::uint64_t SquareRootForm(std::uint64_t a) {
  if (a == 0) return 0;
  if (IsNegative(a)) {
    throw RunError(error::InvalidRealOperation, Unit::RealArithmetic, Operation::SquareRoot);
  }
  // a = significand x 2^power with an even power; 22 more pairs of zero bits
  // give a root of 42 or 43 bits. The square root of a Real48 is never exactly
  // halfway between two, so the remainder only adds a sticky bit.
  constexpr int kExtraPairs = 22;
  std::uint64_t significand = SignificandOf(a);
  std::int32_t power = ExponentOf(a) - 168;
  if ((power & 1) != 0) {
    significand <<= 1;
    --power;
  }
  auto [root, inexact] = IntegerSquareRoot(significand, kExtraPairs);
  const int length = BitLength(root);
  root <<= 63 - length;
  if (inexact) root |= 1;
  const std::int32_t exponent = 128 + power / 2 - kExtraPairs + length;
  return RoundPack(false, exponent, root, Operation::SquareRoot);
}

// ---------------------------------------------------------------------------
// The fast path. Every Real48 is exactly a double (40 significant bits, an
// exponent far inside the double's range), and so is every midpoint between
// two neighbouring Real48 values (41 bits). IEEE +, -, x, / and square root
// return the exact result correctly rounded to 53 bits, p. Rounding is
// monotone and leaves a midpoint where it is, so when p is not a midpoint,
// rounding p to 40 bits gives what rounding the exact result gives. When p is
// a midpoint the exact result may lie on either side of it: for a sum its
// exact error, from TwoSum, decides; a product, quotient or root there (rare)
// goes to the integer kernel. The range rules come last, as in RoundPack.
//
// This needs binary64 arithmetic in the default rounding mode (to nearest,
// which nothing in the program changes), every operation rounded to double
// (no x87 extended precision) and no value-changing optimisation (fast-math
// reassociation breaks TwoSum, a fused multiply-add changes a product; the
// library builds with -ffp-contract=off). Where doubles do not round so, the
// integer kernels do all the work.
#if defined(__FAST_MATH__)
#error "Real48 needs IEEE arithmetic: build without -ffast-math"
#endif

inline constexpr bool kDoublesRoundExactly =
    FLT_EVAL_METHOD == 0 && std::numeric_limits<double>::is_iec559 &&
    std::numeric_limits<double>::round_style == std::round_to_nearest;

// A double: the sign in bit 63, the exponent biased by 1023 in bits 52..62,
// 52 fraction bits below an implicit 1. Of its 53 significant bits a Real48
// keeps the top 40; the 13 below decide the rounding.
inline constexpr int kDoubleFractionBits = 52;
inline constexpr int kDoubleDroppedBits = 53 - 40;
inline constexpr std::uint64_t kDoubleDroppedMask = (std::uint64_t{1} << kDoubleDroppedBits) - 1;
inline constexpr std::uint64_t kDoubleHalf = std::uint64_t{1} << (kDoubleDroppedBits - 1);
inline constexpr std::uint64_t kDoubleExponentOffset = 1023 - kExponentBias;

// Whether this evaluation takes the integer kernels: at compile time, and
// wherever doubles do not round as the fast path needs.
constexpr bool OnIntegerKernels() { return std::is_constant_evaluated() || !kDoublesRoundExactly; }

constexpr double DoubleOf(std::uint64_t form) {
  if (form == 0) return 0.0;
  const std::uint64_t exponent =
      static_cast<std::uint64_t>(ExponentOf(form)) + kDoubleExponentOffset;
  return BitCast<double>((form & kSignBit) | exponent << kDoubleFractionBits |
                               (form & (kLeadingBit - 1)) << kDoubleDroppedBits);
}

// The form of a double that holds a Real48 value or a zero of either sign.
constexpr std::uint64_t FormOf(double value) {
  const auto bits = BitCast<std::uint64_t>(value);
  if ((bits & kMagnitudeMask) == 0) return 0;
  const std::uint64_t exponent =
      ((bits & kMagnitudeMask) >> kDoubleFractionBits) - kDoubleExponentOffset;
  return (bits & kSignBit) | exponent << kExponentShift | kLeadingBit |
         ((bits >> kDoubleDroppedBits) & (kLeadingBit - 1));
}

// The six bytes of a Real48 as one word, byte 0 lowest (the exponent byte in
// bits 0..7, the fraction in bits 8..46, the sign in bit 47), and the double
// of the same value: both directions without the form in between, since
// every record read and written goes through them.
constexpr double DoubleOfFileWord(std::uint64_t word) {
  const std::uint64_t exponent_byte = word & 0xFFu;
  if (exponent_byte == 0) return 0.0;
  constexpr std::uint64_t kFractionBits = (kLeadingBit - 1) << kDoubleDroppedBits;
  return BitCast<double>((word >> 47) << 63 |
                               (exponent_byte + kDoubleExponentOffset) << kDoubleFractionBits |
                               (word << (kDoubleDroppedBits - 8) & kFractionBits));
}

constexpr std::uint64_t FileWordOf(double value) {
  const auto bits = BitCast<std::uint64_t>(value);
  const std::uint64_t magnitude = bits & kMagnitudeMask;
  if (magnitude == 0) return 0;
  const std::uint64_t exponent_byte = (magnitude >> kDoubleFractionBits) - kDoubleExponentOffset;
  const std::uint64_t fraction = (magnitude >> kDoubleDroppedBits) & (kLeadingBit - 1);
  return (bits >> 63) << 47 | fraction << 8 | exponent_byte;
}

constexpr bool IsMidpoint(std::uint64_t bits) { return (bits & kDoubleDroppedMask) == kDoubleHalf; }

// A double's bits rounded to 40 significant bits, to nearest, ties to even.
// Doubles of one sign order as their bit patterns, and a carry out of the
// fraction steps the exponent, so the rounding is one integer addition.
constexpr std::uint64_t RoundedToForty(std::uint64_t bits) {
  const std::uint64_t odd = (bits >> kDoubleDroppedBits) & 1;
  return (bits + (kDoubleHalf - 1) + odd) & ~kDoubleDroppedMask;
}

// A double of at most 40 significant bits within the Real48 range: below
// 2^-128 it is +0, beyond the largest Real48 an overflow of `operation`.
// The exponents of the range, 1 to 255 as Real48 exponents, are tested with
// one comparison, the others wrapping round to large numbers.
constexpr double InRange(std::uint64_t bits, Operation operation) {
  const std::uint64_t exponent = (bits & kMagnitudeMask) >> kDoubleFractionBits;
  constexpr std::uint64_t kLowest = 1 + kDoubleExponentOffset;
  constexpr std::uint64_t kHighest = kLargestExponent + kDoubleExponentOffset;
  if (exponent - kLowest <= kHighest - kLowest) [[likely]]
    return BitCast<double>(bits);
  if (exponent > kHighest) throw RunError(error::RealOverflow, Unit::RealArithmetic, operation);
  return 0.0;
}

// a + b for Real48 values held as doubles; a - b is a + (-b).
inline double AddDoubles(double a, double b, Operation operation) {
  const double sum = a + b;
  auto bits = BitCast<std::uint64_t>(sum);
  if (IsMidpoint(bits)) {
    // TwoSum: sum + error is exactly a + b. One unit of the 53 bits towards
    // the exact value takes the rounding its way; an exact midpoint stays a
    // tie and goes to even.
    const double b_part = sum - a;
    const double error = (a - (sum - b_part)) + (b - b_part);
    if (error != 0) bits = (error > 0) == (sum > 0) ? bits + 1 : bits - 1;
  }
  return InRange(RoundedToForty(bits), operation);
}

inline double MultiplyDoubles(double a, double b) {
  const auto bits = BitCast<std::uint64_t>(a * b);
  if (IsMidpoint(bits)) return DoubleOf(MultiplyForms(FormOf(a), FormOf(b)));
  return InRange(RoundedToForty(bits), Operation::Multiply);
}

inline double DivideDoubles(double a, double b) {
  if (b == 0) throw RunError(error::DivisionByZero, Unit::RealArithmetic, Operation::Divide);
  const auto bits = BitCast<std::uint64_t>(a / b);
  if (IsMidpoint(bits)) return DoubleOf(DivideForms(FormOf(a), FormOf(b)));
  return InRange(RoundedToForty(bits), Operation::Divide);
}

inline double SquareRootDouble(double a) {
  if (a < 0) {
    throw RunError(error::InvalidRealOperation, Unit::RealArithmetic, Operation::SquareRoot);
  }
  const auto bits = BitCast<std::uint64_t>(std::sqrt(a));
  if (IsMidpoint(bits)) {
    return DoubleOf(SquareRootForm(FormOf(a)));
  }
  return InRange(RoundedToForty(bits), Operation::SquareRoot);
}

// The 32-bit limbs of a Natural in a fixed array, the few operations of
// std::vector that Natural uses: storage that works at compile time with any
// C++20 library (that of the WebAssembly toolchain, libc++ 13, has no
// constexpr std::vector). Growing past Capacity throws, so an unforeseen size
// ends the conversion instead of writing past the array.
template <std::size_t Capacity>
class FixedLimbs {
 public:
  constexpr FixedLimbs() = default;

  constexpr bool empty() const { return size_ == 0; }
  constexpr std::size_t size() const { return size_; }
  constexpr std::uint32_t& operator[](std::size_t i) { return limbs_[i]; }
  constexpr const std::uint32_t& operator[](std::size_t i) const { return limbs_[i]; }
  constexpr std::uint32_t front() const { return limbs_[0]; }
  constexpr std::uint32_t back() const { return limbs_[size_ - 1]; }
  constexpr std::uint32_t* begin() { return limbs_.data(); }
  constexpr std::uint32_t* end() { return limbs_.data() + size_; }
  constexpr const std::uint32_t* begin() const { return limbs_.data(); }
  constexpr const std::uint32_t* end() const { return limbs_.data() + size_; }

  constexpr void push_back(std::uint32_t limb) {
    Reserve(size_ + 1);
    limbs_[size_++] = limb;
  }
  constexpr void pop_back() { --size_; }
  constexpr void clear() { size_ = 0; }
  constexpr void resize(std::size_t count, std::uint32_t limb) {
    Reserve(count);
    for (std::size_t i = size_; i < count; ++i) limbs_[i] = limb;
    size_ = count;
  }
  constexpr void assign(std::size_t count, std::uint32_t limb) {
    clear();
    resize(count, limb);
  }

 private:
  static constexpr void Reserve(std::size_t count) {
    if (count > Capacity) throw std::length_error("Natural: more limbs than its capacity");
  }

  std::array<std::uint32_t, Capacity> limbs_{};
  std::size_t size_ = 0;
};

// An unsigned integer, its limbs kept in `Limbs` (std::vector or FixedLimbs):
// the decimal conversion's exact steps, at compile time, and the fixed point
// of Sin, Cos and ArcTan, whose length grows with the precision they need.
template <typename Limbs>
class BasicNatural {
 public:
  using Natural = BasicNatural;

  constexpr BasicNatural() = default;
  constexpr explicit BasicNatural(std::uint64_t value) {
    while (value != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(value));
      value >>= 32;
    }
  }

  static constexpr Natural PowerOfTwo(int exponent) { return Natural(1).ShiftedLeft(exponent); }

  constexpr bool IsZero() const { return limbs_.empty(); }

  constexpr int BitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<int>(32 * (limbs_.size() - 1)) + real48_detail::BitLength(limbs_.back());
  }

  constexpr std::uint32_t LowLimb() const { return limbs_.empty() ? 0 : limbs_.front(); }

  // Whether any of the lowest `bits` bits is set.
  constexpr bool AnyBitBelow(int bits) const {
    const auto whole = static_cast<std::size_t>(bits / 32);
    for (std::size_t i = 0; i < std::min(whole, limbs_.size()); ++i) {
      if (limbs_[i] != 0) return true;
    }
    const int part = bits % 32;
    return part != 0 && whole < limbs_.size() && (limbs_[whole] & ((1u << part) - 1)) != 0;
  }

  // The value as a 64-bit integer. REQUIRES: BitLength() <= 64.
  constexpr std::uint64_t ToU64() const {
    std::uint64_t value = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) value = value << 32 | limbs_[i];
    return value;
  }

  constexpr Natural ShiftedLeft(int bits) const {
    if (IsZero() || bits == 0) return *this;
    const auto whole = static_cast<std::size_t>(bits / 32);
    const int part = bits % 32;
    Natural result;
    result.limbs_.assign(whole, 0);
    std::uint32_t carry = 0;
    for (const std::uint32_t limb : limbs_) {
      result.limbs_.push_back(part == 0 ? limb : limb << part | carry);
      carry = part == 0 ? 0 : limb >> (32 - part);
    }
    if (carry != 0) result.limbs_.push_back(carry);
    return result;
  }

  constexpr Natural ShiftedRight(int bits) const {  // floor
    const auto whole = static_cast<std::size_t>(bits / 32);
    if (whole >= limbs_.size()) return Natural();
    const int part = bits % 32;
    Natural result;
    for (std::size_t i = whole; i < limbs_.size(); ++i) {
      std::uint32_t limb = limbs_[i] >> part;
      if (part != 0 && i + 1 < limbs_.size()) limb |= limbs_[i + 1] << (32 - part);
      result.limbs_.push_back(limb);
    }
    result.Trim();
    return result;
  }

  constexpr Natural& operator+=(const Natural& other) {
    if (limbs_.size() < other.limbs_.size()) limbs_.resize(other.limbs_.size(), 0);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      carry += std::uint64_t{limbs_[i]} + (i < other.limbs_.size() ? other.limbs_[i] : 0);
      limbs_[i] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    return *this;
  }

  // REQUIRES: other <= *this.
  constexpr Natural& operator-=(const Natural& other) {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint64_t wide =
          std::uint64_t{limbs_[i]} - (i < other.limbs_.size() ? other.limbs_[i] : 0) - borrow;
      limbs_[i] = static_cast<std::uint32_t>(wide);
      borrow = (wide >> 63) & 1;
    }
    Trim();
    return *this;
  }

  friend constexpr Natural operator+(Natural a, const Natural& b) { return a += b; }
  friend constexpr Natural operator-(Natural a, const Natural& b) { return a -= b; }

  friend constexpr Natural operator*(const Natural& a, const Natural& b) {
    if (a.IsZero() || b.IsZero()) return Natural();
    Natural product;
    product.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
        carry += std::uint64_t{a.limbs_[i]} * b.limbs_[j] + product.limbs_[i + j];
        product.limbs_[i + j] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
      }
      product.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    product.Trim();
    return product;
  }

  constexpr Natural& MultiplySmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      carry += std::uint64_t{limb} * factor;
      limb = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    if (factor == 0) limbs_.clear();
    return *this;
  }

  constexpr Natural& DivideSmall(std::uint32_t divisor) {  // floor; REQUIRES: divisor != 0
    std::uint64_t remainder = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      const std::uint64_t wide = remainder << 32 | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(wide / divisor);
      remainder = wide % divisor;
    }
    Trim();
    return *this;
  }

  // floor(dividend / divisor) by shift and subtract; dividend is left holding
  // the remainder. REQUIRES: divisor != 0.
  static constexpr Natural DivideInPlace(Natural& dividend, const Natural& divisor) {
    Natural quotient;
    const int shift = dividend.BitLength() - divisor.BitLength();
    if (shift < 0) return quotient;
    Natural shifted = divisor.ShiftedLeft(shift);
    quotient.limbs_.assign(static_cast<std::size_t>(shift / 32 + 1), 0);
    for (int bit = shift; bit >= 0; --bit) {
      if (dividend >= shifted) {
        dividend -= shifted;
        quotient.limbs_[static_cast<std::size_t>(bit / 32)] |= 1u << (bit % 32);
      }
      shifted.ShiftRightOne();
    }
    quotient.Trim();
    return quotient;
  }

  friend constexpr std::strong_ordering operator<=>(const Natural& a, const Natural& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() <=> b.limbs_.size();
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
    }
    return std::strong_ordering::equal;
  }

 private:
  constexpr void ShiftRightOne() {
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint32_t from_above = i + 1 < limbs_.size() ? limbs_[i + 1] << 31 : 0;
      limbs_[i] = (limbs_[i] >> 1) | from_above;
    }
    Trim();
  }

  constexpr void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  Limbs limbs_;  // least significant first, no zero limb on top
};

// Sin, Cos and ArcTan work at run time only, with as many limbs as their
// precision asks for.
using Natural = BasicNatural<std::vector<std::uint32_t>>;

// The decimal conversion, at compile time and at run time alike. Its largest
// number is the quotient's numerator, scaled to 63 bits more than the
// denominator, which is at most 10^200 (DecimalDigits::Round below: at most
// 161 digits and a power of ten from -200 to 38), so under 2^728: 23 limbs.
// The divisor shifted against it is no longer.
using DecimalNatural = BasicNatural<FixedLimbs<24>>;

// The Real48 form of numerator / denominator (both nonzero), rounded once.
constexpr std::uint64_t RoundQuotient(bool negative, DecimalNatural numerator, DecimalNatural denominator,
                                      Operation operation) {
  // Scaling by 2^scale puts the quotient in [2^62, 2^64): 64 bits of it are
  // enough for rounding, the remainder tells whether it was exact.
  const int scale = 63 + denominator.BitLength() - numerator.BitLength();
  if (scale > 0) numerator = numerator.ShiftedLeft(scale);
  if (scale < 0) denominator = denominator.ShiftedLeft(-scale);
  std::uint64_t quotient = DecimalNatural::DivideInPlace(numerator, denominator).ToU64();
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
      digits_.MultiplySmall(10) += DecimalNatural(1);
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
    DecimalNatural numerator = digits_;
    DecimalNatural denominator(1);
    for (std::int64_t i = 0; i < power_of_ten_; ++i) numerator.MultiplySmall(10);
    for (std::int64_t i = 0; i > power_of_ten_; --i) denominator.MultiplySmall(10);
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
    digits_.MultiplySmall(10) += DecimalNatural(digit);
    ++count_;
    return true;
  }

  DecimalNatural digits_;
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

}  // namespace tamblo::real48_detail
