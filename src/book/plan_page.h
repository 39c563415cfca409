// The plan page: the maze seen from straight above, filling the landscape
// page below the label, for checking an answer at a glance.
//
// Every grid position is a square of kPlanPositionDots dots: walls 50 % grey
// (a checkerboard of dots), passages white. The solution is a black line 11
// dots across through the centres of its positions, from one position outside
// the entrance to one outside the exit, like the answer line of the
// perspective page. The grid's rows run down the page and its columns across,
// as in the perspective view; the grid lies within rows 260 to 2415 and the
// line's ends outside it within rows 233 to 2443, so that the plan prints
// uncut on letter and A4 paper alike (A4 landscape is 2480 rows).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "maze/maze_carving.h"
#include "maze/maze_solution.h"
#include "raster/band_buffer.h"
#include "scene/scene_view.h"

namespace tamblo {

inline constexpr std::int32_t kPlanPositionDots = 44;
inline constexpr std::int32_t kPlanTop = 260;
inline constexpr std::int32_t kPlanLeft =
    (kLastPageColumn + 1 - MazeColumns * kPlanPositionDots) / 2;
inline constexpr int kPlanLineDiameter = 11;

class PlanPage {
 public:
  PlanPage(const MazeGrid& maze, std::span<const GridPosition> path);

  // Paints the plan's share of the current band, which must be clear.
  void Paint(BandBuffer& band) const;

  // The page dot at the centre of grid position (row, column); row -1 and
  // row MazeRows lie just outside the grid.
  static PageDot CentreOf(int row, int column);

 private:
  const MazeGrid& maze_;
  std::vector<PageDot> line_;
};

}  // namespace tamblo
