#include "page/pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/run_error.h"
#include "pcl/pcl_writer.h"
#include "scene/height_field.h"
#include "scene/view_rotation.h"
#include "support/known_good.h"
#include "support/known_scenes.h"
#include "support/printed_page.h"
#include "support/sha256.h"

namespace tamblo {
namespace {

TEST(DrawPage, InMemoryGivesTheKnownPageOfEverySeed) {
  for (const testing::KnownFile& known : testing::KnownGoodFiles()) {
    if (known.file != "TAMBLO.LST") continue;
    MemoryPageEnds ends;
    DrawPage(SceneOf(known.seed), ends);
    EXPECT_EQ(ends.sink().bytes().size(), known.size) << "seed " << known.seed;
    EXPECT_EQ(testing::Sha256Of(ends.sink().bytes()), known.sha256) << "seed " << known.seed;
  }
}

TEST(DrawPage, GivesTheKnownPageOfOtherSizesAndElevations) {
  for (const testing::KnownScene& known : testing::kKnownScenes) {
    SCOPED_TRACE(known.option);
    const PageScene scene = SceneOf(known.seed, known.scene);
    MemoryPageEnds ends;
    DrawPage(scene, ends);
    EXPECT_EQ(ends.sink().bytes().size(), known.size);
    EXPECT_EQ(testing::Sha256Of(ends.sink().bytes()), known.sha256);
    // One record per lattice point: 4 ROWS + 6 by 4 COLUMNS + 6.
    EXPECT_EQ(ends.store().record_count(),
              (4 * known.scene.size.rows + 6) * (4 * known.scene.size.columns + 6));
  }
}

// Notes every step of a page in `log`, in memory otherwise; the sink can be
// made to refuse, as a barred output file does.
class LoggedEnds final : public PageEnds {
 public:
  LoggedEnds(std::vector<std::string>& log, bool refuse_sink)
      : log_(log), refuse_sink_(refuse_sink) {}

  RecordFile& OpenStore() override {
    log_.push_back("store");
    return inner_.OpenStore();
  }
  ByteSink& OpenSink() override {
    log_.push_back("sink");
    if (refuse_sink_) throw RunError(error::AccessDenied, Unit::OutputFile, Operation::Create);
    return inner_.OpenSink();
  }
  void Finish() override {
    log_.push_back("finish");
    inner_.Finish();
  }

  const MemoryPageEnds& inner() const { return inner_; }

 private:
  std::vector<std::string>& log_;
  bool refuse_sink_;
  MemoryPageEnds inner_;
};

// Notes the window of every band it is given.
class LoggedPass final : public BandPass {
 public:
  explicit LoggedPass(std::vector<std::string>& log) : log_(log) {}
  void Paint(BandBuffer& band) override {
    log_.push_back("band " + std::to_string(band.BandStart()) + "-" +
                   std::to_string(band.BandEnd()));
  }

 private:
  std::vector<std::string>& log_;
};

TEST(DrawPage, OpensTheEndsInTheOrderOfTheRunAndPaintsEveryBandBetween) {
  const PageScene scene = SceneOf("abc");
  std::vector<std::string> log;
  LoggedEnds ends(log, false);
  LoggedPass pass(log);
  const ListEnds list = DrawPage(scene, ends, &pass);
  EXPECT_EQ(log, (std::vector<std::string>{"store", "sink", "band 0-637", "band 638-1275",
                                           "band 1276-1913", "band 1914-2549", "finish"}));
  EXPECT_EQ(list.DrawFirst, 0);
  EXPECT_EQ(list.DrawLast, 13532);
  EXPECT_EQ(ends.inner().store().record_count(), 13668);
}

TEST(DrawPage, ARefusedSinkEndsThePageWithTheVertexFileComplete) {
  const PageScene scene = SceneOf("abc");
  std::vector<std::string> log;
  LoggedEnds ends(log, true);
  try {
    DrawPage(scene, ends);
    ADD_FAILURE() << "the page was drawn without its sink";
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.number(), error::AccessDenied);
    EXPECT_EQ(failure.unit(), Unit::OutputFile);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"store", "sink"}));
  EXPECT_EQ(ends.inner().store().record_count(), 13668);
}

// Blackens every dot of the band.
class InkEverything final : public BandPass {
 public:
  void Paint(BandBuffer& band) override {
    for (std::int32_t y = band.BandStart(); y <= band.BandEnd(); ++y)
      std::ranges::fill(band.RowOfPage(y), 0xFF);
  }
};

