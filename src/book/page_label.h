// The words of a book page: the label in the top margin, so that puzzles,
// answers and plans can be matched and any maze printed again, and the
// words Start and Finish beside their arrows (page/door_marks.h).
//
// Every word is set as image/sheet_text.h sets words, in DejaVu Sans 64
// dots high, and laid into each band over whatever the band holds, black
// dots only; each keeps the SheetText it was set from, which a PDF shows as
// text instead of dots. The label's box is page rows
// kLabelTop to kLabelTop + kLabelRows - 1, well above the program's picture
// (no maze reaches row 700 there); a word's box is its ink, placed at its
// mark.
//
// Texts: "Maze 3 · seed abc", "Answer 3 · ...", "Plan maze 3 · ...",
// "Plan answer 3 · ...", and after the seed the size and the elevation
// where they are not the program's: "Maze 3 · seed abc · 12 x 9 · 60°".
// The seed appears as typed: in quotes only where they are needed to show
// where it begins and ends (an empty seed, a seed with a space), every
// printable ASCII character as itself, and every other byte as \xNN, which
// the README tells how to type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "book/picture_page.h"
#include "image/page_image.h"
#include "image/sheet_text.h"
#include "page/door_marks.h"
#include "page/page_scene.h"
#include "raster/band_buffer.h"

namespace tamblo {

inline constexpr std::int32_t kLabelTop = 60;
inline constexpr std::int32_t kLabelRows = 160;

// "abc" -> "abc", "a b" -> "\"a b\"", "" -> "\"\"", "a\xE9" -> "a\\xE9".
std::string ShownSeed(std::string_view seed);
// The seed as messages quote it, every byte unambiguous: "abc" ->
// "\"abc\"", "a\"\xE9" -> "\"a\\\"\\xE9\"".
std::string QuotedSeed(std::string_view seed);
// "Answer 3 · seed abc · 12 x 9 · 60°" (the dot is U+00B7 and the degree
// sign U+00B0, in UTF-8).
std::string LabelText(PageKind kind, int number, std::string_view seed,
                      const SceneChoice& choice = {});

inline constexpr const char* kStartWord = "Start";
inline constexpr const char* kFinishWord = "Finish";

// The size the words of a page are set in: about 15 points at 300 dpi.
inline constexpr double kTextDots = 64.0;

// A line of text set as black dots for a page drawn in bands.
class PageText {
 public:
  using Ink = TextInk;
  // The ink of `text` at kTextDots (image/sheet_text.h).
  static Ink InkOf(const std::string& text);

  // Sets `text` (UTF-8) at kTextDots with its ink's top-left corner at a
  // chosen page dot.
  PageText(const std::string& text, PageDot top_left);
  // Sets the text as `text` places it.
  explicit PageText(const SheetText& text);

  // ORs the text's black dots into the rows of the current band.
  void Paint(BandBuffer& band) const;

  // Whether page dot (x, y) is black in the text. REQUIRES: (x, y) on the page.
  bool IsBlack(std::int32_t x, std::int32_t y) const;

  // What was set, where: for a PDF that shows it as text.
  const SheetText& text() const noexcept { return text_; }
  // Its dots, where they lie.
  const TextDots& dots() const noexcept { return dots_; }

 private:
  SheetText text_;
  TextDots dots_;
};

// The label, in its box in the top margin.
class PageLabel : public PageText {
 public:
  explicit PageLabel(const std::string& text);
};

// A mark's word, beside its arrow.
PageText DoorWord(const std::string& word, const DoorMark& mark);

}  // namespace tamblo
