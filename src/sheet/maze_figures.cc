#include "sheet/maze_figures.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/record_file.h"
#include "maze/maze_solution.h"
#include "raster/band_buffer.h"
#include "raster/quad_renderer.h"
#include "raster/row_runs.h"
#include "scene/height_field.h"
#include "scene/vertex_file.h"
#include "scene/view_rotation.h"

namespace tamblo {
namespace {

bool IsCell(GridPosition at) { return at.row % 2 == 1 && at.column % 2 == 1; }

bool IsOpen(const MazeGrid& maze, int row, int column) {
  return row >= 0 && row < maze.rows() && column >= 0 && column < maze.columns() &&
         !maze.IsWall(row, column);
}

GridPosition StepBetween(GridPosition from, GridPosition to) {
  return {to.row - from.row, to.column - from.column};
}

std::size_t Index(std::int32_t n) { return static_cast<std::size_t>(n); }

// A lattice point on the floor of the solution, by its record (the vertex
// file numbers the points in the lattice's walk order) and its page dot.
struct FloorPoint {
  std::int32_t record;
  PageDot dot;
};

// What one walk of the lattice finds: the solution's floor points, and
// which lattice points stand on a wall.
struct LatticeFacts {
  std::vector<FloorPoint> floor;
  std::vector<bool> raised;
};

LatticeFacts LatticeFactsOf(const PageScene& scene, std::span<const GridPosition> path) {
  const MazeGrid& maze = scene.maze;
  std::vector<bool> on_path(Index(maze.rows() * maze.columns()), false);
  for (const GridPosition at : path) on_path[Index(at.row * maze.columns() + at.column)] = true;
  LatticeFacts facts;
  std::int32_t record = 0;
  WalkLattice(scene.params, [&](Real48 X, Real48 Y) {
    const int row = GridRowOf(maze, X);
    const int column = row == kOffGrid ? kOffGrid : GridColumnOf(maze, Y);
    facts.raised.push_back(HeightOver(maze, row, column) != Real48());
    if (column != kOffGrid && on_path[Index(row * maze.columns() + column)]) {
      facts.floor.push_back({record, scene.view.PageDotOf(X, Y, Real48())});
    }
    ++record;
  });
  return facts;
}

// The mesh as the renderer draws it: every record's page dot, and the
// records that start a quad in drawing order, farthest first.
struct MeshOrder {
  std::vector<PageDot> dots;
  std::vector<std::int32_t> quads;
};

MeshOrder MeshOrderOf(const PageScene& scene) {
  RecordFile store = RecordFile::InMemory(VertexRecordSize);
  const ListEnds list = BuildVertexFile(scene.params, scene.maze, scene.view, store);
  MeshOrder mesh;
  std::vector<std::int32_t> next(static_cast<std::size_t>(store.record_count()));
  for (std::int32_t k = 0; Index(k) < next.size(); ++k) {
    const VertexRecord record = ReadVertex(store, k);
    mesh.dots.push_back(scene.view.mapping().MapToPage(record.ProjAcross, record.ProjUp));
    next[Index(k)] = record.DrawNext;
  }
  ListWalk walk(store);
  for (std::int32_t k = list.DrawFirst; k != NoRecord; k = next[Index(k)]) {
    if (StartsQuad(k, scene.params.XSamples, scene.params.YSamples)) mesh.quads.push_back(k);
    walk.StepTo(next[Index(k)]);
  }
  return mesh;
}

// A rectangle of page dots, its edges included.
struct DotBox {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
  bool Holds(PageDot dot) const {
    return dot.column >= left && dot.column <= right && dot.row >= top && dot.row <= bottom;
  }
};

DotBox BoxOf(const Quad& quad) {
  DotBox box{quad[0].column, quad[0].row, quad[0].column, quad[0].row};
  for (const PageDot corner : quad) {
    box.left = std::min<std::int32_t>(box.left, corner.column);
    box.right = std::max<std::int32_t>(box.right, corner.column);
    box.top = std::min<std::int32_t>(box.top, corner.row);
    box.bottom = std::max<std::int32_t>(box.bottom, corner.row);
  }
  return box;
}

// The floor points not yet settled, by squares of the page, so that a quad
// finds the few that lie in its box without looking at the others.
class PendingPoints {
 public:
  PendingPoints(std::span<const FloorPoint> points, std::int32_t last_column, std::int32_t last_row)
      : points_(points),
        columns_(last_column / kSquare + 1),
        rows_(last_row / kSquare + 1),
        squares_(Index(columns_ * rows_)) {
    for (std::size_t n = 0; n < points.size(); ++n) {
      const PageDot dot = points[n].dot;
      if (dot.column < 0 || dot.column > last_column || dot.row < 0 || dot.row > last_row) {
        continue;  // off the page: no quad covers it
      }
      squares_[Index(dot.row / kSquare * columns_ + dot.column / kSquare)].push_back(n);
      ++pending_;
    }
  }