TEST(DrawPage, ThePassAfterTheMeshHasTheLastWord) {
  // Had the mesh come after it, its white fills would show.
  MemoryPageEnds ends;
  InkEverything ink;
  DrawPage(SceneOf("abc"), ends, &ink);
  const testing::PrintedPage page = testing::ReadPrintedPage(ends.sink().bytes());
  ASSERT_EQ(page.rows.size(), 2550u);
  for (int row = 0; row < testing::PrintedPage::kRows; row += 97) {
    for (int column = 0; column < testing::PrintedPage::kColumns; column += 13) {
      ASSERT_TRUE(page.IsBlack(column, row)) << column << ", " << row;
    }
  }
}

TEST(PaintPage, WritesTheSetUpThenCoversThePageInBandsOfBandRows) {
  const std::vector<std::pair<std::int16_t, std::vector<std::string>>> cases = {
      {0, {"band 0-0"}},
      {637, {"band 0-637"}},
      {638, {"band 0-637", "band 638-638"}},
      {1275, {"band 0-637", "band 638-1275"}},
  };
  MemorySink setup;
  WritePageSetup(setup);
  BandBuffer band;
  for (const auto& [PageMaxY, windows] : cases) {
    std::vector<std::string> log;
    LoggedPass pass(log);
    MemorySink sink;
    PaintPage(band, PageMaxY, sink, pass);
    EXPECT_EQ(log, windows) << PageMaxY;
    EXPECT_EQ(sink.bytes(), setup.bytes()) << "a blank band writes nothing";
  }
}

TEST(PaintPage, ClearsEveryRowOfEveryBand) {
  // A band left as the pass before it painted it would repeat its rows.
  class InkFirstBandOnly final : public BandPass {
   public:
    void Paint(BandBuffer& band) override {
      if (band.BandStart() == 0) InkEverything().Paint(band);
    }
  } pass;
  BandBuffer band;
  MemorySink sink;
  PaintPage(band, 2549, sink, pass);
  const testing::PrintedPage page = testing::ReadPrintedPage(sink.bytes());
  ASSERT_EQ(page.rows.size(), 638u);
  EXPECT_EQ(page.rows.back(), 637);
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
  MemoryPageEnds ends;
  DrawPage(SceneOf(maze), ends);
  return testing::ReadPrintedPage(ends.sink().bytes());
}

MazeGrid MazeFor(const std::string& seed) { return SceneOf(seed).maze; }

TEST(DrawPage, DrawsThePictureInTheMiddleOfThePageWithinItsBounds) {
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

// The page dots of the lattice's four corner points, in ring order, where
// the scene's view puts them.
std::array<PageDot, 4> LatticeCornersOnPage(const MazeGrid& maze) {
  const PageScene scene = SceneOf(maze);
  std::vector<std::pair<Real48, Real48>> points;
  WalkLattice(scene.params, [&](Real48 X, Real48 Y) { points.emplace_back(X, Y); });
  std::array<PageDot, 4> corners;
  const std::array<std::size_t, 4> ring = {0, 133, points.size() - 1, points.size() - 134};
  for (std::size_t c = 0; c < ring.size(); ++c) {
    const auto [X, Y] = points[ring[c]];
    corners[c] = scene.view.PageDotOf(X, Y, HeightAt(maze, X, Y));
  }
  return corners;
}

// How far (in dots, roughly) a point lies outside a convex quadrilateral; 0
// inside it.
double DistanceOutside(const std::array<PageDot, 4>& quad, int column, int row) {
  double outside = 0;
  double orientation = 0;
  for (std::size_t c = 0; c < 4; ++c) {
    const PageDot a = quad[c], b = quad[(c + 1) % 4];
    orientation += static_cast<double>(a.column) * b.row - static_cast<double>(b.column) * a.row;
  }
  for (std::size_t c = 0; c < 4; ++c) {
    const PageDot a = quad[c], b = quad[(c + 1) % 4];
    const double dx = b.column - a.column, dy = b.row - a.row;
    const double cross = dx * (row - a.row) - dy * (column - a.column);
    const double signed_distance = (orientation > 0 ? -cross : cross) / std::hypot(dx, dy);
    outside = std::max(outside, signed_distance);
  }
  return outside;
}

double FarthestInkOutside(const testing::PrintedPage& page, const std::array<PageDot, 4>& quad) {
  double farthest = 0;
  for (int row = 0; row < testing::PrintedPage::kRows; ++row) {
    for (int column = 0; column < testing::PrintedPage::kColumns; ++column) {
      if (page.IsBlack(column, row))
        farthest = std::max(farthest, DistanceOutside(quad, column, row));
    }
  }
  return farthest;
}

TEST(DrawPage, DrawsAWallFreeGridFlat) {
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
