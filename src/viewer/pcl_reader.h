// The PCL reader: rebuilds the page bitmap from a PCL stream such as
// TAMBLO.LST, and tells whether the stream is one that tamblo could have
// written.
//
// What it draws: every raster row (ESC*b#W) at the current raster row and
// the left raster margin, in PCL units of one dot at 300 dpi. Cursor moves
// ESC*p#X and ESC*p#Y (a signed value moves relative to the cursor), start
// raster ESC*r#A (1 at the cursor's column, anything else at column 0),
// raster Y offset ESC*b#Y, and after each row the cursor moves to the next
// row at the left raster margin. A row transferred without a start raster
// command uses the margin of the last start (column 0 at first). The data
// bytes are ORed into the page, so white never covers black. Dots left or
// right of the page are clipped; a raster row above or below the page is an
// error.
//
// The page set-up is tamblo's own: landscape, 300 dpi, presentation mode 0,
// uncompressed rows. A command that asks for another orientation,
// resolution, presentation mode or compression method would give a
// different page, so it is an error rather than a silent misreading. Every
// other well-formed command, its binary data included, and every text or
// control byte is stepped over without effect on the page.
//
// "A stream tamblo could have written" is exactly tamblo's form: the 17
// set-up bytes (ESC&l1O ESC*t300R ESC*r0F), then for each row, in strictly
// increasing row order, ESC*p<x>X ESC*p<y>Y ESC*r1A ESC*b<n>W <n bytes>
// ESC*rB with x a multiple of 8, the row's bytes within the page and its
// first and last byte not blank, numbers in plain digits, one command per
// escape sequence, and nothing else, not even after the last row.
//
// Guarantees: the reader holds the page bitmap and the scanner's buffer and
// nothing that grows with the input; any input either reads to its end or
// stops with a PclError (see pcl_scanner.h) that names the offending byte
// or, for a command that cannot be carried out, the ESC that opened it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "viewer/page_bitmap.h"
#include "viewer/pcl_scanner.h"

namespace tamblo {

struct PclReading {
  PageBitmap page;
  std::uint64_t stream_bytes = 0;
  std::int64_t raster_rows = 0;  // ESC*b#W transfers, blank ones included
  bool in_tamblo_form = false;
  // Where and why the stream leaves tamblo's form: "byte 17: ESC E where
  // tamblo writes ESC*p<column>X". Empty when it is in tamblo's form.
  std::string form_deviation;
};

// Throws PclError for a stream it cannot read to the end.
PclReading ReadPclPage(ByteSource& source);
PclReading ReadPclPage(std::span<const std::uint8_t> bytes);

}  // namespace tamblo
