#include "raster/row_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "support/band_rows.h"

namespace tamblo {
namespace {

std::vector<std::uint8_t> Snapshot(BandBuffer& band) {
  std::vector<std::uint8_t> bytes;
  testing::ForEachHeldRow(band, [&](std::int32_t, BandBuffer::Row row) {
    bytes.insert(bytes.end(), row.begin(), row.end());
  });
  return bytes;
}

void Fill(BandBuffer& band, std::uint8_t value) {
  testing::ForEachHeldRow(
      band, [&](std::int32_t, BandBuffer::Row row) { std::ranges::fill(row, value); });
}

class RowRunsTest : public ::testing::Test {
 protected:
  RowRunsTest() {
    runs_.SetBand(0, 637);
    dots_.SetBand(0, 637);
  }

  BandBuffer runs_;  // painted a run at a time
  BandBuffer dots_;  // the same, a dot at a time
};

TEST_F(RowRunsTest, ARunMarksTheSameDotsAsOnePlotPerDot) {
  // Runs starting and ending at every position within a byte, across many
  // bytes and off either end of the page; whitened on black, or painted in
  // a pattern on white.
  std::mt19937 random(7);
  for (int trial = 0; trial < 2000; ++trial) {
    const auto from = static_cast<std::int16_t>(static_cast<int>(random() % 3400) - 50);
    const auto length = static_cast<int>(random() % (trial % 3 == 0 ? 20 : 3400));
    const auto to = static_cast<std::int16_t>(std::min(from + length - 2, 32767));
    const auto y = static_cast<std::int16_t>(random() % 638);
    const bool whiten = trial % 2 == 0;
    const auto pattern = static_cast<std::uint8_t>(trial % 4 == 1 ? 0xFF : random());
    Fill(runs_, whiten ? 0xFF : 0x00);
    Fill(dots_, whiten ? 0xFF : 0x00);
    if (whiten) {
      WhitenRunInRow(runs_.RowOfPage(y), from, to);
    } else {
      PaintRunInRow(runs_.RowOfPage(y), from, to, pattern);
    }
    for (std::int32_t x = from; x <= to; ++x) {
      if (whiten || (pattern & (0x80 >> (x & 7))) != 0)
        PlotPixel(dots_, static_cast<std::int16_t>(x), y, !whiten);
    }
    ASSERT_EQ(Snapshot(runs_), Snapshot(dots_))
        << (whiten ? "whitened" : "painted") << " row " << y << ", " << from << " to " << to;
  }
}

TEST_F(RowRunsTest, AShortRunNearTheRowsEndIsWhitenedInPlace) {
  // Every short run near the right end of a row, where fewer than eight
  // bytes are left after its first one.
  for (std::int16_t from = 3200; from <= 3300; ++from) {
    for (std::int16_t to = from; to <= from + 70; ++to) {
      std::ranges::fill(runs_.RowOfPage(5), 0xFF);
      std::ranges::fill(dots_.RowOfPage(5), 0xFF);
      WhitenRunInRow(runs_.RowOfPage(5), from, to);
      for (std::int32_t x = from; x <= to; ++x) {
        PlotPixel(dots_, static_cast<std::int16_t>(x), 5, false);
      }
      ASSERT_TRUE(std::ranges::equal(runs_.RowOfPage(5), dots_.RowOfPage(5)))
          << from << " to " << to;
    }
  }
}

}  // namespace
}  // namespace tamblo
