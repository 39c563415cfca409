// Internal to the image library: nothing outside src/image includes it.
// What its cairo outputs share: the sheet's face set on a context, so that
// the PDF's words and the words as dots take the same room, and the bytes
// of cairo's 1-bit images as the page's bytes.
#pragma once

#include <cairo.h>

#include <cstdint>

namespace tamblo {

// The face every word of a sheet is set in, in the PDF and in the dots of
// the other outputs alike, and the file Debian's fonts-dejavu-core keeps it
// in.
inline constexpr const char* kSheetFontFace = "DejaVu Sans";
inline constexpr const char* kSheetFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Sets the sheet's face on `cr` as every output sets its words: by their
// outlines alone, with neither shapes nor metrics hinted, so that a word
// takes the same room in the PDF's text as in the dots; `as_dots` sets
// them bilevel as well, for the outputs that are all dots. The face is
// loaded from kSheetFontFile itself, once for the process (fontconfig is
// not asked, so a lack of memory cannot strike inside it); where that file
// is missing, fontconfig finds the face by its name, or another sans face.
// Throws std::bad_alloc where memory runs out on the way.
void SetSheetFont(cairo_t* cr, bool as_dots);

// A byte of a cairo A1 image row as a byte of a page row, and back. cairo
// keeps the first pixel of each 32-bit word in its least significant bit on
// a little-endian machine and in its most significant on a big-endian one,
// so the two bytes are mirror images on the first and equal on the second.
std::uint8_t CairoA1Byte(std::uint8_t byte) noexcept;

}  // namespace tamblo
