#include "sheet/plan_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "maze/random_generator.h"
#include "sheet/picture_page.h"
#include "sheet/sheet_words.h"
#include "support/seeded_maze.h"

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

TEST(PlanPage, BlackensWallsWhitensPassagesAndDrawsTheSolution) {
  for (const MazeSize size : {kProgramMazeSize, kSmallestMazeSize, kLargestMazeSize}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    const MazeGrid maze = testing::MazeOf("abc", size);
    for (const bool solved : {false, true}) {
      const std::vector<GridPosition> path = solved ? Solve(maze) : std::vector<GridPosition>();
      std::vector<bool> on_path(static_cast<std::size_t>(maze.rows() * maze.columns()), false);
      for (const GridPosition at : path)
        on_path[static_cast<std::size_t>(at.row * maze.columns() + at.column)] = true;
      const PlanPage plan(maze, path);
      const WholePage page{plan};
      const int d = plan.PositionDots();
      const int line_reach = plan.LineDiameter() / 2;
      for (int row = 0; row < maze.rows(); ++row) {
        for (int column = 0; column < maze.columns(); ++column) {
          const PageDot centre = plan.CentreOf(row, column);
          const int x = centre.column;
          const int y = centre.row;
          // The corner of the position, away from any line.
          const int corner_x = x - d / 2;
          const int corner_y = y - d / 2;
          if (maze.IsWall(row, column)) {
            EXPECT_TRUE(page.IsBlack(x, y)) << row << ", " << column;
            EXPECT_TRUE(page.IsBlack(corner_x, corner_y)) << row << ", " << column;
            EXPECT_TRUE(page.IsBlack(corner_x + d - 1, corner_y + d - 1)) << row << ", " << column;
          } else {
            // A passage is black at its centre and to the edge of the
            // line only on the solution, and white near its corners.
            const bool on = on_path[static_cast<std::size_t>(row * maze.columns() + column)];
            EXPECT_EQ(page.IsBlack(x, y), on) << row << ", " << column;
            EXPECT_EQ(page.IsBlack(x + line_reach, y), on) << row << ", " << column;
            EXPECT_FALSE(page.IsBlack(x + line_reach + 2, y + line_reach + 2))
                << row << ", " << column;
          }
        }
      }
      // Nothing above the line's start.
      for (int x = 0; x <= kLastPageColumn; ++x)
        EXPECT_FALSE(page.IsBlack(x, plan.LeadIn().row - line_reach - 1));
    }
  }
}

TEST(PlanPage, FitsTheRoomBelowTheLabelOnLetterAndA4AtEverySize) {
  for (const MazeSize size :
       {kProgramMazeSize, kSmallestMazeSize, kLargestMazeSize, MazeSize{4, 48}, MazeSize{64, 3}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    const MazeGrid maze(size);
    const PlanPage plan(maze, {});
    const int d = plan.PositionDots();
    // The grid's first and last dots across and down.
    const int left = plan.CentreOf(0, 0).column - d / 2;
    const int top = plan.CentreOf(0, 0).row - d / 2;
    const int right = plan.CentreOf(0, maze.columns() - 1).column - d / 2 + d - 1;
    const int bottom = plan.CentreOf(maze.rows() - 1, 0).row - d / 2 + d - 1;
    EXPECT_EQ(top, kPlanTop);
    EXPECT_LE(bottom, kPlanBottom);
    EXPECT_LE(right - left + 1, kPlanMaxWidth);
    // Centred across the page, to a dot; and as large as the box allows:
    // one dot more a side would overflow it one way or the other.
    EXPECT_NEAR(left, kLastPageColumn - right, 1);
    EXPECT_TRUE((d + 1) * maze.columns() > kPlanMaxWidth ||
                (d + 1) * maze.rows() > kPlanBottom + 1 - kPlanTop);
    // Start, Finish and the line's ends stay in the marks' room.
    const DoorMarks marks = plan.Marks(kDoorRoom);
    const int reach = kDoorStrokeDots / 2;
    for (const PageDot dot :
         {marks.start.arrow.tail, marks.finish.arrow.tip, plan.LeadIn(), plan.LeadOut()}) {
      EXPECT_GE(dot.row - reach, kDoorRoom.top);
      EXPECT_LE(dot.row + reach, kDoorRoom.bottom);
    }
  }
}

}  // namespace
}  // namespace tamblo
