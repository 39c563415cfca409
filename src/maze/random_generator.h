// The seeded random generator: the maze's only source of chance.
//
// An additive generator over eight cells that hold the most recent values,
// cell 1 the oldest and cell 8 the newest. Each step drops the oldest value and
// appends the sum of all eight folded into 1..29. The seed text fills the
// cells, so one seed always gives one stream of digits, on every machine: there
// is no clock, no environment and no hidden state, only the GeneratorCells
// value the caller owns and passes in.
//
// Guarantees: every cell always holds 1..29 (the only way to fill the cells is
// the empty-seed state or SeedRandom), NextRandomDigit returns 1..29 and
// RandomInteger 871..25259.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tamblo {

inline constexpr int kGeneratorCellCount = 8;
// A seed text counts at most one character per cell.
inline constexpr int kSeedLength = kGeneratorCellCount;
// How many digits one RandomInteger draws, the first the most significant.
inline constexpr int kRandomIntegerDigits = 3;

class GeneratorCells {
 public:
  // values()[0] is cell 1, the oldest; values()[7] is cell 8, the newest.
  using Values = std::array<std::int16_t, kGeneratorCellCount>;

  // The state the empty seed gives: all eight cells 19.
  GeneratorCells() noexcept;

  const Values& values() const noexcept { return values_; }

  friend bool operator==(const GeneratorCells&, const GeneratorCells&) = default;

 private:
  friend GeneratorCells SeedRandom(std::string_view seed_text) noexcept;
  friend std::int16_t NextRandomDigit(GeneratorCells& cells) noexcept;

  Values values_;
};

// The value 1..29 that a seed character contributes: ((code - 1) mod 29) + 1,
// so space gives 3, 'A' 7, 'a' 10, ':' 29 and ';' 1. Codes 1..255 agree with
// subtracting 29 until the value is 29 or less; code 0, which the console never
// delivers, gives 29 rather than 0 so that no cell can leave 1..29.
std::int16_t SeedCharacterValue(unsigned char code) noexcept;

// The part of a seed text that counts: its first kSeedLength characters. A
// seed is cut here and nowhere else, whoever hands it in and however long
// the line it came from.
std::string_view CountedSeed(std::string_view seed_text) noexcept;

// The cells for a seed text: the values of the characters of its
// CountedSeed fill the last cells in order (the last character in cell 8),
// and cells left over hold 19.
GeneratorCells SeedRandom(std::string_view seed_text) noexcept;

// One step: returns the new cell 8, 1..29.
std::int16_t NextRandomDigit(GeneratorCells& cells) noexcept;

// Three digits read as a number in base 29, the first the most significant:
// 871..25259, so always positive and within 16 bits.
std::int16_t RandomInteger(GeneratorCells& cells) noexcept;

}  // namespace tamblo
