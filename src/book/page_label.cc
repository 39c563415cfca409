/*
 * Builds the label words of a page and turns words into dots that can be laid over a picture.
 * LabelText joins kind, number, seed and any scene choices that differ from the program's into one
 * line. A PageText sets its text into dots once, when constructed; Paint and IsBlack then only
 * read those dots, in page coordinates.
 */
#include "book/page_label.h"

#include <algorithm>
#include <string>

#include "book/picture_page.h"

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

// Space counts as printable, so ShownSeed needs its quotes to make a leading or trailing one
// visible.
bool IsPrintable(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; }

}  // namespace

// The label's box ends above the marks' room.
static_assert(kLabelTop + kLabelRows <= kDoorRoom.top);

// Unlike ShownSeed, this quotes every seed and escapes quotes and backslashes, so a typed
// backslash differs from the start of a \xNN byte.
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
  // Columns come first: 12 columns by 9 rows adds "12 x 9".
  if (choice.size != kProgramMazeSize) {
    text +=
        " \u00B7 " + std::to_string(choice.size.columns) + " x " + std::to_string(choice.size.rows);
  }
  if (choice.elevation != kProgramElevation) {
    text += " \u00B7 " + std::to_string(choice.elevation) + "\u00B0";
  }
  return text;
}

PageText::Ink PageText::InkOf(const std::string& text) { return InkOfText(text, kTextDots); }

// Places the ink, not the text's origin, at top_left. With ink.left 3 and ink.top -40, a corner at
// column 100, row 200 gives left 97 and baseline 240.
PageText::PageText(const std::string& text, PageDot top_left)
    : PageText([&] {
        const Ink ink = InkOf(text);
        return SheetText{.text = text,
                         .left = static_cast<double>(top_left.column - ink.left),
                         .baseline = static_cast<double>(top_left.row - ink.top),
                         .size = kTextDots};
      }()) {}

PageText::PageText(const SheetText& text) : text_(text), dots_(SetText(text)) {}

void PageText::Paint(BandBuffer& band) const {
  // Both ends are inclusive page rows. Text on rows 90 to 130 in a band of 100 to 199 paints 100
  // to 130; without overlap, first exceeds last and nothing is painted.
  const std::int32_t first = std::max<std::int32_t>(dots_.top, band.BandStart());
  const std::int32_t last =
      std::min<std::int32_t>(dots_.top + dots_.dots.height() - 1, band.BandEnd());
  for (std::int32_t y = first; y <= last; ++y) {
    OrDotsInto(band.RowOfPage(y), kLastPageColumn + 1, dots_.left, dots_.dots.RowAt(y - dots_.top));
  }
}

bool PageText::IsBlack(std::int32_t x, std::int32_t y) const {
  const std::int32_t column = x - dots_.left;
  const std::int32_t row = y - dots_.top;
  // Dots outside the text's bitmap are white, so callers may ask about any page position.
  if (column < 0 || row < 0 || column >= dots_.dots.width() || row >= dots_.dots.height()) {
    return false;
  }
  return dots_.dots.IsBlack(column, row);
}

PageLabel::PageLabel(const std::string& text)
    : PageText(SheetText{.text = text,
                         .left = kLabelLeft,
                         .baseline = kLabelTop + kLabelBaseline,
                         .size = kTextDots}) {}

// The ink is measured at the size the constructor uses, so the room WordTopLeft allows for matches
// what is painted.
PageText DoorWord(const std::string& word, const DoorMark& mark) {
  const PageText::Ink ink = PageText::InkOf(word);
  return PageText(word, WordTopLeft(mark, ink.width, ink.height));
}

}  // namespace tamblo
