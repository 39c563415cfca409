/*
 * Pins the level table and the two name lookups from the outside. The table must grow harder from
 * row to row and end at the default scene, while the lookups must find every listed name and
 * refuse near misses. Both lookup tests collect names in a set, which drops duplicates, so they
 * also show that the names are distinct.
 */
#include "sheet/maze_level.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tamblo {
namespace {

TEST(MazeLevels, GoFromEasiestToTheProgramsPage) {
  const std::span<const MazeLevel> levels = MazeLevels();
  ASSERT_EQ(levels.size(), 3u);
  for (const MazeLevel& level : levels) EXPECT_TRUE(IsSceneChoice(level.scene)) << level.name;
  // Each harder than the one before: more cells, seen from lower down, so
  // less of the way shows.
  for (std::size_t k = 1; k < levels.size(); ++k) {
    const MazeSize easier = levels[k - 1].scene.size;
    const MazeSize harder = levels[k].scene.size;
    // The products are cell counts: easy has 8 x 6 = 48 and medium 16 x 12 = 192.
    EXPECT_GT(harder.columns * harder.rows, easier.columns * easier.rows) << levels[k].name;
    EXPECT_LT(levels[k].scene.elevation, levels[k - 1].scene.elevation) << levels[k].name;
  }
  EXPECT_EQ(levels.front().name, "easy");
  EXPECT_EQ(levels.front().puzzles, PuzzleView::kBoth);
  EXPECT_EQ(levels.back().name, "hard");
  // Ties the hard level to SceneChoice's default members: a change to either alone fails here.
  EXPECT_EQ(levels.back().scene, SceneChoice{});
  EXPECT_EQ(levels.back().puzzles, PuzzleView::kPerspective);
}

TEST(LevelNamed, FindsEachLevelByItsNameAndNothingElse) {
  std::set<std::string_view> names;
  for (const MazeLevel& level : MazeLevels()) {
    names.insert(level.name);
    const std::optional<MazeLevel> named = LevelNamed(level.name);
    ASSERT_TRUE(named.has_value()) << level.name;
    EXPECT_EQ(named->name, level.name);
    EXPECT_EQ(named->scene, level.scene);
    EXPECT_EQ(named->puzzles, level.puzzles);
  }
  EXPECT_EQ(names.size(), MazeLevels().size());
  // Near misses in case, trailing space or newline, and "3d", which belongs to the other table.
  for (const char* unknown : {"", "Easy", "easy ", "hard\n", "expert", "3d"}) {
    EXPECT_EQ(LevelNamed(unknown), std::nullopt) << unknown;
  }
}

TEST(PuzzlesNamed, RoundTripsEveryViewsNameAndKnowsNoOther) {
  std::set<std::string_view> names;
  for (const PuzzleView puzzles :
       {PuzzleView::kPerspective, PuzzleView::kPlan, PuzzleView::kBoth}) {
    const std::string_view name = NameOf(puzzles);
    names.insert(name);
    EXPECT_EQ(PuzzlesNamed(name), puzzles) << name;
  }
  EXPECT_EQ(names, (std::set<std::string_view>{"3d", "plan", "both"}));
  for (const char* unknown : {"", "3D", "Plan", "both ", "perspective", "easy"}) {
    EXPECT_EQ(PuzzlesNamed(unknown), std::nullopt) << unknown;
  }
}

}  // namespace
}  // namespace tamblo
