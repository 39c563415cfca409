#include "sheet/set_layout.h"

#include <algorithm>

namespace tamblo {

std::vector<PageKind> PagesOfEachSeed(const SetLayout& layout) {
  const bool perspective = layout.puzzles != PuzzleView::kPlan;
  const bool plan = layout.puzzles != PuzzleView::kPerspective;
  std::vector<PageKind> kinds;
  if (perspective) kinds.push_back(PageKind::kPuzzle);
  if (plan) kinds.push_back(PageKind::kPlanPuzzle);
  if (layout.answers && perspective) kinds.push_back(PageKind::kAnswer);
  if ((layout.answers && plan) || layout.plans) kinds.push_back(PageKind::kPlan);
  return kinds;
}

std::vector<SetPage> SetPages(std::size_t seeds, const SetLayout& layout) {
  const std::vector<PageKind> kinds = PagesOfEachSeed(layout);
  const std::size_t per_sheet = static_cast<std::size_t>(std::max(layout.answers_per_sheet, 1));
  const auto on_sheets = [&](PageKind kind) { return per_sheet > 1 && IsAnswerKind(kind); };
  std::vector<SetPage> pages;
  // The pages of `kind` for the seeds first..end: one each, or sheets.
  const auto add = [&](PageKind kind, std::size_t first, std::size_t end) {
    const std::size_t step = on_sheets(kind) ? per_sheet : 1;
    for (std::size_t seed = first; seed < end; seed += step) {
      pages.push_back({kind, seed, std::min(step, end - seed)});
    }
  };
  if (layout.order == PageOrder::kPuzzlesFirst) {
    for (const PageKind kind : kinds) add(kind, 0, seeds);
    return pages;
  }
  // Interleaved: each group's pages of one seed, then its sheets.
  for (std::size_t group = 0; group < seeds; group += per_sheet) {
    const std::size_t end = std::min(group + per_sheet, seeds);
    for (std::size_t seed = group; seed < end; ++seed) {
      for (const PageKind kind : kinds) {
        if (!on_sheets(kind)) add(kind, seed, seed + 1);
      }
    }
    for (const PageKind kind : kinds) {
      if (on_sheets(kind)) add(kind, group, end);
    }
  }
  return pages;
}

}  // namespace tamblo
