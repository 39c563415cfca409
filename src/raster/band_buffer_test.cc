/*
 * Checks how a band buffer stores, clips and draws dots, by comparing its bytes, or the dots
 * decoded from them, with independently worked out results. The fixture gives each of its tests a
 * fresh white buffer for page rows 0 to 637; tests that draw band by band call SetBand and then
 * Clear before each drawing. Snapshot exposes a stray write in any held row, while DotsOf yields
 * page coordinates, so drawings from different bands can be merged. The allocation tests build
 * their own buffers on a counting allocator, whose global counters must be set before each
 * construction.
 */
#include "raster/band_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "common/run_error.h"
#include "support/band_rows.h"

namespace tamblo {
namespace {

using Dot = std::pair<int, int>;  // (column, page row)
using DotSet = std::set<Dot>;

using testing::ForEachHeldRow;

void Fill(BandBuffer& band, std::uint8_t value) {
  ForEachHeldRow(band, [&](std::int32_t, BandBuffer::Row row) { std::ranges::fill(row, value); });
}

// Every dot of the buffer whose bit equals `black`, in page coordinates.
DotSet DotsOf(BandBuffer& band, bool black = true) {
  DotSet dots;
  ForEachHeldRow(band, [&](std::int32_t y, BandBuffer::Row row) {
    for (int x = 0; x < RowBytes * 8; ++x) {
      // The highest bit is the leftmost dot: column 10 is byte 1, mask 0x80 >> 2 = 0x20.
      const bool set = (row[static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8))) != 0;
      if (set == black) dots.insert({x, y});
    }
  });
  return dots;
}

// Joins the held rows in order without gaps, so the byte for column x of the r-th row (from 0)
// sits at r * RowBytes + x / 8.
std::vector<std::uint8_t> Snapshot(BandBuffer& band) {
  std::vector<std::uint8_t> bytes;
  ForEachHeldRow(band, [&](std::int32_t, BandBuffer::Row row) {
    bytes.insert(bytes.end(), row.begin(), row.end());
  });
  return bytes;
}

class BandBufferTest : public ::testing::Test {
 protected:
  BandBufferTest() {
    band_.SetBand(0, 637);
    band_.Clear();
  }

