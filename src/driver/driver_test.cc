#include "driver/driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/test_support.h"
#include "maze/random_generator.h"
#include "raster/quad_renderer.h"
#include "scene/vertex_file.h"
#include "scene/view_rotation.h"

namespace tamblo {
namespace {

using testing::kDialogue;

struct Dialogue {
  std::string seed;
  std::string shown;
};

Dialogue Converse(const std::string& typed) {
  int in[2], out[2];
  EXPECT_EQ(::pipe(in), 0);
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::write(in[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  ::close(in[1]);
  Dialogue result;
  std::thread drain([&] {
    char chunk[256];
    ssize_t got;
    while ((got = ::read(out[0], chunk, sizeof chunk)) > 0) {
      result.shown.append(chunk, static_cast<std::size_t>(got));
    }
  });
  Console console(in[0], out[1]);
  result.seed = ReadSeedText(console);
  ::close(out[1]);
  drain.join();
  ::close(in[0]);
  ::close(out[0]);
  return result;
}

TEST(ReadSeedText, ShowsTheDialogueAndKeepsTheFirstEightCharacters) {
  struct Case {
    std::string typed;
    std::string seed;
  } const cases[] = {
      {"\n", ""},
      {"abc\n", "abc"},
      {"Maze1234\n", "Maze1234"},
      {"Maze12345678\n", "Maze1234"},
      {" spaced  out \n", " spaced "},
      {"ab\x01\x02"
       "cdefghij",
       "abcdefgh"},  // control codes, then end of input
      {"abcdefghi\b\b\b\bxy\n", "abcdexy"},
  };
  for (const Case& c : cases) {
    const Dialogue dialogue = Converse(c.typed);
    EXPECT_EQ(dialogue.seed, c.seed) << ::testing::PrintToString(c.typed);
    EXPECT_EQ(dialogue.shown, kDialogue) << ::testing::PrintToString(c.typed);
  }
}

TEST(SceneConstants, HaveTheirExactValues) {
  SceneParams params;
  SetPageExtent(params);
  SetSceneConstants(params);
  using Bytes = Real48::Bytes;
  EXPECT_EQ(params.XStart.ToBytes(), (Bytes{0x81, 0, 0, 0, 0, 0x00}));
  EXPECT_EQ(params.XEnd.ToBytes(), (Bytes{0x87, 0, 0, 0, 0, 0x4A}));
  EXPECT_EQ(params.YStart.ToBytes(), (Bytes{0x81, 0, 0, 0, 0, 0x00}));
  EXPECT_EQ(params.YEnd.ToBytes(), (Bytes{0x88, 0, 0, 0, 0, 0x05}));
  EXPECT_EQ(params.Azimuth.ToBytes(), (Bytes{0x85, 0, 0, 0, 0, 0x20}));
  EXPECT_EQ(params.Elevation.ToBytes(), (Bytes{0x85, 0, 0, 0, 0, 0x70}));
  EXPECT_EQ(params.XSamples, 102);
  EXPECT_EQ(params.YSamples, 134);
  EXPECT_EQ(params.PageMaxX, 3295);
  EXPECT_EQ(params.PageMaxY, 2549);
}

// Where the black dots of a page lie.
struct InkBox {
  int top = PrintedPageRows();
  int bottom = -1;
  int left = 3296;
  int right = -1;
  static constexpr int PrintedPageRows() { return testing::PrintedPage::kRows; }
};

InkBox InkOf(const testing::PrintedPage& page) {
  InkBox box;
  for (int row = 0; row < testing::PrintedPage::kRows; ++row) {
    for (int column = 0; column < testing::PrintedPage::kColumns; ++column) {
      if (!page.IsBlack(column, row)) continue;
      box.top = std::min(box.top, row);
      box.bottom = std::max(box.bottom, row);
      box.left = std::min(box.left, column);
      box.right = std::max(box.right, column);
    }
  }
  return box;
}

// Draws `maze` as a run does and reads the page back.
testing::PrintedPage PageOf(const MazeGrid& maze) {
  testing::ScopedTempDirectory directory;
  SceneParams params;
  SetPageExtent(params);
  DrawMaze(maze, params);
  EXPECT_FALSE(std::filesystem::exists("TAMBLO.TMP"));
  return testing::ReadPrintedPage(testing::ReadFileBytes("TAMBLO.LST"));
}

MazeGrid MazeFor(const std::string& seed) {
  GeneratorCells cells = SeedRandom(seed);
  return GenerateMaze(cells, BuildDirectionOrders());
}

TEST(DrawMaze, DrawsThePictureInTheMiddleOfThePageWithinItsBounds) {
  // The bounds of the turned surface fill the page's width and the rows from
  // about 533 to 2016; the perspective draws the picture a little inside
  // them, around the page's middle.
  const InkBox ink = InkOf(PageOf(MazeFor("abc")));
  EXPECT_GE(ink.top, 533);
  EXPECT_LE(ink.bottom, 2016);
  EXPECT_GE(ink.left, 0);
  EXPECT_LE(ink.right, 3295);
  EXPECT_LT(ink.left, 1647);
  EXPECT_GT(ink.right, 1647);
  EXPECT_LT(ink.top, 1274);
  EXPECT_GT(ink.bottom, 1274);
  // Nearly the whole width: the nearest corner is drawn at full scale.
  EXPECT_GT(ink.right - ink.left, 2000);
}

// The page dots of the lattice's four corner points, in ring order, computed
// through the same steps as the run.
std::array<QuadCorner, 4> LatticeCornersOnPage(const MazeGrid& maze) {
  SceneParams params;
  SetPageExtent(params);
  SetSceneConstants(params);
  const ViewBounds bounds = ComputeViewBounds(params, maze);
  const EyePoint eye = PlaceEye(bounds);
  const ViewRotation rotation = MakeViewRotation(params.Azimuth, params.Elevation);
  const PageMapping mapping(FitToPage(bounds, params.PageMaxX, params.PageMaxY), bounds,
                            params.PageMaxY);
  std::vector<std::pair<Real48, Real48>> points;
  WalkLattice(params, [&](Real48 X, Real48 Y) { points.emplace_back(X, Y); });
  std::array<QuadCorner, 4> corners;
  const std::array<std::size_t, 4> ring = {0, 133, points.size() - 1, points.size() - 134};
  for (std::size_t c = 0; c < ring.size(); ++c) {
    const auto [X, Y] = points[ring[c]];
    const VertexRecord record =
        ProjectVertex(RotateSample(rotation, maze, X, Y), eye, bounds.TowardMax);
    corners[c] = MapToPage(mapping, record.ProjAcross, record.ProjUp);
  }
  return corners;
}

// How far (in dots, roughly) a point lies outside a convex quadrilateral; 0
// inside it.
double DistanceOutside(const std::array<QuadCorner, 4>& quad, int column, int row) {
  double outside = 0;
  double orientation = 0;
  for (std::size_t c = 0; c < 4; ++c) {
    const QuadCorner a = quad[c], b = quad[(c + 1) % 4];
    orientation += static_cast<double>(a.column) * b.row - static_cast<double>(b.column) * a.row;
  }
  for (std::size_t c = 0; c < 4; ++c) {
    const QuadCorner a = quad[c], b = quad[(c + 1) % 4];
    const double dx = b.column - a.column, dy = b.row - a.row;
    const double cross = dx * (row - a.row) - dy * (column - a.column);
    const double signed_distance = (orientation > 0 ? -cross : cross) / std::hypot(dx, dy);
    outside = std::max(outside, signed_distance);
  }
  return outside;
}

double FarthestInkOutside(const testing::PrintedPage& page, const std::array<QuadCorner, 4>& quad) {
  double farthest = 0;
  for (int row = 0; row < testing::PrintedPage::kRows; ++row) {
    for (int column = 0; column < testing::PrintedPage::kColumns; ++column) {
      if (page.IsBlack(column, row))
        farthest = std::max(farthest, DistanceOutside(quad, column, row));
    }
  }
  return farthest;
}

TEST(DrawMaze, DrawsAWallFreeGridFlat) {
  // Flat ground seen in perspective lies within the outline of its four
  // corners; walls standing on it rise out of that outline.
  MazeGrid flat;
  for (int row = 0; row < MazeRows; ++row) {
    for (int column = 0; column < MazeColumns; ++column) flat.Open(row, column);
  }
  // A stepped line strays up to a dot and a half from its exact course.
  EXPECT_LE(FarthestInkOutside(PageOf(flat), LatticeCornersOnPage(flat)), 2.0);
  const MazeGrid maze = MazeFor("abc");
  EXPECT_GT(FarthestInkOutside(PageOf(maze), LatticeCornersOnPage(maze)), 20.0);
}

}  // namespace
}  // namespace tamblo
