#include "sheet/sheet_words.h"

#include <string>

namespace tamblo {
namespace {

constexpr double kLabelLeft = 150.0;
constexpr double kLabelBaseline = 110.0;  // within the box

const char* KindName(PageKind kind) {
  switch (kind) {
    case PageKind::kPuzzle:
      return "Maze";
    case PageKind::kAnswer:
      return "Answer";
    case PageKind::kPlanPuzzle:
      return "Plan maze";
    case PageKind::kPlan:
      return "Plan answer";
  }
  return "Page";
}

// A byte outside printable ASCII as \xNN.
void AppendHexByte(std::string& text, unsigned char byte) {
  constexpr const char* kHex = "0123456789ABCDEF";
  text += "\\x";
  text += kHex[byte >> 4];
  text += kHex[byte & 15];
}

bool IsPrintable(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; }

}  // namespace

// The label's box ends above the marks' room.
static_assert(kLabelTop + kLabelRows <= kDoorRoom.top);

std::string QuotedSeed(std::string_view seed) {
  std::string quoted = "\"";
  for (const char c : seed) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (!IsPrintable(byte)) {
      AppendHexByte(quoted, byte);
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string ShownSeed(std::string_view seed) {
  std::string shown;
  for (const char c : seed) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsPrintable(byte)) {
      shown += c;
    } else {
      AppendHexByte(shown, byte);
    }
  }
  // Quotes only where the seed's ends could not be seen without them.
  if (seed.empty() || seed.find(' ') != std::string_view::npos) return "\"" + shown + "\"";
  return shown;
}

std::string LabelText(PageKind kind, int number, std::string_view seed, const SceneChoice& choice) {
  std::string text = std::string(KindName(kind)) + " " + std::to_string(number) + " \u00B7 seed " +
                     ShownSeed(seed);
  if (choice.size != kProgramMazeSize) {
    text +=
        " \u00B7 " + std::to_string(choice.size.columns) + " x " + std::to_string(choice.size.rows);
  }
  if (!IsPlanKind(kind) && choice.elevation != kProgramElevation) {
    text += " \u00B7 " + std::to_string(choice.elevation) + "\u00B0";
  }
  return text;
}

SheetText ProgramLabel(const std::string& text) {
  return {
      .text = text, .left = kLabelLeft, .baseline = kLabelTop + kLabelBaseline, .size = kTextDots};
}

SheetText WordWithInkAt(const std::string& word, PageDot corner, const SheetFont& font) {
  const TextInk ink = font.InkOf(word, kTextDots);
  return {.text = word,
          .left = static_cast<double>(corner.column - ink.left),
          .baseline = static_cast<double>(corner.row - ink.top),
          .size = kTextDots};
}

SheetText WordAtMark(const std::string& word, const DoorMark& mark, const SheetFont& font) {
  const TextInk ink = font.InkOf(word, kTextDots);
  return WordWithInkAt(word, WordTopLeft(mark, ink.width, ink.height), font);
}

}  // namespace tamblo
