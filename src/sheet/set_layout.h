// Which pages a set holds and in which order, and how its PCL stream joins
// them: with no thread, font or file, so that every program that makes sets
// (the book, the browser's page) lays them out by the same rule.
//
// Each seed gets its puzzles (the perspective picture, the plan, or both),
// then with `answers` the answer of each, and with `plans` the plan with its
// solution, once, where the answers do not have it already. The pages come
// puzzles first (every seed's puzzle, then every seed's next kind of page)
// or interleaved (each seed's pages together). Laid out on paper, the
// answers may share sheets, `answers_per_sheet` of one kind to a sheet in
// the order of the puzzles; interleaved, each group of that many seeds then
// has its puzzles, then its sheets of answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "page/page_scene.h"
#include "sheet/maze_level.h"
#include "sheet/picture_page.h"

namespace tamblo {

enum class PageOrder : std::uint8_t {
  kPuzzlesFirst,  // every puzzle, then every answer, then every plan
  kInterleaved,   // for each seed its puzzle, its answer, its plan
};

struct SetLayout {
  SceneChoice scene{};
  PuzzleView puzzles = PuzzleView::kPerspective;
  bool answers = false;
  bool plans = false;
  PageOrder order = PageOrder::kPuzzlesFirst;
  bool labels = true;         // the label, and Start and Finish
  int answers_per_sheet = 1;  // 1: an answer to a page
};

// The kinds of page each seed gets, in their order.
std::vector<PageKind> PagesOfEachSeed(const SetLayout& layout);

// One page of a set: its kind, and its seed's index in the set's seeds; an
// answer sheet holds `seeds` seeds from there on.
struct SetPage {
  PageKind kind;
  std::size_t seed;
  std::size_t seeds = 1;
};

// The pages of a set of `seeds` seeds, in the set's order.
std::vector<SetPage> SetPages(std::size_t seeds, const SetLayout& layout);

}  // namespace tamblo
