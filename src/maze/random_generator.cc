#include "maze/random_generator.h"

#include <cstddef>

namespace tamblo {
namespace {

constexpr int kDigitRange = 29;  // digits run 1..29
constexpr std::int16_t kUnseededCell = 19;

// Folds a value of 1..2 x kDigitRange into 1..kDigitRange. A value of exactly
// kDigitRange stays as it is: 0 is never a digit.
constexpr int FoldIntoDigitRange(int value) {
  return value > kDigitRange ? value - kDigitRange : value;
}

}  // namespace

GeneratorCells::GeneratorCells() noexcept { values_.fill(kUnseededCell); }

std::int16_t SeedCharacterValue(unsigned char code) noexcept {
  return static_cast<std::int16_t>((code + kDigitRange - 1) % kDigitRange + 1);
}

std::string_view CountedSeed(std::string_view seed_text) noexcept {
  return seed_text.substr(0, static_cast<std::size_t>(kSeedLength));
}

GeneratorCells SeedRandom(std::string_view seed_text) noexcept {
  const std::string_view counted = CountedSeed(seed_text);
  GeneratorCells cells;
  // The seed's characters go to the newest cells, so a short seed leaves the
  // oldest ones at 19.
  std::size_t cell = cells.values_.size() - counted.size();
  for (const char character : counted) {
    cells.values_[cell++] = SeedCharacterValue(static_cast<unsigned char>(character));
  }
  return cells;
}

std::int16_t NextRandomDigit(GeneratorCells& cells) noexcept {
  GeneratorCells::Values& values = cells.values_;
  // The sum is folded after every addition, so it never exceeds 2 x 29 and the
  // result does not depend on the width of the arithmetic.
  int sum = values[0];
  for (std::size_t cell = 1; cell < values.size(); ++cell) {
    values[cell - 1] = values[cell];
    sum = FoldIntoDigitRange(sum + values[cell - 1]);
  }
  const auto digit = static_cast<std::int16_t>(sum);
  values.back() = digit;
  return digit;
}

std::int16_t RandomInteger(GeneratorCells& cells) noexcept {
  int number = 0;
  for (int digit = 0; digit < kRandomIntegerDigits; ++digit) {
    number = number * kDigitRange + NextRandomDigit(cells);
  }
  return static_cast<std::int16_t>(number);
}

}  // namespace tamblo
