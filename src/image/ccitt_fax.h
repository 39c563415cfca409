// CCITT group 4 fax compression of a page, for a PDF that embeds it as it is.
//
// A PDF holds a 1-bit image compressed in any of its filters; cairo
// compresses a page's image itself with deflate, which is slow for a page of
// 3296 x 2550 dots and cannot be spread over threads, since it runs as the
// page is added to the document. Group 4 (ITU-T T.6) is the filter made for
// such pages: compressed here, by libtiff, on any thread, cairo copies the
// bytes into the document unchanged. The bytes decode with K=-1,
// BlackIs1=true and the bitmap's own width and height: a set bit of the page
// is a black dot. A bitmap of any size is compressed alike.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/page_bitmap.h"

namespace tamblo {

// The page's dots, rows top to bottom, in group 4; empty when libtiff
// refuses (no memory), and the caller then leaves the compression to cairo.
// libtiff's own messages are never shown. Throws std::bad_alloc when the
// copy of a row cannot be had.
std::vector<std::uint8_t> CompressCcittG4(const PageBitmap& page);

}  // namespace tamblo
