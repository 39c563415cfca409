/*
 * Checks the index from a set's pages to laid-out text, in the order the steps feed each other:
 * pages are reduced to entries, entries are split into sheet requests, and a request is laid out
 * as positioned text. The first three tests compare small hand-made inputs with exact results. The
 * last fills a whole sheet and regroups its texts into lines by baseline, then checks wording,
 * margins and column alignment. Text widths there come from the same fixed font the layout was
 * given, so measured right edges can be compared with the layout's.
 */
#include "sheet/index_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sheet/sheet_words.h"
#include "support/fixed_font.h"

namespace tamblo {
namespace {

const testing::FixedFont kFont;

constexpr SceneChoice kSmall = {.size = {8, 6}, .elevation = 45};

PageRequest Page(PageKind kind, std::vector<SeedCell> cells, SceneChoice scene = kSmall) {
  return {.kind = kind, .cells = std::move(cells), .scene = scene};
}

TEST(IndexEntriesOf, ListsEveryMazeOnceInOrderWithThePuzzlesThatShowIt) {
  const SceneChoice medium = {.size = {16, 12}, .elevation = 40};
  const std::vector<PageRequest> set = {
      Page(PageKind::kPuzzle, {{2, "b"}}),
      Page(PageKind::kPuzzle, {{1, "a"}}),
      Page(PageKind::kPlanPuzzle, {{1, "a"}}),
      Page(PageKind::kPlanPuzzle, {{3, "c"}}, medium),
      // Answers and sheets of answers list nothing of their own.
      Page(PageKind::kAnswer, {{1, "a"}, {2, "b"}, {4, "d"}}),
      Page(PageKind::kPlan, {{5, "e"}}),
  };
  const std::vector<IndexEntry> entries = IndexEntriesOf(set);
  // Five numbers occur in the set, but 4 and 5 stand only on an answer and a plan page, so three
  // entries remain.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].number, 1);
  EXPECT_EQ(entries[0].seed, "a");
  // Maze 1 has two puzzle pages of different kinds, which must merge into one entry.
  EXPECT_EQ(entries[0].puzzles, PuzzleView::kBoth);
  EXPECT_EQ(entries[1].seed, "b");
  EXPECT_EQ(entries[1].puzzles, PuzzleView::kPerspective);
  EXPECT_EQ(entries[2].seed, "c");
  EXPECT_EQ(entries[2].puzzles, PuzzleView::kPlan);
  EXPECT_EQ(entries[2].scene, medium);
}

TEST(IndexRequests, PutsAsManyMazesOnASheetAsItHoldsAndTheRestAfter) {
  std::vector<IndexEntry> entries;
  for (int number = 1; number <= 7; ++number) entries.push_back({.number = number});
  SetLook look;
  look.language = Language::kGerman;
  const std::vector<PageRequest> sheets = IndexRequests(entries, look, 3);
  // Seven mazes at three a sheet make sheets of 3, 3 and 1.
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets[0].index.size(), 3u);
  EXPECT_EQ(sheets[2].index.size(), 1u);
  EXPECT_EQ(sheets[2].index.front().number, 7);
  for (const PageRequest& sheet : sheets) {
    EXPECT_EQ(sheet.look, look);
    EXPECT_FALSE(sheet.label);
  }
  // No entries must give no sheet at all, since LayOutIndexSheet requires a non-empty index.
  EXPECT_TRUE(IndexRequests({}, look, 3).empty());
}

TEST(IndexLine, ShowsTheMazeAndItsFigures) {
  const MazeFigures figures = {
      .solution_cells = 19, .turns = 12, .dead_ends = 6, .hidden_percent = 63};
  const IndexEntry entry = {
      .number = 12, .seed = "a b", .scene = kSmall, .puzzles = PuzzleView::kBoth};
  // The score here is (19 + 4 x 6) x 163 / 100 = 7009 / 100, rounded down to 70.
  EXPECT_EQ(IndexLine(entry, figures, WordsOf(Language::kEnglish)),
            (std::vector<std::string>{"12", "\"a b\"", "8 x 6", "45\u00B0, plan", "19", "12", "6",
                                      "63 %", std::to_string(DifficultyScore(figures))}));
  EXPECT_EQ(IndexHeadings(WordsOf(Language::kSpanish)).at(1), "Semilla");
}

// The texts of a laid-out index, line by line: the heading, then each line
// of columns.
std::vector<std::vector<SheetText>> LinesOf(const SheetContent& content) {
  std::vector<std::vector<SheetText>> lines;
  for (const SheetText& text : content.texts) {
    // A line's texts must follow one another in the content with exactly equal baselines; any
    // change of baseline starts a new line. The emptiness test comes first because back() needs an
    // element.
    if (lines.empty() || lines.back().front().baseline != text.baseline) lines.emplace_back();
    lines.back().push_back(text);
  }
  return lines;
}

struct IndexCase {
  Paper paper;
  std::optional<Orientation> orientation;
  std::string seed;  // every maze's
};

TEST(IndexSheet, ListsEveryMazeWithItsFiguresInColumnsWithinTheSheet) {
  const std::string wide_seed = "\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9";  // shown as \xE9 eight times
  // The seeds of the second are too wide for all the columns at full size.
  for (const IndexCase& c : {IndexCase{Paper::kLetter, Orientation::kLandscape, "abc"},
                             IndexCase{Paper::kA4, std::nullopt, wide_seed}}) {
    SetLook look;
    look.paper = c.paper;
    look.orientation = c.orientation;
    look.page_numbers = true;
    std::vector<IndexEntry> entries;
    // Taken after the look is complete, and used as the number of entries, so that the sheet is
    // full and its last line comes as near the foot as it can.
    const int per_sheet = IndexLinesPerSheet(look, kFont);
    for (int number = 1; number <= per_sheet; ++number) {
      // The last digit alone varies the seed, so every seed has the same length; seeds repeat
      // after ten mazes.
      entries.push_back({.number = number,
                         .seed = c.seed + std::to_string(number % 10),
                         .scene = kSmall,
                         .puzzles = PuzzleView::kPerspective});
    }
    const std::vector<PageRequest> sheets = IndexRequests(entries, look, per_sheet);
    ASSERT_EQ(sheets.size(), 1u);
    PageRequest request = sheets.front();
    request.page_number = 4;
    request.pages = 5;
    const SheetContent content = LayOutIndexSheet(request, kFont);
    SCOPED_TRACE(c.seed);
    EXPECT_EQ(content.sheet.orientation, c.orientation.value_or(Orientation::kPortrait));
    EXPECT_EQ(content.title, "Index");
    EXPECT_TRUE(content.pictures.empty());

    const std::vector<std::vector<SheetText>> lines = LinesOf(content);
    // The heading, the columns' names, every maze, the page's number.
    ASSERT_EQ(lines.size(), entries.size() + 3);
    EXPECT_EQ(lines.front().front().text, "Index");
    EXPECT_EQ(lines.back().front().text, "Page 4 of 5");
    if (c.seed == wide_seed) {
      EXPECT_LT(lines[2].front().size, kCaptionDots);
    }
    const SheetWords& words = WordsOf(Language::kEnglish);
    std::vector<std::string> names;
    for (const SheetText& text : lines[1]) names.push_back(text.text);
    EXPECT_EQ(names, IndexHeadings(words));
    // Each comparison measures a maze afresh, so every ninth line is sampled: mazes 1, 10, 19 and
    // so on.
    for (std::size_t k = 0; k < entries.size(); k += 9) {
      std::vector<std::string> cells;
      for (const SheetText& text : lines[k + 2]) cells.push_back(text.text);
      EXPECT_EQ(cells, IndexLine(entries[k], FiguresOf(entries[k].seed, kSmall), words));
    }

    // Every word within the margins, none over the page's number, and the
    // numbers' columns flush right, the words' flush left.
    const DotRect area = PrintableArea(content.sheet);
    // A text is taken to reach 0.75 of its size above the baseline and 0.25 below it.
    const double foot_top = lines.back().front().baseline - 0.75 * lines.back().front().size;
    for (std::size_t line = 0; line + 1 < lines.size(); ++line) {
      for (std::size_t column = 0; column < lines[line].size(); ++column) {
        const SheetText& text = lines[line][column];
        const double right = text.left + kFont.Advance(text.text, text.size);
        EXPECT_GE(text.left, area.left) << text.text;
        EXPECT_LE(right, area.right() + 1) << text.text;
        EXPECT_GE(text.baseline - 0.75 * text.size, area.top) << text.text;
        EXPECT_LT(text.baseline + 0.25 * text.size, foot_top) << text.text;
        if (line < 2) continue;
        const SheetText& above = lines[line - 1][column];
        // Columns 1 to 3 are the seed, size and view, set as words; the number and the five
        // figures are numeric.
        const bool numbers = column == 0 || column >= 4;
        if (numbers) {
          // The right edge is recomputed from left plus width, hence a tolerance of one dot, while
          // left edges must match exactly.
          EXPECT_NEAR(right, above.left + kFont.Advance(above.text, above.size), 1.0) << text.text;
        } else {
          EXPECT_EQ(text.left, above.left) << text.text;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tamblo
