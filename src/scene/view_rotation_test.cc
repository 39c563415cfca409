#include "scene/view_rotation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixed_scene.h"
#include "support/real48_figures.h"
#include "support/seeded_maze.h"

namespace tamblo {
namespace {

using testing::RealFromHex;
using testing::ToDouble;

ViewBounds BoundsOf(const SceneParams& params, const MazeGrid& maze) {
  return ComputeViewBounds(params, maze, MakeViewRotation(params.Azimuth, params.Elevation));
}

MazeGrid WallFreeGrid() {
  MazeGrid grid;
  for (int row = 0; row < MazeRows; ++row) {
    for (int column = 0; column < MazeColumns; ++column) grid.Open(row, column);
  }
  return grid;
}

TEST(ViewRotation, TurnsTwentyAndTiltsThirtyDegrees) {
  EXPECT_EQ(RadiansPerDegree(), RealFromHex("7B 95 12 35 FA 0E"));
  const ViewRotation rotation = MakeViewRotation(20.0_r48, 30.0_r48);
  EXPECT_EQ(rotation.CosAzimuth, RealFromHex("80 91 12 B2 8F 70"));
  EXPECT_EQ(rotation.SinAzimuth, RealFromHex("7F 50 A4 43 1D 2F"));
  EXPECT_EQ(rotation.CosElevation, RealFromHex("80 C2 42 D7 B3 5D"));
  EXPECT_EQ(rotation.SinElevation, RealFromHex("80 00 00 00 00 00"));
}

TEST(RotateSample, PutsTheFirstLatticePointOnTheFlatMargin) {
  const ViewRotation rotation = MakeViewRotation(20.0_r48, 30.0_r48);
  const ViewPoint point = RotateSample(rotation, testing::MazeOf("abc"), 1.0_r48, 1.0_r48);
  EXPECT_NEAR(ToDouble(point.Across), 0.5977, 5e-5);
  EXPECT_NEAR(ToDouble(point.Toward), 1.1100, 5e-5);
  EXPECT_NEAR(ToDouble(point.Up), -0.6409, 5e-5);
}

TEST(WalkLattice, VisitsEveryPointYFastestByRepeatedSteps) {
  SceneParams params = testing::FixedSceneParams();
  std::vector<std::pair<Real48, Real48>> points;
  WalkLattice(params, [&](Real48 X, Real48 Y) { points.emplace_back(X, Y); });
  ASSERT_EQ(points.size(), 102u * 134u);
  const Real48 XStep = RealFromHex("80 FB FA FA FA 7A");
  const Real48 YStep = RealFromHex("80 82 CA D9 2D 7C");
  EXPECT_EQ(points[0], std::make_pair(1.0_r48, 1.0_r48));
  EXPECT_EQ(points[1], std::make_pair(1.0_r48, 1.0_r48 + YStep));
  EXPECT_EQ(points[2], std::make_pair(1.0_r48, 1.0_r48 + YStep + YStep));
  EXPECT_EQ(points[134], std::make_pair(1.0_r48 + XStep, 1.0_r48));
  EXPECT_NEAR(ToDouble(points.back().first), 100.0196, 5e-5);
  EXPECT_NEAR(ToDouble(points.back().second), 132.0149, 5e-5);
}

TEST(WalkLattice, IsEmptyForACountBelowOne) {
  for (const auto& [x_samples, y_samples] :
       std::vector<std::pair<std::int16_t, std::int16_t>>{{0, 134}, {102, 0}, {0, 0}, {-1, 5}}) {
    SceneParams params = testing::FixedSceneParams();
    params.XSamples = x_samples;
    params.YSamples = y_samples;
    int visits = 0;
    WalkLattice(params, [&](Real48, Real48) { ++visits; });
    RotatedLattice(params, testing::MazeOf("abc"), MakeViewRotation(20.0_r48, 30.0_r48))
        .Walk([&](const ViewPoint&) { ++visits; });
    EXPECT_EQ(visits, 0) << x_samples << " x " << y_samples;
  }
}

bool operator==(const ViewPoint& a, const ViewPoint& b) {
  return a.Across == b.Across && a.Up == b.Up && a.Toward == b.Toward;
}

// The walk with its products computed ahead gives every point the bits of
// the plain walk and RotateSample: at the program's lattice, at lattices
// wider than the walk's table of columns, over a lattice reaching past the
// maze on every side, and at other angles, where none of the factors is 1.
TEST(RotatedLattice, GivesEveryPointTheCoordinatesOfRotateSample) {
  struct Case {
    std::int16_t XSamples;
    std::int16_t YSamples;
    Real48 XStart, XEnd, YStart, YEnd, Azimuth, Elevation;
  };
  const std::vector<Case> cases = {
      {102, 134, 1.0_r48, 101.0_r48, 1.0_r48, 133.0_r48, 20.0_r48, 30.0_r48},
      {3, RotatedLattice::kTabledColumns + 1, 1.0_r48, 101.0_r48, 1.0_r48, 133.0_r48, 20.0_r48,
       30.0_r48},
      {7, 1300, -20.5_r48, 130.25_r48, -7.0_r48, 150.0_r48, 20.0_r48, 30.0_r48},
      {61, 77, 0.3_r48, 104.0_r48, -1.0_r48, 140.0_r48, 37.5_r48, 61.0_r48},
      {1, 1, 1.0_r48, 101.0_r48, 1.0_r48, 133.0_r48, 20.0_r48, 30.0_r48},
  };
  const MazeGrid maze = testing::MazeOf("abc");
  for (const Case& c : cases) {
    SceneParams params = testing::FixedSceneParams();
    params.XSamples = c.XSamples;
    params.YSamples = c.YSamples;
    params.XStart = c.XStart;
    params.XEnd = c.XEnd;
    params.YStart = c.YStart;
    params.YEnd = c.YEnd;
    const ViewRotation rotation = MakeViewRotation(c.Azimuth, c.Elevation);
    std::vector<ViewPoint> expected;
    WalkLattice(params, [&](Real48 X, Real48 Y) {
      expected.push_back(RotateSample(rotation, maze, X, Y));
    });
    std::vector<ViewPoint> got;
    RotatedLattice(params, maze, rotation).Walk([&](const ViewPoint& point) {
      got.push_back(point);
    });
    ASSERT_EQ(got.size(), expected.size()) << c.XSamples << " x " << c.YSamples;
    for (std::size_t k = 0; k < got.size(); ++k) {
      ASSERT_TRUE(got[k] == expected[k]) << c.XSamples << " x " << c.YSamples << ", point " << k;
    }
  }
}

TEST(ComputeViewBounds, MatchesTheFiguresOfTheFixedScene) {
  const ViewBounds bounds = BoundsOf(testing::FixedSceneParams(), testing::MazeOf("abc"));
  EXPECT_EQ(bounds.TowardMax, RealFromHex("87 4B 10 A5 37 72"));
  EXPECT_EQ(bounds.AcrossMin, RealFromHex("86 BE 12 7C 13 85"));
  EXPECT_EQ(bounds.AcrossMax, RealFromHex("87 40 B1 40 6C 77"));
  EXPECT_EQ(bounds.UpMin, RealFromHex("87 97 11 B3 23 8B"));
  EXPECT_EQ(bounds.UpMax, RealFromHex("81 F8 01 38 D1 05"));
  EXPECT_NEAR(ToDouble(bounds.TowardMax), 121.1087, 5e-5);
  EXPECT_NEAR(ToDouble(bounds.AcrossMin), -33.2690, 5e-5);
  EXPECT_NEAR(ToDouble(bounds.AcrossMax), 123.7114, 5e-5);
  EXPECT_NEAR(ToDouble(bounds.UpMin), -69.5697, 5e-5);
  EXPECT_NEAR(ToDouble(bounds.UpMax), 1.0454, 5e-5);
}

TEST(ComputeViewBounds, AreTheSameForEveryMaze) {
  // The extremes lie on the lattice's corners or over the corner walls that
  // every maze has.
  const ViewBounds expected = BoundsOf(testing::FixedSceneParams(), testing::MazeOf("abc"));
  for (const char* seed : {"", "Maze1234", " ", "zzzzzzzz", "\xff\x80"}) {
    const ViewBounds bounds = BoundsOf(testing::FixedSceneParams(), testing::MazeOf(seed));
    EXPECT_EQ(bounds.TowardMax, expected.TowardMax) << seed;
    EXPECT_EQ(bounds.AcrossMin, expected.AcrossMin) << seed;
    EXPECT_EQ(bounds.AcrossMax, expected.AcrossMax) << seed;
    EXPECT_EQ(bounds.UpMin, expected.UpMin) << seed;
    EXPECT_EQ(bounds.UpMax, expected.UpMax) << seed;
  }
}

TEST(ComputeViewBounds, OfAWallFreeGridLoseOnlyTheRaisedExtremes) {
  const ViewBounds walls = BoundsOf(testing::FixedSceneParams(), testing::MazeOf("abc"));
  const ViewBounds flat = BoundsOf(testing::FixedSceneParams(), WallFreeGrid());
  EXPECT_EQ(flat.AcrossMin, walls.AcrossMin);
  EXPECT_EQ(flat.AcrossMax, walls.AcrossMax);
  EXPECT_EQ(flat.UpMin, walls.UpMin);
  EXPECT_NEAR(ToDouble(flat.TowardMax), 120.4983, 5e-5);
  EXPECT_NEAR(ToDouble(flat.UpMax), -0.6409, 5e-5);
}

TEST(ComputeViewBounds, OfASinglePointOrNoneAreThoseOfTheFirstPoint) {
  const MazeGrid maze = testing::MazeOf("abc");
  const ViewPoint first =
      RotateSample(MakeViewRotation(20.0_r48, 30.0_r48), maze, 1.0_r48, 1.0_r48);
  for (const std::int16_t count : std::vector<std::int16_t>{1, 0, -3}) {
    SceneParams params = testing::FixedSceneParams();
    params.XSamples = count;
    params.YSamples = count;
    const ViewBounds bounds = BoundsOf(params, maze);
    EXPECT_EQ(bounds.TowardMax, first.Toward) << count;
    EXPECT_EQ(bounds.AcrossMin, first.Across) << count;
    EXPECT_EQ(bounds.AcrossMax, first.Across) << count;
    EXPECT_EQ(bounds.UpMin, first.Up) << count;
    EXPECT_EQ(bounds.UpMax, first.Up) << count;
  }
}

}  // namespace
}  // namespace tamblo
