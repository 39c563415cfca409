/*
 * Checks the sheet geometry on real paper sizes, from the paper's dots through the printable area
 * and the placing of one block to the grid of answer cells. Later tests take their area from
 * PrintableArea, so a wrong margin shows up in several of them at once. Expected values are partly
 * literal dots worked out by hand and partly relations between neighbouring boxes. Centring is
 * compared with a tolerance of one dot, because halving an odd remainder cannot be even on both
 * sides.
 */
#include "sheet/sheet_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace tamblo {
namespace {

// The tests below pick sheets by index and expect numbers for that paper, so reordering these
// entries changes what they check.
constexpr std::array kSheets = {
    Sheet{Paper::kLetter, Orientation::kLandscape}, Sheet{Paper::kLetter, Orientation::kPortrait},
    Sheet{Paper::kA4, Orientation::kLandscape}, Sheet{Paper::kA4, Orientation::kPortrait}};

// right() and bottom() are the last dots inside a rectangle, not one past it, so a part that
// touches the edge compares equal and still counts as inside.
bool Inside(const DotRect& part, const DotRect& whole) {
  return part.left >= whole.left && part.top >= whole.top && part.right() <= whole.right() &&
         part.bottom() <= whole.bottom();
}

TEST(Sheet, SizesInDotsAndPoints) {
  EXPECT_EQ(SheetDots({Paper::kLetter, Orientation::kLandscape}), (DotSize{3300, 2550}));
  EXPECT_EQ(SheetDots({Paper::kLetter, Orientation::kPortrait}), (DotSize{2550, 3300}));
  EXPECT_EQ(SheetDots({Paper::kA4, Orientation::kLandscape}), (DotSize{3507, 2480}));
  EXPECT_EQ(SheetDots({Paper::kA4, Orientation::kPortrait}), (DotSize{2480, 3507}));
  const PointSize a4 = SheetPoints({Paper::kA4, Orientation::kLandscape});
  EXPECT_NEAR(a4.width, 841.89, 0.005);
  EXPECT_NEAR(a4.height, 595.28, 0.005);
  const PointSize letter = SheetPoints({Paper::kLetter, Orientation::kPortrait});
  EXPECT_EQ(letter.width, 612.0);
  EXPECT_EQ(letter.height, 792.0);
  for (const Sheet& sheet : kSheets) {
    // The dots are the whole dots that fit the paper.
    const DotSize dots = SheetDots(sheet);
    const PointSize points = SheetPoints(sheet);
    // Together the two bounds pin the dots to the floor of the exact size: A4's long side is
    // 841.89 / 72 * 300 = 3507.9, so 3507 passes and both 3506 and 3508 fail.
    EXPECT_LE(dots.width, points.width / 72.0 * kSheetDotsPerInch);
    EXPECT_GT(dots.width + 1, points.width / 72.0 * kSheetDotsPerInch);
    EXPECT_LE(dots.height, points.height / 72.0 * kSheetDotsPerInch);
    EXPECT_GT(dots.height + 1, points.height / 72.0 * kSheetDotsPerInch);
  }
}

TEST(PrintableArea, KeepsTheMarginOnEverySide) {
  for (const Sheet& sheet : kSheets) {
    const DotSize dots = SheetDots(sheet);
    const DotRect area = PrintableArea(sheet);
    EXPECT_EQ(area.left, kSheetMarginDots);
    EXPECT_EQ(area.top, kSheetMarginDots);
    // The sheet's last column is width - 1: on landscape Letter the area ends at 120 + 3060 - 1 =
    // 3179, which leaves 3299 - 3179 = 120 dots.
    EXPECT_EQ(dots.width - 1 - area.right(), kSheetMarginDots);
    EXPECT_EQ(dots.height - 1 - area.bottom(), kSheetMarginDots);
  }
  // 0.4 in is more than 10 mm.
  EXPECT_GE(kSheetMarginDots, 10.0 / 25.4 * kSheetDotsPerInch);
}

TEST(PlaceBlock, CentresTheLinesAndThePicture) {
  const DotRect area = PrintableArea(kSheets[2]);
  const std::int32_t lines[] = {110, 80, 80};
  const DotSize room = PictureRoom(area, lines);
  EXPECT_EQ(room.width, area.width);
  EXPECT_EQ(room.height, area.height - 270 - kBlockGapDots);
  // The pictures run from one that fills the room to a single dot. The last makes the block 270 +
  // 30 + 1 = 301 dots high in an area of 2240, so the 1939 spare dots split into 969 above and 970
  // below.
  for (const DotSize picture :
       {room, DotSize{room.width, 900}, DotSize{1201, room.height}, DotSize{1, 1}}) {
    const BlockPlacement block = PlaceBlock(area, lines, picture);
    // An assertion that stops the test, since front() and the indexing below need the three lines
    // to exist.
    ASSERT_EQ(block.lines.size(), 3u);
    EXPECT_EQ(block.picture.size(), picture);
    EXPECT_TRUE(Inside(block.picture, area));
    // Above the block as much as below it, to the dot where the sum is odd.
    const std::int32_t above = block.lines.front().top - area.top;
    const std::int32_t below = area.bottom() - block.picture.bottom();
    EXPECT_LE(std::abs(above - below), 1);
    EXPECT_LE(std::abs((block.picture.left - area.left) - (area.right() - block.picture.right())),
              1);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(block.lines[k].height, lines[k]);
      EXPECT_EQ(block.lines[k].left, area.left);
      EXPECT_EQ(block.lines[k].width, area.width);
      if (k > 0) {
        // Lines touch each other; the gap comes once, between the last line and the picture.
        EXPECT_EQ(block.lines[k].top, block.lines[k - 1].bottom() + 1);
      }
    }
    EXPECT_EQ(block.picture.top, block.lines.back().bottom() + 1 + kBlockGapDots);
  }
}

