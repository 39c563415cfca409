// The PCL raster writer: turns the page bitmap, band by band, into the HP PCL
// stream of one landscape page of raster graphics at 300 dpi, written to a
// byte sink (the program's is TAMBLO.LST).
//
// The stream is the page set-up followed by one raster block per page row
// that holds a black dot, in increasing page row order:
//   ESC*p<x>X ESC*p<y>Y ESC*r1A ESC*b<n>W <n data bytes> ESC*rB
// where x is eight times the index of the row's first non-zero byte, y the
// page row and n the count of bytes from the first non-zero byte to the last.
// Numbers are plain decimal ASCII without sign or leading zeros. Blank rows
// and the blank bytes at either end of a row are never sent; data bytes go
// out unchanged and unescaped. Nothing precedes the set-up, nothing follows
// the last row, and nothing resets the printer or ejects the page.
//
// Both operations leave everything they wrote in the sink when they return
// (they flush it), so whatever fails later finds it there. Each row goes to
// the sink in one Write; a failing write is the sink's RunError (the output
// file's 101 for a full disk), passed on unchanged, and leaves every row
// before it complete.
#pragma once

#include <cstdint>

#include "common/byte_sink.h"
#include "raster/band_buffer.h"

namespace tamblo {

// Landscape orientation, 300 dots per inch, presentation mode 0: 17 bytes.
void WritePageSetup(ByteSink& output);

// Writes the non-blank rows of the band's window, BandStart..BandEnd, which
// are only read. Rows above the page (negative page rows) have no place in
// the output and are not written.
void WriteBandRows(ByteSink& output, const BandBuffer& band);

}  // namespace tamblo
