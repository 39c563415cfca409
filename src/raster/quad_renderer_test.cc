#include "raster/quad_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "maze/maze_carving.h"
#include "maze/random_generator.h"
#include "scene/vertex_file.h"
#include "support/band_rows.h"
#include "support/fixed_scene.h"
#include "support/temp_directory.h"

namespace tamblo {
namespace {

using Dot = std::pair<int, int>;  // (column, page row)
using DotSet = std::set<Dot>;

using testing::ForEachHeldRow;

void Fill(BandBuffer& band, std::uint8_t value) {
  ForEachHeldRow(band, [&](std::int32_t, BandBuffer::Row row) { std::ranges::fill(row, value); });
}

// The dots of one colour, in page coordinates.
DotSet DotsOf(BandBuffer& band, bool black) {
  DotSet dots;
  ForEachHeldRow(band, [&](std::int32_t y, BandBuffer::Row row) {
    for (int x = 0; x < RowBytes * 8; ++x) {
      const bool set = (row[static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8))) != 0;
      if (set == black) dots.insert({x, y});
    }
  });
  return dots;
}

// Every row the buffer holds, in order.
std::vector<std::array<std::uint8_t, RowBytes>> HeldRows(BandBuffer& band) {
  std::vector<std::array<std::uint8_t, RowBytes>> rows;
  ForEachHeldRow(band, [&](std::int32_t, BandBuffer::Row row) {
    rows.emplace_back();
    std::ranges::copy(row, rows.back().begin());
  });
  return rows;
}

std::array<std::uint8_t, RowBytes> MakeRow(std::uint8_t value) {
  std::array<std::uint8_t, RowBytes> row;
  row.fill(value);
  return row;
}

DotSet Span(int y, int from, int to) {
  DotSet dots;
  for (int x = from; x <= to; ++x) dots.insert({x, y});
  return dots;
}

DotSet Union(DotSet a, const DotSet& b) {
  a.insert(b.begin(), b.end());
  return a;
}

class QuadRendererTest : public ::testing::Test {
 protected:
  QuadRendererTest() { band_.SetBand(0, 637); }

  // The fill is seen as the white dots it leaves on an all-black band.
  DotSet Whitened(const Quad& quad) {
    Fill(band_, 0xFF);
    FillQuad(band_, quad);
    return DotsOf(band_, false);
  }

  DotSet Outlined(const Quad& quad) {
    band_.Clear();
    OutlineQuad(band_, quad);
    return DotsOf(band_, true);
  }

  BandBuffer band_;
};

TEST_F(QuadRendererTest, SquareFillsEveryRowButItsTop) {
  const Quad square = {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}};
  DotSet expected;
  for (int y = 1; y <= 4; ++y) expected = Union(expected, Span(y, 0, 4));
  EXPECT_EQ(Whitened(square), expected);
}

TEST_F(QuadRendererTest, CrossingIsTakenFromTheEdgesFirstCorner) {
  // The left edge runs (0,0) to (3,2) in the first ring and (3,2) to (0,0) in
  // the second: it crosses row 1 at column 1, and reversed at column 2.
  const Quad forward = {{{0, 0}, {3, 2}, {10, 2}, {10, 0}}};
  const Quad backward = {{{10, 0}, {10, 2}, {3, 2}, {0, 0}}};
  EXPECT_EQ(Whitened(forward), Union(Span(1, 1, 10), Span(2, 3, 10)));
  EXPECT_EQ(Whitened(backward), Union(Span(1, 2, 10), Span(2, 3, 10)));
}

TEST_F(QuadRendererTest, ConcaveQuadPairsCrossingsInRingOrder) {
  // Row 4 meets the edges at 2, 7, 8, 2: the spans are 2..7 and 2..8, where
  // sorted crossings would have given 2..2 and 7..8.
  const Quad dart = {{{0, 0}, {5, 8}, {10, 0}, {5, 10}}};
  DotSet row4;
  for (const Dot& dot : Whitened(dart)) {
    if (dot.second == 4) row4.insert(dot);
  }
  EXPECT_EQ(row4, Span(4, 2, 8));
}

