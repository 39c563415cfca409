#include "raster/page_bitmap.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace tamblo {
namespace {

TEST(PageBitmapTest, StartsWhiteAtTheFullPageSize) {
  const PageBitmap page;
  EXPECT_EQ(page.Bytes().size(), 1'050'600u);
  EXPECT_EQ(CountBlackDots(page), 0);
  EXPECT_EQ(FindPictureBox(page), std::nullopt);
}

TEST(PageBitmapTest, ByteKHoldsColumns8kTo8kPlus7LeftmostInTheTopBit) {
  struct Case {
    std::int32_t x;
    std::size_t byte;
    std::uint8_t mask;
  };
  for (const Case c :
       {Case{0, 0, 0x80}, Case{7, 0, 0x01}, Case{8, 1, 0x80}, Case{3295, 411, 0x01}}) {
    SCOPED_TRACE(c.x);
    PageBitmap page;
    page.SetBlack(c.x, 2549);
    EXPECT_EQ(page.RowAt(2549)[c.byte], c.mask);
    EXPECT_TRUE(page.IsBlack(c.x, 2549));
    EXPECT_EQ(CountBlackDots(page), 1);
    EXPECT_EQ(page.Bytes()[2549u * 412u + c.byte], c.mask);
  }
}

TEST(PageBitmapTest, PictureBoxIsTheExtentOfTheBlackDots) {
  struct Case {
    std::vector<std::pair<std::int32_t, std::int32_t>> dots;
    DotBox box;
  };
  const std::vector<Case> cases = {
      {{{0, 0}}, {0, 0, 0, 0}},
      {{{3295, 2549}}, {3295, 2549, 3295, 2549}},
      // Within one byte the box finds the exact dots, not the byte's ends.
      {{{13, 5}, {10, 5}}, {10, 5, 13, 5}},
      // The widest row need not be the first or the last.
      {{{500, 10}, {9, 700}, {2000, 700}, {600, 2000}}, {9, 10, 2000, 2000}},
  };
  for (const Case& c : cases) {
    PageBitmap page;
    for (const auto& [x, y] : c.dots) page.SetBlack(x, y);
    EXPECT_EQ(FindPictureBox(page), c.box);
    EXPECT_EQ(CountBlackDots(page), static_cast<std::int64_t>(c.dots.size()));
  }
}

TEST(PageBitmapTest, AnySizeHoldsWholeBytesPerRow) {
  // An A4 sheet in landscape: 3507 dots make 439 bytes, the last with five
  // columns to spare.
  PageBitmap sheet(3507, 2480);
  EXPECT_EQ(sheet.row_bytes(), 439);
  EXPECT_EQ(sheet.Bytes().size(), 439u * 2480u);
  sheet.SetBlack(3506, 2479);
  EXPECT_EQ(sheet.RowAt(2479)[438], 0x20);
  EXPECT_EQ(FindPictureBox(sheet), (DotBox{3506, 2479, 3506, 2479}));
}

TEST(PageBitmapTest, OrRowLaysDotsAtAnyColumnAndDropsWhatFallsOff) {
  const std::vector<std::uint8_t> dots = {0x81, 0x00, 0xFF, 0x5A};
  for (const std::int32_t x :
       {0, 3, 8, 13, -1, -7, -8, -12, -29, -33, -100, 90, 93, 100, 104, 200,
        // Columns as far off as a sum of them can reach.
        std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min() + 3,
        -(1 << 30) - 5, std::numeric_limits<std::int32_t>::max(),
        std::numeric_limits<std::int32_t>::max() - 4}) {
    SCOPED_TRACE(x);
    PageBitmap laid(101, 2);
    PageBitmap expected(101, 2);
    laid.SetBlack(50, 1);  // dots already there stay
    expected.SetBlack(50, 1);
    laid.OrRow(1, x, dots);
    for (std::int32_t column = 0; column < 32; ++column) {
      const bool black = (dots[static_cast<std::size_t>(column / 8)] & (0x80 >> (column % 8))) != 0;
      const std::int64_t at = std::int64_t{x} + column;
      if (black && at >= 0 && at < 101) expected.SetBlack(static_cast<std::int32_t>(at), 1);
    }
    EXPECT_EQ(laid, expected);
  }
}

}  // namespace
}  // namespace tamblo
