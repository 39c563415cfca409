#include "sheet/sheet_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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
  // Every word in the page's language, the seed shown as in English.
  EXPECT_EQ(LabelText(PageKind::kPlan, 3, "a b", {.size = {12, 9}}, WordsOf(Language::kSpanish)),
            "Soluci\u00F3n del plano 3 \u00B7 semilla \"a b\" \u00B7 12 x 9");
}

TEST(FilledLabel, FillsEveryFieldAndLeavesTheRestAsWritten) {
  const SheetWords& english = WordsOf(Language::kEnglish);
  const SceneChoice medium = {.size = {16, 12}, .elevation = 40};
  struct Case {
    const char* label_template;
    PageKind kind;
    SceneChoice scene;
    const SheetWords* words;
    const char* text;
  } const cases[] = {
      {"Puzzle {n}", PageKind::kPuzzle, {}, &english, "Puzzle 3"},
      {"{seed}|{size}|{view}|{level}", PageKind::kPuzzle, medium, &english,
       "\"a b\"|16 x 12|40\u00B0|medium"},
      // Every field printed, the program's own scene too, and a plan's view
      // is the plan, whatever the elevation.
      {"{size} {view} {level}", PageKind::kPlanPuzzle, {}, &english, "32 x 24 plan hard"},
      {"{level}", PageKind::kPlanPuzzle, {.size = {8, 6}, .elevation = 30}, &english, "easy"},
      // A perspective picture of a level's size seen otherwise is no level's.
      {"[{level}]", PageKind::kPuzzle, {.size = {8, 6}, .elevation = 30}, &english, "[]"},
      {"{view} {level}", PageKind::kPlanPuzzle, medium, &WordsOf(Language::kPolish),
       "plan \u015Bredni"},
      {"", PageKind::kPuzzle, {}, &english, ""},
      {"{n}}{n}{{n}", PageKind::kPuzzle, {}, &english, "3}3{{n}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilledLabel(c.label_template, c.kind, 3, "a b", c.scene, *c.words), c.text)
        << c.label_template;
  }
}

TEST(UnknownLabelField, NamesTheFirstFieldThatIsNoneOfTheFive) {
  for (const char* known : {"", "Puzzle {n}", "{n}{seed}{size}{view}{level}", "a } b"}) {
    EXPECT_EQ(UnknownLabelField(known), std::nullopt) << known;
  }
  struct Case {
    const char* label_template;
    const char* field;
  } const cases[] = {
      {"Puzzle {colour} {n}", "{colour}"},
      {"{N}", "{N}"},
      {"{}", "{}"},
      {"{n} {seed", "{seed"},
      {"{{n}", "{{n}"},
      {"{ n}", "{ n}"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnknownLabelField(c.label_template), c.field);
}

// A face whose characters advance by half an em, underscores too.
class HalfEmFont final : public SheetFont {
 public:
  FontLine LineAt(double size) const override { return {0.8 * size, 0.2 * size}; }
  double Advance(const std::string& text, double size) const override {
    return static_cast<double>(text.size()) * size / 2;
  }
  TextInk InkOf(const std::string&, double) const override { return {}; }
};

TEST(NameLineText, LeavesBlanksOfTwoInchesAfterTheNameAndTheDate) {
  const HalfEmFont font;
  for (const Language language : Languages()) {
    const SheetWords& words = WordsOf(language);
    const std::string line = NameLineText(words, font);
    SCOPED_TRACE(line);
    ASSERT_TRUE(line.starts_with(std::string(words.name) + " _"));
    const std::size_t date = line.find(std::string("  ") + std::string(words.date) + " _");
    ASSERT_NE(date, std::string::npos);
    const std::string blank = line.substr(words.name.size(), date + 2 - words.name.size());
    EXPECT_GE(font.Advance(blank, kTextDots), kNameBlankDots);
    // No longer than it needs to be: one underscore less would be short.
    EXPECT_LT(font.Advance(blank, kTextDots) - font.Advance("_", kTextDots), kNameBlankDots);
    EXPECT_TRUE(line.ends_with(blank.substr(1, blank.size() - 3)));
  }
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
