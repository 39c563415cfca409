// The words of a sheet as its layout sees them: a line of text at its place
// on the sheet, and the measures of the face it is set in.
//
// The layout never sets a word itself: it asks a SheetFont how much room a
// line takes and where its ink lies, and places SheetTexts by the answers.
// Each output supplies the font it sets its words in (the book's is cairo's
// face, image/sheet_text.h; the browser's measures its words in the page),
// so the layout needs no font, file or library of its own and lays out a
// sheet the same way for every caller that measures the same face.
#pragma once

#include <cstdint>
#include <string>

namespace tamblo {

// A line of text: UTF-8, its origin's column and its baseline's row, and the
// size of its font (the em), every length in dots from the sheet's top left.
struct SheetText {
  std::string text;
  double left = 0.0;
  double baseline = 0.0;
  double size = 0.0;
};

// How far the face reaches above its baseline and below it at a size, as the
// font declares it: the room a line of any words needs.
struct FontLine {
  double ascent = 0.0;
  double descent = 0.0;
};

// The ink of a text in whole dots around its origin: the columns from
// `left`, the rows from `top` (above the baseline, so negative), `width` and
// `height` of them, each at least 1.
struct TextInk {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 1;
  std::int32_t height = 1;
};

// The measures of the face a sheet's words are set in. Every answer is the
// same for the same question, on any thread.
class SheetFont {
 public:
  virtual ~SheetFont() = default;
  virtual FontLine LineAt(double size) const = 0;
  // How far `text` at `size` dots moves the pen: its width as set.
  virtual double Advance(const std::string& text, double size) const = 0;
  virtual TextInk InkOf(const std::string& text, double size) const = 0;
};

}  // namespace tamblo