TEST(PlaceBlock, WithoutLinesCentresThePictureAlone) {
  const DotRect area = PrintableArea(kSheets[0]);
  EXPECT_EQ(PictureRoom(area, {}), area.size());
  const BlockPlacement block = PlaceBlock(area, {}, {3000, 1400});
  EXPECT_TRUE(block.lines.empty());
  // The area is 3060 x 2310 from (120, 120), so left is 120 + 60 / 2 = 150 and top is 120 + 910 /
  // 2 = 575.
  EXPECT_EQ(block.picture, (DotRect{150, 575, 3000, 1400}));
}

TEST(LargestOfShape, FillsOneSideAndKeepsTheProportions) {
  // Width limits here: 3060 * 1282 / 2774 rounds down to 1414. In the next case height limits, and
  // 2000 * 65 / 49 rounds down to 2653.
  EXPECT_EQ(LargestOfShape({2774, 1282}, {3060, 2000}), (DotSize{3060, 1414}));
  EXPECT_EQ(LargestOfShape({65, 49}, {3060, 2000}), (DotSize{2653, 2000}));
  EXPECT_EQ(LargestOfShape({10, 10}, {500, 500}), (DotSize{500, 500}));
  // The height works out as 10 * 1 / 1000 = 0 and is raised to the least side of 1.
  EXPECT_EQ(LargestOfShape({1000, 1}, {10, 10}), (DotSize{10, 1}));
}

TEST(AnswerGrid, TakesTheCellsThatHoldTheLargestPicture) {
  struct Case {
    Sheet sheet;
    int count;
    PictureShape shape;
    int columns;
    int rows;
  };
  // Empty marks take no dots, so for these three shapes the whole room below the caption goes to
  // the maze.
  const PictureShape wide{{2774, 1282}, {}};  // the perspective picture
  const PictureShape plan{{65, 49}, {}};
  const PictureShape tall{{49, 65}, {}};
  // A long plan and a narrow one, with the room Start, Finish and their
  // words take around them: a grid of one row or one column leaves cells
  // that hold the bare maze best but not its marks.
  const PictureShape long_plan{{129, 7}, {360, 420}};
  const PictureShape narrow_plan{{9, 97}, {360, 420}};
  // Each row gives sheet, count, shape, then the expected columns and rows. For two wide pictures
  // on landscape Letter, side by side cells hold a maze of 1485 x 686, stacked ones 2207 x 1020,
  // so one column wins. For nine long plans, a single row has cells 260 wide, less than the 360
  // the marks need, while 3 x 3 leaves 600 x 200 for the maze.
  const Case cases[] = {
      {kSheets[0], 1, wide, 1, 1},        {kSheets[0], 2, wide, 1, 2},
      {kSheets[0], 4, wide, 2, 2},        {kSheets[0], 6, wide, 2, 3},
      {kSheets[2], 9, wide, 3, 3},        {kSheets[0], 2, plan, 2, 1},
      {kSheets[0], 6, plan, 3, 2},        {kSheets[3], 2, tall, 1, 2},
      {kSheets[3], 6, tall, 2, 3},        {kSheets[0], 9, long_plan, 3, 3},
      {kSheets[0], 6, long_plan, 2, 3},   {kSheets[1], 9, narrow_plan, 3, 3},
      {kSheets[3], 6, narrow_plan, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.count << " of " << c.shape.maze.width << "x" << c.shape.maze.height);
    const DotRect area = PrintableArea(c.sheet);
    const CellGrid grid = AnswerGrid(area, c.count, 60, c.shape);
    EXPECT_EQ(grid.columns, c.columns);
    EXPECT_EQ(grid.rows, c.rows);
    const std::int32_t caption[] = {60};
    EXPECT_TRUE(FitShape(c.shape, PictureRoom(grid.cells.front(), caption)).fits);
    ASSERT_EQ(grid.cells.size(), static_cast<std::size_t>(c.count));
    for (std::size_t k = 0; k < grid.cells.size(); ++k) {
      const DotRect& cell = grid.cells[k];
      EXPECT_TRUE(Inside(cell, area));
      EXPECT_EQ(cell.size(), grid.cells.front().size());
      if (k == 0) continue;
      const DotRect& before = grid.cells[k - 1];
      // With one column every cell after the first starts a row, so this branch covers stacked
      // grids too.
      if (k % static_cast<std::size_t>(grid.columns) == 0) {  // a new row, below the last
        EXPECT_EQ(cell.left, grid.cells.front().left);
        EXPECT_EQ(cell.top, before.bottom() + 1 + kCellGapDots);
      } else {  // on to the right
        EXPECT_EQ(cell.top, before.top);
        EXPECT_EQ(cell.left, before.right() + 1 + kCellGapDots);
      }
    }
    // The cells are centred in the area as a whole.
    const DotRect& last = grid.cells.back();
    // Cell sizes are rounded down, and the dots left over must be shared between opposite sides
    // rather than pile up after the last cell.
    EXPECT_LE(std::abs((grid.cells.front().left - area.left) - (area.right() - last.right())), 1);
    EXPECT_LE(std::abs((grid.cells.front().top - area.top) - (area.bottom() - last.bottom())), 1);
  }
}

TEST(IsAnswersPerSheet, TakesTheCountsThatMakeAGrid) {
  // The range takes in a negative count, zero and the numbers between and just past the accepted
  // ones, so a count let in by mistake there fails.
  for (int count = -1; count <= 10; ++count) {
    EXPECT_EQ(IsAnswersPerSheet(count),
              count == 1 || count == 2 || count == 4 || count == 6 || count == 9)
        << count;
  }
}

}  // namespace
}  // namespace tamblo
