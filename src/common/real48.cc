#include "common/real48.h"

#include <algorithm>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "common/real48_kernels.h"

namespace tamblo {
namespace {

using real48_detail::BitLength;
using real48_detail::ExponentOf;
using real48_detail::IsNegative;
using real48_detail::kExponentBias;
using real48_detail::kExponentShift;
using real48_detail::kLeadingBit;
using real48_detail::kMagnitudeMask;
using real48_detail::kSignBit;
using real48_detail::Natural;
using real48_detail::RoundPack;
using real48_detail::ShiftRightSticky;
using real48_detail::SignificandOf;

// ---------------------------------------------------------------------------
// Multiprecision fixed point for Sin, Cos and ArcTan. A value is a Natural N
// standing for N / 2^bits; every step truncates, and each function bounds the
// total error in units of 2^-bits. The result is final once both ends of the
// error interval round to the same Real48; otherwise the work is redone with
// twice the bits (Ziv's method). Sine, cosine and arc tangent of a nonzero
// Real48 are transcendental, never exactly halfway between two Real48 values,
// so enough bits always decide.

// A signed fixed-point value and the bound on its error, both in units of
// 2^-bits.
struct Approximation {
  bool negative = false;
  Natural magnitude;
  std::uint64_t error = 0;
};

// (a_negative, a) + (b_negative, b) as a sign and a magnitude.
std::pair<bool, Natural> SignedSum(bool a_negative, const Natural& a, bool b_negative,
                                   const Natural& b) {
  if (a_negative == b_negative) return {a_negative, a + b};
  if (a >= b) return {a_negative, a - b};
  return {b_negative, b - a};
}

// The fixed-point value magnitude / 2^bits rounded once to a Real48 form.
std::uint64_t RoundFixedPoint(bool negative, const Natural& magnitude, int bits) {
  if (magnitude.IsZero()) return 0;
  const int length = magnitude.BitLength();
  std::uint64_t significand = 0;
  if (length > 63) {
    significand = magnitude.ShiftedRight(length - 63).ToU64();
    if (magnitude.AnyBitBelow(length - 63)) significand |= 1;
  } else {
    significand = magnitude.ToU64() << (63 - length);
  }
  // Only Sin, Cos and ArcTan come here; their results cannot overflow.
  return RoundPack(negative, 128 + length - bits, significand, Operation::Convert);
}

// The rounded value, if the whole error interval rounds to it.
std::optional<std::uint64_t> DecidedRounding(const Approximation& value, int bits) {
  const Natural error(value.error);
  const auto [low_negative, low] = SignedSum(value.negative, value.magnitude, true, error);
  const auto [high_negative, high] = SignedSum(value.negative, value.magnitude, false, error);
  const std::uint64_t low_form = RoundFixedPoint(low_negative, low, bits);
  if (RoundFixedPoint(high_negative, high, bits) != low_form) return std::nullopt;
  return low_form;
}

// 64 bits decide most arguments; the rest (results near a rounding boundary
// or near 0) take one or more rounds with twice the bits.
template <typename Approximate>
std::uint64_t RoundCorrectly(Approximate approximate) {
  for (int bits = 64;; bits *= 2) {
    if (const std::optional<std::uint64_t> form = DecidedRounding(approximate(bits), bits)) {
      return *form;
    }
  }
}

// arctan(1 / n) x 2^bits, from its alternating series; the error is at most
// 2 units per term.
Natural ArcTanOfInverse(std::uint32_t n, int bits, std::uint64_t& error) {
  Natural power = Natural::PowerOfTwo(bits).DivideSmall(n);  // 2^bits / n^(2k+1)
  Natural sum = power;
  const std::uint32_t n_squared = n * n;
  for (std::uint32_t k = 1; !power.IsZero(); ++k) {
    power.DivideSmall(n_squared);
    Natural term = power;
    term.DivideSmall(2 * k + 1);
    // The partial sums stay positive: each term is below the one before.
    if (k % 2 == 1) {
      sum -= term;
    } else {
      sum += term;
    }
    error += 2;
  }
  error += 2;
  return sum;
}

// pi x 2^bits, within 2 units: Machin's pi = 16 arctan(1/5) - 4 arctan(1/239),
// worked with 32 guard bits.
Natural Pi(int bits) {
  constexpr int kGuardBits = 32;
  std::uint64_t error_fifth = 0;
  std::uint64_t error_239th = 0;
  Natural fifth = ArcTanOfInverse(5, bits + kGuardBits, error_fifth);
  Natural inverse_239th = ArcTanOfInverse(239, bits + kGuardBits, error_239th);
  // 16 x error_fifth + 4 x error_239th stays far below 2^kGuardBits, so after
  // the shift the error is at most one unit plus the truncation.
  Natural pi = fifth.MultiplySmall(16) - inverse_239th.MultiplySmall(4);
  return pi.ShiftedRight(kGuardBits);
}

// The magnitude of a Real48 form as a fixed-point value with `bits` bits after
// the point. REQUIRES: the value has no bits below 2^-bits.
Natural FixedPointOf(std::uint64_t form, int bits) {
  return Natural(SignificandOf(form)).ShiftedLeft(ExponentOf(form) - 168 + bits);
}

// Below 2^-21 in magnitude sin x, arctan x and cos x are within a quarter of
// the spacing of Real48 values of x, x and 1: x^2/6, x^2/3 and x^2/2 are all
// below 2^-42, and that spacing is at least 2^-40 relative.
constexpr std::int32_t kTinyExponent = 108;

// The Taylor series of sin r or cos r at 0 <= r < 1.6 (every ratio of terms
// below 1.3), summed as the positive terms less the negative ones. Each term
// carries at most 3 more units of error than the one before; the bound below
// covers their sum and the tail left off once a term truncates to 0.
Approximation TaylorSeries(const Natural& r, int bits, bool cosine) {
  const Natural r_squared = (r * r).ShiftedRight(bits);
  Natural term = cosine ? Natural::PowerOfTwo(bits) : r;
  Natural positive;
  Natural negative;
  std::uint64_t terms = 0;
  for (std::uint32_t n = cosine ? 1 : 2; !term.IsZero(); n += 2) {
    (terms % 2 == 0 ? positive : negative) += term;
    ++terms;
    term = (term * r_squared).ShiftedRight(bits);
    term.DivideSmall(n * (n + 1));
  }
  const auto [is_negative, magnitude] = SignedSum(false, positive, true, negative);
  return {is_negative, magnitude, 4 * terms * terms + 16 * terms + 16};
}

// sin x or cos x from x = k pi/2 + r with 0 <= r < pi/2.
Approximation ApproximateSineOrCosine(std::uint64_t form, bool cosine, int bits) {
  // k is below 2^(exponent - 128) and each of its k copies of pi/2 is off by
  // up to 2 units of the reduction's bits; 8 bits more than k has keep r within
  // 2^-7 units of `bits`, so r is off by less than 2 units after truncation.
  const std::int32_t exponent = ExponentOf(form);
  const int reduction_bits = bits + std::max(0, exponent - 128) + 8;
  Natural remainder = FixedPointOf(form, reduction_bits);
  const Natural half_pi = Pi(reduction_bits - 1);
  const Natural quarter_turns = Natural::DivideInPlace(remainder, half_pi);
  const Natural r = remainder.ShiftedRight(reduction_bits - bits);

  // Quadrant by quadrant, sin x is sin r, cos r, -sin r, -cos r and cos x is
  // cos r, -sin r, -cos r, sin r; sin is odd, cos even.
  const std::uint32_t quadrant = quarter_turns.LowLimb() & 3;
  Approximation value = TaylorSeries(r, bits, cosine == (quadrant % 2 == 0));
  value.error += 2;  // sin and cos change by at most the error of r
  const bool flip = cosine ? quadrant == 1 || quadrant == 2 : (quadrant >= 2) != IsNegative(form);
  if (flip) value.negative = !value.negative;
  return value;
}

// arctan x by Euler's series: with y = |x| when |x| <= 1 and y = 1/|x|
// otherwise, arctan y is the sum of t_k, where t_0 = y / (1 + y^2) and
// t_k = t_(k-1) x z x 2k / (2k + 1) with z = y^2 / (1 + y^2) <= 1/2; every term
// is positive and at least halves. For |x| > 1, arctan |x| = pi/2 - arctan y.
// t_0 and z come from exact integers: with x = n / d,
// t_0 = n d / (n^2 + d^2) and z = min(n, d)^2 / (n^2 + d^2).
Approximation ApproximateArcTangent(std::uint64_t form, int bits) {
  const int power = ExponentOf(form) - 168;
  const Natural n = Natural(SignificandOf(form)).ShiftedLeft(std::max(power, 0));
  const Natural d = Natural::PowerOfTwo(std::max(-power, 0));
  const bool above_one = n > d;
  const Natural n_squared = n * n;
  const Natural d_squared = d * d;
  const Natural denominator = n_squared + d_squared;
  Natural term_numerator = (n * d).ShiftedLeft(bits);
  Natural term = Natural::DivideInPlace(term_numerator, denominator);
  Natural z_numerator = (above_one ? d_squared : n_squared).ShiftedLeft(bits);
  const Natural z = Natural::DivideInPlace(z_numerator, denominator);

  // A term's error is at most half that of the one before plus 2.5 units, so
  // never above 5; the tail after the last nonzero term adds at most 10.
  Natural sum;
  std::uint64_t terms = 0;
  for (std::uint32_t k = 1; !term.IsZero(); ++k) {
    sum += term;
    ++terms;
    term = (term * z).ShiftedRight(bits);
    term.MultiplySmall(2 * k).DivideSmall(2 * k + 1);
  }
  Approximation value{false, sum, 8 * terms + 16};
  if (above_one) {
    std::tie(value.negative, value.magnitude) = SignedSum(false, Pi(bits - 1), true, sum);
    value.error += 2;
  }
  if (IsNegative(form)) value.negative = !value.negative;
  return value;
}

}  // namespace

Real48 Sin(Real48 a) {
  const std::uint64_t form = a.Form();
  if (ExponentOf(form) < kTinyExponent) return a;
  return Real48::OfForm(
      RoundCorrectly([&](int bits) { return ApproximateSineOrCosine(form, false, bits); }));
}

Real48 Cos(Real48 a) {
  const std::uint64_t form = a.Form();
  if (ExponentOf(form) < kTinyExponent) return Real48::FromInt(1);
  return Real48::OfForm(
      RoundCorrectly([&](int bits) { return ApproximateSineOrCosine(form, true, bits); }));
}

Real48 ArcTan(Real48 a) {
  const std::uint64_t form = a.Form();
  if (ExponentOf(form) < kTinyExponent) return a;
  return Real48::OfForm(
      RoundCorrectly([&](int bits) { return ApproximateArcTangent(form, bits); }));
}

}  // namespace tamblo
