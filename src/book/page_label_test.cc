/*
 * Checks how a seed is spelled, how a label's text is composed, and which page dots that text
 * blackens. The string tests compare tables of inputs with exact text. The drawing tests paint
 * into a band and read it back bit by bit against IsBlack, so the painted dots and the query must
 * agree. The band is placed and cleared before Paint, which only adds black dots.
 */
#include "book/page_label.h"

#include <gtest/gtest.h>

namespace tamblo {
namespace {

TEST(QuotedSeed, ShowsEveryByteUnambiguously) {
  struct Case {
    std::string seed;
    const char* shown;
  };
  // In the last seed the printable ~ also ends the C++ escape \xFF; a hex digit there would be
  // read into it.
  for (const Case& c : {Case{"abc", "\"abc\""}, Case{"", "\"\""}, Case{"a b ", "\"a b \""},
                        Case{"say \"hi\"", "\"say \\\"hi\\\"\""}, Case{"a\\b", "\"a\\\\b\""},
                        Case{"\xE9\x80\xFF~", "\"\\xE9\\x80\\xFF~\""}}) {
    EXPECT_EQ(QuotedSeed(c.seed), c.shown) << c.seed;
  }
}

TEST(ShownSeed, ShowsTheSeedAsTypedQuotedOnlyWhereItsEndsWouldNotShow) {
  struct Case {
    std::string seed;
    const char* shown;
  };
  // A space brings on the quotes, even at the end; a quote mark or a backslash does not, and
  // neither is escaped, unlike in QuotedSeed.
  for (const Case& c : {Case{"abc", "abc"}, Case{"", "\"\""}, Case{"a b ", "\"a b \""},
                        Case{" ", "\" \""}, Case{"say\"hi\"", "say\"hi\""}, Case{"a\\b", "a\\b"},
                        Case{"\xE9\x80\xFF~", "\\xE9\\x80\\xFF~"}, Case{"\t\x7F", "\\x09\\x7F"}}) {
    EXPECT_EQ(ShownSeed(c.seed), c.shown) << c.seed;
  }
}

TEST(LabelText, NamesTheKindTheSeedAndWhatIsNotTheProgramsScene) {
  // Fields a scene leaves out keep their defaults and stay out of the text: elevation 60 alone
  // adds 60° but no size.
  struct Case {
    PageKind kind;
    SceneChoice scene;
    const char* text;
  } const cases[] = {
      {PageKind::kPuzzle, {}, "Maze 3 \u00B7 seed abc"},
      {PageKind::kAnswer, {.size = {12, 9}}, "Answer 3 \u00B7 seed abc \u00B7 12 x 9"},
      {PageKind::kPlanPuzzle, {.elevation = 60}, "Plan maze 3 \u00B7 seed abc \u00B7 60\u00B0"},
      {PageKind::kPlan,
       {.size = {64, 48}, .elevation = 10},
       "Plan answer 3 \u00B7 seed abc \u00B7 64 x 48 \u00B7 10\u00B0"},
  };
  for (const Case& c : cases) EXPECT_EQ(LabelText(c.kind, 3, "abc", c.scene), c.text);
}

TEST(PageText, PutsItsInkAtItsCornerAndNowhereElse) {
  const PageText::Ink ink = PageText::InkOf(kFinishWord);
  // Six letters 64 dots high: wider than tall, and a cap height of some 47.
  EXPECT_GT(ink.width, 3 * ink.height);
  EXPECT_GT(ink.height, 40);
  EXPECT_LT(ink.height, 64);
  const PageText word(kFinishWord, {1000, 700});
  BandBuffer band;
  // The band starts at page row 400, so the word's row 700 is the band's row 300, which tells page
  // rows from band rows.
  band.SetBand(400, 400 + BandRows - 1);
  band.Clear();
  word.Paint(band);
  // Each bound starts at the far end, so the first black dot sets all four; with no dot, bottom
  // stays 0 and fails against 700.
  std::int32_t left = kLastPageColumn;
  std::int32_t right = 0;
  std::int32_t top = 9999;
  std::int32_t bottom = 0;
  for (std::int32_t y = 400; y < 400 + BandRows; ++y) {
    for (std::int32_t x = 0; x <= kLastPageColumn; ++x) {
      // Eight dots share a byte, leftmost in the high bit: x = 1003 is byte 125, mask 0x80 >> 3 =
      // 0x10.
      const bool set =
          (band.RowOfPage(y)[static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8))) != 0;
      EXPECT_EQ(set, word.IsBlack(x, y)) << x << ", " << y;
      if (!set) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // The ink fills its box to within the rounding of its extents.
  EXPECT_NEAR(left, 1000, 1);
  EXPECT_NEAR(top, 700, 1);
  EXPECT_NEAR(right, 1000 + ink.width - 1, 2);
  EXPECT_NEAR(bottom, 700 + ink.height - 1, 2);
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
        // ASSERT ends the test at the first stray dot instead of reporting thousands.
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
