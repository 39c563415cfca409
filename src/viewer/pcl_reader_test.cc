#include "viewer/pcl_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/program_error.h"
#include "support/pcl_by_hand.h"
#include "support/random_page.h"
#include "support/temp_directory.h"
#include "support/written_page.h"

namespace tamblo {
namespace {

using namespace std::string_literals;
using testing::Block;
using testing::Bytes;
using testing::kSetup;
using testing::OutlineBlock;
using testing::TamblosRows;

using Verdict = TambloForm::Verdict;

// Every page of a stream in memory.
std::vector<PclPage> ReadPages(std::span<const std::uint8_t> stream) {
  SpanSource source(stream);
  PclPageReader reader(source);
  std::vector<PclPage> pages;
  for (const PclPage* page; (page = reader.NextPage()) != nullptr;) pages.push_back(*page);
  EXPECT_EQ(reader.offset(), stream.size());
  return pages;
}

// The page of a stream that holds one.
PclPage ReadPage(std::span<const std::uint8_t> stream) {
  std::vector<PclPage> pages = ReadPages(stream);
  EXPECT_EQ(pages.size(), 1u);
  return pages.empty() ? PclPage() : std::move(pages.front());
}
PclPage ReadPage(std::string_view stream) { return ReadPage(Bytes(stream)); }

std::int64_t NonBlankRows(const PageBitmap& page) {
  std::int64_t rows = 0;
  for (std::int32_t y = 0; y < kPageHeight; ++y) {
    const PageBitmap::ConstRow row = page.RowAt(y);
    rows += std::any_of(row.begin(), row.end(), [](std::uint8_t b) { return b != 0; }) ? 1 : 0;
  }
  return rows;
}

class PclRoundTripTest : public ::testing::Test {
 protected:
  // Writes the page with tamblo's writer and reads it back.
  void ExpectRoundTrip(const PageBitmap& page) {
    const std::vector<std::uint8_t> stream = testing::WrittenByTamblo(page);
    const PclPage read = ReadPage(stream);
    EXPECT_TRUE(read.bitmap == page) << "the page read back differs from the page written";
    EXPECT_NE(read.form.verdict, Verdict::kNo) << read.form.detail;
    EXPECT_TRUE(read.form.ends_between_rows);
    EXPECT_EQ(read.raster_rows, NonBlankRows(page));
    EXPECT_EQ(read.end_byte, stream.size());
  }

