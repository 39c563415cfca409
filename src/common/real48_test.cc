#include "common/real48.h"

#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <limits>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/real48_kernels.h"
#include "common/run_error.h"

namespace tamblo {

// Failures show a Real48 as its six bytes in file order. GoogleTest finds
// this by argument lookup, so it lives in Real48's namespace.
void PrintTo(const Real48& value, std::ostream* out);
void PrintTo(const Real48& value, std::ostream* out) {
  const Real48::Bytes bytes = value.ToBytes();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    *out << (i == 0 ? "" : " ") << std::hex << std::uppercase << std::setw(2) << std::setfill('0')
         << int{bytes[i]};
  }
  *out << std::dec;
}

namespace {

using Bytes = Real48::Bytes;

constexpr std::uint64_t kLeading = std::uint64_t{1} << 39;
constexpr std::uint64_t kAllOnes = (std::uint64_t{1} << 40) - 1;

// A Real48 from its parts: exponent byte 1..255, significand in [2^39, 2^40).
Real48 Make(bool negative, int exponent, std::uint64_t significand) {
  Bytes bytes{};
  bytes[0] = static_cast<std::uint8_t>(exponent);
  for (std::size_t i = 1; i <= 5; ++i) {
    bytes[i] = static_cast<std::uint8_t>(significand >> (8 * (i - 1)));
  }
  bytes[5] = static_cast<std::uint8_t>((bytes[5] & 0x7Fu) | (negative ? 0x80u : 0u));
  return Real48::FromBytes(bytes);
}

int ExponentOf(Real48 value) { return value.ToBytes()[0]; }

std::uint64_t SignificandOf(Real48 value) {
  const Bytes bytes = value.ToBytes();
  std::uint64_t fraction = bytes[5] & 0x7Fu;
  for (std::size_t i = 4; i >= 1; --i) fraction = fraction << 8 | bytes[i];
  return kLeading | fraction;
}

bool IsNegative(Real48 value) { return (value.ToBytes()[5] & 0x80u) != 0; }

Real48 FromHex(const std::string& hex) {
  Bytes bytes{};
  std::istringstream in(hex);
  for (std::uint8_t& byte : bytes) {
    unsigned value = 0;
    in >> std::hex >> value;
    byte = static_cast<std::uint8_t>(value);
  }
  return Real48::FromBytes(bytes);
}

// What an operation gives: a value, or the number of the RunError it threw.
struct Outcome {
  int error = 0;
  Real48 value;
  friend bool operator==(const Outcome&, const Outcome&) = default;
  friend void PrintTo(const Outcome& outcome, std::ostream* out) {
    if (outcome.error != 0) {
      *out << "RunError " << outcome.error;
    } else {
      PrintTo(outcome.value, out);
    }
  }
};

Outcome Attempt(const std::function<Real48()>& operation) {
  try {
    return {0, operation()};
  } catch (const RunError& failure) {
    return {failure.number(), Real48()};
  }
}

// GNU MPFR at 40 bits and round-to-nearest-even is the independent reference.
// Its exponent range is practically unbounded, so its rounding is the one
// Real48 rounds by before the range is applied: a significand m in [1/2, 1)
// with exponent E is the Real48 exponent byte E + 128.
class Mpfr {
 public:
  explicit Mpfr(mpfr_prec_t precision = 40) { mpfr_init2(value_, precision); }
  explicit Mpfr(Real48 x) : Mpfr() { Set(x); }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;
  ~Mpfr() { mpfr_clear(value_); }

  mpfr_ptr get() { return value_; }

  void Set(Real48 x) {
    if (x == Real48()) {
      mpfr_set_zero(value_, 1);
      return;
    }
    mpfr_set_uj_2exp(value_, SignificandOf(x), ExponentOf(x) - 168, MPFR_RNDN);
    if (IsNegative(x)) mpfr_neg(value_, value_, MPFR_RNDN);
  }

  // The Real48 of a value already rounded to 40 bits, with the range rules.
  Outcome ToOutcome() {
    if (mpfr_zero_p(value_)) return {0, Real48()};
    const long exponent = mpfr_get_exp(value_) + 128;
    if (exponent < 1) return {0, Real48()};
    if (exponent > 255) return {error::RealOverflow, Real48()};
    Mpfr scaled;
    mpfr_abs(scaled.get(), value_, MPFR_RNDN);
    mpfr_mul_2si(scaled.get(), scaled.get(), 40 - mpfr_get_exp(value_), MPFR_RNDN);
    const auto significand = static_cast<std::uint64_t>(mpfr_get_uj(scaled.get(), MPFR_RNDN));
    return {0, Make(mpfr_sgn(value_) < 0, static_cast<int>(exponent), significand)};
  }

 private:
  mpfr_t value_;
};

using MpfrBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
using MpfrUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

Outcome Reference(MpfrBinary operation, Real48 a, Real48 b) {
  Mpfr x(a);
  Mpfr y(b);
  Mpfr result;
  operation(result.get(), x.get(), y.get(), MPFR_RNDN);
  return result.ToOutcome();
}

Outcome Reference(MpfrUnary operation, Real48 a) {
  Mpfr x(a);
  Mpfr result;
  operation(result.get(), x.get(), MPFR_RNDN);
  return result.ToOutcome();
}

std::string Describe(Real48 a) {
  std::ostringstream out;
  PrintTo(a, &out);
  return out.str();
}

std::string Describe(Real48 a, Real48 b) { return Describe(a) + " and " + Describe(b); }

// Reproducible operands.
class Operands {
 public:
  std::uint64_t Bits(int count) { return count == 0 ? 0 : rng_() >> (64 - count); }
  int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool Coin() { return (rng_() & 1) != 0; }

  // A significand, often with long runs of ones or zeros, where carries and
  // ties live.
  std::uint64_t Significand() {
    switch (Int(0, 5)) {
      case 0:
        return kLeading;
      case 1:
        return kAllOnes;
      case 2:
        return kAllOnes - Bits(Int(0, 8));
      case 3:
        return kLeading + Bits(Int(0, 8));
      default:
        return kLeading | Bits(39);
    }
  }

  Real48 Real(int low_exponent, int high_exponent) {
    const int exponent = std::clamp(Int(low_exponent, high_exponent), 1, 255);
    return Make(Coin(), exponent, Significand());
  }

  Real48 Real() { return Real(1, 255); }

