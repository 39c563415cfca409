#include "sheet/picture_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "raster/dot_boxes.h"
#include "raster/page_bitmap.h"
#include "scene/vertex_file.h"
#include "sheet/answer_line.h"
#include "sheet/picture_fit.h"

namespace tamblo {
namespace {

// Copies each finished band of a picture into a bitmap of its size.
class Capture final : public BandPass {
 public:
  explicit Capture(PageBitmap& dots) : dots_(dots) {}
  void Paint(BandBuffer& band) override {
    for (std::int32_t y = std::max<std::int32_t>(band.BandStart(), 0);
         y <= std::min<std::int32_t>(band.BandEnd(), dots_.height() - 1); ++y) {
      const BandBuffer::ConstRow row = band.RowOfPage(y);
      const PageBitmap::Row out = dots_.RowAt(y);
      std::copy_n(row.begin(), out.size(), out.begin());
    }
  }

 private:
  PageBitmap& dots_;
};

PageBitmap DotsOf(const PicturePage& picture, bool answer) {
  PageBitmap dots(picture.size().width, picture.size().height);
  Capture capture(dots);
  picture.Paint(answer, capture);
  return dots;
}

// The ink of "Start" and "Finish" at a page's text size, about.
constexpr DoorWordSizes kWords = {.start = {170, 47}, .finish = {200, 47}};

// A picture drawn for a box: the plan or the perspective picture, a maze
// and a view, the box, and whether Start and Finish are asked.
struct FitCase {
  bool plan;
  SceneChoice scene;
  DotSize room;
  bool doors;
};

std::string NameOf(const FitCase& c) {
  return std::string(c.plan ? "plan " : "3d ") + std::to_string(c.scene.size.columns) + "x" +
         std::to_string(c.scene.size.rows) + " at " + std::to_string(c.scene.elevation) + " in " +
         std::to_string(c.room.width) + "x" + std::to_string(c.room.height) +
         (c.doors ? " with doors" : "");
}

PictureChoice ChoiceOf(const FitCase& c, bool answer) {
  return {.plan = c.plan, .answer = answer, .scene = c.scene, .doors = c.doors};
}

// Wide and tall boxes, steep and low views, the smallest maze in a box of a
// few hundred dots.
const FitCase kFitCases[] = {
    {false, {.size = {8, 6}, .elevation = 45}, {1500, 1000}, true},
    {false, {.size = {8, 6}, .elevation = 45}, {1500, 1000}, false},
    {false, {.size = kSmallestMazeSize, .elevation = 80}, {700, 900}, true},
    {false, {.size = {16, 12}, .elevation = 10}, {2400, 700}, true},
    {false, {.size = kSmallestMazeSize, .elevation = 30}, {400, 300}, true},
    {true, {.size = {8, 6}}, {1200, 900}, true},
    {true, {.size = {6, 12}}, {700, 1400}, true},
    {true, {.size = {6, 12}}, {700, 1400}, false},
    {true, {.size = kSmallestMazeSize}, {600, 470}, true},
    {true, {.size = {10, 20}}, {960, 570}, true},  // a cell of nine to a sheet
};

bool OnPage(PageDot dot, std::int32_t reach, DotSize page) {
  return dot.column - reach >= 0 && dot.row - reach >= 0 && dot.column + reach < page.width &&
         dot.row + reach < page.height;
}

TEST(FittedPicture, FillsItsRoomAndHoldsItsMarksAndTheirWords) {
  for (const FitCase& c : kFitCases) {
    SCOPED_TRACE(NameOf(c));
    const PicturePage puzzle("abc", ChoiceOf(c, false), c.room, kWords);
    const DotSize size = puzzle.size();
    EXPECT_EQ(puzzle.plan(), c.plan);
    EXPECT_LE(size.width, c.room.width);
    EXPECT_LE(size.height, c.room.height);
    // As large as the room allows: to the truncation's dot or two, or to a
    // whole position of the plan.
    const std::int32_t slack = c.plan ? std::min(c.room.width / (2 * c.scene.size.columns + 1),
                                                 c.room.height / (2 * c.scene.size.rows + 1))
                                      : 4;
    EXPECT_TRUE(size.width > c.room.width - slack || size.height > c.room.height - slack)
        << size.width << " x " << size.height;
    // The answer is the same size, its marks in the same places.
    const PicturePage answer("abc", ChoiceOf(c, true), c.room, kWords);
    EXPECT_EQ(answer.size(), size);
    for (const auto& [a, p] : {std::pair{answer.doors().start, puzzle.doors().start},
                               std::pair{answer.doors().finish, puzzle.doors().finish}}) {
      EXPECT_EQ(a.arrow.tip.column, p.arrow.tip.column);
      EXPECT_EQ(a.arrow.tip.row, p.arrow.tip.row);
      EXPECT_EQ(a.arrow.tail.column, p.arrow.tail.column);
      EXPECT_EQ(a.arrow.tail.row, p.arrow.tail.row);
    }
    if (!c.doors) continue;
    // Each arrow's stroke and each word lie on the picture's page.
    const PageBitmap dots = DotsOf(answer, true);
    for (const DoorMark& mark : {puzzle.doors().start, puzzle.doors().finish}) {
      const DoorArrow& arrow = mark.arrow;
      for (const PageDot dot : {arrow.tail, arrow.tip, arrow.head_left, arrow.head_right}) {
        EXPECT_TRUE(OnPage(dot, kDoorStrokeDots / 2, size)) << dot.column << ", " << dot.row;
      }
      // Drawn where the marks say.
      EXPECT_TRUE(dots.IsBlack(arrow.tail.column, arrow.tail.row));
      EXPECT_TRUE(dots.IsBlack(arrow.head_left.column, arrow.head_left.row));
    }
    const auto word_on_page = [&](const DoorMark& mark, DotSize ink) {
      const PageDot corner = WordTopLeft(mark, ink.width, ink.height);
      return corner.column >= 0 && corner.row >= 0 && corner.column + ink.width <= size.width &&
             corner.row + ink.height <= size.height;
    };
    EXPECT_TRUE(word_on_page(puzzle.doors().start, kWords.start));
    EXPECT_TRUE(word_on_page(puzzle.doors().finish, kWords.finish));
  }
}

// The distance from dot (x, y) to the nearest segment of `line`.
double DistanceToLine(std::int32_t x, std::int32_t y, const std::vector<PageDot>& line) {
  double nearest = 1e9;
  for (std::size_t k = 1; k < line.size(); ++k) {
    const PageDot a = line[k - 1];
    const PageDot b = line[k];
    const double dx = b.column - a.column;
    const double dy = b.row - a.row;
    const double length = dx * dx + dy * dy;
    const double t =
        length == 0 ? 0 : std::clamp(((x - a.column) * dx + (y - a.row) * dy) / length, 0.0, 1.0);
    nearest = std::min(nearest, std::hypot(x - (a.column + t * dx), y - (a.row + t * dy)));
  }
  return nearest;
}

DotRect RectOf(const DotBox& box) {
  return {box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1};
}

// The middle of an answer's line, and how far from it the line's dots may
// lie.
struct AnswerLine {
  std::vector<PageDot> points;
  double reach;
};

// Where the answer line of a perspective picture lies, as found from the
// picture's own mesh: the refitted view draws the mesh's extent into the box
// of its dots, and every point as the program's view would, scaled and moved
// with that box (sheet/picture_fit.h).
AnswerLine PerspectiveLine(const SceneChoice& choice, const DotRect& mesh) {
  const PageScene scene = SceneOf("abc", choice);
  RecordFile store = RecordFile::InMemory(VertexRecordSize);
  BuildVertexFile(scene.params, scene.maze, scene.view, store);
  const DotRect program = ExtentOnPage(scene.view.mapping(), ExtentOfVertexFile(store));
  const double across = static_cast<double>(mesh.width - 1) / (program.width - 1);
  const double down = static_cast<double>(mesh.height - 1) / (program.height - 1);
  // The white margin reaches sqrt(r (r + 1)) dots from the line's middle;
  // a dot or two more for the line found by scaling.
  const int r = (kAnswerMarginDiameter - 1) / 2;
  AnswerLine line{.points = {}, .reach = std::sqrt(r * (r + 1)) + 3.0};
  for (const PageDot dot : ProjectAnswerLine(scene.view, Solve(scene.maze))) {
    line.points.push_back(
        {.column = static_cast<std::int16_t>(
             std::lround(mesh.left + (dot.column - program.left) * across)),
         .row = static_cast<std::int16_t>(std::lround(mesh.top + (dot.row - program.top) * down))});
  }
  return line;
}

// Where the plan's answer line lies: through the centres of the path's
// positions, on a grid whose dots are the puzzle's.
AnswerLine PlanLine(const MazeGrid& maze, const DotRect& grid) {
  const std::int32_t position_dots = grid.width / maze.columns();
  EXPECT_EQ(grid.width, maze.columns() * position_dots);
  EXPECT_EQ(grid.height, maze.rows() * position_dots);
  const PlanPage plan(maze, {}, {grid.left, grid.top, position_dots});
  AnswerLine line{.points = {plan.LeadIn()}, .reach = plan.LineDiameter() / 2.0 + 1.5};
  for (const GridPosition at : Solve(maze)) line.points.push_back(plan.CentreOf(at.row, at.column));
  line.points.push_back(plan.LeadOut());
  return line;
}

TEST(FittedPicture, AnswerChangesOnlyTheDotsUnderItsLine) {
  for (const FitCase& c : kFitCases) {
    if (c.doors) continue;  // the mesh's dots alone show where the line goes
    SCOPED_TRACE(NameOf(c));
    const PicturePage picture("abc", ChoiceOf(c, false), c.room, kWords);
    const PageBitmap puzzle = DotsOf(picture, false);
    const PageBitmap answer = DotsOf(picture, true);
    const std::optional<DotBox> mesh = FindPictureBox(puzzle);
    ASSERT_TRUE(mesh.has_value());
    const MazeGrid maze = SceneOf("abc", c.scene).maze;
    const AnswerLine line =
        c.plan ? PlanLine(maze, RectOf(*mesh)) : PerspectiveLine(c.scene, RectOf(*mesh));
    std::int64_t blackened = 0;
    std::int64_t whitened = 0;
    std::int64_t far = 0;
    for (std::int32_t y = 0; y < puzzle.height(); ++y) {
      if (std::ranges::equal(puzzle.RowAt(y), answer.RowAt(y))) continue;
      for (std::int32_t x = 0; x < puzzle.width(); ++x) {
        if (puzzle.IsBlack(x, y) == answer.IsBlack(x, y)) continue;
        (answer.IsBlack(x, y) ? blackened : whitened) += 1;
        if (DistanceToLine(x, y, line.points) > line.reach) ++far;
      }
    }
    EXPECT_EQ(far, 0);
    // The plan's line is black on the passages; the perspective line's
    // white margin parts it from the walls.
    if (c.plan) {
      EXPECT_EQ(whitened, 0);
    }
    // The line is drawn the whole way, some dots across.
    const std::vector<PageDot>& points = line.points;
    double length = 0;
    for (std::size_t k = 1; k < points.size(); ++k) {
      length +=
          std::hypot(points[k].column - points[k - 1].column, points[k].row - points[k - 1].row);
    }
    EXPECT_GT(static_cast<double>(blackened), 3 * length);
  }
}

TEST(PicturePage, KeptMeshGivesTheSameDotsWithAndWithoutTheAnswer) {
  const PictureChoice choice = {
      .plan = false, .answer = false, .scene = {.size = {8, 6}, .elevation = 45}, .doors = true};
  const PicturePage fresh("abc", choice, {1200, 800}, kWords);
  const PageBitmap puzzle = DotsOf(fresh, false);
  const PageBitmap answer = DotsOf(fresh, true);
  ASSERT_FALSE(puzzle == answer);
  for (const bool answer_first : {false, true}) {
    SCOPED_TRACE(answer_first ? "the answer painted first" : "the puzzle painted first");
    PicturePage kept("abc", choice, {1200, 800}, kWords);
    kept.KeepMesh();
    // The first painting keeps the mesh, every later one copies it.
    for (const bool with_answer : {answer_first, !answer_first, answer_first}) {
      EXPECT_TRUE(DotsOf(kept, with_answer) == (with_answer ? answer : puzzle)) << with_answer;
    }
  }
  // The program's placement keeps its mesh just the same.
  PicturePage program("abc", choice);
  const PageBitmap program_answer = DotsOf(program, true);
  program.KeepMesh();
  const PageBitmap program_puzzle = DotsOf(program, false);
  EXPECT_TRUE(DotsOf(program, true) == program_answer);
  EXPECT_TRUE(DotsOf(PicturePage("abc", choice), false) == program_puzzle);
}

}  // namespace
}  // namespace tamblo
