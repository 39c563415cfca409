/*
 * Checks how a scene choice becomes constants, a maze and a view. The program's constants are
 * pinned as exact bytes and against a second copy, so the later tests can take ProgramSceneParams
 * as their reference for the fields a choice leaves alone. SceneOf is compared with the same maze
 * and view built step by step from the seed.
 */
#include "page/page_scene.h"

#include <gtest/gtest.h>

#include "maze/random_generator.h"
#include "support/fixed_scene.h"

namespace tamblo {
namespace {

TEST(ProgramSceneParams, HaveTheirExactValues) {
  const SceneParams params = ProgramSceneParams();
  using Bytes = Real48::Bytes;
  // Bytes pin the encoding as well as the value. The first is the exponent, with 0x81 for 2^0, and
  // the last holds the sign and the top seven mantissa bits: 0x87 with 0x4A is 64 x (1 + 74/128) =
  // 101.
  EXPECT_EQ(params.XStart.ToBytes(), (Bytes{0x81, 0, 0, 0, 0, 0x00}));
  EXPECT_EQ(params.XEnd.ToBytes(), (Bytes{0x87, 0, 0, 0, 0, 0x4A}));
  EXPECT_EQ(params.YStart.ToBytes(), (Bytes{0x81, 0, 0, 0, 0, 0x00}));
  EXPECT_EQ(params.YEnd.ToBytes(), (Bytes{0x88, 0, 0, 0, 0, 0x05}));
  EXPECT_EQ(params.Azimuth.ToBytes(), (Bytes{0x85, 0, 0, 0, 0, 0x20}));
  EXPECT_EQ(params.Elevation.ToBytes(), (Bytes{0x85, 0, 0, 0, 0, 0x70}));
  EXPECT_EQ(params.XSamples, 102);
  EXPECT_EQ(params.YSamples, 134);
  EXPECT_EQ(params.PageMaxX, 3295);
  EXPECT_EQ(params.PageMaxY, 2549);
}

// A change to either copy of the constants fails here until the other follows.
TEST(ProgramSceneParams, AreTheConstantsTheSceneTestsUse) {
  // The tests below the page library draw with a copy of their own.
  const SceneParams program = ProgramSceneParams();
  const SceneParams fixed = testing::FixedSceneParams();
  EXPECT_EQ(program.XStart, fixed.XStart);
  EXPECT_EQ(program.XEnd, fixed.XEnd);
  EXPECT_EQ(program.YStart, fixed.YStart);
  EXPECT_EQ(program.YEnd, fixed.YEnd);
  EXPECT_EQ(program.XSamples, fixed.XSamples);
  EXPECT_EQ(program.YSamples, fixed.YSamples);
  EXPECT_EQ(program.Azimuth, fixed.Azimuth);
  EXPECT_EQ(program.Elevation, fixed.Elevation);
  EXPECT_EQ(program.PageMaxX, fixed.PageMaxX);
  EXPECT_EQ(program.PageMaxY, fixed.PageMaxY);
}

TEST(SceneParamsFor, GrowsTheLatticeWithTheGridAndTakesTheElevation) {
  // MazeSize gives columns first, while X runs along the rows: {12, 9} has 9 rows, so XEnd is 4 x
  // 9 + 5 = 41 with 42 samples, and its 12 columns give YEnd 53 with 54.
  struct Case {
    SceneChoice choice;
    Real48 XEnd;
    Real48 YEnd;
    std::int16_t XSamples;
    std::int16_t YSamples;
  } const cases[] = {
      {{.size = {12, 9}, .elevation = 55}, 41.0_r48, 53.0_r48, 42, 54},
      {{.size = kSmallestMazeSize, .elevation = 10}, 17.0_r48, 21.0_r48, 18, 22},
      {{.size = kLargestMazeSize, .elevation = 80}, 197.0_r48, 261.0_r48, 198, 262},
  };
  const SceneParams program = ProgramSceneParams();
  for (const Case& c : cases) {
    const SceneParams params = SceneParamsFor(c.choice);
    EXPECT_EQ(params.XStart, program.XStart);
    EXPECT_EQ(params.YStart, program.YStart);
    EXPECT_EQ(params.XEnd, c.XEnd);
    EXPECT_EQ(params.YEnd, c.YEnd);
    EXPECT_EQ(params.XSamples, c.XSamples);
    EXPECT_EQ(params.YSamples, c.YSamples);
    EXPECT_EQ(params.Azimuth, program.Azimuth);
    EXPECT_EQ(params.Elevation, Real48::FromInt(c.choice.elevation));
    EXPECT_EQ(params.PageMaxX, program.PageMaxX);
    EXPECT_EQ(params.PageMaxY, program.PageMaxY);
  }
}

TEST(IsSceneChoice, TakesTheSizesAndElevationsFromTheLeastToTheMost) {
  EXPECT_TRUE(IsSceneChoice({}));
  EXPECT_TRUE(IsSceneChoice({.size = kSmallestMazeSize, .elevation = 10}));
  EXPECT_TRUE(IsSceneChoice({.size = kLargestMazeSize, .elevation = 80}));
  // Each refused choice is one step past a single limit with the rest allowed, so a bound that
  // slips by one fails on its own line.
  EXPECT_FALSE(IsSceneChoice({.size = {3, 3}}));
  EXPECT_FALSE(IsSceneChoice({.size = {4, 2}}));
  EXPECT_FALSE(IsSceneChoice({.size = {65, 48}}));
  EXPECT_FALSE(IsSceneChoice({.size = {64, 49}}));
  EXPECT_FALSE(IsSceneChoice({.elevation = 9}));
  EXPECT_FALSE(IsSceneChoice({.elevation = 81}));
}

TEST(SceneOf, CarvesTheMazeOfTheCountedSeedAndMakesItsView) {
  const PageScene scene = SceneOf("Maze12345678");
  // Only the first eight characters of this seed count, so the longer text must carve the same
  // maze.
  EXPECT_EQ(scene.maze, SceneOf("Maze1234").maze);
  GeneratorCells cells = SeedRandom("Maze1234");
  EXPECT_EQ(scene.maze, GenerateMaze(cells, BuildDirectionOrders()));
  // The view is the one of that maze under those constants.
  const SceneView view(scene.params, scene.maze);
  EXPECT_EQ(scene.view.bounds().TowardMax, view.bounds().TowardMax);
  EXPECT_EQ(scene.view.bounds().UpMin, view.bounds().UpMin);
  EXPECT_EQ(scene.view.eye().EyeToward, view.eye().EyeToward);
  EXPECT_EQ(scene.view.mapping().fit().PageScale, view.mapping().fit().PageScale);
  // A chosen scene: the maze of that size, drawn with the constants of the
  // choice.
  const SceneChoice choice = {.size = {12, 9}, .elevation = 55};
  const PageScene chosen = SceneOf("Maze12345678", choice);
  // Seeded afresh, so that this maze starts from the same generator state as the one SceneOf
  // carved.
  GeneratorCells again = SeedRandom("Maze1234");
  EXPECT_EQ(chosen.maze, GenerateMaze(again, BuildDirectionOrders(), choice.size));
  EXPECT_EQ(chosen.params.XSamples, SceneParamsFor(choice).XSamples);
  EXPECT_EQ(chosen.params.Elevation, SceneParamsFor(choice).Elevation);
}

}  // namespace
}  // namespace tamblo
