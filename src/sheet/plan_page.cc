#include "sheet/plan_page.h"

#include <algorithm>

#include "raster/brush_line.h"
#include "raster/row_runs.h"

namespace tamblo {
namespace {

// The program page's place: the largest square that lets every position
// fit the box, the grid centred across the page.
PlanPlace ProgramPlace(const MazeGrid& maze) {
  const std::int32_t position_dots =
      PlanPage::PositionDotsToFit(maze, kPlanMaxWidth, kPlanBottom + 1 - kPlanTop);
  return {.left = (kLastPageColumn + 1 - maze.columns() * position_dots) / 2,
          .top = kPlanTop,
          .position_dots = position_dots};
}

// A quarter of a position, odd, and never so thin that it is lost nor so
// thick that it fills a large passage.
int LineDiameterFor(std::int32_t position_dots) {
  return std::clamp(static_cast<int>(position_dots / 4) | 1, 5, 25);
}

}  // namespace

std::int32_t PlanPage::PositionDotsToFit(const MazeGrid& maze, std::int32_t width,
                                         std::int32_t height) {
  return std::max(std::min(width / maze.columns(), height / maze.rows()), 1);
}

PlanPage::PlanPage(const MazeGrid& maze, std::span<const GridPosition> path)
    : PlanPage(maze, path, ProgramPlace(maze)) {}

PlanPage::PlanPage(const MazeGrid& maze, std::span<const GridPosition> path, const PlanPlace& place)
    : maze_(maze),
      position_dots_(place.position_dots),
      left_(place.left),
      top_(place.top),
      line_diameter_(LineDiameterFor(position_dots_)) {
  if (path.empty()) return;
  line_.push_back(LeadIn());
  for (const GridPosition at : path) line_.push_back(CentreOf(at.row, at.column));
  line_.push_back(LeadOut());
}

PageDot PlanPage::CentreOf(int row, int column) const {
  return {.column = static_cast<std::int16_t>(left_ + column * position_dots_ + position_dots_ / 2),
          .row = static_cast<std::int16_t>(top_ + row * position_dots_ + position_dots_ / 2)};
}

PageDot PlanPage::LeadIn() const {
  const std::int32_t lead = std::min(position_dots_ / 2, kPlanLeadDots);
  return {.column = CentreOf(kMazeEntrance.row, kMazeEntrance.column).column,
          .row = static_cast<std::int16_t>(top_ - lead)};
}

PageDot PlanPage::LeadOut() const {
  const std::int32_t lead = std::min(position_dots_ / 2, kPlanLeadDots);
  return {.column = CentreOf(maze_.Exit().row, maze_.Exit().column).column,
          .row = static_cast<std::int16_t>(top_ + maze_.rows() * position_dots_ - 1 + lead)};
}

DoorMarks PlanPage::Marks(const MarkRoom& room, const MarkSize& size) const {
  constexpr PageDot kDown = {0, 1};
  DoorMarks marks;
  marks.size = size;
  // Start comes down into the entrance, its word left of its head; Finish
  // goes down out of the exit, its word right of its tail.
  marks.start.arrow = ArrowAt(LeadIn(), kDown, true, room, size);
  marks.start.word_corner = {
      static_cast<std::int16_t>(marks.start.arrow.tip.column - size.head_half - size.gap),
      marks.start.arrow.tip.row};
  marks.start.word_left = true;
  marks.start.word_above = true;
  marks.finish.arrow = ArrowAt(LeadOut(), kDown, false, room, size);
  marks.finish.word_corner = {
      static_cast<std::int16_t>(marks.finish.arrow.tail.column + size.head_half + size.gap),
      marks.finish.arrow.tail.row};
  return marks;
}

void PlanPage::Paint(BandBuffer& band) const {
  PaintGrid(band);
  PaintLine(band);
}

void PlanPage::PaintGrid(BandBuffer& band) const {
  const std::int32_t first = std::max<std::int32_t>(band.BandStart(), top_);
  const std::int32_t last =
      std::min<std::int32_t>(band.BandEnd(), top_ + maze_.rows() * position_dots_ - 1);
  for (std::int32_t y = first; y <= last; ++y) {
    const BandBuffer::Row row = band.RowOfPage(y);
    const int grid_row = (y - top_) / position_dots_;
    // Neighbouring walls of a row make one run.
    for (int column = 0; column < maze_.columns();) {
      if (!maze_.IsWall(grid_row, column)) {
        ++column;
        continue;
      }
      int end = column;
      while (end + 1 < maze_.columns() && maze_.IsWall(grid_row, end + 1)) ++end;
      PaintRunInRow(row, left_ + column * position_dots_, left_ + (end + 1) * position_dots_ - 1,
                    0xFF);
      column = end + 1;
    }
  }
}

void PlanPage::PaintLine(BandBuffer& band) const {
  if (!line_.empty()) DrawBrushPath(band, RoundBrush(line_diameter_, true), line_);
}

}  // namespace tamblo