  bool Empty() const { return pending_ == 0; }

  // The pending points in `box`, into `found` (emptied first).
  void Within(const DotBox& box, std::vector<std::size_t>& found) const {
    found.clear();
    const std::int32_t first_column = std::max(box.left, 0) / kSquare;
    const std::int32_t last_column = std::min(box.right / kSquare, columns_ - 1);
    const std::int32_t first_row = std::max(box.top, 0) / kSquare;
    const std::int32_t last_row = std::min(box.bottom / kSquare, rows_ - 1);
    for (std::int32_t row = first_row; row <= last_row; ++row) {
      for (std::int32_t column = first_column; column <= last_column; ++column) {
        for (const std::size_t n : squares_[Index(row * columns_ + column)]) {
          if (box.Holds(points_[n].dot)) found.push_back(n);
        }
      }
    }
  }

  void Settle(std::size_t n) {
    const PageDot dot = points_[n].dot;
    std::vector<std::size_t>& square =
        squares_[Index(dot.row / kSquare * columns_ + dot.column / kSquare)];
    square.erase(std::find(square.begin(), square.end(), n));
    --pending_;
  }

 private:
  static constexpr std::int32_t kSquare = 64;

  std::span<const FloorPoint> points_;
  std::int32_t columns_;
  std::int32_t rows_;
  std::vector<std::vector<std::size_t>> squares_;
  std::size_t pending_ = 0;
};

// Which of some dots a quad covers, as the renderer covers them: the quad is
// drawn by FillQuad into a band painted black and by OutlineQuad into one
// painted white, and a dot is covered where the fill left it white or the
// outline made it black. Only the rows of the dots asked about are drawn,
// a band's height at a time.
class QuadCover {
 public:
  // Calls covered(n) for every n in `asked` whose dot the quad covers.
  // REQUIRES: every dot asked about lies on the page, in the quad's box.
  template <typename Covered>
  void Find(const Quad& quad, std::span<const FloorPoint> points,
            std::span<const std::size_t> asked, Covered covered) {
    const DotBox box = BoxOf(quad);
    std::int32_t top = points[asked.front()].dot.row;
    std::int32_t bottom = top;
    for (const std::size_t n : asked) {
      top = std::min<std::int32_t>(top, points[n].dot.row);
      bottom = std::max<std::int32_t>(bottom, points[n].dot.row);
    }
    for (std::int32_t start = top; start <= bottom; start += BandRows) {
      const std::int32_t end = std::min(bottom, start + BandRows - 1);
      Draw(quad, box, start, end);
      for (const std::size_t n : asked) {
        const PageDot dot = points[n].dot;
        if (dot.row < start || dot.row > end) continue;
        if (!IsBlack(fill_, dot) || IsBlack(outline_, dot)) covered(n);
      }
    }
  }

 private:
  void Draw(const Quad& quad, const DotBox& box, std::int32_t start, std::int32_t end) {
    for (BandBuffer* band : {&fill_, &outline_}) {
      band->SetBand(static_cast<std::int16_t>(start), static_cast<std::int16_t>(end));
    }
    const std::int32_t left = std::max(box.left, 0);
    const std::int32_t right = std::min<std::int32_t>(box.right, kLastPageColumn);
    for (std::int32_t y = start; y <= end; ++y) {
      PaintRunInRow(fill_.RowOfPage(y), left, right, 0xFF);
      WhitenRunInRow(outline_.RowOfPage(y), left, right);
    }
    FillQuad(fill_, quad);
    OutlineQuad(outline_, quad);
  }

