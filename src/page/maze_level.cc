#include "page/maze_level.h"

#include <algorithm>
#include <array>

namespace tamblo {
namespace {

constexpr std::array<MazeLevel, 3> kLevels = {{
    {"easy", {.size = {8, 6}, .elevation = 45}, PuzzleView::kBoth},
    {"medium", {.size = {16, 12}, .elevation = 40}, PuzzleView::kPerspective},
    {"hard", {.size = kProgramMazeSize, .elevation = kProgramElevation}, PuzzleView::kPerspective},
}};

}  // namespace

std::span<const MazeLevel> MazeLevels() { return kLevels; }

std::optional<MazeLevel> LevelNamed(std::string_view name) {
  const auto level = std::find_if(kLevels.begin(), kLevels.end(),
                                  [&](const MazeLevel& l) { return l.name == name; });
  if (level == kLevels.end()) return std::nullopt;
  return *level;
}

}  // namespace tamblo
