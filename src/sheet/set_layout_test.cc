#include "sheet/set_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamblo {
namespace {

// A kind of page by its initials: M, A, Pm, Pa.
std::string InitialsOf(PageKind kind) {
  switch (kind) {
    case PageKind::kPuzzle:
      return "M";
    case PageKind::kAnswer:
      return "A";
    case PageKind::kPlanPuzzle:
      return "Pm";
    case PageKind::kPlan:
      return "Pa";
  }
  return "?";
}

// Each page by its kind's initials and its seeds as letters from a, those of
// a sheet joined by "+": "Ma Mb Aa+b".
std::string Pages(std::size_t seeds, const SetLayout& layout) {
  std::string pages;
  for (const SetPage& page : SetPages(seeds, layout)) {
    if (!pages.empty()) pages.append(" ");
    pages.append(InitialsOf(page.kind));
    for (std::size_t k = 0; k < page.seeds; ++k) {
      if (k > 0) pages.append("+");
      pages.push_back(static_cast<char>('a' + page.seed + k));
    }
  }
  return pages;
}

SetLayout Layout(PuzzleView puzzles, bool answers, bool plans,
                 PageOrder order = PageOrder::kPuzzlesFirst, int per_sheet = 1) {
  SetLayout layout;
  layout.puzzles = puzzles;
  layout.answers = answers;
  layout.plans = plans;
  layout.order = order;
  layout.answers_per_sheet = per_sheet;
  return layout;
}

constexpr PuzzleView k3d = PuzzleView::kPerspective;
constexpr PuzzleView kPlan = PuzzleView::kPlan;
constexpr PuzzleView kBoth = PuzzleView::kBoth;

TEST(PagesOfEachSeed, GivesThePuzzlesThenEachAnswerAndThePlanOnce) {
  struct Case {
    PuzzleView puzzles;
    bool answers;
    bool plans;
    const char* pages;
  } const cases[] = {
      {k3d, false, false, "Ma"},
      {k3d, true, false, "Ma Aa"},
      {k3d, false, true, "Ma Paa"},
      {k3d, true, true, "Ma Aa Paa"},
      {kPlan, false, false, "Pma"},
      // The plan's answer is the plan with its solution: there once.
      {kPlan, true, false, "Pma Paa"},
      {kPlan, true, true, "Pma Paa"},
      {kBoth, false, false, "Ma Pma"},
      {kBoth, true, false, "Ma Pma Aa Paa"},
      {kBoth, false, true, "Ma Pma Paa"},
      {kBoth, true, true, "Ma Pma Aa Paa"},
  };
  for (const Case& c : cases) {
    const SetLayout layout = Layout(c.puzzles, c.answers, c.plans);
    std::string kinds;
    for (const PageKind kind : PagesOfEachSeed(layout)) {
      kinds.append(kinds.empty() ? "" : " ").append(InitialsOf(kind)).append("a");
    }
    EXPECT_EQ(kinds, c.pages) << NameOf(c.puzzles) << " answers " << c.answers << " plans "
                              << c.plans;
    // A set of one seed is that seed's pages, in either order.
    EXPECT_EQ(Pages(1, layout), c.pages);
    EXPECT_EQ(Pages(1, Layout(c.puzzles, c.answers, c.plans, PageOrder::kInterleaved)), c.pages);
  }
}

TEST(SetPages, OrdersPuzzlesFirstOrEachSeedsPagesTogether) {
  const auto first = PageOrder::kPuzzlesFirst;
  const auto interleaved = PageOrder::kInterleaved;
  EXPECT_EQ(Pages(2, Layout(k3d, true, true, first)), "Ma Mb Aa Ab Paa Pab");
  EXPECT_EQ(Pages(2, Layout(k3d, true, false, interleaved)), "Ma Aa Mb Ab");
  EXPECT_EQ(Pages(2, Layout(k3d, false, false, interleaved)), "Ma Mb");
  EXPECT_EQ(Pages(2, Layout(kPlan, true, true, first)), "Pma Pmb Paa Pab");
  EXPECT_EQ(Pages(2, Layout(kBoth, true, false, interleaved)), "Ma Pma Aa Paa Mb Pmb Ab Pab");
  EXPECT_EQ(Pages(3, Layout(kBoth, false, true, first)), "Ma Mb Mc Pma Pmb Pmc Paa Pab Pac");
  for (const PageOrder order : {first, interleaved}) {
    EXPECT_EQ(Pages(0, Layout(kBoth, true, true, order)), "");
  }
}

TEST(SetPages, PutsTheAnswersOnSheetsInTheOrderOfThePuzzles) {
  const auto first = PageOrder::kPuzzlesFirst;
  const auto interleaved = PageOrder::kInterleaved;
  struct Case {
    std::size_t seeds;
    SetLayout layout;
    const char* pages;
  } const cases[] = {
      // Puzzles first: every answer of a kind, that many to a sheet, the
      // last sheet with what is left.
      {5, Layout(k3d, true, true, first, 4), "Ma Mb Mc Md Me Aa+b+c+d Ae Paa+b+c+d Pae"},
      {4, Layout(k3d, true, false, first, 2), "Ma Mb Mc Md Aa+b Ac+d"},
      {3, Layout(kPlan, true, false, first, 9), "Pma Pmb Pmc Paa+b+c"},
      // The plan with its solution is an answer, on sheets as the others.
      {3, Layout(k3d, false, true, first, 2), "Ma Mb Mc Paa+b Pac"},
      // Interleaved: each group's puzzles, then its sheets.
      {5, Layout(k3d, true, false, interleaved, 2), "Ma Mb Aa+b Mc Md Ac+d Me Ae"},
      {3, Layout(kBoth, true, false, interleaved, 2), "Ma Pma Mb Pmb Aa+b Paa+b Mc Pmc Ac Pac"},
      {2, Layout(k3d, true, true, interleaved, 6), "Ma Mb Aa+b Paa+b"},
      // Puzzles are never on sheets, and one to a sheet is a page each.
      {2, Layout(kBoth, false, false, first, 4), "Ma Mb Pma Pmb"},
      {2, Layout(k3d, true, false, interleaved, 1), "Ma Aa Mb Ab"},
      {2, Layout(k3d, true, false, interleaved, 0), "Ma Aa Mb Ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pages(c.seeds, c.layout), c.pages)
        << c.seeds << " seeds, " << c.layout.answers_per_sheet << " to a sheet";
  }
}

}  // namespace
}  // namespace tamblo
