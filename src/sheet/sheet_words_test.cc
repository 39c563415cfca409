#include "sheet/sheet_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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

std::string Repeated(const std::string& part, int times, const std::string& between = "") {
  std::string text;
  for (int k = 0; k < times; ++k) text += (k == 0 ? "" : between) + part;
  return text;
}

// With BoxFont a byte is half the size wide: at 100 dots, 20 bytes to a
// line of 1000 dots; at 64, 31.
TEST(WrapTitle, BreaksBetweenWordsAtTheGreatestSizeThatKeepsToItsLines) {
  const BoxFont font;
  constexpr double kWidth = 1000.0;
  struct Case {
    std::string title;
    std::vector<std::string> lines;
    double size;
    bool fits;
  };
  const std::string word = "abcd";
  const Case cases[] = {
      {"Mazes for class 3", {"Mazes for class 3"}, kTitleDots, true},
      {" Two  spaces ", {" Two  spaces "}, kTitleDots, true},  // as given where it fits
      // Set smaller to the line's width, no smaller than the least size.
      {"aaaa bbbb cccc dddd eeee  ffff", {"aaaa bbbb cccc dddd eeee  ffff"}, 66.0, true},
      {"aaaa bbbb cccc dddd eeee  ffff gggg",
       {"aaaa bbbb cccc dddd", "eeee ffff gggg"},
       kTitleDots,
       true},
      // Four lines at 100 and down to 72; three of six words at 68.
      {Repeated(word, 16, " "),
       {Repeated(word, 6, " "), Repeated(word, 6, " "), Repeated(word, 4, " ")},
       68.0,
       true},
      // A word wider than a line makes the lines smaller, to hold it.
      {std::string(28, 'x') + " yyyyyyyyyyyyyyyyy",
       {std::string(28, 'x'), "yyyyyyyyyyyyyyyyy"},
       68.0,
       true},
      // Only a word wider than a line even at the least size is broken
      // between its characters, two bytes a letter never parted.
      {std::string(70, 'x'),
       {std::string(31, 'x'), std::string(31, 'x'), std::string(8, 'x')},
       kTitleLeastDots,
       true},
      {Repeated("\u00E9", 30),
       {Repeated("\u00E9", 15), Repeated("\u00E9", 15)},
       kTitleLeastDots,
       true},
      // Seven lines even at the least size: every one of them, and no fit.
      {Repeated(word, 40, " "),
       {Repeated(word, 6, " "), Repeated(word, 6, " "), Repeated(word, 6, " "),
        Repeated(word, 6, " "), Repeated(word, 6, " "), Repeated(word, 6, " "),
        Repeated(word, 4, " ")},
       kTitleLeastDots,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const TitleLines wrapped = WrapTitle(c.title, kWidth, font);
    EXPECT_EQ(wrapped.lines, c.lines);
    EXPECT_EQ(wrapped.size, c.size);
    EXPECT_EQ(wrapped.fits, c.fits);
    for (const std::string& line : wrapped.lines) {
      EXPECT_LE(font.Advance(line, wrapped.size), kWidth) << line;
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
