/*
 * Checks that a picture lands on the page where its projected extent says, both by arithmetic and
 * by the ink of a drawn page. The cases share a start: build a scene, write its vertex file to an
 * in-memory store and read the projected extent back. They then map that extent through the
 * scene's own view, a refitted one or a shifted one, and compare dots. InkBox runs as the last
 * pass of a real drawing, so it sees the finished bands.
 */
#include "sheet/picture_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "page/pipeline.h"
#include "scene/vertex_file.h"

namespace tamblo {
namespace {

// The box of every black dot the bands of a page end with.
class InkBox final : public BandPass {
 public:
  void Paint(BandBuffer& band) override {
    for (std::int32_t y = band.BandStart(); y <= band.BandEnd(); ++y) {
      const BandBuffer::ConstRow row = band.RowOfPage(y);
      for (std::int32_t x = 0; x <= kLastPageColumn; ++x) {
        // Column x is bit x % 8 of byte x / 8, so column 19 is bit 3 of byte 2; SetMask fixes
        // which end of the byte counts first.
        if ((row[static_cast<std::size_t>(x / 8)] & SetMask[static_cast<std::size_t>(x % 8)]) == 0)
          continue;
        // The first black dot starts the box; a page without ink leaves it empty.
        if (!box) box = DotRect{x, y, 1, 1};
        const std::int32_t left = std::min(box->left, x);
        const std::int32_t right = std::max(box->right(), x);
        const std::int32_t top = std::min(box->top, y);
        const std::int32_t bottom = std::max(box->bottom(), y);
        box = DotRect{left, top, right - left + 1, bottom - top + 1};
      }
    }
  }
  std::optional<DotRect> box;
};

ProjectedExtent ExtentOf(const PageScene& scene) {
  MemoryPageEnds ends;
  RecordFile& store = ends.OpenStore();
  BuildVertexFile(scene.params, scene.maze, scene.view, store);
  // The extent is returned by value, so it does not depend on `ends`, which goes at this return.
  return ExtentOfVertexFile(store);
}

TEST(ExtentOnPage, IsThePicturesBoxOnTheProgramsPage) {
  // The program's page, as tamblo-view reports it: columns 183 to 2956,
  // rows 733 to 2014.
  const PageScene scene = SceneOf("abc");
  // Sizes count both end dots: 2956 - 183 + 1 = 2774 columns and 2014 - 733 + 1 = 1282 rows.
  EXPECT_EQ(ExtentOnPage(scene.view.mapping(), ExtentOf(scene)), (DotRect{183, 733, 2774, 1282}));
}

TEST(FitSceneToRoom, DrawsThePictureAsLargeAsTheRoomAllows) {
  const PageScene scene = SceneOf("abc");
  const ProjectedExtent extent = ExtentOf(scene);
  struct Case {
    DotSize room;
    PictureMargins margins;
  };
  // The printable areas of letter and A4, in landscape and portrait, and a
  // cell of an answer sheet.
  for (const Case c : {Case{{3060, 2310}, {}}, Case{{3267, 2240}, {12, 12, 12, 12}},
                       Case{{2310, 3060}, {40, 150, 10, 90}}, Case{{1029, 596}, {8, 0, 30, 2}}}) {
    SCOPED_TRACE(testing::Message() << c.room.width << " x " << c.room.height);
    const PictureMargins& m = c.margins;
    const PageScene fitted = FitSceneToRoom(scene, extent, c.room, m);
    const DotRect drawn = ExtentOnPage(fitted.view.mapping(), extent);
    EXPECT_EQ(drawn.left, m.left);
    EXPECT_EQ(drawn.top, m.top);
    EXPECT_EQ(fitted.params.PageMaxX, drawn.right() + m.right);
    EXPECT_EQ(fitted.params.PageMaxY, drawn.bottom() + m.bottom);
    // PageMaxX is the last column, so the page is one dot wider than its value.
    EXPECT_LE(fitted.params.PageMaxX + 1, c.room.width);
    EXPECT_LE(fitted.params.PageMaxY + 1, c.room.height);
    // One side is filled, to the dots the truncation takes.
    EXPECT_TRUE(drawn.width >= c.room.width - m.left - m.right - 4 ||
                drawn.height >= c.room.height - m.top - m.bottom - 4);
    // The proportions are the program's picture's.
    EXPECT_NEAR(static_cast<double>(drawn.width) / drawn.height, 2774.0 / 1282.0, 0.01);

    // The mesh drawn through the refitted view fills just that box.
    MemoryPageEnds ends;
    InkBox ink;
    DrawPage(fitted, ends, &ink);
    ASSERT_TRUE(ink.box.has_value());
    EXPECT_EQ(*ink.box, drawn);
  }
}

TEST(FitSceneToRoom, ARoomNoLargerThanItsMarginsGivesTheLeastPictureInsteadOfFailing) {
  const PageScene scene = SceneOf("abc", {.size = {64, 3}, .elevation = 10});
  const ProjectedExtent extent = ExtentOf(scene);
  const PictureMargins margins = {170, 140, 200, 160};
  // The margins take 370 x 300 dots, so the rooms are smaller, equal and two dots larger each way.
  // With two more dots set aside for truncation, FitSceneToRoom starts each at its least extent, 1
  // x 1, and returns on the first round.
  for (const DotSize room : {DotSize{300, 200}, DotSize{370, 300}, DotSize{372, 302}}) {
    SCOPED_TRACE(testing::Message() << room.width << " x " << room.height);
    const PageScene fitted = FitSceneToRoom(scene, extent, room, margins);
    const DotRect drawn = ExtentOnPage(fitted.view.mapping(), extent);
    EXPECT_EQ(drawn.left, margins.left);
    EXPECT_EQ(drawn.top, margins.top);
    EXPECT_LE(drawn.width, 4);
    EXPECT_EQ(fitted.params.PageMaxX, drawn.right() + margins.right);
    EXPECT_EQ(fitted.params.PageMaxY, drawn.bottom() + margins.bottom);
  }
}

TEST(ShiftedFit, MovesThePictureByWholeDots) {
  const PageScene scene = SceneOf("abc");
  const ProjectedExtent extent = ExtentOf(scene);
  const PageFit fit = scene.view.mapping().fit();
  // The shift is subtracted from the picture's place: 150 moves it left, -20 moves it down. 2549
  // is the last row of the program's 2550-row page.
  const SceneView moved = scene.view.WithPageFit(ShiftedFit(fit, 150, -20), 2549);
  const DotRect before = ExtentOnPage(scene.view.mapping(), extent);
  const DotRect after = ExtentOnPage(moved.mapping(), extent);
  EXPECT_EQ(after.left, before.left - 150);
  EXPECT_EQ(after.width, before.width);
  EXPECT_NEAR(after.top, before.top + 20, 1);
  EXPECT_NEAR(after.height, before.height, 1);
  EXPECT_EQ(moved.mapping().fit().PageScale, fit.PageScale);
}

}  // namespace
}  // namespace tamblo