TEST_F(QuadRendererTest, FlatQuadGetsNoFillAndARunOfOutline) {
  const Quad flat = {{{5, 3}, {9, 3}, {2, 3}, {4, 3}}};
  EXPECT_TRUE(Whitened(flat).empty());
  EXPECT_EQ(Outlined(flat), Span(3, 2, 9));
}

TEST_F(QuadRendererTest, CollapsedQuadBlackensOneDot) {
  const Quad point = {{{77, 33}, {77, 33}, {77, 33}, {77, 33}}};
  EXPECT_TRUE(Whitened(point).empty());
  EXPECT_EQ(Outlined(point), (DotSet{{77, 33}}));
}

TEST_F(QuadRendererTest, OutlineDrawsEachEdgeFromItsFirstCorner) {
  // The diagonal edge (3,3) to (0,0) gives other dots than (0,0) to (3,3).
  const Quad triangle = {{{0, 0}, {3, 0}, {3, 3}, {3, 3}}};
  const DotSet expected = Union(Union(Span(0, 0, 3), {{3, 1}, {3, 2}, {3, 3}}),
                                {{2, 3}, {2, 2}, {1, 2}, {1, 1}, {0, 1}});
  EXPECT_EQ(Outlined(triangle), expected);
}

// Corners far off the page are still drawn without overflow: the crossing
// product of such an edge does not fit 32 bits.
TEST_F(QuadRendererTest, CornersAtTheLimitsOfTheirRange) {
  band_.SetBand(100, 109);
  const Quad huge = {{{-32768, -32768}, {32767, -32768}, {32767, 32767}, {-32768, 32767}}};
  Fill(band_, 0xFF);
  FillQuad(band_, huge);
  OutlineQuad(band_, huge);
  DotSet expected;
  for (int y = 100; y <= 109; ++y) expected = Union(expected, Span(y, 0, 3295));
  EXPECT_EQ(DotsOf(band_, false), expected);

  // The diagonal from corner to corner of the 16-bit range crosses row y at
  // column y; its product there no longer fits 32 bits.
  const Quad half = {{{-32768, -32768}, {32767, 32767}, {-32768, 32767}, {-32768, 32767}}};
  Fill(band_, 0xFF);
  FillQuad(band_, half);
  expected.clear();
  for (int y = 100; y <= 109; ++y) expected = Union(expected, Span(y, 0, y));
  EXPECT_EQ(DotsOf(band_, false), expected);

  band_.Clear();
  OutlineQuad(band_, half);
  const DotSet black = DotsOf(band_, true);
  EXPECT_FALSE(black.empty());
  for (const Dot& dot : black) EXPECT_LE(std::abs(dot.first - dot.second), 1) << dot.first;
}

// The fill and the outline written the plainest way, one PlotPixel per dot,
// each crossing by its own division: what the quick ones must match.
void ReferenceFill(BandBuffer& band, const Quad& quad) {
  int top = quad[0].row, bottom = quad[0].row;
  for (const PageDot& corner : quad) {
    top = std::min<int>(top, corner.row);
    bottom = std::max<int>(bottom, corner.row);
  }
  for (int y = top; y <= bottom; ++y) {
    int parity = 0;
    std::int64_t saved = 0;
    for (std::size_t e = 0; e < 4; ++e) {
      const PageDot a = quad[e], b = quad[(e + 1) % 4];
      if (!(std::min(a.row, b.row) < y && y <= std::max(a.row, b.row))) continue;
      const std::int64_t x = a.column + (std::int64_t{b.column} - a.column) *
                                            (std::int64_t{y} - a.row) /
                                            (std::int64_t{b.row} - a.row);
      if (parity == 1) {
        for (std::int64_t c = std::min(saved, x); c <= std::max(saved, x); ++c) {
          PlotPixel(band, static_cast<std::int16_t>(c), static_cast<std::int16_t>(y), false);
        }
      } else {
        saved = x;
      }
      parity = 1 - parity;
    }
  }
}

