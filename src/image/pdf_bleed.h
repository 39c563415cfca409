// A finished PDF given a bleed: every page's media grown by the bleed on
// each side, its content moved with it so that the trim keeps it, and its
// MediaBox, BleedBox and TrimBox set, as a printer of books trims them.
// cairo writes no page boxes, so the document cairo made is read again and
// written by qpdf.
//
// Failures: qpdf's, as std::runtime_error with its reason; a write that the
// stream refuses, likewise.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace tamblo {

// Writes the `size` bytes of `document` (a whole PDF, named `name` in
// messages) to `output` with a bleed of `bleed` points around every page. The
// header is also read as C++17 (the CMakeLists.txt says why). REQUIRES:
// bleed >= 0.
void WritePdfWithBleed(const unsigned char* document, std::size_t size, double bleed,
                       const std::string& name, std::FILE* output);

}  // namespace tamblo
