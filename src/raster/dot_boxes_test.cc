#include "raster/dot_boxes.h"

#include <gtest/gtest.h>

#include <random>

namespace tamblo {
namespace {

// The dots the boxes fill, each dot once: a second box over a dot shows as
// a dot of the wrong colour.
PageBitmap Filled(const std::vector<DotBox>& boxes, std::int32_t width, std::int32_t height) {
  PageBitmap page(width, height);
  for (const DotBox& box : boxes) {
    for (std::int32_t y = box.top; y <= box.bottom; ++y) {
      for (std::int32_t x = box.left; x <= box.right; ++x) {
        if (page.IsBlack(x, y)) return PageBitmap(width, height);  // an overlap
        page.SetBlack(x, y);
      }
    }
  }
  return page;
}

TEST(BoxesOfDots, FillExactlyTheBlackDots) {
  std::mt19937 random(11);
  for (const double black : {0.0, 0.05, 0.5, 0.95, 1.0}) {
    for (const std::int32_t width : {1, 8, 13, 64, 101}) {
      SCOPED_TRACE(testing::Message() << black << " of " << width);
      PageBitmap page(width, 37);
      for (std::int32_t y = 0; y < 37; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
          // Rows that repeat the row above, as a plan's do, and rows of their own.
          if (y % 5 != 0 && y > 0) {
            if (page.IsBlack(x, y - 1)) page.SetBlack(x, y);
          } else if (std::uniform_real_distribution<double>(0, 1)(random) < black) {
            page.SetBlack(x, y);
          }
        }
      }
      EXPECT_EQ(Filled(BoxesOfDots(page), width, 37), page);
    }
  }
}

TEST(BoxesOfDots, ASolidShapeTakesABoxForEachRunOfRows) {
  PageBitmap page(200, 100);
  // A rectangle, and an L beside it: its upright and its foot.
  for (std::int32_t y = 10; y < 60; ++y) {
    for (std::int32_t x = 5; x < 93; ++x) page.SetBlack(x, y);
  }
  for (std::int32_t y = 0; y < 100; ++y) {
    for (std::int32_t x = 120; x < (y < 80 ? 130 : 190); ++x) page.SetBlack(x, y);
  }
  const std::vector<DotBox> boxes = BoxesOfDots(page);
  EXPECT_EQ(boxes, (std::vector<DotBox>{{5, 10, 92, 59}, {120, 0, 129, 79}, {120, 80, 189, 99}}));
}

}  // namespace
}  // namespace tamblo
