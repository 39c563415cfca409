#include "viewer/pcl_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/test_support.h"
#include "viewer/viewer_test_support.h"

namespace tamblo {
namespace {

using namespace std::string_literals;
using testing::Block;
using testing::Bytes;
using testing::kSetup;

PclReading Read(std::string_view stream) { return ReadPclPage(Bytes(stream)); }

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
    const PclReading reading = ReadPclPage(stream);
    EXPECT_TRUE(reading.page == page) << "the page read back differs from the page written";
    EXPECT_TRUE(reading.in_tamblo_form) << reading.form_deviation;
    EXPECT_EQ(reading.raster_rows, NonBlankRows(page));
    EXPECT_EQ(reading.stream_bytes, stream.size());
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
    const PclReading reading = ReadPclPage(written);
    EXPECT_TRUE(reading.in_tamblo_form) << reading.form_deviation;
    EXPECT_GT(CountBlackDots(reading.page), 100'000);
    EXPECT_EQ(testing::WrittenByTamblo(reading.page), written);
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
      {"other commands, text and data are stepped over",
       "\x1B"
       "E\x1B%-12345X@PJL\r\n\x1B(s6W\x1B*b1W\xFF\x1B&k2G\x1B*c100a8B hello\x0C"
       "\x1B*p8x1Y\x1B*r1A\x1B*b1W\x01",
       {{15, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PclReading reading = Read(c.stream);
    PageBitmap expected;
    for (const auto& [x, y] : c.dots) expected.SetBlack(x, y);
    EXPECT_TRUE(reading.page == expected);
    EXPECT_EQ(CountBlackDots(reading.page), static_cast<std::int64_t>(c.dots.size()));
    EXPECT_FALSE(reading.in_tamblo_form);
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
      {"%!PS-Adobe-3.0\n", 0, "not a PCL stream: it begins with byte 0x25, not with ESC"},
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
      Read(c.stream);
      ADD_FAILURE() << "no error";
    } catch (const PclError& error) {
      EXPECT_EQ(error.offset(), c.offset);
      EXPECT_EQ(error.message(), c.message);
    }
  }
}

TEST(PclReaderTest, TellsWhereAStreamLeavesTamblosForm) {
  const std::string setup(kSetup);
  struct Case {
    std::string stream;
    std::string deviation;
  };
  const std::vector<Case> cases = {
      {setup, ""},
      {setup + Block(0, 5, "\x80") + Block(3288, 2549, "\x01"), ""},
      {"\x1B&l1O", "byte 5: the file ends before the page set-up is complete"},
      {Block(0, 5, "\x80"), "byte 0: ESC*p0X where tamblo writes ESC&l1O"},
      {"\x1B"
       "E" +
           setup,
       "byte 0: ESC E where tamblo writes ESC&l1O"},
      {setup + "\x1B*rB", "byte 17: ESC*rB where tamblo writes ESC*p<column>X"},
      {setup + "\r\n", "byte 17: text or control bytes outside any command"},
      {setup + "\x1B*p0X\x1B*p0Y", "byte 27: the file ends inside the commands of a row"},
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stream));
    try {
      const PclReading reading = Read(c.stream);
      EXPECT_EQ(reading.form_deviation, c.deviation);
      EXPECT_EQ(reading.in_tamblo_form, c.deviation.empty());
    } catch (const PclError& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

}  // namespace
}  // namespace tamblo
