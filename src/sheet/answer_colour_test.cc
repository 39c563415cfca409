/*
 * Checks the colour lookup against a list of accepted and refused texts, then against the table of
 * names itself.
 */
#include "sheet/answer_colour.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace tamblo {
namespace {

TEST(AnswerColour, NamesAndHexTripletsAndNothingElse) {
  struct Case {
    std::string_view text;
    std::optional<InkColour> colour;
  };
  const Case cases[] = {
      {"red", InkColour{0xFF, 0, 0}},
      {"green", InkColour{0, 0x80, 0}},
      {"#1a2B3c", InkColour{0x1A, 0x2B, 0x3C}},
      {"#000000", InkColour{0, 0, 0}},
      {"Red", std::nullopt},  // the caller lowers the case of a name
      {"rainbow", std::nullopt},
      {"#12345", std::nullopt},
      {"#1234567", std::nullopt},
      {"#12345G", std::nullopt},
      {"123456", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(AnswerColourNamed(c.text), c.colour) << c.text;
  // Every name must come back with its own row's colour; a name entered twice with different
  // colours would fail here, since the lookup stops at the first match.
  for (const auto& [name, colour] : kAnswerColourNames) {
    EXPECT_EQ(AnswerColourNamed(name), colour) << name;
  }
}

}  // namespace
}  // namespace tamblo