void ReferenceLine(BandBuffer& band, int x1, int y1, int x2, int y2) {
  const int sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
  const int dx = x2 - x1, dy = y2 - y1;
  int x = x1, y = y1, e = 0;
  PlotPixel(band, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), true);
  while (x != x2 || y != y2) {
    const int ex = e + sx * dy, ey = e - sy * dx;
    if (std::abs(ex) > std::abs(ey)) {
      y += sy;
      e = ey;
    } else {
      x += sx;
      e = ex;
    }
    PlotPixel(band, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), true);
  }
}

TEST_F(QuadRendererTest, QuickFillAndOutlineMatchThePlainestWay) {
  BandBuffer reference;
  std::mt19937 random(99);
  for (int trial = 0; trial < 1500; ++trial) {
    // Small, large, flat and tall quads, some reaching off the page's
    // columns, in band windows that cut them anywhere.
    const int size = std::array<int, 4>{8, 60, 400, 3000}[static_cast<std::size_t>(trial % 4)];
    std::uniform_int_distribution<int> column(-size / 4, 3295 + size / 4 - size);
    std::uniform_int_distribution<int> row(-size / 4 - 20, 2600 - size / 2);
    std::uniform_int_distribution<int> offset(0, size);
    const int x0 = column(random), y0 = row(random);
    Quad quad;
    for (PageDot& corner : quad) {
      corner = {
          static_cast<std::int16_t>(x0 + offset(random)),
          static_cast<std::int16_t>(trial % 7 == 0 ? y0 : y0 + offset(random) / (1 + trial % 3))};
    }
    std::uniform_int_distribution<int> start(y0 - 40, y0 + size);
    const auto band_start = static_cast<std::int16_t>(start(random));
    const auto band_end = static_cast<std::int16_t>(band_start + static_cast<int>(random() % 638));
    for (BandBuffer* band : {&band_, &reference}) {
      band->SetBand(band_start, band_end);
      Fill(*band, 0xA5);
    }
    FillQuad(band_, quad);
    OutlineQuad(band_, quad);
    ReferenceFill(reference, quad);
    for (std::size_t e = 0; e < 4; ++e) {
      ReferenceLine(reference, quad[e].column, quad[e].row, quad[(e + 1) % 4].column,
                    quad[(e + 1) % 4].row);
    }
    const auto got = HeldRows(band_);
    const auto want = HeldRows(reference);
    for (std::size_t k = 0; k < got.size(); ++k) {
      ASSERT_EQ(got[k], want[k]) << "trial " << trial << ", page row " << band_start + int(k);
    }
  }
}

// Drawing a quad band by band must give the same dots as drawing it in one
// piece, whatever the band window; the one-piece picture is a window that
// holds every row of the quad.
TEST_F(QuadRendererTest, BandsReceiveTheirShareOfTheOnePiecePicture) {
  BandBuffer whole;
  std::mt19937 random(4242);
  std::uniform_int_distribution<int> reach(1, 300);
  for (int trial = 0; trial < 400; ++trial) {
    const int size = trial % 4 == 0 ? reach(random) : reach(random) % 40 + 1;
    std::uniform_int_distribution<int> left(0, 3295 - size);
    std::uniform_int_distribution<int> top(-20, 2549 - size);
    std::uniform_int_distribution<int> offset(0, size);
    const int x0 = left(random);
    const int y0 = top(random);
    Quad quad;
    for (PageDot& corner : quad) {
      corner = {static_cast<std::int16_t>(x0 + offset(random)),
                static_cast<std::int16_t>(y0 + offset(random))};
    }
    whole.SetBand(static_cast<std::int16_t>(y0), static_cast<std::int16_t>(y0 + 637));
    Fill(whole, 0x55);
    FillQuad(whole, quad);
    OutlineQuad(whole, quad);

    std::uniform_int_distribution<int> start(y0 - 30, y0 + size);
    std::uniform_int_distribution<int> height(1, BandRows);
    const int band_start = start(random);
    const int band_end = band_start + height(random) - 1;
    band_.SetBand(static_cast<std::int16_t>(band_start), static_cast<std::int16_t>(band_end));
    Fill(band_, 0x55);
    FillQuad(band_, quad);
    OutlineQuad(band_, quad);

    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    const std::array<std::uint8_t, RowBytes> untouched = MakeRow(0x55);
    const auto whole_rows = HeldRows(whole);  // page rows y0 on
    const auto rows = HeldRows(band_);        // page rows band_start on
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const int y = band_start + static_cast<int>(k);
      const bool kept = y <= band_end && y >= y0 && y <= y0 + 637;
      ASSERT_EQ(rows[k], kept ? whole_rows[static_cast<std::size_t>(y - y0)] : untouched)
          << "page row " << y;
    }
  }
}

