#include "sheet/set_layout.h"

#include <algorithm>
#include <numeric>

namespace tamblo {
namespace {

// The seeds first..end of one maze.
struct Section {
  std::size_t first;
  std::size_t end;
};

// The runs of seeds of one maze, in order.
std::vector<Section> SectionsOf(std::span<const SeedMaze> mazes) {
  std::vector<Section> sections;
  for (std::size_t seed = 0; seed < mazes.size(); ++seed) {
    if (sections.empty() || mazes[seed] != mazes[sections.back().first]) {
      sections.push_back({seed, seed + 1});
    } else {
      sections.back().end = seed + 1;
    }
  }
  return sections;
}

// A set's pages, added kind by kind or seed by seed.
class PageList {
 public:
  PageList(std::span<const SeedMaze> mazes, const SetLayout& layout)
      : mazes_(mazes), layout_(layout) {}

  // The kinds of the puzzles (or of the answers) of a seed's maze.
  std::vector<PageKind> KindsOf(std::size_t seed, bool answers) const {
    std::vector<PageKind> kinds;
    for (const PageKind kind : PagesOfEachSeed(layout_, mazes_[seed].puzzles)) {
      if (IsAnswerKind(kind) == answers) kinds.push_back(kind);
    }
    return kinds;
  }

  // The pages of `kind` for the seeds first..end: one each, or sheets.
  void Add(PageKind kind, std::size_t first, std::size_t end) {
    const std::size_t step = PerSheet(kind, layout_);
    for (std::size_t seed = first; seed < end; seed += step) {
      pages_.push_back({kind, seed, std::min(step, end - seed)});
    }
  }

  // The puzzles (or answers) of the seeds first..end, of one maze: kind by
  // kind.
  void AddEachKind(bool answers, std::size_t first, std::size_t end) {
    for (const PageKind kind : KindsOf(first, answers)) Add(kind, first, end);
  }

  // The same, on sheets kind by kind, or else each seed's pages together.
  void AddGroup(bool answers, std::size_t first, std::size_t end) {
    const std::size_t per_sheet =
        PerSheet(answers ? PageKind::kAnswer : PageKind::kPuzzle, layout_);
    if (per_sheet > 1) {
      AddEachKind(answers, first, end);
      return;
    }
    for (std::size_t seed = first; seed < end; ++seed) AddEachKind(answers, seed, seed + 1);
  }

  std::vector<SetPage> Take() { return std::move(pages_); }

 private:
  std::span<const SeedMaze> mazes_;
  const SetLayout& layout_;
  std::vector<SetPage> pages_;
};

}  // namespace

bool IsPuzzlesPerSheet(int count) { return count == 1 || count == 2 || count == 4 || count == 6; }

std::vector<PageKind> PagesOfEachSeed(const SetLayout& layout, PuzzleView puzzles) {
  const bool perspective = puzzles != PuzzleView::kPlan;
  const bool plan = puzzles != PuzzleView::kPerspective;
  std::vector<PageKind> kinds;
  if (perspective) kinds.push_back(PageKind::kPuzzle);
  if (plan) kinds.push_back(PageKind::kPlanPuzzle);
  if (layout.answers && perspective) kinds.push_back(PageKind::kAnswer);
  if ((layout.answers && plan) || layout.plans) kinds.push_back(PageKind::kPlan);
  return kinds;
}

std::vector<PageKind> PagesOfEachSeed(const SetLayout& layout) {
  return PagesOfEachSeed(layout, layout.puzzles);
}

std::size_t PerSheet(PageKind kind, const SetLayout& layout) {
  const int count = IsAnswerKind(kind) ? layout.answers_per_sheet : layout.puzzles_per_sheet;
  return static_cast<std::size_t>(std::max(count, 1));
}

std::vector<SetPage> SetPages(std::span<const SeedMaze> mazes, const SetLayout& layout) {
  const std::vector<Section> sections = SectionsOf(mazes);
  PageList pages(mazes, layout);
  if (layout.order == PageOrder::kPuzzlesFirst) {
    for (const bool answers : {false, true}) {
      for (const Section& section : sections) {
        pages.AddEachKind(answers, section.first, section.end);
      }
    }
    return pages.Take();
  }
  // Interleaved: each group's puzzles, then its answers.
  const std::size_t group =
      std::lcm(PerSheet(PageKind::kPuzzle, layout), PerSheet(PageKind::kAnswer, layout));
  for (const Section& section : sections) {
    for (std::size_t first = section.first; first < section.end; first += group) {
      const std::size_t end = std::min(first + group, section.end);
      for (const bool answers : {false, true}) pages.AddGroup(answers, first, end);
    }
  }
  return pages.Take();
}

std::vector<SetPage> SetPages(std::size_t seeds, const SetLayout& layout) {
  const std::vector<SeedMaze> mazes(seeds, {layout.scene, layout.puzzles});
  return SetPages(mazes, layout);
}

}  // namespace tamblo
