#include "maze/random_generator.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tamblo {
namespace {

using Values = GeneratorCells::Values;

std::vector<int> Digits(GeneratorCells& cells, int count) {
  std::vector<int> digits;
  for (int i = 0; i < count; ++i) digits.push_back(NextRandomDigit(cells));
  return digits;
}

TEST(SeedRandomTest, AbcWorkedExample) {
  GeneratorCells cells = SeedRandom("abc");
  EXPECT_EQ(cells.values(), (Values{19, 19, 19, 19, 19, 10, 11, 12}));

  EXPECT_EQ(NextRandomDigit(cells), 12);
  EXPECT_EQ(cells.values(), (Values{19, 19, 19, 19, 10, 11, 12, 12}));

  Digits(cells, 9);
  EXPECT_EQ(cells.values(), (Values{20, 21, 23, 27, 15, 19, 26, 11}));

  GeneratorCells fresh = SeedRandom("abc");
  EXPECT_EQ(Digits(fresh, 10), (std::vector<int>{12, 5, 20, 21, 23, 27, 15, 19, 26, 11}));
}

TEST(SeedRandomTest, EmptySeedWorkedExample) {
  GeneratorCells cells = SeedRandom("");
  EXPECT_EQ(cells.values(), (Values{19, 19, 19, 19, 19, 19, 19, 19}));
  EXPECT_EQ(cells, GeneratorCells());
  // The third digit is a sum of exactly 29, which is kept and not folded to 0.
  EXPECT_EQ(Digits(cells, 10), (std::vector<int>{7, 24, 29, 10, 1, 12, 5, 20, 21, 6}));
}

TEST(SeedRandomTest, CharacterValues) {
  const struct {
    unsigned char code;
    int value;
  } cases[] = {{' ', 3}, {'A', 7}, {'a', 10}, {':', 29}, {';', 1}, {255, 23}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(SeedCharacterValue(c.code), c.value);
    // A one-character seed puts its value in cell 8 and 19 everywhere else.
    const GeneratorCells cells = SeedRandom(std::string(1, static_cast<char>(c.code)));
    EXPECT_EQ(cells.values(),
              (Values{19, 19, 19, 19, 19, 19, 19, static_cast<std::int16_t>(c.value)}));
  }
}

TEST(SeedRandomTest, EveryByteValueStaysInDigitRange) {
  // The console delivers only codes 32..255, but no byte, control codes and 0
  // included, may put a cell outside 1..29.
  for (int code = 0; code <= 255; ++code) {
    SCOPED_TRACE(code);
    int expected = code;
    while (expected > 29) expected -= 29;
    if (code == 0) expected = 29;
    EXPECT_EQ(SeedCharacterValue(static_cast<unsigned char>(code)), expected);
  }
}

TEST(SeedRandomTest, CharactersFillTheNewestCellsInOrder) {
  EXPECT_EQ(SeedRandom("AB").values(), (Values{19, 19, 19, 19, 19, 19, 7, 8}));
  // Eight characters leave no cell at 19.
  EXPECT_EQ(SeedRandom("abcdefgh").values(), (Values{10, 11, 12, 13, 14, 15, 16, 17}));
  // Characters beyond the eighth do not count.
  EXPECT_EQ(SeedRandom("abcdefghij"), SeedRandom("abcdefgh"));
  // Codes congruent modulo 29 seed identically.
  EXPECT_EQ(SeedRandom("a"), SeedRandom("~"));
}

TEST(CountedSeedTest, IsTheFirstEightBytesOfTheText) {
  struct Case {
    std::string_view text;
    std::string_view counted;
  };
  for (const Case& c : {Case{"", ""}, Case{"abc", "abc"}, Case{"Maze1234", "Maze1234"},
                        Case{"Maze12345678", "Maze1234"},
                        // A byte is a character, also within a UTF-8 sequence.
                        Case{"caf\xC3\xA9\xC3\xA9\xC3\xA9", "caf\xC3\xA9\xC3\xA9\xC3"}}) {
    EXPECT_EQ(CountedSeed(c.text), c.counted) << c.text;
  }
}

TEST(RandomIntegerTest, WorkedExamples) {
  GeneratorCells abc = SeedRandom("abc");
  EXPECT_EQ(RandomInteger(abc), 10257);  // digits 12, 5, 20
  EXPECT_EQ(RandomInteger(abc), 18355);  // digits 21, 23, 27
  EXPECT_EQ(NextRandomDigit(abc), 15);

  GeneratorCells empty = SeedRandom("");
  EXPECT_EQ(RandomInteger(empty), 6612);
  EXPECT_EQ(RandomInteger(empty), 8451);
}

TEST(RandomIntegerTest, IsThreeDigitsInBase29WithinBounds) {
  // Long streams from many seeds: every draw is the base-29 number of the three
  // digits a parallel stream yields, and so stays within 871..25259.
  for (int code = 32; code <= 255; ++code) {
    SCOPED_TRACE(code);
    GeneratorCells digits = SeedRandom(std::string(3, static_cast<char>(code)));
    GeneratorCells integers = digits;
    for (int draw = 0; draw < 200; ++draw) {
      const int d1 = NextRandomDigit(digits);
      const int d2 = NextRandomDigit(digits);
      const int d3 = NextRandomDigit(digits);
      for (const int d : {d1, d2, d3}) {
        ASSERT_GE(d, 1);
        ASSERT_LE(d, 29);
      }
      const int value = RandomInteger(integers);
      ASSERT_EQ(value, (d1 * 29 + d2) * 29 + d3);
      ASSERT_GE(value, 871);
      ASSERT_LE(value, 25259);
    }
  }
}

}  // namespace
}  // namespace tamblo
