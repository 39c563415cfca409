// The answer line's colour: the ink a book's answer line may be printed in
// where the output has colours (the PDF and the PNG; the PCL page is all
// black dots), so that a child tells the line from the walls at a glance.
//
// A colour is named as CSS names it, from a small set of strong inks that
// show on white paper (kAnswerColourNames), or written #RRGGBB in hex
// digits of either case. Nothing else is a colour.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace tamblo {

struct InkColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const InkColour&, const InkColour&) = default;
};

// The names, with CSS's values for them.
inline constexpr std::array<std::pair<std::string_view, InkColour>, 10> kAnswerColourNames = {{
    {"red", {0xFF, 0x00, 0x00}},
    {"blue", {0x00, 0x00, 0xFF}},
    {"green", {0x00, 0x80, 0x00}},
    {"orange", {0xFF, 0xA5, 0x00}},
    {"purple", {0x80, 0x00, 0x80}},
    {"magenta", {0xFF, 0x00, 0xFF}},
    {"teal", {0x00, 0x80, 0x80}},
    {"brown", {0xA5, 0x2A, 0x2A}},
    {"grey", {0x80, 0x80, 0x80}},
    {"black", {0x00, 0x00, 0x00}},
}};

// The colour a name (lower case, as the table spells it) or #RRGGBB gives;
// nothing for any other text.
std::optional<InkColour> AnswerColourNamed(std::string_view text);

}  // namespace tamblo