// The fixed scene of a run, its vertex file built in a fresh directory.
class RenderBandTest : public ::testing::Test {
 protected:
  RenderBandTest()
      : scratch_("TAMBLO.TMP", VertexRecordSize, Unit::ScratchFile),
        params_(testing::FixedSceneParams()) {
    GeneratorCells cells = SeedRandom("abc");
    const MazeGrid maze = GenerateMaze(cells, BuildDirectionOrders());
    view_.emplace(params_, maze);
    DrawFirst_ = BuildVertexFile(params_, maze, *view_, scratch_).DrawFirst;
  }

  testing::ScopedTempDirectory directory_;
  RecordFile scratch_;
  SceneParams params_;
  std::optional<SceneView> view_;
  std::int32_t DrawFirst_ = NoRecord;
  BandBuffer band_;
};

TEST(StartsQuad, LeavesOutTheLastSampleOfEachDirection) {
  struct Case {
    std::int32_t k;
    bool starts;
  } const cases[] = {{0, true},      {132, true},    {133, false},  {134, true},
                     {13399, false}, {13398, true},  {13532, true}, {13533, false},
                     {13534, false}, {13666, false}, {13667, false}};
  for (const Case& c : cases) EXPECT_EQ(StartsQuad(c.k, 102, 134), c.starts) << c.k;
  EXPECT_FALSE(StartsQuad(0, 102, 0));
}

TEST_F(RenderBandTest, ReadsEveryVertexAndThreeMorePerQuadInEveryBand) {
  for (const std::int16_t BandStart : std::vector<std::int16_t>{0, 638, 1276, 1914}) {
    band_.SetBand(BandStart, static_cast<std::int16_t>(std::min(BandStart + 637, 2549)));
    band_.Clear();
    const std::int64_t before = scratch_.records_read();
    RenderBand(scratch_, DrawFirst_, *view_, params_, band_);
    EXPECT_EQ(scratch_.records_read() - before, 13668 + 3 * 13433) << "band at " << BandStart;
  }
  EXPECT_EQ(scratch_.records_written(), 40457) << "rendering wrote to the vertex file";
}

// The page's rows as bands starting at `starts` paint them, each band as
// tall as it can be up to the next start.
std::vector<std::uint8_t> PageInBands(RecordFile& file, std::int32_t DrawFirst,
                                      const SceneView& view, const SceneParams& params,
                                      int line_weight, const std::vector<std::int16_t>& starts) {
  std::vector<std::uint8_t> page;
  BandBuffer band;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::int16_t end =
        k + 1 < starts.size() ? static_cast<std::int16_t>(starts[k + 1] - 1) : params.PageMaxY;
    band.SetBand(starts[k], end);
    band.Clear();
    RenderBand(file, DrawFirst, view, params, band, line_weight);
    for (std::int32_t y = starts[k]; y <= end; ++y) {
      const BandBuffer::ConstRow row = band.RowOfPage(y);
      page.insert(page.end(), row.begin(), row.end());
    }
  }
  return page;
}