 private:
  std::mt19937_64 rng_{20240601};
};

// The in-memory form of a Real48 (see real48_kernels.h) and back.
std::uint64_t FormOf(Real48 value) {
  if (value == Real48()) return 0;
  return (IsNegative(value) ? real48_detail::kSignBit : 0) |
         static_cast<std::uint64_t>(ExponentOf(value)) << real48_detail::kExponentShift |
         SignificandOf(value);
}

Real48 RealOf(std::uint64_t form) {
  if (form == 0) return Real48();
  return Make(real48_detail::IsNegative(form), real48_detail::ExponentOf(form),
              real48_detail::SignificandOf(form));
}

// One of + - * / as the program computes it (at run time by the fast path),
// by its integer kernel, and by MPFR.
struct Arithmetic {
  const char* symbol;
  Real48 (*program)(Real48, Real48);
  std::uint64_t (*kernel)(std::uint64_t, std::uint64_t);
  MpfrBinary reference;
  double (*on_doubles)(double, double);  // the IEEE operation the fast path starts from
};

const Arithmetic kAdd{
    "+", [](Real48 x, Real48 y) { return x + y; },
    [](std::uint64_t a, std::uint64_t b) { return real48_detail::AddForms(a, b, Operation::Add); },
    mpfr_add, [](double x, double y) { return x + y; }};
const Arithmetic kSubtract{"-", [](Real48 x, Real48 y) { return x - y; },
                           [](std::uint64_t a, std::uint64_t b) {
                             return real48_detail::AddForms(a, FormOf(-RealOf(b)),
                                                            Operation::Subtract);
                           },
                           mpfr_sub, [](double x, double y) { return x - y; }};
const Arithmetic kMultiply{"*", [](Real48 x, Real48 y) { return x * y; },
                           real48_detail::MultiplyForms, mpfr_mul,
                           [](double x, double y) { return x * y; }};
const Arithmetic kDivide{"/", [](Real48 x, Real48 y) { return x / y; }, real48_detail::DivideForms,
                         mpfr_div, [](double x, double y) { return x / y; }};
const Arithmetic* const kArithmetic[] = {&kAdd, &kSubtract, &kMultiply, &kDivide};

Outcome ByProgram(const Arithmetic& operation, Real48 a, Real48 b) {
  return Attempt([&] { return operation.program(a, b); });
}

Outcome ByKernel(const Arithmetic& operation, Real48 a, Real48 b) {
  return Attempt([&] { return RealOf(operation.kernel(FormOf(a), FormOf(b))); });
}

std::string Describe(Real48 a, const Arithmetic& operation, Real48 b) {
  return Describe(a) + " " + operation.symbol + " " + Describe(b);
}

// Both the program's operation and its integer kernel give MPFR's result.
void ExpectAsReference(const Arithmetic& operation, Real48 a, Real48 b) {
  const Outcome reference = Reference(operation.reference, a, b);
  EXPECT_EQ(ByProgram(operation, a, b), reference) << Describe(a, operation, b);
  EXPECT_EQ(ByKernel(operation, a, b), reference) << Describe(a, operation, b) << " (kernel)";
}

void ExpectAsReference(MpfrUnary reference, const std::function<Real48(Real48)>& actual, Real48 a) {
  EXPECT_EQ(Attempt([&] { return actual(a); }), Reference(reference, a)) << Describe(a);
}

// Pairs for a binary operation: random exponents close together and far
// apart, exponents at both ends of the range, equal and opposite magnitudes,
// zeros.
std::vector<std::pair<Real48, Real48>> OperandPairs(Operands& operands, int count) {
  std::vector<std::pair<Real48, Real48>> pairs;
  for (int i = 0; i < count; ++i) {
    const Real48 a = operands.Real();
    const int exponent = ExponentOf(a);
    switch (i % 6) {
      case 0:
        pairs.emplace_back(a, operands.Real());
        break;
      case 1:
        pairs.emplace_back(a, operands.Real(exponent - 45, exponent + 45));
        break;
      case 2:
        pairs.emplace_back(operands.Real(1, 6), operands.Real(1, 6));
        break;
      case 3:
        pairs.emplace_back(operands.Real(250, 255), operands.Real(250, 255));
        break;
      case 4: {
        const Real48 near = Make(operands.Coin(), exponent + operands.Int(-1, 1),
                                 SignificandOf(a) ^ operands.Bits(operands.Int(0, 40)));
        pairs.emplace_back(a, ExponentOf(near) == 0 ? a : near);
        break;
      }
      default:
        pairs.emplace_back(a, operands.Coin() ? Real48() : -a);
        break;
    }
  }
  pairs.emplace_back(Real48(), Real48());
  return pairs;
}

// Sums exactly halfway between two Real48 values: b is exactly half of a's
// last place, or has its lowest shifted-out bits 100...0.
std::vector<std::pair<Real48, Real48>> AdditionTies(Operands& operands, int count) {
  std::vector<std::pair<Real48, Real48>> pairs;
  for (int i = 0; i < count; ++i) {
    const int shift = operands.Int(1, 41);
    const Real48 a = operands.Real(shift + 1, 255);
    const std::uint64_t low = shift <= 40 ? std::uint64_t{1} << (shift - 1) : 0;
    const std::uint64_t b_significand =
        shift <= 40 ? ((kLeading | operands.Bits(39)) & ~((low << 1) - 1)) | low | kLeading
                    : kLeading;
    pairs.emplace_back(a, Make(operands.Coin(), ExponentOf(a) - shift, b_significand));
  }
  return pairs;
}

// Products exactly halfway between two Real48 values: odd factors of la and
// lb bits whose product has exactly 41 bits.
std::vector<std::pair<Real48, Real48>> MultiplicationTies(Operands& operands, int count) {
  std::vector<std::pair<Real48, Real48>> pairs;
  while (static_cast<int>(pairs.size()) < count) {
    const int la = operands.Int(2, 39);
    const int lb = operands.Int(42 - la, 42 - la);
    const std::uint64_t ma = (std::uint64_t{1} << (la - 1)) | operands.Bits(la - 1) | 1;
    const std::uint64_t mb = (std::uint64_t{1} << (lb - 1)) | operands.Bits(lb - 1) | 1;
    if (64 - std::countl_zero(ma * mb) != 41) continue;
    pairs.emplace_back(Make(operands.Coin(), operands.Int(100, 150), ma << (40 - la)),
                       Make(operands.Coin(), operands.Int(100, 150), mb << (40 - lb)));
  }
  return pairs;
}

// Pairs whose product, or quotient, lands at either end of the exponent range.
std::vector<std::pair<Real48, Real48>> PairsAtTheRangeEnds(Operands& operands, int count,
                                                           const Arithmetic& operation) {
  std::vector<std::pair<Real48, Real48>> pairs;
  for (int i = 0; i < count; ++i) {
    const Real48 a = operands.Real();
    const int target = operands.Coin() ? operands.Int(-2, 3) : operands.Int(252, 257);
    const int exponent =
        &operation == &kDivide ? ExponentOf(a) + 129 - target : 129 + target - ExponentOf(a);
    pairs.emplace_back(a, operands.Real(exponent, exponent));
  }
  return pairs;
}

bool IsMidpoint(double value) {
  return real48_detail::IsMidpoint(std::bit_cast<std::uint64_t>(value));
}

// Pairs whose IEEE result, rounded to 53 bits, lies exactly halfway between
// two Real48 values, where the fast path takes the exact error of a sum or
// the integer kernel. For a product or a quotient that is about one pair in
// 2^13, so they are found by trying.
std::vector<std::pair<Real48, Real48>> PairsOnAMidpoint(Operands& operands, int count,
                                                        const Arithmetic& operation) {
  std::vector<std::pair<Real48, Real48>> pairs;
  while (static_cast<int>(pairs.size()) < count) {
    const Real48 a = operands.Real(64, 192);
    const Real48 b = operands.Real(ExponentOf(a) - 45, ExponentOf(a) + 45);
    const double result = operation.on_doubles(real48_detail::DoubleOf(FormOf(a)),
                                               real48_detail::DoubleOf(FormOf(b)));
    if (IsMidpoint(result)) pairs.emplace_back(a, b);
  }
  return pairs;
}

// --- Layout, conversions and literals --------------------------------------

TEST(Real48Bytes, KnownValuesFromLiteralsDecimalsAndIntegers) {
  struct Case {
    Real48 literal;
    const char* text;
    std::int32_t integer;
    const char* hex;
  };
  const Case cases[] = {
      {1.0_r48, "1.0", 1, "81 00 00 00 00 00"},
      {2.0_r48, "2.0", 2, "82 00 00 00 00 00"},
      {5.0_r48, "5.0", 5, "83 00 00 00 00 20"},
      {20.0_r48, "20.0", 20, "85 00 00 00 00 20"},
      {30.0_r48, "30.0", 30, "85 00 00 00 00 70"},
      {48.0_r48, "48.0", 48, "86 00 00 00 00 40"},
      {64.0_r48, "64.0", 64, "87 00 00 00 00 00"},
      {101.0_r48, "101.0", 101, "87 00 00 00 00 4A"},
      {133.0_r48, "133.0", 133, "88 00 00 00 00 05"},
  };
  for (const Case& c : cases) {
    const Real48 expected = FromHex(c.hex);
    EXPECT_EQ(c.literal, expected) << c.text;
    EXPECT_EQ(Real48::FromDecimal(c.text), expected) << c.text;
    EXPECT_EQ(Real48::FromInt(c.integer), expected) << c.text;
    EXPECT_EQ(Real48::FromInt(-c.integer), -expected) << c.text;
  }
  EXPECT_EQ(2.0_r48 * 48.0_r48 + 5.0_r48, 101.0_r48);
  EXPECT_EQ(2.0_r48 * 64.0_r48 + 5.0_r48, 133.0_r48);
}

TEST(Real48Bytes, LiteralIsConvertedAtCompileTime) {
  constexpr Real48 kWallHeight = 3.4_r48;
  static_assert(kWallHeight > 3.0_r48 && kWallHeight < 3.5_r48);
  EXPECT_EQ(kWallHeight.ToBytes(), (Bytes{0x82, 0x9A, 0x99, 0x99, 0x99, 0x59}));
}

TEST(Real48Bytes, ArithmeticAtCompileTimeAsAtRunTime) {
  // At compile time the operations take the integer kernels, at run time the
  // fast path; 2^-40 is half a last place of 1, so 1 + 2^-40 is a tie.
  constexpr Real48 kTenth = 0.1_r48;
  constexpr Real48 kThird = 1.0_r48 / 3.0_r48;
  constexpr Real48 kHalfPlace = 9.094947017729282379150390625e-13_r48;
  constexpr Real48 kAtCompileTime[] = {kTenth + kThird,      kTenth - kThird,    kTenth * kThird,
                                       kTenth / kThird,      Sqrt(kTenth),       -kThird,
                                       1.0_r48 + kHalfPlace, Real48::FromInt(-7)};
  const Real48 tenth = *Real48::FromDecimal(std::string("0.1"));
  const Real48 third = Real48::FromInt(1) / Real48::FromInt(3);
  const Real48 half_place = Make(false, 129 - 40, kLeading);
  const Real48 at_run_time[] = {tenth + third,
                                tenth - third,
                                tenth * third,
                                tenth / third,
                                Sqrt(tenth),
                                -third,
                                Real48::FromInt(1) + half_place,
                                Real48::FromInt(-7)};
  for (std::size_t i = 0; i < std::size(at_run_time); ++i) {
    EXPECT_EQ(kAtCompileTime[i], at_run_time[i]) << i;
  }
}

TEST(Real48Bytes, ZeroHasOneEncoding) {
  EXPECT_EQ(Real48().ToBytes(), Bytes{});
  // Exponent byte 0 is 0 whatever the other bytes say, the sign included.
  const Real48 garbage = Real48::FromBytes({0x00, 0x12, 0x34, 0x56, 0x78, 0x9A});
  EXPECT_EQ(garbage, Real48());
  EXPECT_EQ(garbage.ToBytes(), Bytes{});
  EXPECT_EQ((-Real48()).ToBytes(), Bytes{});
  EXPECT_EQ((1.5_r48 - 1.5_r48).ToBytes(), Bytes{});
  EXPECT_EQ((-1.5_r48 + 1.5_r48).ToBytes(), Bytes{});
  EXPECT_EQ((-1.5_r48 * Real48()).ToBytes(), Bytes{});
  EXPECT_EQ((Real48() / -1.5_r48).ToBytes(), Bytes{});
  EXPECT_EQ(Real48::FromDecimal("-0.0")->ToBytes(), Bytes{});
  EXPECT_EQ(Real48::FromInt(0).ToBytes(), Bytes{});
}

TEST(Real48Bytes, BytesRoundTrip) {
  Operands operands;
  for (int i = 0; i < 2000; ++i) {
    Bytes bytes{};
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(operands.Bits(8));
    if (bytes[0] == 0) bytes[0] = 1;
    EXPECT_EQ(Real48::FromBytes(bytes).ToBytes(), bytes);
  }
}

TEST(Real48Int, ExactForEveryThirtyTwoBitInteger) {
  Operands operands;
  std::vector<std::int32_t> values = {0, 1, -1, std::numeric_limits<std::int32_t>::max(),
                                      std::numeric_limits<std::int32_t>::min()};
  for (int k = 1; k < 31; ++k) {
    const std::int32_t power = std::int32_t{1} << k;
    values.insert(values.end(), {power - 1, power, power + 1, -power + 1, -power, -power - 1});
  }
  for (int i = 0; i < 1000; ++i) values.push_back(static_cast<std::int32_t>(operands.Bits(32)));
  for (const std::int32_t value : values) {
    Mpfr exact;
    mpfr_set_si(exact.get(), value, MPFR_RNDN);
    const Real48 converted = Real48::FromInt(value);
    EXPECT_EQ((Outcome{0, converted}), exact.ToOutcome()) << value;
    EXPECT_EQ(converted.Trunc(), value);
  }
}

// --- Decimal conversion ------------------------------------------------------

TEST(Real48Decimal, Examples) {
  EXPECT_EQ(Real48::FromDecimal("3.4"), FromHex("82 9A 99 99 99 59"));
  EXPECT_EQ(Real48::FromDecimal("-0.5"), -(1.0_r48 / 2.0_r48));
  EXPECT_EQ(Real48::FromDecimal("1e-3"), 1.0_r48 / 1000.0_r48);
  EXPECT_EQ(Real48::FromDecimal("+.25"), 0.25_r48);
  EXPECT_EQ(Real48::FromDecimal("7."), 7.0_r48);
  EXPECT_EQ(Real48::FromDecimal("0.0007E+4"), 7.0_r48);
  EXPECT_EQ(Real48::FromDecimal("000123.4500e0"), 123.45_r48);
  EXPECT_EQ(Real48::FromDecimal("1e0000000000000000000000000003"), 1000.0_r48);
}

TEST(Real48Decimal, RejectsMalformedText) {
  for (const char* text :
       {"",   " ",  "+",   "-",    ".",     "e5",  ".e5", "1e",  "1e+", "1e-", "1.2.3",
        " 1", "1 ", "1,5", "0x10", "1e5.0", "--1", "+-1", "inf", "nan", "1f",  "1\xff"}) {
    EXPECT_EQ(Real48::FromDecimal(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(Real48Decimal, RangeEdges) {
  // 2^-128 is the smallest Real48; half of it and less round to 0, while a
  // little more than half of the gap below it rounds up to it.
  const Real48 smallest = Make(false, 1, kLeading);
  EXPECT_EQ(Real48::FromDecimal("2.93873587705571876992184134305561419454666389193e-39"), smallest);
  EXPECT_EQ(Real48::FromDecimal("1.4e-39"), Real48());
  EXPECT_EQ(Real48::FromDecimal("1e-400"), Real48());
  EXPECT_EQ(Real48::FromDecimal("5e-99999999999999999999999"), Real48());
  EXPECT_EQ(Real48::FromDecimal("0." + std::string(100000, '0') + "1e100002"), 10.0_r48);
  // (2 - 2^-39) x 2^126 is the largest; halfway from it to 2^127 is a tie that
  // rounds up, out of range.
  const Real48 largest = Make(false, 255, kAllOnes);
  EXPECT_EQ(Real48::FromDecimal("170141183460314489226776631181521715200"), largest);
  EXPECT_EQ(Real48::FromDecimal("170141183460391860479231967448702910463"), largest);
  for (const char* text :
       {"170141183460391860479231967448702910464", "1e39", "-1e39", "1e999999999999999999999"}) {
    const Outcome outcome = Attempt([&] { return *Real48::FromDecimal(text); });
    EXPECT_EQ(outcome.error, error::RealOverflow) << text;
  }
  try {
    (void)Real48::FromDecimal("2e38");
    ADD_FAILURE() << "no overflow";
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.number(), error::RealOverflow);
    EXPECT_EQ(failure.unit(), Unit::RealArithmetic);
    EXPECT_EQ(failure.operation(), Operation::Convert);
  }
}

std::string RandomDecimal(Operands& operands) {
  std::string text;
  if (operands.Coin()) text += operands.Coin() ? '-' : '+';
  const auto digits = [&](int count) {
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + operands.Int(0, 9));
  };
  // Lengths up to 300 digits reach past the 160 that are kept exactly.
  const int length = operands.Int(0, 5) == 0 ? operands.Int(100, 300) : operands.Int(1, 25);
  digits(operands.Int(0, length));
  if (operands.Coin() || text.empty() || text == "-" || text == "+") {
    text += '.';
    digits(operands.Int(1, length));
  }
  if (operands.Coin()) {
    text += operands.Coin() ? 'e' : 'E';
    text += std::to_string(operands.Int(-60, 40));
  }
  return text;
}

TEST(Real48Decimal, CorrectlyRoundedAsMpfrReadsIt) {
  Operands operands;
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) texts.push_back(RandomDecimal(operands));
  // Exact halfway cases: 1 + 2^-40 (ties to even, down) and 1 + 3 x 2^-40
  // (up), and just beside them.
  texts.insert(texts.end(),
               {"1.0000000000009094947017729282379150390625",
                "1.00000000000090949470177292823791503906250000000000000000000000000001",
                "1.00000000000090949470177292823791503906249999999999999999999999999999",
                "1.0000000000027284841053187847137451171875", "0.1", "0.3", "1e38", "-1e-39"});
  for (const std::string& text : texts) {
    Mpfr reference;
    ASSERT_EQ(mpfr_set_str(reference.get(), text.c_str(), 10, MPFR_RNDN), 0) << text;
    EXPECT_EQ(Attempt([&] { return *Real48::FromDecimal(text); }), reference.ToOutcome()) << text;
  }
}

// --- + - * / ------------------------------------------------------------------

TEST(Real48Arithmetic, AddAndSubtractAsMpfr) {
  Operands operands;
  for (const auto& [a, b] : OperandPairs(operands, 6000)) {
    ExpectAsReference(kAdd, a, b);
    ExpectAsReference(kSubtract, a, b);
  }
}

TEST(Real48Arithmetic, AdditionTiesGoToEven) {
  Operands operands;
  for (const auto& [a, b] : AdditionTies(operands, 3000)) ExpectAsReference(kAdd, a, b);
  // Concretely: 1 + 2^-40 stays 1; (1 + 2^-39) + 2^-40 goes up to 1 + 2^-38.
  const Real48 half_ulp = Make(false, 129 - 40, kLeading);
  EXPECT_EQ(1.0_r48 + half_ulp, 1.0_r48);
  EXPECT_EQ(Make(false, 129, kLeading + 1) + half_ulp, Make(false, 129, kLeading + 2));
  // Carry into the exponent: (2 - 2^-39) + 2^-40 rounds to 2.
  EXPECT_EQ(Make(false, 129, kAllOnes) + half_ulp, 2.0_r48);
}

TEST(Real48Arithmetic, MultiplyAsMpfr) {
  Operands operands;
  for (const auto& [a, b] : OperandPairs(operands, 5000)) {
    ExpectAsReference(kMultiply, a, b);
  }
  for (const auto& [a, b] : PairsAtTheRangeEnds(operands, 3000, kMultiply)) {
    ExpectAsReference(kMultiply, a, b);
  }
}

TEST(Real48Arithmetic, MultiplicationTiesGoToEven) {
  Operands operands;
  for (const auto& [a, b] : MultiplicationTies(operands, 2000)) ExpectAsReference(kMultiply, a, b);
}

TEST(Real48Arithmetic, MultiplicationJustAboveATieRoundsUp) {
  // (2^39 + 1)(2^39 + 2^38 + t) leaves 2^38 + t in the 39 dropped bits: a tie
  // when t is 0, otherwise just above one, shown only by the lowest bits.
  Operands operands;
  const Real48 b = Make(false, 129, kLeading | 1);
  for (int i = 0; i < 400; ++i) {
    const std::uint64_t t = i == 0 ? 0 : operands.Bits(operands.Int(1, 37));
    const Real48 a = Make(operands.Coin(), operands.Int(90, 170), kLeading | (kLeading >> 1) | t);
    ExpectAsReference(kMultiply, a, b);
  }
}

TEST(Real48Arithmetic, DivideAsMpfr) {
  Operands operands;
  for (const auto& [a, b] : OperandPairs(operands, 5000)) {
    if (b == Real48()) continue;
    ExpectAsReference(kDivide, a, b);
  }
  for (int i = 0; i < 3000; ++i) {
    // Quotients at both ends of the range, and exact quotients of short
    // significands.
    const Real48 a = operands.Real();
    const int target = operands.Coin() ? operands.Int(-2, 3) : operands.Int(252, 257);
    const Real48 b = operands.Real(ExponentOf(a) + 129 - target, ExponentOf(a) + 129 - target);
    ExpectAsReference(kDivide, a, b);
    const std::uint64_t short_significand = kLeading | (operands.Bits(19) << 20);
    const Real48 c = Make(operands.Coin(), operands.Int(100, 150), short_significand);
    const Real48 product = c * Make(false, operands.Int(100, 150), short_significand);
    ExpectAsReference(kDivide, product, c);
    // Powers of two, whose quotients are exact but for the range's ends.
    const Real48 power = Make(operands.Coin(), operands.Int(1, 255), kLeading);
    ExpectAsReference(kDivide, a, power);
  }
}

TEST(Real48Arithmetic, OverflowAndDivisionByZeroThrow) {
  const Real48 largest = Make(false, 255, kAllOnes);
  struct Case {
    std::function<Real48()> operation;
    int number;
    Operation place;
  };
  const Case cases[] = {
      {[&] { return largest + largest; }, error::RealOverflow, Operation::Add},
      {[&] { return largest - -largest; }, error::RealOverflow, Operation::Subtract},
      {[&] { return largest * 2.0_r48; }, error::RealOverflow, Operation::Multiply},
      {[&] { return largest / 0.5_r48; }, error::RealOverflow, Operation::Divide},
      {[&] { return 1.0_r48 / Real48(); }, error::DivisionByZero, Operation::Divide},
      {[&] { return Real48() / Real48(); }, error::DivisionByZero, Operation::Divide},
      {[&] { return Sqrt(-1e-30_r48); }, error::InvalidRealOperation, Operation::SquareRoot},
  };
  for (const Case& c : cases) {
    try {
      (void)c.operation();
      ADD_FAILURE() << "no RunError " << c.number;
    } catch (const RunError& failure) {
      EXPECT_EQ(failure.number(), c.number);
      EXPECT_EQ(failure.unit(), Unit::RealArithmetic);
      EXPECT_EQ(failure.operation(), c.place);
    }
  }
  // Half a last place more than the largest is a tie that rounds up: overflow;
  // less than that rounds back to the largest.
  const Real48 half_ulp = Make(false, 255 - 40, kLeading);
  EXPECT_THROW(largest + half_ulp, RunError);
  EXPECT_EQ(largest + Make(false, 255 - 40, kAllOnes) * 0.5_r48, largest);
}

TEST(Real48Arithmetic, UnderflowGivesZero) {
  const Real48 smallest = Make(false, 1, kLeading);
  EXPECT_EQ(smallest * 0.5_r48, Real48());  // 2^-129: a tie, to the even 0
  // 0.75 x 2^-128 and 2^-128 - 2^-168 need no rounding at all but are below
  // 2^-128: they are 0 too.
  EXPECT_EQ(smallest * 0.75_r48, Real48());
  EXPECT_EQ(smallest * Make(false, 128, kAllOnes), Real48());
  // Slightly above: 2^-128 (1 + 2^-40 - 2^-79) rounds down to 2^-128.
  EXPECT_EQ(Make(false, 1, kLeading + 1) * Make(false, 128, kAllOnes), smallest);
  EXPECT_EQ(smallest / 4.0_r48, Real48());
  EXPECT_EQ(Make(false, 1, kLeading + 1) - smallest, Real48());
  EXPECT_EQ(-smallest * 0.5_r48, Real48());
  EXPECT_EQ((-smallest * 0.5_r48).ToBytes(), Bytes{});
}

// --- Comparisons, negation, truncation -----------------------------------------

TEST(Real48Order, ComparisonsFollowTheSignedValues) {
  Operands operands;
  for (const auto& [a, b] : OperandPairs(operands, 4000)) {
    Mpfr x(a);
    Mpfr y(b);
    const int reference = mpfr_cmp(x.get(), y.get());
    const auto order = a <=> b;
    EXPECT_EQ(order < 0, reference < 0) << Describe(a, b);
    EXPECT_EQ(order > 0, reference > 0) << Describe(a, b);
    EXPECT_EQ(a == b, reference == 0) << Describe(a, b);
  }
  EXPECT_LT(-1.0_r48, Real48());
  EXPECT_LT(Real48(), Make(false, 1, kLeading));
  EXPECT_LT(-2.0_r48, -1.0_r48);
  EXPECT_LT(Make(false, 1, kAllOnes), Make(false, 2, kLeading));
}

TEST(Real48Order, NegationIsExact) {
  Operands operands;
  for (int i = 0; i < 1000; ++i) {
    const Real48 a = operands.Real();
    const Real48 negated = -a;
    EXPECT_EQ(ExponentOf(negated), ExponentOf(a));
    EXPECT_EQ(SignificandOf(negated), SignificandOf(a));
    EXPECT_NE(IsNegative(negated), IsNegative(a));
    EXPECT_EQ(-negated, a);
    EXPECT_EQ(a + negated, Real48());
  }
}

TEST(Real48Trunc, TowardZeroWithinThirtyTwoBits) {
  struct Case {
    Real48 value;
    std::int32_t expected;
  };
  const Real48 just_below_one = Make(false, 128, kAllOnes);
  const Case cases[] = {
      {Real48(), 0},
      {just_below_one, 0},
      {-just_below_one, 0},
      {Make(false, 1, kLeading), 0},
      {1.0_r48, 1},
      {-1.0_r48, -1},
      {2.5_r48, 2},
      {-2.5_r48, -2},
      {3295.99_r48, 3295},
      {-533.398_r48, -533},
      {2147483647.75_r48, 2147483647},
      {-2147483648.75_r48, -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.Trunc(), c.expected) << Describe(c.value);

  for (const Real48 out_of_range :
       {2147483648.0_r48, -2147483649.0_r48, 1e30_r48, Make(true, 255, kAllOnes)}) {
    try {
      (void)out_of_range.Trunc();
      ADD_FAILURE() << "no RunError for " << Describe(out_of_range);
    } catch (const RunError& failure) {
      EXPECT_EQ(failure.number(), error::InvalidRealOperation);
      EXPECT_EQ(failure.unit(), Unit::RealArithmetic);
      EXPECT_EQ(failure.operation(), Operation::Truncate);
    }
  }

  Operands operands;
  for (int i = 0; i < 3000; ++i) {
    const Real48 a = operands.Real(100, 165);
    Mpfr x(a);
    mpfr_trunc(x.get(), x.get());
    const bool fits = mpfr_cmp_si(x.get(), std::numeric_limits<std::int32_t>::min()) >= 0 &&
                      mpfr_cmp_si(x.get(), std::numeric_limits<std::int32_t>::max()) <= 0;
    if (fits) {
      EXPECT_EQ(a.Trunc(), mpfr_get_si(x.get(), MPFR_RNDZ)) << Describe(a);
    } else {
      EXPECT_THROW((void)a.Trunc(), RunError) << Describe(a);
    }
  }
}

// The truncated integer of (x - origin) * scale + offset, or the number of
// the error that stops it.
struct TruncOutcome {
  bool failed = false;
  std::int32_t value = 0;  // the integer, or the error number
  bool operator==(const TruncOutcome&) const = default;
};

TruncOutcome TruncAttempt(const std::function<std::int32_t()>& truncate) {
  try {
    return {false, truncate()};
  } catch (const RunError& failure) {
    return {true, failure.number()};
  }
}

void ExpectTruncOfScaledAsItsSteps(Real48 x, Real48 origin, Real48 scale, Real48 offset) {
  EXPECT_EQ(TruncAttempt([&] { return TruncOfScaled(x, origin, scale, offset); }),
            TruncAttempt([&] { return ((x - origin) * scale + offset).Trunc(); }))
      << Describe(x) << " " << Describe(origin) << " " << Describe(scale) << " "
      << Describe(offset);
}

// The neighbour of a nonzero value one unit of its last place away from zero
// (+1) or toward it (-1).
Real48 Neighbour(Real48 value, int direction) {
  const std::uint64_t significand = SignificandOf(value);
  if (direction < 0 && significand == kLeading)
    return Make(IsNegative(value), ExponentOf(value) - 1, kAllOnes);
  if (direction > 0 && significand == kAllOnes)
    return Make(IsNegative(value), ExponentOf(value) + 1, kLeading);
  return Make(IsNegative(value), ExponentOf(value), direction > 0 ? significand + 1 : significand - 1);
}

TEST(Real48Trunc, OfAScaledValueAsItsThreeRoundedSteps) {
  Operands operands;
  for (int i = 0; i < 20000; ++i) {
    // Magnitudes of page coordinates, and wider.
    const Real48 origin = operands.Real(110, 150);
    const Real48 scale = operands.Real(100, 160);
    const Real48 offset = operands.Coin() ? Real48() : operands.Real(110, 145);
    const Real48 x = operands.Real(110, 150);
    ExpectTruncOfScaledAsItsSteps(x, origin, scale, offset);
    // An x whose sum lands on an integer, and its neighbours: the sums
    // closest to where the truncation changes.
    const Real48 target = Real48::FromInt(operands.Int(-4000, 4000));
    Real48 near = origin + (target - offset) / scale;
    for (int step = 0; step < 3 && near != Real48(); ++step) near = Neighbour(near, -1);
    for (int step = 0; step < 7 && near != Real48(); ++step) {
      ExpectTruncOfScaledAsItsSteps(near, origin, scale, offset);
      near = Neighbour(near, 1);
    }
  }
  // Exact values: the origin itself, integers, zero, sums that round to
  // zero, a tie of the addition.
  ExpectTruncOfScaledAsItsSteps(5.25_r48, 5.25_r48, 3.0_r48, 7.0_r48);
  ExpectTruncOfScaledAsItsSteps(5.25_r48, 5.25_r48, 3.0_r48, Real48());
  ExpectTruncOfScaledAsItsSteps(4.0_r48, 1.0_r48, -2.0_r48, 6.0_r48);
  ExpectTruncOfScaledAsItsSteps(Make(false, 2, kLeading), Real48(), Make(false, 2, kLeading),
                                Real48());
  ExpectTruncOfScaledAsItsSteps(Make(false, 168, kLeading + 1), Real48(), 0.5_r48, Real48());
  // Failures as the steps fail: overflow, and a sum beyond 32 bits.
  ExpectTruncOfScaledAsItsSteps(Make(false, 255, kAllOnes), Make(true, 255, kAllOnes), 1.0_r48,
                                Real48());
  ExpectTruncOfScaledAsItsSteps(1e20_r48, Real48(), 1e20_r48, 1.0_r48);
  ExpectTruncOfScaledAsItsSteps(3e9_r48, 1.0_r48, 1.0_r48, Real48());
  ExpectTruncOfScaledAsItsSteps(-1e9_r48, Real48(), 3.0_r48, 0.5_r48);
}

// --- Square root ------------------------------------------------------------------

TEST(Real48Sqrt, AsMpfr) {
  Operands operands;
  std::vector<Real48> values = {Real48(),
                                Make(false, 1, kLeading),
                                Make(false, 1, kAllOnes),
                                Make(false, 2, kLeading),
                                Make(false, 255, kAllOnes),
                                Make(false, 254, kAllOnes)};
  for (int i = 0; i < 8000; ++i) values.push_back(operands.Real());
  for (int i = 0; i < 2000; ++i) {
    // Squares of 20-bit numbers and their neighbours: exact roots and roots
    // just beside a Real48.
    const Real48 root = Make(false, operands.Int(65, 191), kLeading | (operands.Bits(19) << 20));
    const Real48 square = root * root;
    values.insert(values.end(), {square, Make(false, ExponentOf(square), SignificandOf(square) + 1),
                                 Make(false, ExponentOf(square), SignificandOf(square) - 1)});
  }
  // Roots whose 53-bit IEEE value is a midpoint, where the integer kernel
  // decides: about one in 2^13.
  for (int found = 0; found < 30;) {
    const Real48 value = Make(false, operands.Int(1, 255), operands.Significand());
    if (!IsMidpoint(std::sqrt(real48_detail::DoubleOf(FormOf(value))))) continue;
    values.push_back(value);
    ++found;
  }
  for (Real48 value : values) {
    if (value < Real48()) value = -value;
    ExpectAsReference(
        mpfr_sqrt, [](Real48 x) { return Sqrt(x); }, value);
    EXPECT_EQ(Attempt([&] { return Sqrt(value); }),
              Attempt([&] { return RealOf(real48_detail::SquareRootForm(FormOf(value))); }))
        << Describe(value) << " (kernel)";
  }
  EXPECT_EQ(Sqrt(4.0_r48), 2.0_r48);
  EXPECT_EQ(Sqrt(2.25_r48), 1.5_r48);
}

// --- Sin, Cos, ArcTan ---------------------------------------------------------------

TEST(Real48Trigonometry, ViewRotationOfTheReferenceScene) {
  const Real48 radians_per_degree = ArcTan(1.0_r48) / 45.0_r48;
  EXPECT_EQ(radians_per_degree, FromHex("7B 95 12 35 FA 0E"));
  EXPECT_EQ(Cos(20.0_r48 * radians_per_degree), FromHex("80 91 12 B2 8F 70"));
  EXPECT_EQ(Sin(20.0_r48 * radians_per_degree), FromHex("7F 50 A4 43 1D 2F"));
  EXPECT_EQ(Cos(30.0_r48 * radians_per_degree), FromHex("80 C2 42 D7 B3 5D"));
  EXPECT_EQ(Sin(30.0_r48 * radians_per_degree), FromHex("80 00 00 00 00 00"));
  // The lattice steps of the same scene.
  EXPECT_EQ((101.0_r48 - 1.0_r48) / Real48::FromInt(102), FromHex("80 FB FA FA FA 7A"));
  EXPECT_EQ((133.0_r48 - 1.0_r48) / Real48::FromInt(134), FromHex("80 82 CA D9 2D 7C"));
}

// The Real48 values nearest to k pi/2 and their neighbours: the arguments
// whose sine or cosine nearly vanishes, plus the numerators of the continued
// fraction convergents p/q of pi/2 (p within 40 bits), the hardest such
// arguments for the argument reduction.
std::vector<Real48> NearQuarterTurns(Operands& operands) {
  std::vector<Real48> values;
  const auto add_with_neighbours = [&](Real48 centre) {
    values.push_back(centre);
    for (const std::uint64_t step : {std::uint64_t{1}, std::uint64_t{2}}) {
      const std::uint64_t significand = SignificandOf(centre);
      if (significand + step <= kAllOnes) {
        values.push_back(Make(IsNegative(centre), ExponentOf(centre), significand + step));
      }
      if (significand - step >= kLeading) {
        values.push_back(Make(IsNegative(centre), ExponentOf(centre), significand - step));
      }
    }
  };
  Mpfr half_pi(400);
  mpfr_const_pi(half_pi.get(), MPFR_RNDN);
  mpfr_div_2ui(half_pi.get(), half_pi.get(), 1, MPFR_RNDN);
  for (int i = 0; i < 300; ++i) {
    const unsigned long k =
        i < 100 ? static_cast<unsigned long>(i + 1) : static_cast<unsigned long>(operands.Bits(40));
    Mpfr multiple;
    mpfr_mul_ui(multiple.get(), half_pi.get(), k, MPFR_RNDN);
    if (operands.Coin()) mpfr_neg(multiple.get(), multiple.get(), MPFR_RNDN);
    add_with_neighbours(multiple.ToOutcome().value);
  }
  // Continued fraction of pi/2: p(n) = a(n) p(n-1) + p(n-2).
  Mpfr rest(400);
  mpfr_set(rest.get(), half_pi.get(), MPFR_RNDN);
  std::uint64_t p_before = 1;
  std::uint64_t p_before_that = 0;
  for (int n = 0; n < 40; ++n) {
    const std::uint64_t a = mpfr_get_uj(rest.get(), MPFR_RNDD);
    const std::uint64_t p = a * p_before + p_before_that;
    if (p > kAllOnes) break;
    if (p != 0) add_with_neighbours(Real48::FromDecimal(std::to_string(p)).value());
    p_before_that = p_before;
    p_before = p;
    mpfr_sub_ui(rest.get(), rest.get(), static_cast<unsigned long>(a), MPFR_RNDN);
    mpfr_ui_div(rest.get(), 1, rest.get(), MPFR_RNDN);
  }
  return values;
}

std::vector<Real48> TrigonometryArguments(Operands& operands) {
  std::vector<Real48> values = {Real48(),
                                1.0_r48,
                                -1.0_r48,
                                Make(false, 1, kLeading),
                                Make(false, 255, kAllOnes),
                                Make(true, 255, kAllOnes)};
  for (int i = 0; i < 1500; ++i) values.push_back(operands.Real(100, 133));  // up to about 16
  for (int i = 0; i < 600; ++i) values.push_back(operands.Real(100, 115));   // around 2^-21
  for (int i = 0; i < 600; ++i) values.push_back(operands.Real());           // any exponent
  for (int i = 0; i < 300; ++i) values.push_back(operands.Real(126, 131));   // around 1
  const std::vector<Real48> near = NearQuarterTurns(operands);
  values.insert(values.end(), near.begin(), near.end());
  return values;
}

TEST(Real48Trigonometry, SinCosAndArcTanAsMpfr) {
  Operands operands;
  for (const Real48 value : TrigonometryArguments(operands)) {
    ExpectAsReference(
        mpfr_sin, [](Real48 x) { return Sin(x); }, value);
    ExpectAsReference(
        mpfr_cos, [](Real48 x) { return Cos(x); }, value);
    ExpectAsReference(
        mpfr_atan, [](Real48 x) { return ArcTan(x); }, value);
  }
}

TEST(Real48Trigonometry, SmallArgumentsAndSymmetry) {
  const Real48 tiny = Make(false, 107, kAllOnes);  // just below 2^-21
  EXPECT_EQ(Sin(tiny), tiny);
  EXPECT_EQ(ArcTan(-tiny), -tiny);
  EXPECT_EQ(Cos(tiny), 1.0_r48);
  EXPECT_EQ(Sin(Real48()), Real48());
  EXPECT_EQ(Cos(Real48()), 1.0_r48);
  EXPECT_EQ(ArcTan(Real48()), Real48());
  Operands operands;
  for (int i = 0; i < 200; ++i) {
    const Real48 a = operands.Real(100, 140);
    EXPECT_EQ(Sin(-a), -Sin(a)) << Describe(a);
    EXPECT_EQ(Cos(-a), Cos(a)) << Describe(a);
    EXPECT_EQ(ArcTan(-a), -ArcTan(a)) << Describe(a);
  }
}

// --- The fast path and the integer kernels ---------------------------------------

TEST(Real48FastPath, EveryRealAndEveryMidpointIsADouble) {
  Operands operands;
  for (int i = 0; i < 3000; ++i) {
    const Real48 a = operands.Real();
    const double value = real48_detail::DoubleOf(FormOf(a));
    Mpfr exact(a);
    EXPECT_EQ(mpfr_cmp_d(exact.get(), value), 0) << Describe(a);
    EXPECT_EQ(real48_detail::FormOf(value), FormOf(a)) << Describe(a);
    EXPECT_FALSE(IsMidpoint(value)) << Describe(a);
    // Half a last place away from a Real48 is a midpoint, and a double.
    const double half_place = std::ldexp(value < 0 ? -1.0 : 1.0, ExponentOf(a) - 129 - 40);
    EXPECT_TRUE(IsMidpoint(value + half_place)) << Describe(a);
    EXPECT_EQ(value + half_place - value, half_place) << Describe(a);
  }
  EXPECT_EQ(real48_detail::DoubleOf(0), 0.0);
  EXPECT_EQ(real48_detail::FormOf(-0.0), 0u);
}

// The operands the fast path is checked on: uniform, close exponents and
// cancellation, results at both ends of the range, exact ties, midpoints of
// the IEEE result, and specials against each other.
std::vector<std::pair<Real48, Real48>> FastPathOperands(Operands& operands, int count) {
  std::vector<std::pair<Real48, Real48>> pairs = OperandPairs(operands, count);
  const auto append = [&](const std::vector<std::pair<Real48, Real48>>& more) {
    pairs.insert(pairs.end(), more.begin(), more.end());
  };
  append(AdditionTies(operands, count / 10));
  append(MultiplicationTies(operands, count / 10));
  append(PairsAtTheRangeEnds(operands, count / 10, kMultiply));
  append(PairsAtTheRangeEnds(operands, count / 10, kDivide));
  for (const Arithmetic* operation : kArithmetic) {
    append(PairsOnAMidpoint(operands, count / 1000, *operation));
  }
  const Real48 specials[] = {Real48(),
                             1.0_r48,
                             -1.0_r48,
                             Make(false, 1, kLeading),
                             Make(true, 1, kAllOnes),
                             Make(false, 2, kLeading),
                             Make(false, 255, kAllOnes),
                             Make(true, 255, kLeading),
                             Make(false, 129 - 40, kLeading)};
  for (const Real48 a : specials) {
    for (const Real48 b : specials) pairs.emplace_back(a, b);
  }
  return pairs;
}

// The first few disagreements of the program's + - * / with the integer
// kernels, as failures.
void ExpectFastPathAsKernels(const std::vector<std::pair<Real48, Real48>>& pairs) {
  int failures = 0;
  for (const auto& [a, b] : pairs) {
    for (const Arithmetic* operation : kArithmetic) {
      const Outcome program = ByProgram(*operation, a, b);
      const Outcome kernel = ByKernel(*operation, a, b);
      if (program == kernel) continue;
      ADD_FAILURE() << Describe(a, *operation, b) << ": " << testing::PrintToString(program)
                    << ", the kernel " << testing::PrintToString(kernel);
      if (++failures == 10) return;
    }
  }
}

TEST(Real48FastPath, AsTheIntegerKernels) {
  Operands operands;
  ExpectFastPathAsKernels(FastPathOperands(operands, 40000));
}

// Some 10^8 operations; not run by default (--gtest_also_run_disabled_tests).
TEST(Real48FastPath, DISABLED_AsTheIntegerKernelsAtLength) {
  Operands operands;
  for (int batch = 0; batch < 250 && !HasFailure(); ++batch) {
    ExpectFastPathAsKernels(FastPathOperands(operands, 100000));
  }
}

}  // namespace
}  // namespace tamblo
