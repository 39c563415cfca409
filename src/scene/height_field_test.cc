#include "scene/height_field.h"

#include <gtest/gtest.h>

namespace tamblo {
namespace {

Real48 R(const char* decimal) { return *Real48::FromDecimal(decimal); }

TEST(WallHeight, IsThreePointFour) {
  EXPECT_EQ(WallHeight.ToBytes(), (Real48::Bytes{0x82, 0x9A, 0x99, 0x99, 0x99, 0x59}));
}

TEST(HeightAt, RaisesEveryWallPositionOfTheGridAndNothingElse) {
  const MazeGrid walls;  // a wall everywhere
  struct Case {
    const char* x;
    const char* y;
    bool raised;
  } const cases[] = {
      {"1.99", "50", false},  {"2.0", "50", true},    {"99.99", "50", true},
      {"100.0", "50", false}, {"50", "1.99", false},  {"50", "2.0", true},
      {"50", "131.99", true}, {"50", "132.0", false}, {"-1.0", "50", false},
      {"50", "-1.0", false},  {"-0.5", "50", false},  {"50", "-3.0", false},
      {"1e30", "50", false},  {"50", "-1e30", false}, {"131074", "50", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeightAt(walls, R(c.x), R(c.y)), c.raised ? WallHeight : Real48())
        << "X " << c.x << ", Y " << c.y;
  }
}

TEST(HeightAt, FindsTheGridPositionUnderThePoint) {
  MazeGrid grid;
  grid.Open(0, 1);    // the entrance: X in [2, 4), Y in [4, 6)
  grid.Open(48, 63);  // the exit: X in [98, 100), Y in [128, 130)
  grid.Open(7, 20);   // X in [16, 18), Y in [42, 44)
  EXPECT_EQ(HeightAt(grid, R("2.0"), R("4.0")), Real48());
  EXPECT_EQ(HeightAt(grid, R("3.99"), R("5.99")), Real48());
  EXPECT_EQ(HeightAt(grid, R("3.99"), R("6.0")), WallHeight);
  EXPECT_EQ(HeightAt(grid, R("99.5"), R("129.5")), Real48());
  EXPECT_EQ(HeightAt(grid, R("97.99"), R("129.5")), WallHeight);
  EXPECT_EQ(HeightAt(grid, R("17.5"), R("42.0")), Real48());
  EXPECT_EQ(HeightAt(grid, R("18.0"), R("42.0")), WallHeight);
}

TEST(PositionCentre, IsTheMiddleOfThePositionsSquare) {
  EXPECT_EQ(PositionCentre(-1), 1.0_r48);  // just outside the first row or column
  EXPECT_EQ(PositionCentre(0), 3.0_r48);
  EXPECT_EQ(PositionCentre(MazeRows), 101.0_r48);     // just outside the last row
  EXPECT_EQ(PositionCentre(MazeColumns), 133.0_r48);  // just outside the last column
  // Half a unit either side of the centre lies on the same position.
  MazeGrid grid;
  grid.Open(7, 20);
  const Real48 half = 0.5_r48;
  for (const Real48 dx : {-half, Real48(), half}) {
    EXPECT_EQ(HeightAt(grid, PositionCentre(7) + dx, PositionCentre(20) - dx), Real48());
  }
}

}  // namespace
}  // namespace tamblo
