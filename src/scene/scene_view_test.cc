/*
 * Checks the eye, the projection and the page fit on small bounds worked by hand, then the whole
 * view on a fixed scene. Reals are mostly compared for exact equality, so a reordered or
 * differently rounded operation can fail a test even where the picture looks the same. The last
 * test ties the two routes to a page dot together: through the vertex file, and directly through
 * PageDotOf.
 */
#include "scene/scene_view.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/height_field.h"
#include "scene/vertex_file.h"
#include "support/seeded_maze.h"
#include "support/fixed_scene.h"
#include "support/real48_figures.h"

namespace tamblo {
namespace {

using testing::RealFromHex;
using testing::ToDouble;

TEST(PlaceEye, StandsTwiceTheAcrossRangeBeyondTheNearestPoint) {
  const ViewBounds bounds{.TowardMax = RealFromHex("87 4B 10 A5 37 72"),
                          .AcrossMin = RealFromHex("86 BE 12 7C 13 85"),
                          .AcrossMax = RealFromHex("87 40 B1 40 6C 77"),
                          .UpMin = RealFromHex("87 97 11 B3 23 8B"),
                          .UpMax = RealFromHex("81 F8 01 38 D1 05")};
  const EyePoint eye = PlaceEye(bounds);
  EXPECT_EQ(eye.AcrossMid, RealFromHex("86 E1 A7 82 E2 34"));
  EXPECT_EQ(eye.UpMid, RealFromHex("86 8F 31 6E 0C 89"));
  EXPECT_EQ(eye.EyeToward, RealFromHex("89 63 A1 E8 88 59"));
  // The decimals restate the three exact values above in readable form, within half a unit of the
  // fourth place.
  EXPECT_NEAR(ToDouble(eye.EyeToward), 435.0696, 5e-5);
  EXPECT_NEAR(ToDouble(eye.AcrossMid), 45.2212, 5e-5);
  EXPECT_NEAR(ToDouble(eye.UpMid), -34.2621, 5e-5);
}

TEST(PlaceEye, TakesTheUpRangeWhenItIsNotSmaller) {
  const ViewBounds bounds{.TowardMax = 10.0_r48,
                          .AcrossMin = 0.0_r48,
                          .AcrossMax = 4.0_r48,
                          .UpMin = -2.0_r48,
                          .UpMax = 2.0_r48};
  // Both ranges are 4, so the eye stands at 2 x 4 + 10 = 18.
  EXPECT_EQ(PlaceEye(bounds).EyeToward, 18.0_r48);
  ViewBounds taller = bounds;
  taller.UpMax = 3.0_r48;
  // The Up range is now 5 against 4 Across, giving 2 x 5 + 10 = 20.
  EXPECT_EQ(PlaceEye(taller).EyeToward, 20.0_r48);
}

TEST(ProjectPoint, ShrinksAPointTowardTheMiddleByItsDepth) {
  const EyePoint eye{.AcrossMid = 10.0_r48, .UpMid = -4.0_r48, .EyeToward = 20.0_r48};
  // On the plane Toward = TowardMax a point keeps its place.
  const ProjectedPoint near =
      ProjectPoint({.Across = 16.0_r48, .Up = 0.0_r48, .Toward = 12.0_r48}, eye, 12.0_r48);
  // The eye is 8 from the plane and 8 from the point, so the offset of 6 stays whole: 6 x 8 / 8 +
  // 10 = 16.
  EXPECT_EQ(near.ProjAcross, 16.0_r48);
  EXPECT_EQ(near.ProjUp, 0.0_r48);
  // The squares are added in ProjectPoint's own order, Toward, Across, Up, so both sides round
  // alike.
  EXPECT_EQ(near.Distance, Sqrt(64.0_r48 + 36.0_r48 + 16.0_r48));
  // Twice as deep, it is drawn at half its offset from the middle.
  const ProjectedPoint far =
      ProjectPoint({.Across = 16.0_r48, .Up = 0.0_r48, .Toward = 4.0_r48}, eye, 12.0_r48);
  // The point is now 16 from the eye: 6 x 8 / 16 + 10 = 13 Across, and 4 x 8 / 16 - 4 = -2 Up.
  EXPECT_EQ(far.ProjAcross, 13.0_r48);
  EXPECT_EQ(far.ProjUp, -2.0_r48);
}

TEST(SceneView, FitsTheWiderSurfaceOfTheFixedSceneAcrossThePage) {
  const SceneParams params = testing::FixedSceneParams();
  const SceneView view(params, testing::MazeOf("abc"));
  const ViewBounds& bounds = view.bounds();
  const PageFit& fit = view.mapping().fit();
  EXPECT_EQ(fit.PageScale, testing::RealFromHex("85 6B DF 42 EB 27"));
  // No column offset means the width branch was taken, and the picture spans columns 0 to 3295
  // below.
  EXPECT_EQ(fit.ColumnOffset, Real48());
  EXPECT_EQ(fit.RowOffset, testing::RealFromHex("8A A2 76 7C 59 85"));
  const PageDot low_left = view.mapping().MapToPage(bounds.AcrossMin, bounds.UpMin);
  const PageDot high_right = view.mapping().MapToPage(bounds.AcrossMax, bounds.UpMax);
  EXPECT_EQ(low_left.column, 0);
  // The lowest Up has the larger row, as rows count down from the top.
  EXPECT_EQ(low_left.row, 2015);
  EXPECT_EQ(high_right.column, 3295);
  EXPECT_EQ(high_right.row, 533);
}

TEST(FitToPage, CentresATallerSurfaceAcrossTheFullHeight) {
  const ViewBounds bounds{.TowardMax = 0.0_r48,
                          .AcrossMin = 0.0_r48,
                          .AcrossMax = 10.0_r48,
                          .UpMin = -10.0_r48,
                          .UpMax = 10.0_r48};
  const PageFit fit = FitToPage(bounds, 3295, 2549);
  // 10 x 2549 is less than 20 x 3295, so the height decides the scale, about 127.45. The expected
  // values repeat FitToPage's operations instead of using decimals, which might round differently.
  EXPECT_EQ(fit.PageScale, 2549.0_r48 / 20.0_r48);
  EXPECT_EQ(fit.ColumnOffset, (3295.0_r48 - 10.0_r48 * fit.PageScale) / 2.0_r48);
  EXPECT_EQ(fit.RowOffset, Real48());
  const PageMapping mapping(fit, bounds, 2549);
  EXPECT_EQ(mapping.MapToPage(5.0_r48, 10.0_r48).row, 0);
  EXPECT_EQ(mapping.MapToPage(5.0_r48, -10.0_r48).row, 2549);
  // The middle of the bounds falls at about 5 x 127.45 + 1010.25 = 1647.5, and the fraction is cut
  // off, not rounded up.
  EXPECT_EQ(mapping.MapToPage(5.0_r48, 0.0_r48).column, 1647);
}

TEST(FitToPage, PutsASurfaceWithoutExtentUnscaledInTheMiddle) {
  const ViewBounds bounds{.TowardMax = 0.0_r48,
                          .AcrossMin = 7.0_r48,
                          .AcrossMax = 7.0_r48,
                          .UpMin = -3.0_r48,
                          .UpMax = -3.0_r48};
  const PageFit fit = FitToPage(bounds, 3295, 2549);
  // Both cross products are zero, so the equal case applies and neither range is used as a
  // divisor.
  EXPECT_EQ(fit.PageScale, 1.0_r48);
  EXPECT_EQ(fit.ColumnOffset, 1647.5_r48);
  EXPECT_EQ(fit.RowOffset, -1274.5_r48);
  const PageMapping mapping(fit, bounds, 2549);
  const PageDot middle = mapping.MapToPage(7.0_r48, -3.0_r48);
  EXPECT_EQ(middle.column, 1647);
  // The row base is 2549 - 1274.5 = 1274.5, cut to 1274.
  EXPECT_EQ(middle.row, 1274);
  // At scale 1 the point 10 across and 5 up moves by as many dots: 1657.5 and 1269.5 before the
  // cut.
  EXPECT_EQ(mapping.MapToPage(17.0_r48, 2.0_r48).column, 1657);
  EXPECT_EQ(mapping.MapToPage(17.0_r48, 2.0_r48).row, 1269);
}

TEST(SceneView, PutsEveryLatticePointWhereTheMeshHasIt) {
  // A mark laid over the picture takes the projection and the mapping in one
  // step; the mesh takes them a band apart, through the vertex file.
  const SceneParams params = testing::FixedSceneParams();
  const MazeGrid maze = testing::MazeOf("abc");
  const SceneView view(params, maze);
  RecordFile file = RecordFile::InMemory(VertexRecordSize);
  BuildVertexFile(params, maze, view, file);
  std::int32_t k = 0;
  int mismatches = 0;
  WalkLattice(params, [&](Real48 X, Real48 Y) {
    // Records are read by number, not along the draw links, so this relies on WalkLattice visiting
    // the points in the order in which BuildVertexFile numbered them.
    const VertexRecord record = ReadVertex(file, k++);
    const PageDot mesh = view.mapping().MapToPage(record.ProjAcross, record.ProjUp);
    const PageDot mark = view.PageDotOf(X, Y, HeightAt(maze, X, Y));
    if (mesh.column != mark.column || mesh.row != mark.row) ++mismatches;
  });
  // Shows that the walk covered all 13668 points, without which zero mismatches would prove
  // nothing.
  EXPECT_EQ(k, 102 * 134);
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace tamblo
