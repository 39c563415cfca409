// Named levels, for people who do not think in cells: each a size, an
// elevation and the puzzles a page set shows, the same in every program
// that offers them.
//
//   easy    8 x 6 cells seen from 45 degrees, in 3D and as a plan
//   medium  16 x 12 cells seen from 40 degrees, in 3D
//   hard    the program's page: 32 x 24 cells seen from 30 degrees, in 3D
//
// The easier levels were chosen from printed pages and from how much of
// the solution's floor each view leaves visible, a third at 45 degrees and
// a quarter at 40 against a tenth at 30 (README, "Sizes, levels and
// views"); steeper views show more, but fill the page's height and leave
// Start and Finish no room in the program's placement. Every easy maze
// scores below every medium one, and every medium one below every hard one,
// by the figures of their difficulty (sheet/maze_figures.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "page/page_scene.h"

namespace tamblo {

// Which puzzles a set shows: the perspective picture, the plan, or both.
enum class PuzzleView : std::uint8_t { kPerspective, kPlan, kBoth };

// The puzzles' names, as command lines and addresses spell them: "3d",
// "plan", "both".
std::string_view NameOf(PuzzleView puzzles);
// The puzzles of that name, or nothing.
std::optional<PuzzleView> PuzzlesNamed(std::string_view name);

struct MazeLevel {
  std::string_view name;
  SceneChoice scene;
  PuzzleView puzzles;
};

// The levels, easiest first.
std::span<const MazeLevel> MazeLevels();

// The level of that name, or nothing.
std::optional<MazeLevel> LevelNamed(std::string_view name);

}  // namespace tamblo
