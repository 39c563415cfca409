#include "raster/brush_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

namespace tamblo {
namespace {

using Dot = std::pair<int, int>;  // (column, page row)
using DotSet = std::set<Dot>;

bool IsSet(const BandBuffer& band, std::int32_t y, int x) {
  return (band.RowOfPage(y)[static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8))) != 0;
}

// The dots of one colour in the band's window, in page coordinates.
DotSet DotsOf(const BandBuffer& band, bool black) {
  DotSet dots;
  for (std::int32_t y = band.BandStart(); y <= band.BandEnd(); ++y) {
    for (int x = 0; x < RowBytes * 8; ++x) {
      if (IsSet(band, y, x) == black) dots.insert({x, y});
    }
  }
  return dots;
}

// What a brush covers, dot by dot from its definition.
DotSet DiscAt(int diameter, int x, int y) {
  const int r = (diameter - 1) / 2;
  DotSet dots;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (dx * dx + dy * dy <= r * (r + 1)) dots.insert({x + dx, y + dy});
  return dots;
}

TEST(RoundBrush, CoversItsDiameterAcrossAndARoundDisc) {
  struct Case {
    int diameter;
    std::size_t dots;
  };
  // 7: rows of 3, 5, 7, 7, 7, 5, 3; 13 and 11 the brushes the answer pages use.
  for (const Case c : {Case{1, 1}, Case{3, 9}, Case{7, 37}, Case{11, 97}, Case{13, 137}}) {
    SCOPED_TRACE(c.diameter);
    BandBuffer band;
    band.SetBand(0, BandRows - 1);
    band.Clear();
    StampBrush(band, RoundBrush(c.diameter, true), 100, 100);
    const DotSet dots = DotsOf(band, true);
    EXPECT_EQ(dots, DiscAt(c.diameter, 100, 100));
    EXPECT_EQ(dots.size(), c.dots);
    const RoundBrush brush(c.diameter, true);
    EXPECT_EQ(2 * brush.HalfWidth(0) + 1, c.diameter);
  }
}

TEST(DrawBrushLine, SweepsTheBrushAlongTheLinesPath) {
  BandBuffer band;
  band.SetBand(0, BandRows - 1);
  band.Clear();
  DrawBrushLine(band, RoundBrush(7, true), 10, 20, 40, 31);
  // The union of the discs at DrawLine's dots of the same line.
  BandBuffer path;
  path.SetBand(0, BandRows - 1);
  path.Clear();
  DrawLine(path, 10, 20, 40, 31);
  DotSet expected;
  for (const Dot& centre : DotsOf(path, true))
    expected.merge(DiscAt(7, centre.first, centre.second));
  EXPECT_EQ(DotsOf(band, true), expected);
}

TEST(DrawBrushLine, MarksTheUnionOfTheStampsAtEverySlopeAndClipping) {
  // Each line against its stamps one by one, black on white and white on
  // black: flat, steep, diagonal, a single dot, off the page's edges and
  // across the band's, both ways.
  struct Case {
    int diameter;
    std::int32_t x1, y1, x2, y2;
  };
  for (const bool black : {true, false}) {
    for (const Case c :
         {Case{7, 10, 20, 40, 31}, Case{13, 500, 100, 300, 90}, Case{11, 200, 50, 205, 400},
          Case{13, 600, 600, 400, 400}, Case{1, 70, 70, 90, 30}, Case{3, 9, 9, 9, 9},
          Case{13, -5, 300, 20, 310}, Case{13, 3290, 10, 3300, 200}, Case{11, 800, -20, 850, 5},
          Case{13, 1000, 630, 1100, 650}, Case{63, 2000, 300, 1900, 320}}) {
      SCOPED_TRACE(::testing::Message() << c.diameter << ": (" << c.x1 << ", " << c.y1 << ") to ("
                                        << c.x2 << ", " << c.y2 << "), black " << black);
      const RoundBrush brush(c.diameter, black);
      const auto start = [black](BandBuffer& band) {
        band.SetBand(0, BandRows - 1);
        for (std::int32_t y = 0; y < BandRows; ++y) {
          std::ranges::fill(band.RowOfPage(y), black ? 0x00 : 0xFF);
        }
      };
      BandBuffer line;
      start(line);
      DrawBrushLine(line, brush, c.x1, c.y1, c.x2, c.y2);
      BandBuffer stamps;
      start(stamps);
      WalkLine(c.x1, c.y1, c.x2, c.y2,
               [&](std::int32_t x, std::int32_t y) { StampBrush(stamps, brush, x, y); });
      EXPECT_EQ(DotsOf(line, black), DotsOf(stamps, black));
    }
  }
}

TEST(DrawBrushLine, WhiteBrushClearsOnlyWhatItCovers) {
  BandBuffer band;
  band.SetBand(0, BandRows - 1);
  for (std::int32_t y = 0; y < BandRows; ++y) std::ranges::fill(band.RowOfPage(y), 0xFF);
  DrawBrushLine(band, RoundBrush(13, false), 3, 5, 3, 5);
  // Clipped at the page's left edge and the band's first row, never beyond.
  DotSet expected;
  for (const Dot& dot : DiscAt(13, 3, 5))
    if (dot.first >= 0 && dot.second >= 0) expected.insert(dot);
  EXPECT_EQ(DotsOf(band, false), expected);
}

TEST(DrawBrushLine, BandsTogetherGiveTheWholeLine) {
  // A steep line across a band boundary and off the page's right edge: the
  // two bands' dots together are those of one tall band.
  const auto draw = [](BandBuffer& band) {
    DrawBrushLine(band, RoundBrush(13, true), 3290, 600, 3200, 700);
  };
  BandBuffer whole;
  whole.SetBand(300, 300 + BandRows - 1);
  whole.Clear();
  draw(whole);
  DotSet joined;
  for (const std::int16_t start : {std::int16_t{0}, std::int16_t{638}}) {
    BandBuffer band;
    band.SetBand(start, static_cast<std::int16_t>(start + BandRows - 1));
    band.Clear();
    draw(band);
    joined.merge(DotsOf(band, true));
  }
  const DotSet expected = DotsOf(whole, true);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(joined, expected);
  for (const Dot& dot : joined) EXPECT_LE(dot.first, kLastPageColumn);
}

}  // namespace
}  // namespace tamblo
