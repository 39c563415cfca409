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
std::string PagesIn(const std::vector<SetPage>& set) {
  std::string pages;
  for (const SetPage& page : set) {
    if (!pages.empty()) pages.append(" ");
    pages.append(InitialsOf(page.kind));
    for (std::size_t k = 0; k < page.seeds; ++k) {
      if (k > 0) pages.append("+");
      pages.push_back(static_cast<char>('a' + page.seed + k));
    }
  }
  return pages;
}

std::string Pages(std::size_t seeds, const SetLayout& layout) {
  return PagesIn(SetPages(seeds, layout));
}

SetLayout Layout(PuzzleView puzzles, bool answers, bool plans,
                 PageOrder order = PageOrder::kPuzzlesFirst, int per_sheet = 1,
                 int puzzles_per_sheet = 1) {
  SetLayout layout;
  layout.puzzles = puzzles;
  layout.answers = answers;
  layout.plans = plans;
  layout.order = order;
  layout.answers_per_sheet = per_sheet;
  layout.puzzles_per_sheet = puzzles_per_sheet;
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

TEST(SetPages, PutsThePuzzlesOnSheetsAndTheirAnswersAfterThem) {
  const auto first = PageOrder::kPuzzlesFirst;
  const auto interleaved = PageOrder::kInterleaved;
  struct Case {
    std::size_t seeds;
    SetLayout layout;
    const char* pages;
  } const cases[] = {
      {8, Layout(kPlan, false, false, first, 1, 4), "Pma+b+c+d Pme+f+g+h"},
      {5, Layout(kBoth, true, false, first, 1, 2),
       "Ma+b Mc+d Me Pma+b Pmc+d Pme Aa Ab Ac Ad Ae Paa Pab Pac Pad Pae"},
      {3, Layout(k3d, true, false, first, 2, 6), "Ma+b+c Aa+b Ac"},
      // Interleaved: each group that fills whole sheets of both has its
      // puzzles, then its answers, a seed's pages together where they are
      // one to a page.
      {5, Layout(k3d, true, false, interleaved, 1, 2), "Ma+b Aa Ab Mc+d Ac Ad Me Ae"},
      {7, Layout(k3d, true, false, interleaved, 6, 4), "Ma+b+c+d Me+f+g Aa+b+c+d+e+f Ag"},
      {4, Layout(kBoth, true, false, interleaved, 4, 2),
       "Ma+b Mc+d Pma+b Pmc+d Aa+b+c+d Paa+b+c+d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pages(c.seeds, c.layout), c.pages)
        << c.seeds << " seeds, " << c.layout.puzzles_per_sheet << " puzzles to a sheet";
  }
}

// Seeds of other mazes: a section of each, the puzzles of every section
// before the answers, and no sheet across two sections.
TEST(SetPages, KeepsEachMazesSeedsTogetherInTheOrderOfTheSeeds) {
  const SeedMaze small{.scene = {.size = {8, 6}, .elevation = 45}, .puzzles = kBoth};
  const SeedMaze large{.scene = {}, .puzzles = k3d};
  const SeedMaze steep{.scene = {.size = {32, 24}, .elevation = 60}, .puzzles = k3d};
  const std::vector<SeedMaze> mazes = {small, small, large, large, large, small};
  const auto first = PageOrder::kPuzzlesFirst;
  const auto interleaved = PageOrder::kInterleaved;
  struct Case {
    SetLayout layout;
    const char* pages;
  } const cases[] = {
      {Layout(k3d, true, false, first),
       "Ma Mb Pma Pmb Mc Md Me Mf Pmf Aa Ab Paa Pab Ac Ad Ae Af Paf"},
      {Layout(k3d, true, false, first, 2, 2),
       "Ma+b Pma+b Mc+d Me Mf Pmf Aa+b Paa+b Ac+d Ae Af Paf"},
      {Layout(k3d, false, true, interleaved, 4), "Ma Pma Mb Pmb Paa+b Mc Md Me Pac+d+e Mf Pmf Paf"},
      {Layout(k3d, true, false, interleaved, 1),
       "Ma Pma Aa Paa Mb Pmb Ab Pab Mc Ac Md Ad Me Ae Mf Pmf Af Paf"},
  };
  for (const Case& c : cases) EXPECT_EQ(PagesIn(SetPages(mazes, c.layout)), c.pages);
  // Only a change of maze starts a section: a scene's other elevation does.
  const std::vector<SeedMaze> two = {large, steep, large};
  EXPECT_EQ(PagesIn(SetPages(two, Layout(k3d, true, false, first, 4, 4))), "Ma Mb Mc Aa Ab Ac");
  // A set of one maze is that of a count.
  const std::vector<SeedMaze> same(3, small);
  const SetLayout layout = Layout(kBoth, true, true, interleaved, 2, 2);
  SetLayout of_small = layout;
  of_small.scene = small.scene;
  EXPECT_EQ(PagesIn(SetPages(same, layout)), Pages(3, of_small));
}

}  // namespace
}  // namespace tamblo
