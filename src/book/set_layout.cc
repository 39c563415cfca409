/*
 * Works out the order of a set's pages: the layout first fixes which kinds each seed gets, puzzles
 * before answers, and SetPages then combines those kinds with the seed numbers.
 */
#include "book/set_layout.h"

namespace tamblo {

std::vector<PageKind> PagesOfEachSeed(const SetLayout& layout) {
  const bool perspective = layout.puzzles != PuzzleView::kPlan;
  const bool plan = layout.puzzles != PuzzleView::kPerspective;
  std::vector<PageKind> kinds;
  if (perspective) kinds.push_back(PageKind::kPuzzle);
  if (plan) kinds.push_back(PageKind::kPlanPuzzle);
  if (layout.answers && perspective) kinds.push_back(PageKind::kAnswer);
  // The plan with its line answers either puzzle, so asking for both answers and plans still adds
  // it once.
  if ((layout.answers && plan) || layout.plans) kinds.push_back(PageKind::kPlan);
  return kinds;
}

std::vector<SetPage> SetPages(std::size_t seeds, const SetLayout& layout) {
  const std::vector<PageKind> kinds = PagesOfEachSeed(layout);
  std::vector<SetPage> pages;
  pages.reserve(seeds * kinds.size());
  // Two seeds with puzzle and answer give puzzle 0, puzzle 1, answer 0, answer 1 here, and puzzle
  // 0, answer 0, puzzle 1, answer 1 otherwise.
  if (layout.order == PageOrder::kPuzzlesFirst) {
    for (const PageKind kind : kinds)
      for (std::size_t seed = 0; seed < seeds; ++seed) pages.push_back({kind, seed});
  } else {
    for (std::size_t seed = 0; seed < seeds; ++seed)
      for (const PageKind kind : kinds) pages.push_back({kind, seed});
  }
  return pages;
}

}  // namespace tamblo
