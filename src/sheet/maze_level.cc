/*
 * Answers lookups of levels and puzzle views by scanning two constant tables from the front. Names
 * must match exactly, case and spaces included, and a name that is not in the table gives an empty
 * optional. The tables and the literals they point to are static, so the span and string views
 * handed out stay valid for the whole run.
 */
#include "sheet/maze_level.h"

#include <algorithm>
#include <array>

namespace tamblo {
namespace {

constexpr std::array<MazeLevel, 3> kLevels = {{
    {"easy", {.size = {8, 6}, .elevation = 45}, PuzzleView::kBoth},
    {"medium", {.size = {16, 12}, .elevation = 40}, PuzzleView::kPerspective},
    {"hard", {.size = kProgramMazeSize, .elevation = kProgramElevation}, PuzzleView::kPerspective},
}};

struct PuzzlesName {
  std::string_view name;
  PuzzleView puzzles;
};

constexpr std::array<PuzzlesName, 3> kPuzzlesNames = {{
    {"3d", PuzzleView::kPerspective},
    {"plan", PuzzleView::kPlan},
    {"both", PuzzleView::kBoth},
}};

}  // namespace

std::string_view NameOf(PuzzleView puzzles) {
  const auto named = std::find_if(kPuzzlesNames.begin(), kPuzzlesNames.end(),
                                  [&](const PuzzlesName& n) { return n.puzzles == puzzles; });
  // A value cast from outside the enum matches no row and reads as "3d", so end() is never
  // dereferenced.
  return named == kPuzzlesNames.end() ? "3d" : named->name;
}

std::optional<PuzzleView> PuzzlesNamed(std::string_view name) {
  const auto named = std::find_if(kPuzzlesNames.begin(), kPuzzlesNames.end(),
                                  [&](const PuzzlesName& n) { return n.name == name; });
  if (named == kPuzzlesNames.end()) return std::nullopt;
  return named->puzzles;
}

std::span<const MazeLevel> MazeLevels() { return kLevels; }

std::optional<MazeLevel> LevelNamed(std::string_view name) {
  const auto level = std::find_if(kLevels.begin(), kLevels.end(),
                                  [&](const MazeLevel& l) { return l.name == name; });
  if (level == kLevels.end()) return std::nullopt;
  return *level;
}

}  // namespace tamblo
