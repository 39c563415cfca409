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
// A page laid out for its paper (sheet/sheet_layout.h) begins instead with
// the sheet's set-up: its paper size (ESC&l2A letter, ESC&l26A A4, ESC&l25A
// A5: the only papers these pages are made for that PCL names), which feeds
// the right paper, its orientation (ESC&l1O landscape, ESC&l0O
// portrait), the top margin at the top of the page (ESC&l0E), then the
// resolution and the presentation mode as above. PCL places the cursor from
// the left edge of the logical page, which lies a little inside the paper's
// (SheetOriginColumn), and from the top margin; the rows of a band can be placed
// anywhere on it (RowPlacement), the program's page at the origin.
//
// Every operation leaves everything it wrote in the sink when it returns
// (they flush it), so whatever fails later finds it there. Each row goes to
// the sink in one Write; a failing write is the sink's RunError (the output
// file's 101 for a full disk), passed on unchanged, and leaves every row
// before it complete.
#pragma once

#include <cstdint>
#include <span>

#include "common/byte_sink.h"
#include "common/paper.h"
#include "raster/band_buffer.h"
#include "raster/page_bitmap.h"

namespace tamblo {

// Landscape orientation, 300 dots per inch, presentation mode 0: 17 bytes.
void WritePageSetup(ByteSink& output);

// Whether PCL names the paper's size, and so can feed it: letter, A4, A5.
bool IsPclPaper(const Paper& paper);

// The sheet's set-up for a page laid out on it. REQUIRES: IsPclPaper.
void WriteSheetSetup(ByteSink& output, const Sheet& sheet);

// The sheet's column (common/paper.h) at which PCL's cursor column 0 lies
// after WriteSheetSetup: the left edge of the sheet's logical page, 60 dots
// in on letter in landscape, 75 in portrait, 59 and 71 on A4 and A5 (the
// ISO sizes' logical page keeps 0.2 in and 0.24 in from the paper's edge,
// whatever their size). Cursor row 0 is the sheet's top row.
std::int32_t SheetOriginColumn(const Sheet& sheet);

// Where the rows of a band go: added to the column and the row of each, in
// dots from the cursor's origin. The program's page has none.
struct RowPlacement {
  std::int32_t column = 0;
  std::int32_t row = 0;
};

// Writes the non-blank rows of the band's window, BandStart..BandEnd, which
// are only read, each moved by `placement`. Rows that would land above the
// origin (negative rows) have no place in the output and are not written.
// REQUIRES: every inked dot lands at a column of 0 or more.
void WriteBandRows(ByteSink& output, const BandBuffer& band, RowPlacement placement = {});

// Pages held whole as dots, for a set of pages drawn elsewhere:
//   - the program's page: the page set-up, then every non-blank row, as the
//     band loop writes the page of the same dots;
//   - a sheet: the sheet's set-up, then each row's dots from `first_column`
//     (a whole byte in) for at most a band row's width, placed where they lie
//     on the sheet.
// REQUIRES: the program's page is RowBytes bytes a row; first_column is a
// multiple of 8 within the sheet, at or right of SheetOriginColumn(sheet).
void WriteProgramPage(ByteSink& output, const PageBitmap& page);
void WriteSheetPage(ByteSink& output, const Sheet& sheet, const PageBitmap& dots,
                    std::int32_t first_column);

// What goes between two pages of a set: a form feed ends the page before,
// and a printer reset starts the next from the printer's defaults (0C 1B 45).
std::span<const std::uint8_t> PclPageBreak() noexcept;

}  // namespace tamblo
