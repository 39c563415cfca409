// Words as dots: a line of text (SheetText, page_image.h) set by cairo in
// the sheet's face, for the outputs that are all dots (PCL, PNG), where the
// PDF has the same words as text.
//
// The glyphs are bilevel (no antialiasing) and placed by their outlines
// alone (no hinting of shapes or metrics), so a line takes the same dots on
// every machine with the same face, and the same room as the PDF's text:
// the PDF sets it with the same metrics. The face is DejaVu Sans, loaded
// from its file (SetSheetFont, page_image.h).
//
// A text's origin is rounded to the nearest dot before it is set, so that
// its dots do not depend on where a fraction of a dot would have put them.
// Failures: a lack of memory for the face, the glyphs or the surface throws
// std::bad_alloc; any other failure of cairo's std::runtime_error "cannot
// set the words: REASON".
#pragma once

#include <cstdint>
#include <string>

#include "image/page_bitmap.h"
#include "image/page_image.h"

namespace tamblo {

// How far the face reaches above its baseline and below it at `size` dots,
// as the font declares it: the room a line of any words needs.
struct FontLine {
  double ascent = 0.0;
  double descent = 0.0;
};
FontLine LineOfFace(double size);

// How far `text` (UTF-8) at `size` dots moves the pen: its width as set.
double TextAdvance(const std::string& text, double size);

// The ink of `text` at `size` dots in whole dots around its origin: the
// columns from `left`, the rows from `top` (above the baseline, so
// negative), `width` and `height` of them, each at least 1.
struct TextInk {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 1;
  std::int32_t height = 1;
};
TextInk InkOfText(const std::string& text, double size);

// The dots of a text: a bitmap that just holds its ink, and the sheet dot
// where that bitmap's top left lies. A text without ink has a bitmap of one
// white dot.
struct TextDots {
  PageBitmap dots;
  std::int32_t left = 0;
  std::int32_t top = 0;
};
TextDots SetText(const SheetText& text);

// Lays the text's black dots into `sheet`, dropping what falls off it.
void LayText(const TextDots& text, PageBitmap& sheet);

}  // namespace tamblo
