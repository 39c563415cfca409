// The plan page: the maze seen from straight above, the classic printed
// maze, filling the landscape page below the label; a puzzle of its own, or
// with its solution the answer of either puzzle.
//
// Every grid position is a square of `PositionDots()` dots, as many as let
// the whole grid fit the plan's box (at most kPlanMaxWidth across and rows
// kPlanTop to kPlanBottom): walls solid black, passages white. The grid's
// rows run down the page and its columns across, as in the perspective
// view, and the grid is centred across the page, its top on kPlanTop. The
// solution is a black line through the centres of its positions, from just
// outside the entrance to just outside the exit; Start and Finish point
// into the entrance from above and out of the exit downward, their words
// beside them. The grid lies below a book page's label, and within the
// room of the marks (sheet/picture_page.h) the plan prints uncut on letter
// and A4 paper alike.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "maze/maze_carving.h"
#include "maze/maze_solution.h"
#include "raster/band_buffer.h"
#include "scene/scene_view.h"
#include "sheet/door_marks.h"

namespace tamblo {

inline constexpr std::int32_t kPlanTop = 350;
inline constexpr std::int32_t kPlanBottom = 2270;  // the grid's last row at the most
inline constexpr std::int32_t kPlanMaxWidth = 2860;
// The solution's way outside the grid, half a position or this, the less.
inline constexpr std::int32_t kPlanLeadDots = 30;

// Where a plan's grid lies on its page: its top left dot, and the side of
// one position.
struct PlanPlace {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t position_dots = 1;
};

class PlanPage {
 public:
  // The plan of `maze`, with the solution `path` drawn when it is not empty,
  // as the program's page places it: as large as the plan's box allows,
  // centred across the page, its top on kPlanTop.
  PlanPage(const MazeGrid& maze, std::span<const GridPosition> path);
  // The same, placed at `place`.
  PlanPage(const MazeGrid& maze, std::span<const GridPosition> path, const PlanPlace& place);

  // The largest side of a position that lets the whole grid of `maze` fit
  // `room`, at least 1.
  static std::int32_t PositionDotsToFit(const MazeGrid& maze, std::int32_t width,
                                        std::int32_t height);

  // Paints the plan's share of the current band (the grid and the line,
  // not the marks), which must be clear.
  void Paint(BandBuffer& band) const;
  // Its two parts: the grid alone, then the solution's line over it.
  void PaintGrid(BandBuffer& band) const;
  void PaintLine(BandBuffer& band) const;

  // Start and Finish for this plan at `size`, their arrows kept in `room`.
  DoorMarks Marks(const MarkRoom& room, const MarkSize& size = {}) const;

  // The dots of one position's side, and the line's diameter.
  std::int32_t PositionDots() const noexcept { return position_dots_; }
  int LineDiameter() const noexcept { return line_diameter_; }

  // The page dot at the centre of grid position (row, column).
  PageDot CentreOf(int row, int column) const;
  // The points the solution begins and ends at, just outside the entrance
  // and the exit.
  PageDot LeadIn() const;
  PageDot LeadOut() const;

 private:
  const MazeGrid& maze_;
  std::int32_t position_dots_;
  std::int32_t left_;
  std::int32_t top_;
  int line_diameter_;
  std::vector<PageDot> line_;
};

}  // namespace tamblo