  testing::ScopedTempDirectory directory_;
};

TEST_F(PclRoundTripTest, BlankPageIsTheSetUpAlone) {
  ExpectRoundTrip(PageBitmap());
  EXPECT_EQ(testing::WrittenByTamblo(PageBitmap()), Bytes(kSetup));
}

TEST_F(PclRoundTripTest, DotsAtTheEdgesOfThePageAndOfTheBands) {
  PageBitmap page;
  for (const std::int32_t y : {0, 637, 638, 1275, 1276, 1913, 1914, 2549}) {
    for (const std::int32_t x : {0, 7, 8, 3287, 3288, 3295}) page.SetBlack(x, y);
  }
  ExpectRoundTrip(page);
}

TEST_F(PclRoundTripTest, RowsOfEscapeBytesAndWholeRows) {
  PageBitmap page;
  // 1B in the data must not be taken for a command.
  std::fill(page.RowAt(10).begin(), page.RowAt(10).end(), std::uint8_t{0x1B});
  std::fill(page.RowAt(11).begin(), page.RowAt(11).end(), std::uint8_t{0xFF});
  page.RowAt(12)[0] = 0x1B;
  page.RowAt(12)[411] = 0x1B;
  ExpectRoundTrip(page);
}

TEST_F(PclRoundTripTest, RandomPagesSparseAndDense) {
  for (const auto& [seed, chance] :
       {std::pair{1u, 0.0005}, std::pair{2u, 0.02}, std::pair{3u, 0.5}}) {
    SCOPED_TRACE(seed);
    ExpectRoundTrip(testing::RandomPage(seed, chance));
  }
}

// tamblo's own pages: read back and written again by tamblo's writer, each
// gives its file byte for byte.
TEST_F(PclRoundTripTest, TamblosOwnPagesForSeveralSeeds) {
  const char* tamblo = std::getenv("TAMBLO_BINARY");
  if (tamblo == nullptr) GTEST_SKIP() << "TAMBLO_BINARY is set when run by ctest";
  for (const std::string seed : {"", "abc", "Maze1234"}) {
    SCOPED_TRACE(seed);
    const std::string command = "printf '%s\\n' '" + seed + "' | '" + tamblo + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::uint8_t> written = testing::ReadFileBytes("TAMBLO.LST");
    const PclPage read = ReadPage(written);
    EXPECT_EQ(read.form.verdict, Verdict::kYes) << read.form.detail;
    EXPECT_GT(CountBlackDots(read.bitmap), 100'000);
    EXPECT_EQ(testing::WrittenByTamblo(read.bitmap), written);
  }
}

// Well-formed PCL that tamblo does not write still lands where a printer
// puts it.
TEST(PclReaderTest, DrawsRowsWhereThePrinterWould) {
  struct Case {
    std::string name;
    std::string stream;
    std::vector<std::pair<std::int32_t, std::int32_t>> dots;
  };
  const std::vector<Case> cases = {
      {"combined sequence", "\x1B*p8x100Y\x1B*r1A\x1B*b1W\x80\x1B*rB", {{8, 100}}},
      {"start at the page's left edge", "\x1B*p80x5Y\x1B*r0A\x1B*b1W\x80", {{0, 5}}},
      {"rows follow one another at the margin",
       "\x1B*p16x7Y\x1B*r1A\x1B*b1W\x80\x1B*b1W\x40\x1B*rB",
       {{16, 7}, {17, 8}}},
      {"column between bytes", "\x1B*p3x1Y\x1B*r1A\x1B*b2W\xC0\x01", {{3, 1}, {4, 1}, {18, 1}}},
      {"relative moves",
       "\x1B*p100X\x1B*p+8X\x1B*p-4X\x1B*p9Y\x1B*p-2Y\x1B*r1A\x1B*b1W\x80",
       {{104, 7}}},
      {"clipped at the right edge", "\x1B*p3288x0Y\x1B*r1A\x1B*b3W\x01\xFF\xFF", {{3295, 0}}},
      {"clipped at the left edge", "\x1B*p-6x0Y\x1B*r1A\x1B*b1W\xFF", {{0, 0}, {1, 0}}},
      {"a row without a start uses the last margin",
       "\x1B*p24x0Y\x1B*r1A\x1B*rB\x1B*p40x2Y\x1B*b1W\x80",
       {{24, 2}}},
      {"a first row without a start is at column 0", "\x1B*p40x2Y\x1B*b1W\x80", {{0, 2}}},
      {"raster Y offset", "\x1B*p0Y\x1B*r1A\x1B*b3Y\x1B*b0m1W\x80", {{0, 3}}},
      {"rows are painted over, not replaced",
       "\x1B*p0x0Y\x1B*r1A\x1B*b1W\xF0\x1B*p0Y\x1B*b1W\x0F\x1B*b1W\x00"s,
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}},
      {"dots painted twice count once, rows drawn upward widen the box",
       "\x1B*p16x9Y\x1B*r1A\x1B*b1W\x81\x1B*p-3Y\x1B*p-13X\x1B*r1A\x1B*b2W\x81\x80"
       "\x1B*p16x9Y\x1B*r1A\x1B*b1W\x81"s,
       {{16, 9}, {23, 9}, {3, 7}, {10, 7}, {11, 7}}},
      {"other commands, text and data are stepped over",
       "\x1B"
       "E\x1B%-12345X@PJL\r\n\x1B(s6W\x1B*b1W\xFF\x1B&k2G\x1B*c100a8B hello\r\n"
       "\x1B*p8x1Y\x1B*r1A\x1B*b1W\x01",
       {{15, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PclPage read = ReadPage(c.stream);
    PageBitmap expected;
    for (const auto& [x, y] : c.dots) expected.SetBlack(x, y);
    EXPECT_TRUE(read.bitmap == expected);
    EXPECT_EQ(read.black_dots, static_cast<std::int64_t>(c.dots.size()));
    EXPECT_EQ(read.black_dots, CountBlackDots(read.bitmap));
    EXPECT_EQ(read.picture, FindPictureBox(read.bitmap));
    EXPECT_EQ(read.form.verdict, Verdict::kNo);
  }
}

TEST(PclReaderTest, RejectsWhatItCannotReadWithThePlaceAndTheReason) {
  const std::string setup(kSetup);
  struct Case {
    std::string stream;
    std::uint64_t offset;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", 0, "empty file, not a PCL stream"},
      {"%!PS-Adobe-3.0\n", 0, "a PostScript file, not PCL"},
      {"%", 0, "not a PCL stream: it begins with byte 0x25, not with ESC"},
      {"\x04%!PS", 0, "a PostScript file, not PCL"},
      {"\xC5\xD0\xD3\xC6\x20\x00\x00\x00", 0, "a PostScript file, not PCL"},
      {"%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", 0, "a PDF file, not PCL"},
      {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, 0, "a PNG file, not PCL"},
      {") HP-PCL XL;2;0;Comment\r\n", 0, "a PCL XL file, not PCL"},
      // A printer job in another language, as its header names it or as
      // its first bytes show.
      {"\x1B%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE = POSTSCRIPT\r\n%!PS\n", 19,
       "@PJL ENTER LANGUAGE=POSTSCRIPT: the job is in PostScript, not PCL"},
      {"\x1B%-12345X@PJL enter\tlanguage=pclxl\n) HP-PCL XL;3;0\r\n", 9,
       "@PJL ENTER LANGUAGE=PCLXL: the job is in PCL XL, not PCL"},
      {"\x1B%-12345X@PJL ENTER LANGUAGE=ZJS\n", 9,
       "@PJL ENTER LANGUAGE=ZJS: the job is in ZJS, not PCL"},
      {"\x1B%-12345X@PJL SET RESOLUTION=300\r\n%PDF-1.4\n", 34, "the job is in PDF, not PCL"},
      {"\x1B%-12345X%!PS\n", 9, "the job is in PostScript, not PCL"},
      {"\x1B%-12345X\x1B"
       "E" +
           setup + Block(8, 900, "\x01") + "\x1B%-12345X@PJL\n) HP-PCL XL;2;0\r\n",
       69, "the job is in PCL XL, not PCL"},
      {setup + "\x1B*p0x2550Y\x1B*r1A\x1B*b1W\x80", 32,
       "raster row 2550 lies outside the page (rows 0 to 2549)"},
      {setup + "\x1B*p0x2549Y\x1B*r1A\x1B*b1W\x80\x1B*b0W", 38,
       "raster row 2550 lies outside the page (rows 0 to 2549)"},
      {setup + "\x1B*p-1Y\x1B*b1W\x80", 23, "raster row -1 lies outside the page (rows 0 to 2549)"},
      {setup + Block(8, 3, "\x80\x80").substr(0, 21), 32,
       "truncated transfer: ESC*b2W announces 2 data bytes, the file ends after 1"},
      {setup + "\x1B*p1x2.5.Y", 25, "malformed number \"2.5.\""},
      {"\x1B*t600R", 0, "ESC*t600R: only 300 dpi raster graphics are supported"},
      {"\x1B&l0O", 0, "ESC&l0O: only landscape orientation (1) is supported"},
      {"\x1B*r3F", 0, "ESC*r3F: only presentation mode 0 is supported"},
      {"\x1B*b0m2M", 0, "ESC*b2M: only uncompressed raster rows (method 0) are supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stream));
    try {
      ReadPages(Bytes(c.stream));
      ADD_FAILURE() << "no error";
    } catch (const ProgramError& error) {
      EXPECT_EQ(error.kind(), ProgramError::Kind::kFormat);
      EXPECT_EQ(error.offset(), c.offset);
      EXPECT_EQ(error.message(), c.message);
    }
  }
}

// A source that never ends: every read gives 64 KiB of zero bytes.
class EndlessZeros : public ByteSource {
 public:
  std::size_t Read(std::span<std::uint8_t> buffer, std::uint64_t) override {
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    delivered += buffer.size();
    return buffer.size();
  }
  std::uint64_t delivered = 0;
};

TEST(PclReaderTest, KnowsAStreamIsNotPclAtItsFirstByte) {
  EndlessZeros zeros;
  try {
    PclPageReader reader(zeros);
    ADD_FAILURE() << "no error";
  } catch (const ProgramError& error) {
    EXPECT_STREQ(error.what(), "byte 0: not a PCL stream: it begins with byte 0x00, not with ESC");
  }
  EXPECT_LE(zeros.delivered, kScanBufferBytes);
}

TEST(PclReaderTest, TellsWhereAStreamLeavesTamblosForm) {
  const std::string setup(kSetup);
  const std::string complete = Block(0, 2014, "\x80");
  struct Case {
    std::string stream;
    std::string deviation;
  };
  const std::vector<Case> cases = {
      {Block(0, 5, "\x80"), "byte 0: ESC*p0X where tamblo writes ESC&l1O"},
      {"\x1B"
       "E" +
           setup,
       "byte 0: ESC E where tamblo writes ESC&l1O"},
      {setup + "\x1B*rB", "byte 17: ESC*rB where tamblo writes ESC*p<column>X"},
      {setup + "\r\n" + complete, "byte 17: text or control bytes outside any command"},
      {setup + Block(0, 5, "\x80") + Block(0, 5, "\x80"),
       "byte 47: ESC*p5Y: tamblo writes each row once, in increasing order"},
      {setup + Block(0, 5, "\x80") + Block(0, 4, "\x80"),
       "byte 47: ESC*p4Y: tamblo writes each row once, in increasing order"},
      {setup + Block(4, 5, "\x80"),
       "byte 17: ESC*p4X: tamblo starts a row at a multiple of 8 from 0 to 3288"},
      {setup + Block(0, 5, "\x00\x80"s),
       "byte 32: ESC*b2W: tamblo trims the blank bytes at both ends of a row"},
      {setup + Block(0, 5, "\x80\x00"s),
       "byte 32: ESC*b2W: tamblo trims the blank bytes at both ends of a row"},
      {setup + Block(0, 5, ""),
       "byte 32: ESC*b0W: tamblo trims the blank bytes at both ends of a row"},
      {setup + Block(3288, 5, "\x80\x80"),
       "byte 35: ESC*b2W: the row runs past the right edge of the page"},
      {setup + "\x1B*p08X", "byte 17: ESC*p08X: tamblo writes its numbers as plain digits"},
      {setup + "\x1B*p+8X", "byte 17: ESC*p+8X: tamblo writes its numbers as plain digits"},
      {setup + "\x1B*p8x5Y", "byte 17: ESC*p8X shares its escape sequence with other commands"},
      {"\x1B&l1O\x1B*t300.0R", "byte 5: ESC*t300.0R: tamblo writes its numbers as plain digits"},
      {setup + "\x1B*p8X\x1B*p5Y\x1B*r0A", "byte 27: ESC*r0A where tamblo writes ESC*r1A"},
      // A job header belongs to no page, but within one it is not tamblo's.
      {setup + "\x1B%-12345X" + complete,
       "byte 17: ESC%-12345X where tamblo writes ESC*p<column>X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stream.substr(0, 60)));
    const PclPage page = ReadPage(c.stream);
    EXPECT_EQ(page.form.detail, c.deviation);
    EXPECT_EQ(page.form.verdict, Verdict::kNo);
  }
  EXPECT_EQ(ReadPage(TamblosRows(733, 2014)).form.verdict, Verdict::kYes);
}

// tamblo's commands alone do not make tamblo's page: its rows are those of
// tamblo's outline, every one of them, or tamblo did not draw the picture.
TEST(PclReaderTest, TellsAPageInTamblosFormFromTamblosPicture) {
  const std::string setup(kSetup);
  const std::string whole = TamblosRows(733, 2014);
  const std::string head = TamblosRows(733, 740);
  const std::string tail = whole.substr(head.size() + OutlineBlock(741).size());
  const OutlineRow& outline = TamblosOutlineRow(741);
  const std::string data = OutlineBlock(741).substr(OutlineBlock(741).find('W') + 1,
                                                    static_cast<std::size_t>(outline.bytes));
  const auto row_741 = [&](std::int32_t column, std::string bytes) {
    return head + Block(column, 741, bytes) + tail;
  };
  const auto changed = [&](std::size_t k) {
    std::string bytes = data;
    bytes[k] = '\x7F';
    return bytes;
  };
  const std::string last_column = std::to_string(outline.column + 8 * outline.bytes - 1);
  struct Case {
    std::string name;
    std::string stream;
    std::string command;  // where the page leaves the outline
    std::string why;
  };
  const std::vector<Case> cases = {
      {"a row above the picture, as a label",
       setup + Block(152, 121, "\x01") + whole.substr(kSetup.size()), "\x1B*p121Y",
       "row 121 where tamblo's picture has row 733"},
      {"a row of the outline left out", head + tail, "\x1B*p742Y",
       "row 742 where tamblo's picture has row 741"},
      {"a row below the picture", whole + Block(800, 2100, "\x01"), "\x1B*p2100Y",
       "row 2100 lies below tamblo's picture, which ends at row 2014"},
      {"a row that begins further left, as an answer line's end",
       row_741(outline.column - 8, "\x01" + data), "\x1B*b",
       "row 741 spans columns " + std::to_string(outline.column - 8) + " to " + last_column +
           " where tamblo's picture spans " + std::to_string(outline.column) + " to " +
           last_column},
      {"another first byte", row_741(outline.column, changed(0)), "\x1B*b",
       "row 741 begins with byte 0x7F where tamblo's picture has " + HexByte(outline.first)},
      {"another last byte", row_741(outline.column, changed(data.size() - 1)), "\x1B*b",
       "row 741 ends with byte 0x7F where tamblo's picture has " + HexByte(outline.last)},
      {"cut short after a row tamblo does not write",
       setup + Block(152, 121, "\x01") + head.substr(kSetup.size()), "\x1B*p121Y",
       "row 121 where tamblo's picture has row 733"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PclPage page = ReadPage(c.stream);
    // The command searched for after the head: the first one of its kind
    // that differs.
    const std::size_t at = c.stream.find(c.command, c.command == "\x1B*b" ? head.size() : 0);
    EXPECT_EQ(page.form.verdict, Verdict::kOtherPicture);
    EXPECT_EQ(page.form.detail, AtByte(at) + c.why);
    EXPECT_TRUE(page.form.ends_between_rows);
  }
  // The bytes between a row's first and last are the maze's own.
  ASSERT_GT(data.size(), 2u);
  EXPECT_EQ(ReadPage(row_741(outline.column, changed(1))).form.verdict, Verdict::kYes);
}

// tamblo's picture fills rows 733 to 2014 for every seed; a page in its
// form that stops sooner is a run cut short, and says how far it got.
TEST(PclReaderTest, APageCutShortIsIncomplete) {
  const std::string setup(kSetup);
  struct Case {
    std::string stream;
    std::string where;  // after the byte counts
    bool between_rows;
  };
  const std::vector<Case> cases = {
      {setup, "ends after the page set-up", true},
      {"\x1B&l1O", "ends inside the page set-up", false},
      {TamblosRows(733, 1275), "ends after band 2", true},
      {TamblosRows(733, 1913), "ends after band 3", true},
      {TamblosRows(733, 1000), "ends inside band 2, after row 1000", true},
      {TamblosRows(733, 2013), "ends inside band 4, after row 2013", true},
      {TamblosRows(733, 740) + "\x1B*p800X\x1B*p741Y",
       "ends inside the commands of a row, in band 2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const PclPage page = ReadPage(c.stream);
    EXPECT_EQ(page.form.verdict, Verdict::kIncomplete);
    EXPECT_EQ(page.form.detail, WithThousands(c.stream.size()) + " of 311,312 bytes, " + c.where);
    EXPECT_EQ(page.form.ends_between_rows, c.between_rows);
  }
  EXPECT_EQ(ReadPage(TamblosRows(733, 2014)).form.verdict, Verdict::kYes);
  EXPECT_EQ(WithThousands(130203), "130,203");
  EXPECT_EQ(WithThousands(999), "999");
  EXPECT_EQ(WithThousands(1000000), "1,000,000");
}

// A page ends at a form feed or a reset once something is on it; the page
// breaks belong to neither page.
TEST(PclReaderTest, SplitsAStreamIntoPages) {
  const std::string a = TamblosRows(733, 2014);
  const std::string b = std::string(kSetup) + Block(8, 900, "\x80") + Block(0, 2014, "\x01");
  struct Expected {
    std::uint64_t first_byte;
    std::uint64_t end_byte;
    std::int64_t raster_rows;
    Verdict verdict;
  };
  struct Case {
    std::string name;
    std::string stream;
    std::vector<Expected> pages;
  };
  const std::uint64_t an = a.size();
  const std::uint64_t bn = b.size();
  // A printer job around a page: its header, the page, the job's end.
  const std::string exit = "\x1B%-12345X";
  const std::string header = exit + "@PJL JOB NAME=\"maze\"\r\n@PJL ENTER LANGUAGE=PCL\r\n";
  const std::string reset =
      "\x1B"
      "E";
  const std::string end_of_job = exit + "@PJL EOJ\n" + exit;
  const std::uint64_t hn = header.size();
  const std::vector<Case> cases = {
      {"form feed and reset, as tamblo-book joins pages",
       a +
           "\f\x1B"
           "E" +
           b,
       {{0, an, 1282, Verdict::kYes}, {an + 3, an + 3 + bn, 2, Verdict::kOtherPicture}}},
      {"a reset alone",
       a +
           "\x1B"
           "E" +
           b,
       {{0, an, 1282, Verdict::kYes}, {an + 2, an + 2 + bn, 2, Verdict::kOtherPicture}}},
      {"a form feed alone",
       a + "\f" + b,
       {{0, an, 1282, Verdict::kYes}, {an + 1, an + 1 + bn, 2, Verdict::kOtherPicture}}},
      {"a form feed at the end makes no page", a + "\f", {{0, an, 1282, Verdict::kYes}}},
      {"nor a form feed and a reset",
       a + "\f\x1B"
           "E",
       {{0, an, 1282, Verdict::kYes}}},
      {"a reset before anything is drawn ends no page",
       "\x1B"
       "E\f\x1B"
       "E" +
           b,
       {{0, 5 + bn, 2, Verdict::kNo}}},
      {"a job header and the reset after it are no page's",
       header + reset + a + reset + end_of_job,
       {{hn + 2, hn + 2 + an, 1282, Verdict::kYes}}},
      {"the universal exit ends a page as a reset does, and opens the next job",
       header + a + header + b + exit,
       {{hn, hn + an, 1282, Verdict::kYes},
        {hn + an + hn, hn + an + hn + bn, 2, Verdict::kOtherPicture}}},
      {"a job line without its line feed ends at the next ESC",
       exit + "@PJL ENTER LANGUAGE=PCL" + a,
       {{32, 32 + an, 1282, Verdict::kYes}}},
      {"@PJL after anything else is text",
       exit + reset + "@PJL\n" + a,
       {{11, 16 + an, 1282, Verdict::kNo}}},
      {"text puts something on a page",
       "\x1B"
       "Ehello\f" +
           b,
       {{0, 7, 0, Verdict::kNo}, {8, 8 + bn, 2, Verdict::kOtherPicture}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PclPage> pages = ReadPages(Bytes(c.stream));
    ASSERT_EQ(pages.size(), c.pages.size());
    for (std::size_t k = 0; k < pages.size(); ++k) {
      SCOPED_TRACE(k + 1);
      EXPECT_EQ(pages[k].number, static_cast<int>(k + 1));
      EXPECT_EQ(pages[k].first_byte, c.pages[k].first_byte);
      EXPECT_EQ(pages[k].end_byte, c.pages[k].end_byte);
      EXPECT_EQ(pages[k].raster_rows, c.pages[k].raster_rows);
      EXPECT_EQ(pages[k].form.verdict, c.pages[k].verdict) << pages[k].form.detail;
    }
  }
  // The second page starts blank, and is not painted over the first.
  const std::vector<PclPage> two = ReadPages(Bytes(a +
                                                   "\f\x1B"
                                                   "E" +
                                                   b));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].bitmap, ReadPage(a).bitmap);
  EXPECT_EQ(two[1].bitmap, ReadPage(b).bitmap);
  EXPECT_EQ(CountBlackDots(two[1].bitmap), 2);
}

TEST(PclReaderTest, NamesEachKindOfContentItDoesNotDrawOnce) {
  using Kind = UndrawnContent::Kind;
  const std::string setup(kSetup);
  struct Noted {
    Kind kind;
    std::uint64_t offset;
    std::string description;
  };
  struct Case {
    std::string name;
    std::string stream;
    std::vector<Noted> noted;
  };
  const std::vector<Case> cases = {
      {"tamblo's page", TamblosRows(733, 740), {}},
      {"job control",
       "\x1B%-12345X\x1B"
       "E\x1B&l2X" +
           setup + "\x1B*rC\x1B*rB",
       {}},
      {"a job header",
       "\x1B%-12345X@PJL COMMENT draws nothing\r\n@PJL ENTER LANGUAGE=PCL\r\n" + setup,
       {}},
      {"@PJL where no job header may stand",
       setup + "@PJL ENTER LANGUAGE=PCL\n",
       {{Kind::kText, 17, "text not drawn"}}},
      {"text, twice", setup + "Hello\x1B*p5Xworld", {{Kind::kText, 17, "text not drawn"}}},
      {"transparent print data", setup + "\x1B&p2XHi", {{Kind::kText, 17, "text not drawn"}}},
      {"vector graphics, then text after them",
       setup + "\x1B%1BIN;PU0,0;PD100,100;\x1B%0Atext",
       {{Kind::kVectorGraphics, 17, "HP-GL/2 vector graphics not drawn"},
        {Kind::kText, 44, "text not drawn"}}},
      {"fonts", "\x1B(8U\x1B)s5W\x1B*b1W\x1B*c5D", {{Kind::kFonts, 0, "fonts not drawn"}}},
      {"other commands",
       setup + "\x1B*c100a8B\x1B&k2G",
       {{Kind::kOtherCommands, 17, "commands not carried out (the first: ESC*c100A)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = Bytes(c.stream);
    SpanSource source(bytes);
    PclPageReader reader(source);
    while (reader.NextPage()) {
    }
    std::vector<Noted> noted;
    for (const UndrawnContent& content : reader.undrawn()) {
      noted.push_back({content.kind, content.offset, content.description});
    }
    ASSERT_EQ(noted.size(), c.noted.size());
    for (std::size_t k = 0; k < noted.size(); ++k) {
      EXPECT_EQ(noted[k].kind, c.noted[k].kind) << k;
      EXPECT_EQ(noted[k].offset, c.noted[k].offset) << k;
      EXPECT_EQ(noted[k].description, c.noted[k].description) << k;
    }
  }
}

}  // namespace
}  // namespace tamblo
