/*
 * Turns a colour's text into its ink, trying the table of names first and the hex form second.
 */
#include "sheet/answer_colour.h"

namespace tamblo {
namespace {

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// Two hex digits as one byte.
std::optional<std::uint8_t> HexByte(std::string_view two) {
  const std::optional<int> high = HexDigit(two[0]);
  const std::optional<int> low = HexDigit(two[1]);
  if (!high || !low) return std::nullopt;
  // Each digit is 0 to 15, so the sum is at most 15 * 16 + 15 = 255 and the cast loses nothing.
  return static_cast<std::uint8_t>(*high * 16 + *low);
}

}  // namespace

std::optional<InkColour> AnswerColourNamed(std::string_view text) {
  for (const auto& [name, colour] : kAnswerColourNames) {
    if (name == text) return colour;
  }
  // The exact length is checked before any slicing, so each substr below holds two characters,
  // which HexByte indexes without a check of its own.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  const std::optional<std::uint8_t> red = HexByte(text.substr(1, 2));
  const std::optional<std::uint8_t> green = HexByte(text.substr(3, 2));
  const std::optional<std::uint8_t> blue = HexByte(text.substr(5, 2));
  if (!red || !green || !blue) return std::nullopt;
  return InkColour{*red, *green, *blue};
}

}  // namespace tamblo
