// The PCL reader: rebuilds the pages of a PCL stream such as TAMBLO.LST, one
// page bitmap at a time, tells for each page whether tamblo could have
// written it, and names what it does not draw.
//
// Pages: a page ends at a form feed (0C), a printer reset (ESC E) or the
// universal exit (ESC%-12345X, which resets the printer too) once something
// has been put on it (a raster row, or text or vector graphics, which it
// does not draw); the end of the stream ends the last page. A form feed, and
// a reset directly after it, stand between two pages and belong to neither,
// so that tamblo pages joined as `a.lst FF ESC E b.lst` read as a.lst and
// b.lst. A reset also clears the cursor and the raster margin; a form feed
// moves the cursor to the top of the next page. Bytes after the last page
// break that put nothing on a page make no page of their own.
//
// Printer jobs: a job header before anything of a page (the universal exit
// and the job lines after it, see pcl_scanner.h), and a reset directly after
// it, belong to no page either, so that a page sent to a printer as a job
// reads as the page it was. A header that enters another language than PCL,
// or that is followed by the signature of another format
// (viewer/foreign_format.h), ends the reading at that byte, naming the
// format; so does a stream that opens with such a signature.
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
// different page, so it is an error rather than a silent misreading.
//
// What it does not draw is stepped over, the data of its commands included,
// and recorded by kind, once, at its first byte: text and control bytes and
// transparent print data (ESC&p#X); HP-GL/2 vector graphics (from ESC%#B to
// ESC%#A); fonts (every ESC( and ESC) command, ESC*c#D, #E and #F); and any
// other command. Silently stepped over, since they put nothing on a page
// and change nothing on it: the job header, end raster ESC*rB and ESC*rC,
// and the number of copies ESC&l#X.
//
// "In tamblo's form" is the way tamblo's writer sends a page: the 17 set-up
// bytes (ESC&l1O ESC*t300R ESC*r0F), then for each row, in strictly
// increasing row order, ESC*p<x>X ESC*p<y>Y ESC*r1A ESC*b<n>W <n bytes>
// ESC*rB with x a multiple of 8, the row's bytes within the page and its
// first and last byte not blank, numbers in plain digits, one command per
// escape sequence, and nothing else. "A page tamblo could have written" is
// a page in tamblo's form whose rows are also those of tamblo's outline
// (viewer/tamblo_outline.h), every row from 733 to 2014: the pages of
// tamblo-book with a label, an answer or a plan are in tamblo's form with a
// picture that tamblo does not draw. A page in its form and outline that
// stops before row 2014 is a run cut short, and a killed run stops at the
// end of a band of 638 rows.
//
// Guarantees: the reader holds one page bitmap and the scanner's buffer and
// nothing that grows with the input; a stream that does not begin with ESC
// is rejected at its first bytes, without reading on. A page costs what it
// holds: the bitmap is allocated once, and only the rows that a page inked
// are cleared for the next, and its black dots and picture box are counted
// as its rows are drawn, so a stream of empty pages reads as fast as its
// bytes. Any input either reads to its end or stops with a ProgramError (see
// pcl_scanner.h) that names the offending byte or, for a command that cannot
// be carried out, the ESC that opened it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "raster/page_bitmap.h"
#include "viewer/pcl_scanner.h"
#include "viewer/tamblo_outline.h"

namespace tamblo {

// The size of tamblo's page, the same for every seed.
inline constexpr std::uint64_t kTamblosPageBytes = 311'312;
inline constexpr std::int32_t kTamblosBandRows = 638;

struct TambloForm {
  // kYes: a page tamblo could have written, whole; kIncomplete: one cut
  // short; kOtherPicture: in tamblo's form, but not its picture; kNo: not
  // even in its form.
  enum class Verdict : std::uint8_t { kYes, kIncomplete, kOtherPicture, kNo };

  Verdict verdict = Verdict::kNo;
  // For kNo, where and why the page leaves tamblo's form ("byte 17: ESC E
  // where tamblo writes ESC*p<column>X"); for kOtherPicture, where it leaves
  // tamblo's outline ("byte 17: row 121 where tamblo's picture has row
  // 733"); for kIncomplete, how far it goes ("130,203 of 311,312 bytes, ends
  // after band 2"); empty for kYes.
  std::string detail;
  // In tamblo's form so far and ending after the set-up or a whole row: the
  // page's bytes are exactly what tamblo's writer sends for its bitmap.
  bool ends_between_rows = false;
};

struct PclPage {
  int number = 0;  // 1 for the first
  // The page's bytes in the stream, from `first_byte` up to `end_byte`,
  // without the page breaks around it.
  std::uint64_t first_byte = 0;
  std::uint64_t end_byte = 0;
  PageBitmap bitmap;
  std::int64_t raster_rows = 0;  // ESC*b#W transfers, blank ones included
  // CountBlackDots and FindPictureBox of the bitmap, counted as it is drawn.
  std::int64_t black_dots = 0;
  std::optional<DotBox> picture;
  TambloForm form;
};

// A kind of content that the reader steps over, where it first appears.
struct UndrawnContent {
  enum class Kind : std::uint8_t { kText, kVectorGraphics, kFonts, kOtherCommands };

  Kind kind;
  std::uint64_t offset;
  // "text not drawn", "commands not carried out (the first: ESC*c5A)"
  std::string description;
};

class PclPageReader {
 public:
  // Throws at once if the stream is empty or does not begin with ESC.
  explicit PclPageReader(ByteSource& source);
  PclPageReader(const PclPageReader&) = delete;
  PclPageReader& operator=(const PclPageReader&) = delete;
  ~PclPageReader();

  // The next page, or null once the stream has ended. The page is the
  // reader's and stays as it is until the next call.
  const PclPage* NextPage();

  // Each kind of content not drawn so far, in the order of first appearance.
  const std::vector<UndrawnContent>& undrawn() const noexcept;
  // Bytes read so far; after the last page, the size of the stream.
  std::uint64_t offset() const noexcept;

 private:
  class Reader;
  std::unique_ptr<Reader> reader_;
};

// "311,312": counts as the reports show them.
std::string WithThousands(std::uint64_t number);

}  // namespace tamblo
