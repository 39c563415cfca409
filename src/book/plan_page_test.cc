#include "book/plan_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "book/page_label.h"
#include "maze/random_generator.h"

namespace tamblo {
namespace {

// The whole page, painted band by band as the band loop does.
class WholePage {
 public:
  explicit WholePage(const PlanPage& plan) : dots_(std::size_t{2550} * RowBytes) {
    BandBuffer band;
    for (std::int16_t start = 0; start <= 2549;
         start = static_cast<std::int16_t>(start + BandRows)) {
      const auto end =
          std::min<std::int16_t>(static_cast<std::int16_t>(start + BandRows - 1), 2549);
      band.SetBand(start, end);
      band.Clear();
      plan.Paint(band);
      for (std::int32_t y = start; y <= end; ++y) {
        std::copy_n(band.RowOfPage(y).data(), RowBytes,
                    &dots_[static_cast<std::size_t>(y) * RowBytes]);
      }
    }
  }
  bool IsBlack(int x, int y) const {
    return (dots_[static_cast<std::size_t>(y * RowBytes + x / 8)] & (0x80 >> (x % 8))) != 0;
  }

 private:
  std::vector<std::uint8_t> dots_;
};

TEST(PlanPage, GreysWallsWhitensPassagesAndDrawsTheSolution) {
  GeneratorCells cells = SeedRandom("abc");
  const MazeGrid maze = GenerateMaze(cells, BuildDirectionOrders());
  const std::vector<GridPosition> path = Solve(maze);
  std::vector<bool> on_path(MazeRows * MazeColumns, false);
  for (const GridPosition at : path)
    on_path[static_cast<std::size_t>(at.row * MazeColumns + at.column)] = true;
  const WholePage page{PlanPage(maze, path)};
  for (int row = 0; row < MazeRows; ++row) {
    for (int column = 0; column < MazeColumns; ++column) {
      const PageDot centre = PlanPage::CentreOf(row, column);
      const int x = centre.column;
      const int y = centre.row;
      if (maze.IsWall(row, column)) {
        // Half the dots of a wall are black, in a checkerboard.
        EXPECT_NE(page.IsBlack(x, y), page.IsBlack(x + 1, y)) << row << ", " << column;
        EXPECT_NE(page.IsBlack(x, y), page.IsBlack(x, y + 1)) << row << ", " << column;
        EXPECT_EQ(page.IsBlack(x, y), page.IsBlack(x + 1, y + 1)) << row << ", " << column;
      } else {
        // A passage is black at its centre, 11 dots across, only on the
        // solution, and white near its corners.
        const bool solved = on_path[static_cast<std::size_t>(row * MazeColumns + column)];
        EXPECT_EQ(page.IsBlack(x, y), solved) << row << ", " << column;
        EXPECT_EQ(page.IsBlack(x + 5, y), solved) << row << ", " << column;
        EXPECT_FALSE(page.IsBlack(x + 16, y + 16)) << row << ", " << column;
      }
    }
  }
  // Nothing outside the plan and its line's ends.
  for (int x = 0; x <= kLastPageColumn; ++x) EXPECT_FALSE(page.IsBlack(x, kPlanTop - 30));
}

TEST(PlanPage, FitsThePageBelowTheLabelOnLetterAndA4) {
  const PageDot top_left = PlanPage::CentreOf(0, 0);
  const PageDot bottom_right = PlanPage::CentreOf(MazeRows - 1, MazeColumns - 1);
  EXPECT_GE(top_left.column - kPlanPositionDots / 2, 0);
  EXPECT_LE(bottom_right.column + kPlanPositionDots / 2, kLastPageColumn);
  EXPECT_EQ(top_left.row - kPlanPositionDots / 2, kPlanTop);
  // A4 landscape is 2480 dots tall at 300 dpi.
  EXPECT_LT(bottom_right.row + kPlanPositionDots / 2, 2480);
  // The line's ends, a position outside the grid, stay clear of the label
  // and on an A4 page too.
  EXPECT_GE(PlanPage::CentreOf(-1, 1).row - kPlanLineDiameter / 2, kLabelTop + kLabelRows);
  EXPECT_LT(PlanPage::CentreOf(MazeRows, MazeColumns - 2).row + kPlanLineDiameter / 2, 2480);
}

}  // namespace
}  // namespace tamblo