  BandBuffer band_;
};

TEST_F(BandBufferTest, ClearWhitensEveryByteOfEveryRow) {
  // Starting from a mixed pattern makes the check meaningful, since the fixture has already
  // whitened the buffer.
  Fill(band_, 0xA5);
  band_.Clear();
  EXPECT_EQ(Snapshot(band_), std::vector<std::uint8_t>(BandRows * RowBytes, 0));
}

TEST_F(BandBufferTest, DotColumnSelectsByteAndMask) {
  struct Case {
    std::int16_t x;
    std::size_t byte;
    std::uint8_t mask;
  };
  // The cases take both ends of a byte, the step into the next one, the last page column and one
  // in between: 1234 = 154 * 8 + 2, so byte 154 and mask 0x80 >> 2 = 0x20.
  for (const Case c : {Case{0, 0, 0x80}, Case{7, 0, 0x01}, Case{8, 1, 0x80}, Case{3295, 411, 0x01},
                       Case{1234, 154, 0x20}}) {
    SCOPED_TRACE(c.x);
    band_.Clear();
    PlotPixel(band_, c.x, 5, true);
    std::vector<std::uint8_t> expected(BandRows * RowBytes, 0);
    expected[5 * RowBytes + c.byte] = c.mask;
    EXPECT_EQ(Snapshot(band_), expected);

    // The same dot is now whitened on an all-black buffer, which shows that plotting white clears
    // the one bit and leaves its neighbours alone.
    Fill(band_, 0xFF);
    PlotPixel(band_, c.x, 5, false);
    std::vector<std::uint8_t> whitened(BandRows * RowBytes, 0xFF);
    whitened[5 * RowBytes + c.byte] = static_cast<std::uint8_t>(~c.mask);
    EXPECT_EQ(Snapshot(band_), whitened);
  }
}

TEST_F(BandBufferTest, PlottingChangesOnlyTheOneDot) {
  // Fetches the row anew at each call, so each check sees the byte as the latest plot left it.
  auto byte = [&] { return band_.RowOfPage(0)[2]; };
  band_.RowOfPage(0)[2] = 0xFF;
  PlotPixel(band_, 19, 0, false);  // bit 3 of byte 2
  EXPECT_EQ(byte(), 0xEF);
  // Whitening a white dot must change nothing; an implementation that toggled the bit would turn
  // it black again here.
  PlotPixel(band_, 19, 0, false);
  EXPECT_EQ(byte(), 0xEF);
  PlotPixel(band_, 18, 0, true);  // already black
  EXPECT_EQ(byte(), 0xEF);
  PlotPixel(band_, 19, 0, true);
  EXPECT_EQ(byte(), 0xFF);
}

TEST_F(BandBufferTest, KeepsOnlyRowsOfTheCurrentBand) {
  struct Case {
    std::int16_t band_start, band_end, y;
    std::int16_t row;  // 0: nothing may change
  };
  // Each band is probed on its first and last rows and just outside them. The last band is
  // shorter: rows 1914 to 2549 are 636 rows. The extreme 16-bit values would expose a row offset
  // that wraps round into the band.
  for (const Case c :
       {Case{638, 1275, 638, 1}, Case{638, 1275, 1275, 638}, Case{638, 1275, 637, 0},
        Case{638, 1275, 1276, 0}, Case{0, 637, -1, 0}, Case{0, 637, -32768, 0},
        Case{1914, 2549, 2549, 636}, Case{1914, 2549, 2550, 0}, Case{1914, 2549, 32767, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.band_start << ".." << c.band_end << " y " << c.y);
    band_.SetBand(c.band_start, c.band_end);
    band_.Clear();
    PlotPixel(band_, 100, c.y, true);
    const DotSet dots = DotsOf(band_);
    if (c.row == 0) {
      EXPECT_TRUE(dots.empty());
    } else {
      // The row counts from 1 within the band, hence the - 1: band start 638 and row 638 give page
      // row 1275.
      EXPECT_EQ(dots, (DotSet{{100, c.band_start + c.row - 1}}));
    }
  }
}

TEST_F(BandBufferTest, DropsDotsOffThePageColumns) {
  // 0x5A mixes black and white bits, so a stray plot of either colour has bits it would change.
  Fill(band_, 0x5A);
  const std::vector<std::uint8_t> before = Snapshot(band_);
  // Column -1 needs a check of its own, because integer division rounds toward zero: -1 / 8 is 0,
  // which would pass for a byte of the row.
  for (const std::int16_t x : std::vector<std::int16_t>{-32768, -8, -1, 3296, 3303, 32767}) {
    PlotPixel(band_, x, 1, true);
    PlotPixel(band_, x, 637, false);
  }
  EXPECT_EQ(Snapshot(band_), before);
}

TEST_F(BandBufferTest, WindowIsCutToTheRowsItHolds) {
  band_.SetBand(0, 2549);
  // The requested end is cut to start + 637, the last of the 638 rows held.
  EXPECT_EQ(band_.BandEnd(), 637);
  PlotPixel(band_, 0, 638, true);
  EXPECT_TRUE(DotsOf(band_).empty());

  // Near the 16-bit limit the cut must be computed in a wider type: 32000 + 637 = 32637 still
  // fits, but 32700 + 637 = 33337 does not, so there the requested end 32767 stands.
  band_.SetBand(32000, 32767);
  EXPECT_EQ(band_.BandEnd(), 32637);
  band_.SetBand(32700, 32767);
  EXPECT_EQ(band_.BandEnd(), 32767);
}

TEST_F(BandBufferTest, ARunOfRowsIsTheRowsOfItsPageRows) {
  for (const auto [start, first, last] :
       {std::array<std::int16_t, 3>{0, 0, 637}, {638, 700, 700}, {1914, 2000, 2549}}) {
    band_.SetBand(start, static_cast<std::int16_t>(std::min(start + 637, 2549)));
    const std::span<std::uint8_t* const> rows = band_.RowsOfPage(first, last);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(last - first + 1));
    for (std::size_t k = 0; k < rows.size(); ++k) {
      // Compares addresses, not contents: both calls must lead to the same storage, or writes
      // through one would be lost to the other.
      EXPECT_EQ(rows[k], band_.RowOfPage(first + static_cast<std::int32_t>(k)).data()) << k;
    }
  }
}

TEST_F(BandBufferTest, LinesPlotTheDotsOfTheirDirection) {
  struct Case {
    std::int16_t x1, y1, x2, y2;
    DotSet dots;
  };
  // Dots are listed in path order, though the set ignores it. The two diagonals differ because
  // each begins with a column step from its own start: going down visits (1, 0), coming back
  // visits (2, 3) instead. Swapping a line's ends can therefore change its dots.
  const std::vector<Case> cases = {
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {5, 2}}},
      {0, 0, 3, 3, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}}},
      {3, 3, 0, 0, {{3, 3}, {2, 3}, {2, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}}},
      {7, 9, 7, 9, {{7, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
    band_.Clear();
    DrawLine(band_, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(DotsOf(band_), c.dots);
  }
}

TEST_F(BandBufferTest, StraightLinesCoverTheirWholeRun) {
  // Both lines are given with their larger coordinate first, so a loop that merely counts upward
  // would draw nothing.
  DrawLine(band_, 20, 5, 10, 5);
  DotSet horizontal;
  for (int x = 10; x <= 20; ++x) horizontal.insert({x, 5});
  EXPECT_EQ(DotsOf(band_), horizontal);

  band_.Clear();
  DrawLine(band_, 3295, 100, 3295, 50);
  DotSet vertical;
  for (int y = 50; y <= 100; ++y) vertical.insert({3295, y});
  EXPECT_EQ(DotsOf(band_), vertical);
}

// Every line is a 4-connected path between its end points that never turns
// back: |dx| + |dy| + 1 distinct dots inside the rectangle of its ends.
TEST_F(BandBufferTest, RandomLinesAreMonotonePathsOfTheRightLength) {
  // The fixed seed repeats the same lines on each run with a given standard library, so a failing
  // trial can be reproduced.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> column(0, 3295);
  std::uniform_int_distribution<int> row(0, 637);
  for (int trial = 0; trial < 200; ++trial) {
    const auto x1 = static_cast<std::int16_t>(column(random));
    const auto y1 = static_cast<std::int16_t>(row(random));
    // Odd trials take any column; even ones move at most 6 columns left, which gives steep and
    // vertical lines that uniform draws would rarely produce.
    const auto x2 =
        static_cast<std::int16_t>(trial % 2 ? column(random) : std::max(0, x1 - trial % 7));
    const auto y2 = static_cast<std::int16_t>(row(random));
    band_.Clear();
    DrawLine(band_, x1, y1, x2, y2);
    const DotSet dots = DotsOf(band_);
    SCOPED_TRACE(::testing::Message() << x1 << "," << y1 << " to " << x2 << "," << y2);
    // The set holds distinct dots, so a path that revisits a dot or cuts a corner diagonally comes
    // out too small.
    ASSERT_EQ(dots.size(), static_cast<std::size_t>(std::abs(x2 - x1) + std::abs(y2 - y1) + 1));
    EXPECT_TRUE(dots.count({x1, y1}) && dots.count({x2, y2}));
    for (const Dot& dot : dots) {
      ASSERT_TRUE(std::min(x1, x2) <= dot.first && dot.first <= std::max(x1, x2));
      ASSERT_TRUE(std::min(y1, y2) <= dot.second && dot.second <= std::max(y1, y2));
    }
  }
}

TEST_F(BandBufferTest, LineAcrossBandsMatchesTheLineDrawnInOnePiece) {
  const std::int16_t x1 = 3000, y1 = 560, x2 = 17, y2 = 1300;
  // Two windows starting at the line's own first row, 560 to 1197 and 1198 to 1835, cover it down
  // to row 1300. They serve as the reference, with a different seam from the page's bands below.
  band_.SetBand(y1, static_cast<std::int16_t>(y1 + 637));
  band_.Clear();
  DrawLine(band_, x1, y1, x2, y2);
  DotSet whole = DotsOf(band_);
  band_.SetBand(static_cast<std::int16_t>(y1 + 638), static_cast<std::int16_t>(y1 + 1275));
  band_.Clear();
  DrawLine(band_, x1, y1, x2, y2);
  const DotSet rest = DotsOf(band_);
  whole.insert(rest.begin(), rest.end());
  // The end points are 3000 - 17 = 2983 columns and 1300 - 560 = 740 rows apart, plus one for the
  // starting dot.
  ASSERT_EQ(whole.size(), static_cast<std::size_t>(2983 + 740 + 1));

  DotSet banded;
  // Starts are 0, 638, 1276 and 1914, so the line is cut at rows 638 and 1276. A path that
  // restarted its stepping at a band edge would shift dots there and differ from the reference.
  for (std::int16_t start = 0; start <= 2549; start = static_cast<std::int16_t>(start + 638)) {
    band_.SetBand(start, static_cast<std::int16_t>(std::min(start + 637, 2549)));
    band_.Clear();
    DrawLine(band_, x1, y1, x2, y2);
    const DotSet part = DotsOf(band_);
    banded.insert(part.begin(), part.end());
  }
  EXPECT_EQ(banded, whole);
}

TEST_F(BandBufferTest, LinesSetTheDotsOfTheirPathThatTheBandKeeps) {
  // Lines wholly inside the band, across either of its edges, outside it,
  // off the page's columns, flat, steep and single dots, each against its
  // path plotted dot by dot.
  std::mt19937 random(20261223);
  const auto in = [&](int low, int high) {
    return static_cast<std::int16_t>(std::uniform_int_distribution<int>(low, high)(random));
  };
  BandBuffer reference;
  for (int trial = 0; trial < 600; ++trial) {
    const std::int16_t start = in(-40, 1900);
    // An offset of -1 asks for a window that ends before it starts, so the empty band is tried
    // too.
    const std::int16_t end = static_cast<std::int16_t>(start + in(-1, 637));
    // Cycles through page-wide, middling and tiny lines; the tiny ones often give flat, vertical
    // or single-dot cases.
    const int reach = trial % 3 == 0 ? 3400 : trial % 3 == 1 ? 60 : 4;
    const std::int16_t x1 = in(trial % 5 == 0 ? -50 : 0, trial % 5 == 0 ? 3345 : 3295);
    const std::int16_t y1 = in(start - 20, start + 660);
    const std::int16_t x2 = std::clamp<std::int16_t>(in(x1 - reach, x1 + reach), -60, 3355);
    const std::int16_t y2 = in(y1 - reach, y1 + reach);
    SCOPED_TRACE(::testing::Message() << "band " << start << ".." << end << ": " << x1 << "," << y1
                                      << " to " << x2 << "," << y2);
    band_.SetBand(start, end);
    reference.SetBand(start, end);
    band_.Clear();
    reference.Clear();
    DrawLine(band_, x1, y1, x2, y2);
    // The reference takes the unclipped path and leaves clipping to PlotPixel, one dot at a time.
    // DrawLine must reach the same bytes however it clips. The casts lose nothing, as the drawn
    // coordinates stay well within 16 bits.
    WalkLine(x1, y1, x2, y2, [&](std::int32_t x, std::int32_t y) {
      PlotPixel(reference, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), true);
    });
    ASSERT_EQ(Snapshot(band_), Snapshot(reference));
  }
}

// An allocator that hands out `budget` rows and then refuses.
int allocations_left = 0;
// Counts refused calls as well, so it shows whether the constructor goes on asking after a
// refusal.
int allocations_made = 0;

void* LimitedAllocate(std::size_t size) {
  ++allocations_made;
  // Refusing other sizes makes a buffer that asked for several rows in one block fail the test.
  if (size != static_cast<std::size_t>(RowBytes) || allocations_left == 0) return nullptr;
  --allocations_left;
  return std::malloc(size);
}

TEST(BandBufferAllocationTest, AllocatesEveryRowAsABlockOfItsOwn) {
  // The budget is exactly one block per row, so one request more would be refused.
  allocations_left = BandRows;
  allocations_made = 0;
  BandBuffer band(LimitedAllocate);
  EXPECT_EQ(allocations_made, BandRows);
  // Distinct, full-size rows: filling each with its own number leaves each intact.
  ForEachHeldRow(band, [](std::int32_t y, BandBuffer::Row row) {
    // The remainder keeps the row number within a byte: page row 300 is filled with 49.
    std::ranges::fill(row, static_cast<std::uint8_t>(y % 251));
  });
  ForEachHeldRow(band, [](std::int32_t y, BandBuffer::Row row) {
    // A failed ASSERT_EQ returns from this lambda alone, so one bad row gives one report and the
    // other rows are still checked.
    for (const std::uint8_t byte : row) ASSERT_EQ(byte, y % 251);
  });
}

TEST(BandBufferAllocationTest, RefusedRowIsOutOfMemory) {
  // Refuses the first row, the second, one midway and the last, so cleanup is tried with no rows
  // taken, with some, and with all but one.
  for (const int budget : {0, 1, 317, BandRows - 1}) {
    SCOPED_TRACE(budget);
    allocations_left = budget;
    allocations_made = 0;
    try {
      BandBuffer band(LimitedAllocate);
      // Reached only if the constructor returns despite the refusal; without it, a missing
      // exception would skip the checks in the handler unnoticed.
      ADD_FAILURE() << "allocation did not fail";
    } catch (const RunError& failure) {
      EXPECT_EQ(failure.number(), error::OutOfMemory);
      EXPECT_EQ(failure.unit(), Unit::BandMemory);
      EXPECT_EQ(failure.operation(), Operation::Allocate);
    }
    // It stops at the refusal; the rows taken before it are given back (the
    // leak checker of the sanitizer build would report them otherwise).
    EXPECT_EQ(allocations_made, budget + 1);
  }
}

}  // namespace
}  // namespace tamblo