// A wide pen reaches across a band's edge from quads whose corners all lie
// beyond it: wherever the bands are cut, the page is the same. Weight 1 is
// the program's drawing; each weight inks more than the one before.
TEST_F(RenderBandTest, AWideLineIsTheSameWhereverTheBandsAreCut) {
  const std::vector<std::int16_t> program_bands = {0, 638, 1276, 1914};
  const std::vector<std::int16_t> other_bands = {0, 301, 900, 1500, 1501, 2100};
  std::int64_t inked_before = 0;
  for (const int weight : {1, 2, 3, 4}) {
    SCOPED_TRACE(weight);
    const std::vector<std::uint8_t> page =
        PageInBands(scratch_, DrawFirst_, *view_, params_, weight, program_bands);
    EXPECT_EQ(page, PageInBands(scratch_, DrawFirst_, *view_, params_, weight, other_bands));
    if (weight == 1) {
      std::vector<std::uint8_t> program;
      for (const std::int16_t start : program_bands) {
        band_.SetBand(start, static_cast<std::int16_t>(std::min(start + 637, 2549)));
        band_.Clear();
        RenderBand(scratch_, DrawFirst_, *view_, params_, band_);
        for (std::int32_t y = start; y <= band_.BandEnd(); ++y) {
          const BandBuffer::ConstRow row = band_.RowOfPage(y);
          program.insert(program.end(), row.begin(), row.end());
        }
      }
      EXPECT_EQ(page, program);
    }
    std::int64_t inked = 0;
    for (const std::uint8_t byte : page) inked += std::popcount(byte);
    EXPECT_GT(inked, inked_before);
    inked_before = inked;
  }
}

// A horizontal edge drawn 3 wide covers the row above and below it; 4 wide
// one above and two below, from the column before to two after each end.
TEST(OutlineQuadWide, CentresThePenOnThePath) {
  BandBuffer band;
  band.SetBand(0, 99);
  for (const int weight : {3, 4}) {
    SCOPED_TRACE(weight);
    band.Clear();
    const Quad flat = {PageDot{20, 50}, PageDot{40, 50}, PageDot{40, 50}, PageDot{20, 50}};
    OutlineQuadWide(band, flat, weight);
    const LinePen pen = PenOfWeight(weight);
    for (std::int32_t y = 45; y <= 55; ++y) {
      for (std::int32_t x = 15; x <= 45; ++x) {
        const bool inside = y >= 50 - pen.before && y <= 50 + pen.after && x >= 20 - pen.before &&
                            x <= 40 + pen.after;
        const bool black = (band.RowOfPage(y)[static_cast<std::size_t>(x / 8)] &
                            SetMask[static_cast<std::size_t>(x % 8)]) != 0;
        EXPECT_EQ(black, inside) << x << ", " << y;
      }
    }
  }
}

TEST_F(RenderBandTest, DrawsNothingForAnEmptyList) {
  Fill(band_, 0x5A);
  const std::int64_t before = scratch_.records_read();
  RenderBand(scratch_, NoRecord, *view_, params_, band_);
  EXPECT_EQ(scratch_.records_read(), before);
  ForEachHeldRow(band_, [](std::int32_t, BandBuffer::Row row) { EXPECT_EQ(row[7], 0x5A); });
}

TEST_F(RenderBandTest, AReadPastTheFileIsAShortRead) {
  // A list that leads out of the file: the last record of a lattice one
  // sample longer than the file holds.
  SceneParams longer = params_;
  longer.XSamples = 103;
  const std::int32_t beyond = 13667 - 134 + 1;  // starts a quad whose far corners are missing
  try {
    RenderBand(scratch_, beyond, *view_, longer, band_);
    FAIL() << "rendering past the end of the file succeeded";
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.number(), error::ShortRead);
    EXPECT_EQ(failure.unit(), Unit::ScratchFile);
  }
}

TEST_F(RenderBandTest, EndsTheRunOnAListThatLoopsOrLeadsOutOfTheFile) {
  // The link of one record in the middle of the list, rewritten.
  const std::int32_t middle = 6000;
  const VertexRecord::Bytes intact = ReadVertex(scratch_, middle).Encode();
  for (const std::int32_t to : {middle, DrawFirst_, 13668, -5}) {
    VertexRecord broken = VertexRecord::Decode(intact);
    broken.DrawNext = to;
    scratch_.WriteRecord(middle, broken.Encode());
    try {
      RenderBand(scratch_, DrawFirst_, *view_, params_, band_);
      ADD_FAILURE() << "a list leading to " << to << " was drawn";
    } catch (const RunError& failure) {
      EXPECT_EQ(failure.number(), error::ShortRead) << to;
      EXPECT_EQ(failure.unit(), Unit::ScratchFile) << to;
    }
  }
  scratch_.WriteRecord(middle, intact);
  RenderBand(scratch_, DrawFirst_, *view_, params_, band_);
}

}  // namespace
}  // namespace tamblo
