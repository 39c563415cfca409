/*
 * Paints the maze from above one band at a time: the constructor turns the solution into page dots
 * once, and each Paint call greys the walls in its band, then lays the line over them.
 */
#include "book/plan_page.h"

#include <algorithm>

#include "raster/brush_line.h"
#include "raster/row_runs.h"

namespace tamblo {
namespace {

// The grey of a wall: every other dot, shifted by one from row to row.
constexpr std::uint8_t kGreyEvenRow = 0xAA;
constexpr std::uint8_t kGreyOddRow = 0x55;

}  // namespace

// Only a reference to the maze is kept, so the maze must outlive the plan; the path is converted
// here and not needed afterwards.
PlanPage::PlanPage(const MazeGrid& maze, std::span<const GridPosition> path) : maze_(maze) {
  for (const GridPosition at : PathThroughTheDoors(path))
    line_.push_back(CentreOf(at.row, at.column));
}

PageDot PlanPage::CentreOf(int row, int column) {
  return {
      .column =
          static_cast<std::int16_t>(kPlanLeft + column * kPlanPositionDots + kPlanPositionDots / 2),
      .row = static_cast<std::int16_t>(kPlanTop + row * kPlanPositionDots + kPlanPositionDots / 2)};
}

void PlanPage::Paint(BandBuffer& band) const {
  const std::int32_t first = std::max<std::int32_t>(band.BandStart(), kPlanTop);
  const std::int32_t last =
      std::min<std::int32_t>(band.BandEnd(), kPlanTop + MazeRows * kPlanPositionDots - 1);
  for (std::int32_t y = first; y <= last; ++y) {
    const BandBuffer::Row row = band.RowOfPage(y);
    // With 44 dots a position, page rows 260 to 303 give grid row 0 and page row 304 gives grid
    // row 1.
    const int grid_row = (y - kPlanTop) / kPlanPositionDots;
    const std::uint8_t grey = (y & 1) == 0 ? kGreyEvenRow : kGreyOddRow;
    // Neighbouring walls of a row make one run of grey.
    for (int column = 0; column < MazeColumns;) {
      if (!maze_.IsWall(grid_row, column)) {
        ++column;
        continue;
      }
      int end = column;
      while (end + 1 < MazeColumns && maze_.IsWall(grid_row, end + 1)) ++end;
      PaintRunInRow(row, kPlanLeft + column * kPlanPositionDots,
                    kPlanLeft + (end + 1) * kPlanPositionDots - 1, grey);
      column = end + 1;
    }
  }
  // Drawn after the walls, and even for a band without grid rows, since the line's ends lie
  // outside the grid.
  DrawBrushPath(band, RoundBrush(kPlanLineDiameter, true), line_);
}

}  // namespace tamblo
