#include "book/page_label.h"

#include <gtest/gtest.h>

namespace tamblo {
namespace {

TEST(QuotedSeed, ShowsEveryByteUnambiguously) {
  struct Case {
    std::string seed;
    const char* shown;
  };
  for (const Case& c : {Case{"abc", "\"abc\""}, Case{"", "\"\""}, Case{"a b ", "\"a b \""},
                        Case{"say \"hi\"", "\"say \\\"hi\\\"\""}, Case{"a\\b", "\"a\\\\b\""},
                        Case{"\xE9\x80\xFF~", "\"\\xE9\\x80\\xFF~\""}}) {
    EXPECT_EQ(QuotedSeed(c.seed), c.shown) << c.seed;
  }
}

TEST(PageLabel, SetsTheTextInBlackWithinItsBoxOnly) {
  const PageLabel label(LabelText(PageKind::kAnswer, 3, "abc"));
  BandBuffer band;
  band.SetBand(0, BandRows - 1);
  band.Clear();
  label.Paint(band);
  std::int64_t black = 0;
  for (std::int32_t y = 0; y < BandRows; ++y) {
    for (std::int32_t x = 0; x <= kLastPageColumn; ++x) {
      const bool set =
          (band.RowOfPage(y)[static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8))) != 0;
      if (y < kLabelTop || y >= kLabelTop + kLabelRows) {
        ASSERT_FALSE(set) << x << ", " << y;
      } else {
        EXPECT_EQ(set, label.IsBlack(x, y));
        black += set ? 1 : 0;
      }
    }
  }
  // A line of some twenty glyphs 64 dots high: thousands of dots, far from
  // a filled box.
  EXPECT_GT(black, 5000);
  EXPECT_LT(black, 3296 * kLabelRows / 4);
  // A longer text covers more of the box.
  const PageLabel longer(LabelText(PageKind::kAnswer, 3, "abcdefgh"));
  std::int64_t longer_black = 0;
  for (std::int32_t y = kLabelTop; y < kLabelTop + kLabelRows; ++y)
    for (std::int32_t x = 0; x <= kLastPageColumn; ++x)
      longer_black += longer.IsBlack(x, y) ? 1 : 0;
  EXPECT_GT(longer_black, black);
}

}  // namespace
}  // namespace tamblo
