// Which pages a set holds and in which order, and how its PCL stream joins
// them: with no thread, font or file, so that every program that makes sets
// (the book, the browser's page) lays them out by the same rule.
//
// Each seed has its maze (its scene, and the puzzles shown of it: the
// perspective picture, the plan, or both) and gets its puzzles, then with
// `answers` the answer of each, and with `plans` the plan with its solution,
// once, where the answers do not have it already. The seeds are numbered
// through the whole set, and a run of seeds of one maze is a section.
//
// The pages come puzzles first or interleaved. Puzzles first: every
// section's puzzles (the section's every puzzle of a kind, then its next
// kind), then every section's answers likewise, the sections in the order
// of the seeds. Interleaved: each seed's pages together. Laid out on paper,
// the puzzles may share sheets, `puzzles_per_sheet` of one kind to a sheet,
// and the answers likewise `answers_per_sheet`, in the order of the seeds; a
// sheet holds the seeds of one section only, since its grid is made for one
// maze's proportions, so a section's last sheet may hold fewer. Interleaved
// with sheets, each group of seeds that fills whole sheets of both (the
// least common multiple of the two counts, within a section) has its
// puzzles, then its answers, each on sheets or a seed's pages together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "page/page_scene.h"
#include "sheet/maze_level.h"
#include "sheet/picture_page.h"

namespace tamblo {

enum class PageOrder : std::uint8_t {
  kPuzzlesFirst,  // every puzzle, then every answer, then every plan
  kInterleaved,   // for each seed its puzzle, its answer, its plan
};

// A seed's maze: its scene, and the puzzles shown of it.
struct SeedMaze {
  SceneChoice scene{};
  PuzzleView puzzles = PuzzleView::kPerspective;
  friend bool operator==(const SeedMaze&, const SeedMaze&) = default;
};

struct SetLayout {
  // Every seed's maze, for a set of one maze (SetPages of a count).
  SceneChoice scene{};
  PuzzleView puzzles = PuzzleView::kPerspective;
  bool answers = false;
  bool plans = false;
  PageOrder order = PageOrder::kPuzzlesFirst;
  bool labels = true;         // the label, and Start and Finish
  int answers_per_sheet = 1;  // 1: an answer to a page
  int puzzles_per_sheet = 1;  // 1: a puzzle to a page
};

// The puzzle counts a sheet can hold.
bool IsPuzzlesPerSheet(int count);

// The kinds of page each seed of `puzzles` gets, in their order; of the
// layout's puzzles without them.
std::vector<PageKind> PagesOfEachSeed(const SetLayout& layout, PuzzleView puzzles);
std::vector<PageKind> PagesOfEachSeed(const SetLayout& layout);

// How many pages of `kind` share a sheet in the layout: 1, a page each.
std::size_t PerSheet(PageKind kind, const SetLayout& layout);

// One page of a set: its kind, and its seed's index in the set's seeds; a
// sheet of several holds `seeds` seeds from there on.
struct SetPage {
  PageKind kind;
  std::size_t seed;
  std::size_t seeds = 1;
};

// The pages of a set of a maze for each seed, in the set's order; the
// layout's scene and puzzles are not used.
std::vector<SetPage> SetPages(std::span<const SeedMaze> mazes, const SetLayout& layout);
// The pages of a set of `seeds` seeds, each of the layout's scene and
// puzzles.
std::vector<SetPage> SetPages(std::size_t seeds, const SetLayout& layout);

}  // namespace tamblo
