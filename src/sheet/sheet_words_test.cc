#include "sheet/sheet_words.h"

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

TEST(ShownSeed, ShowsTheSeedAsTypedQuotedOnlyWhereItsEndsWouldNotShow) {
  struct Case {
    std::string seed;
    const char* shown;
  };
  for (const Case& c : {Case{"abc", "abc"}, Case{"", "\"\""}, Case{"a b ", "\"a b \""},
                        Case{" ", "\" \""}, Case{"say\"hi\"", "say\"hi\""}, Case{"a\\b", "a\\b"},
                        Case{"\xE9\x80\xFF~", "\\xE9\\x80\\xFF~"}, Case{"\t\x7F", "\\x09\\x7F"}}) {
    EXPECT_EQ(ShownSeed(c.seed), c.shown) << c.seed;
  }
}

TEST(LabelText, NamesTheKindTheSeedAndWhatIsNotTheProgramsScene) {
  struct Case {
    PageKind kind;
    SceneChoice scene;
    const char* text;
  } const cases[] = {
      {PageKind::kPuzzle, {}, "Maze 3 \u00B7 seed abc"},
      {PageKind::kAnswer, {.size = {12, 9}}, "Answer 3 \u00B7 seed abc \u00B7 12 x 9"},
      {PageKind::kAnswer, {.elevation = 60}, "Answer 3 \u00B7 seed abc \u00B7 60\u00B0"},
      // A plan is seen from straight above, whatever the set's view.
      {PageKind::kPlanPuzzle, {.elevation = 60}, "Plan maze 3 \u00B7 seed abc"},
      {PageKind::kPlan,
       {.size = {64, 48}, .elevation = 10},
       "Plan answer 3 \u00B7 seed abc \u00B7 64 x 48"},
  };
  for (const Case& c : cases) EXPECT_EQ(LabelText(c.kind, 3, "abc", c.scene), c.text);
}

// A font whose every text has the same ink, off its origin.
class BoxFont final : public SheetFont {
 public:
  FontLine LineAt(double size) const override { return {0.8 * size, 0.2 * size}; }
  double Advance(const std::string& text, double size) const override {
    return static_cast<double>(text.size()) * size / 2;
  }
  TextInk InkOf(const std::string&, double) const override { return {3, -40, 200, 45}; }
};

TEST(WordAtMark, PutsTheWordsInkWhereTheMarkSays) {
  const BoxFont font;
  for (const bool left : {false, true}) {
    for (const bool above : {false, true}) {
      const DoorMark mark{
          .arrow = {}, .word_corner = {1000, 700}, .word_left = left, .word_above = above};
      const SheetText word = WordAtMark(kFinishWord, mark, font);
      const PageDot corner = WordTopLeft(mark, 200, 45);
      EXPECT_EQ(word.text, kFinishWord);
      EXPECT_EQ(word.size, kTextDots);
      EXPECT_EQ(word.left + 3, corner.column) << left << above;
      EXPECT_EQ(word.baseline - 40, corner.row) << left << above;
    }
  }
}

TEST(ProgramLabel, LiesInTheLabelsBoxAboveTheMarks) {
  const SheetText label = ProgramLabel("Maze 3 \u00B7 seed abc");
  EXPECT_GT(label.baseline - label.size, kLabelTop);
  EXPECT_LT(label.baseline, kLabelTop + kLabelRows);
  EXPECT_EQ(label.size, kTextDots);
}

}  // namespace
}  // namespace tamblo
