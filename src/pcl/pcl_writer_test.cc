#include "pcl/pcl_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "common/byte_sink.h"
#include "common/run_error.h"
#include "support/band_rows.h"
#include "support/failing_sink.h"

namespace tamblo {
namespace {

using namespace std::string_literals;

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The expected block of one row, assembled independently of the writer.
std::string Block(int x, int y, const std::string& data) {
  return "\x1B*p" + std::to_string(x) + "X\x1B*p" + std::to_string(y) + "Y\x1B*r1A\x1B*b" +
         std::to_string(data.size()) + "W" + data + "\x1B*rB";
}

class PclWriterTest : public ::testing::Test {
 protected:
  PclWriterTest() { band_.Clear(); }

  // Inks a byte of the buffer's row `number`, from 1, which holds page row
  // BandStart + number - 1 in whatever window is set later.
  void Put(int number, std::size_t byte, std::uint8_t value) {
    testing::HeldRow(band_, number - 1)[byte] = value;
  }

  std::vector<std::uint8_t> Written(std::int16_t band_start, std::int16_t band_end) {
    band_.SetBand(band_start, band_end);
    MemorySink output;
    WriteBandRows(output, band_);
    return output.bytes();
  }

  BandBuffer band_;
};

TEST_F(PclWriterTest, PageSetupIsLandscapeAt300DotsPerInch) {
  MemorySink output;
  WritePageSetup(output);
  const std::vector<std::uint8_t> expected = {0x1B, 0x26, 0x6C, 0x31, 0x4F, 0x1B, 0x2A, 0x74, 0x33,
                                              0x30, 0x30, 0x52, 0x1B, 0x2A, 0x72, 0x30, 0x46};
  EXPECT_EQ(output.bytes(), expected);
}

TEST_F(PclWriterTest, SheetSetupFeedsThePaperInItsOrientation) {
  struct Case {
    Sheet sheet;
    std::string size_and_orientation;
    std::int32_t origin;
  };
  const Case cases[] = {
      {{Paper::kLetter, Orientation::kLandscape}, "\x1B&l2A\x1B&l1O", 60},
      {{Paper::kLetter, Orientation::kPortrait}, "\x1B&l2A\x1B&l0O", 75},
      {{Paper::kA4, Orientation::kLandscape}, "\x1B&l26A\x1B&l1O", 59},
      {{Paper::kA4, Orientation::kPortrait}, "\x1B&l26A\x1B&l0O", 71},
      {{Paper::kA5, Orientation::kLandscape}, "\x1B&l25A\x1B&l1O", 59},
      {{Paper::kA5, Orientation::kPortrait}, "\x1B&l25A\x1B&l0O", 71},
  };
  for (const Case& c : cases) {
    MemorySink output;
    WriteSheetSetup(output, c.sheet);
    // The size first, since it sets the margins back; then the top margin
    // at the page's top, so that row 0 is the sheet's.
    EXPECT_EQ(output.bytes(), Bytes(c.size_and_orientation + "\x1B&l0E\x1B*t300R\x1B*r0F"));
    EXPECT_EQ(SheetOriginColumn(c.sheet), c.origin);
    EXPECT_TRUE(IsPclPaper(c.sheet.paper));
  }
  EXPECT_FALSE(IsPclPaper(*PaperWritten("6x9in")));
  EXPECT_FALSE(IsPclPaper(*PaperWritten("148x148mm")));
}

TEST_F(PclWriterTest, PlacedRowsMoveByThePlacement) {
  Put(1, 0, 0x80);
  Put(3, 411, 0x01);
  band_.SetBand(0, 637);
  MemorySink output;
  WriteBandRows(output, band_, {.column = 61, .row = 1200});
  EXPECT_EQ(output.bytes(), Bytes(Block(61, 1200, "\x80") + Block(61 + 3288, 1202, "\x01")));
  // Rows that would land above the sheet are left out.
  MemorySink raised;
  WriteBandRows(raised, band_, {.column = 0, .row = -2});
  EXPECT_EQ(raised.bytes(), Bytes(Block(3288, 0, "\x01")));
}

TEST_F(PclWriterTest, RowIsTrimmedToItsInkedBytes) {
  Put(101, 10, 0xFF);
  Put(101, 12, 0x01);
  const std::vector<std::uint8_t> expected = {
      0x1B, 0x2A, 0x70, 0x38, 0x30, 0x58, 0x1B, 0x2A, 0x70, 0x31, 0x30, 0x30, 0x59, 0x1B, 0x2A,
      0x72, 0x31, 0x41, 0x1B, 0x2A, 0x62, 0x33, 0x57, 0xFF, 0x00, 0x01, 0x1B, 0x2A, 0x72, 0x42};
  EXPECT_EQ(Written(0, 637), expected);
}

TEST_F(PclWriterTest, RowEndsGivePositionAndCount) {
  struct Case {
    std::vector<std::size_t> inked;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{0}, "\x1B*p0X\x1B*p0Y\x1B*r1A\x1B*b1W\x1B\x1B*rB"},
      {{411}, Block(3288, 0, "\x1B")},
      {{0, 411}, Block(0, 0, "\x1B"s + std::string(410, '\0') + "\x1B")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inked.back());
    band_.Clear();
    // 1B is data like any other byte: the count alone ends the data.
    for (const std::size_t byte : c.inked) Put(1, byte, 0x1B);
    EXPECT_EQ(Written(0, 637), Bytes(c.expected));
  }
}

// The rows are scanned a word at a time: ink at every place in a word, at
// the row's ends and in its tail of four bytes past the last whole word, with
// a single dot at either end of the byte, must give the same bytes as a
// plain search.
TEST_F(PclWriterTest, InkAnywhereInTheRowIsFound) {
  const std::vector<std::uint8_t> dots = {0x80, 0x01};
  for (std::size_t first = 0; first < static_cast<std::size_t>(RowBytes); ++first) {
    for (const std::size_t last : {first, first + 1, first + 9, std::size_t{411}}) {
      if (last >= static_cast<std::size_t>(RowBytes)) continue;
      for (const std::uint8_t dot : dots) {
        SCOPED_TRACE(::testing::Message() << first << ".." << last << " dot " << int{dot});
        band_.Clear();
        Put(7, first, dot);
        Put(7, last, dot);
        std::string data(last - first + 1, '\0');
        data.front() = static_cast<char>(dot);
        data.back() = static_cast<char>(dot);
        ASSERT_EQ(Written(0, 637), Bytes(Block(static_cast<int>(first) * 8, 6, data)));
      }
    }
  }
}

TEST_F(PclWriterTest, BlankBandAddsNothing) { EXPECT_TRUE(Written(0, 637).empty()); }

TEST_F(PclWriterTest, RowsArePlacedAtTheirPageRow) {
  Put(1, 0, 0x80);
  Put(2, 5, 0x0F);
  Put(638, 200, 0xC3);
  EXPECT_EQ(Written(638, 1275),
            Bytes(Block(0, 638, "\x80") + Block(40, 639, "\x0F") + Block(1600, 1275, "\xC3")));
}

TEST_F(PclWriterTest, LastBandLeavesTheSpareRowsUnread) {
  Put(636, 3, 0x42);
  for (const int spare : {637, 638}) std::ranges::fill(testing::HeldRow(band_, spare - 1), 0xEE);
  EXPECT_EQ(Written(1914, 2549), Bytes(Block(24, 2549, "\x42")));
}

TEST_F(PclWriterTest, WindowIsLimitedToThePageAndTheBuffer) {
  for (std::int16_t row = 1; row <= BandRows; ++row) Put(row, 0, 0x01);
  // Rows above the page have no place on it; rows past the buffer do not exist.
  std::vector<std::uint8_t> above = Written(-2, 1);
  EXPECT_EQ(above, Bytes(Block(0, 0, "\x01") + Block(0, 1, "\x01")));
  std::string whole;
  for (int y = 0; y < BandRows; ++y) whole += Block(0, y, "\x01");
  EXPECT_EQ(Written(0, 2549), Bytes(whole));
}

// Both operations leave what they wrote in the sink before they return, so
// that a failure later in the run finds it in the file.
TEST_F(PclWriterTest, FlushesEverythingBeforeReturning) {
  Put(1, 0, 0x80);
  Put(3, 7, 0x01);
  testing::FailingSink output(std::numeric_limits<std::size_t>::max());
  WritePageSetup(output);
  ASSERT_EQ(output.flushed_at(), std::vector<std::size_t>{17});
  WriteBandRows(output, band_);
  EXPECT_EQ(output.flushed_at().back(), output.bytes().size());
  EXPECT_GT(output.bytes().size(), 17u);
}

// A refused write ends the writing with the sink's own failure, and every
// row before it is complete in the sink.
TEST_F(PclWriterTest, FailedRowLeavesTheRowsBeforeItComplete) {
  Put(1, 0, 0x80);
  Put(2, 0, 0x80);
  Put(3, 0, 0x80);
  const std::string first_two = Block(0, 0, "\x80") + Block(0, 1, "\x80");
  for (const RunError& refusal : {RunError(error::ShortWrite, Unit::OutputFile, Operation::Write),
                                  RunError(5, Unit::Console, Operation::Close)}) {
    testing::FailingSink output(first_two.size() + 4, refusal);
    try {
      WriteBandRows(output, band_);
      ADD_FAILURE() << "the write did not fail";
    } catch (const RunError& failure) {
      EXPECT_EQ(failure.number(), refusal.number());
      EXPECT_EQ(failure.unit(), refusal.unit());
      EXPECT_EQ(failure.operation(), refusal.operation());
    }
    EXPECT_EQ(output.bytes(), Bytes(first_two));
  }
}

// Pages held whole: the program's page writes as the band loop writes the
// same dots, a sheet from its first column on, placed from the sheet's
// origin, and a page break between two pages of a set.
TEST(WholePages, ProgramPageSheetAndBreakWriteTheirBytes) {
  PageBitmap page;
  page.RowAt(0)[0] = 0x80;
  page.RowAt(2549)[411] = 0x01;
  MemorySink program;
  WriteProgramPage(program, page);
  MemorySink expected;
  WritePageSetup(expected);
  const std::string rows = Block(0, 0, "\x80") + Block(8 * 411, 2549, "\x01");
  expected.Write(Bytes(rows));
  EXPECT_EQ(program.bytes(), expected.bytes());

  // An A4 sheet in portrait, inked in its first row just past the margin's
  // 120 dots and in its last row; what lies left of the first column, and
  // past a band row's width from it, is no part of the page.
  const Sheet sheet{Paper::kA4, Orientation::kPortrait};
  PageBitmap dots(2480, 3507);
  dots.RowAt(0)[15] = 0x80;
  dots.RowAt(3506)[20] = 0x81;
  dots.RowAt(3506)[0] = 0xFF;
  MemorySink written;
  WriteSheetPage(written, sheet, dots, 120);
  MemorySink sheet_expected;
  WriteSheetSetup(sheet_expected, sheet);
  const std::int32_t column = 120 - SheetOriginColumn(sheet);
  sheet_expected.Write(Bytes(Block(column, 0, "\x80") + Block(column + 40, 3506, "\x81")));
  EXPECT_EQ(written.bytes(), sheet_expected.bytes());

  const std::span<const std::uint8_t> page_break = PclPageBreak();
  EXPECT_EQ(std::vector<std::uint8_t>(page_break.begin(), page_break.end()),
            Bytes("\x0C\x1B"s + "E"));
}

}  // namespace
}  // namespace tamblo
