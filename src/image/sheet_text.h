// Words as dots: a line of text (SheetText, sheet/sheet_font.h) set by cairo in
// the sheet's face, for the outputs that are all dots (PCL, PNG), where the
// PDF has the same words as text.
//
// The glyphs are bilevel (no antialiasing) and placed by their outlines
// alone (no hinting of shapes or metrics), so a line takes the same dots on
// every machine with the same face, and the same room as the PDF's text:
// the PDF sets it with the same metrics. The face is DejaVu Sans, loaded
// from its file (SetSheetFont, cairo_face.h).
//
// A text's origin is rounded to the nearest dot before it is set, so that
// its dots do not depend on where a fraction of a dot would have put them.
// Failures: a lack of memory for the face, the glyphs or the surface throws
// std::bad_alloc; any other failure of cairo's std::runtime_error "cannot
// set the words: REASON".
#pragma once

#include <cstdint>
#include <string>

#include "raster/page_bitmap.h"
#include "sheet/sheet_font.h"

namespace tamblo {

// The face's measures at `size` dots (sheet/sheet_font.h): the line it
// declares, how far `text` (UTF-8) moves the pen, and its ink.
FontLine LineOfFace(double size);
double TextAdvance(const std::string& text, double size);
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

// The face as the sheet's layout asks for its measures: the same answers as
// the functions above, on any thread.
const SheetFont& SheetFace();

}  // namespace tamblo