  static bool IsBlack(const BandBuffer& band, PageDot dot) {
    return (band.RowOfPage(dot.row)[Index(dot.column >> 3)] & SetMask[Index(dot.column & 7)]) != 0;
  }

  BandBuffer fill_;
  BandBuffer outline_;
};

// Whether quad `first` has the lattice point `record` as a corner.
bool IsCornerOf(std::int32_t first, std::int32_t record, std::int32_t YSamples) {
  return first == record || first == record - 1 || first == record - YSamples ||
         first == record - YSamples - 1;
}

}  // namespace

int SolutionCells(std::span<const GridPosition> path) {
  return static_cast<int>(std::count_if(path.begin(), path.end(), IsCell));
}

int TurnsAlong(std::span<const GridPosition> path) {
  // The entrance lies above the first cell and the exit below the last, so
  // the path's first and last steps are the ones into and out of the maze.
  int turns = 0;
  for (std::size_t n = 2; n < path.size(); ++n) {
    if (StepBetween(path[n - 2], path[n - 1]) != StepBetween(path[n - 1], path[n])) ++turns;
  }
  return turns;
}

int DeadEnds(const MazeGrid& maze) {
  int dead_ends = 0;
  for (int row = 1; row < maze.rows(); row += 2) {
    for (int column = 1; column < maze.columns(); column += 2) {
      const int open = IsOpen(maze, row - 1, column) + IsOpen(maze, row + 1, column) +
                       IsOpen(maze, row, column - 1) + IsOpen(maze, row, column + 1);
      if (open == 1) ++dead_ends;
    }
  }
  return dead_ends;
}

FloorSight SolutionFloorSight(const PageScene& scene, std::span<const GridPosition> path) {
  const LatticeFacts lattice = LatticeFactsOf(scene, path);
  FloorSight sight;
  sight.points = static_cast<int>(lattice.floor.size());
  if (lattice.floor.empty()) return sight;
  const MeshOrder mesh = MeshOrderOf(scene);
  const std::int32_t YSamples = scene.params.YSamples;
  // The last quad painted over a dot is the first that covers it nearest
  // first: each point is settled by that one and looked at no further.
  PendingPoints pending(lattice.floor, scene.params.PageMaxX, scene.params.PageMaxY);
  QuadCover cover;
  std::vector<std::size_t> asked;
  for (auto q = mesh.quads.rbegin(); q != mesh.quads.rend() && !pending.Empty(); ++q) {
    const std::int32_t k = *q;
    const std::array<std::int32_t, 4> ring = {k, k + 1, k + YSamples + 1, k + YSamples};
    Quad quad{};
    bool raised = false;
    for (std::size_t c = 0; c < ring.size(); ++c) {
      quad[c] = mesh.dots[Index(ring[c])];
      raised = raised || lattice.raised[Index(ring[c])];
    }
    pending.Within(BoxOf(quad), asked);
    if (asked.empty()) continue;
    cover.Find(quad, lattice.floor, asked, [&](std::size_t n) {
      if (raised && !IsCornerOf(k, lattice.floor[n].record, YSamples)) ++sight.hidden;
      pending.Settle(n);
    });
  }
  return sight;
}

int HiddenPercent(const FloorSight& sight) {
  if (sight.points == 0) return 0;
  return (200 * sight.hidden + sight.points) / (2 * sight.points);
}

int DifficultyScore(const MazeFigures& figures) {
  constexpr int kDeadEndCells = 4;
  return (figures.solution_cells + kDeadEndCells * figures.dead_ends) *
         (100 + figures.hidden_percent) / 100;
}

MazeFigures FiguresOf(const PageScene& scene) {
  const std::vector<GridPosition> path = Solve(scene.maze);
  return {.solution_cells = SolutionCells(path),
          .turns = TurnsAlong(path),
          .dead_ends = DeadEnds(scene.maze),
          .hidden_percent = HiddenPercent(SolutionFloorSight(scene, path))};
}

MazeFigures FiguresOf(std::string_view seed, const SceneChoice& scene) {
  return FiguresOf(SceneOf(seed, scene));
}

}  // namespace tamblo
