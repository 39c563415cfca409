#include "raster/quad_renderer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstddef>
#include <cstdint>

#include "scene/vertex_file.h"

namespace tamblo {
namespace {

struct Edge {
  QuadCorner first;
  QuadCorner second;
};

Edge EdgeOf(const Quad& quad, std::size_t index) {
  return {quad[index], quad[(index + 1) % quad.size()]};
}

// The columns where one edge crosses the rows it crosses, row after row.
//
// The crossing column of row y is c1 + (run x (y - r1)) div rise, from the
// edge's first corner (c1, r1), truncated toward zero, so an edge and its
// reverse may cross a row one column apart. Over the rows the edge crosses,
// (y - r1) / rise keeps one sign and lies in [0, 1], so the quotient is
// sign(run) x floor(|run| x s / |rise|) with s = |y - r1|, and from one row to
// the next s moves by one: the floor can follow it with a remainder, by
// additions alone. The first row it is asked for is found by one division.
class EdgeCrossings {
 public:
  explicit EdgeCrossings(const Edge& edge)
      : column_(edge.first.column),
        row_(edge.first.row),
        low_(std::min(edge.first.row, edge.second.row)),
        high_(std::max(edge.first.row, edge.second.row)),
        negative_(edge.second.column < edge.first.column),
        magnitude_(std::abs(std::int32_t{edge.second.column} - edge.first.column)),
        divisor_(std::abs(std::int32_t{edge.second.row} - edge.first.row)),
        // Going down the page, s grows when the edge runs downward from its
        // first corner and shrinks when it runs upward toward it.
        s_grows_(edge.second.row > edge.first.row) {
    if (divisor_ != 0) {
      whole_step_ = magnitude_ / divisor_;
      part_step_ = magnitude_ % divisor_;
    }
  }

  // An edge crosses row y when min(r1, r2) < y <= max(r1, r2): its end with
  // the smaller row is left out, so a horizontal edge crosses no row.
  bool Crosses(std::int32_t y) const { return low_ < y && y <= high_; }

  // The crossing column of row y. REQUIRES: Crosses(y), and y one more than
  // the row asked for before, if any was.
  std::int16_t ColumnAt(std::int32_t y) {
    if (!started_) {
      Start(y);
    } else if (s_grows_) {
      quotient_ += whole_step_;
      remainder_ += part_step_;
      if (remainder_ >= divisor_) {
        ++quotient_;
        remainder_ -= divisor_;
      }
    } else {
      quotient_ -= whole_step_;
      remainder_ -= part_step_;
      if (remainder_ < 0) {
        --quotient_;
        remainder_ += divisor_;
      }
    }
    // Between the two corner columns, so within 16 bits.
    return static_cast<std::int16_t>(column_ + (negative_ ? -quotient_ : quotient_));
  }

 private:
  void Start(std::int32_t y) {
    const std::int64_t s = std::abs(std::int64_t{y} - row_);
    const std::int64_t product = std::int64_t{magnitude_} * s;
    quotient_ = static_cast<std::int32_t>(product / divisor_);
    remainder_ = static_cast<std::int32_t>(product % divisor_);
    started_ = true;
  }

  std::int32_t column_;
  std::int32_t row_;
  std::int32_t low_;
  std::int32_t high_;
  bool negative_;
  std::int32_t magnitude_;  // |run|
  std::int32_t divisor_;    // |rise|
  bool s_grows_;
  std::int32_t whole_step_ = 0;
  std::int32_t part_step_ = 0;
  bool started_ = false;
  std::int32_t quotient_ = 0;   // floor(|run| x s / |rise|)
  std::int32_t remainder_ = 0;  // what that floor left, 0 <= remainder < |rise|
};

}  // namespace

void FillQuad(BandBuffer& band, const Quad& quad) {
  std::int16_t top = quad[0].row;
  std::int16_t bottom = quad[0].row;
  for (const QuadCorner& corner : quad) {
    top = std::min(top, corner.row);
    bottom = std::max(bottom, corner.row);
  }
  std::array<EdgeCrossings, 4> edges = {EdgeCrossings(EdgeOf(quad, 0)),
                                        EdgeCrossings(EdgeOf(quad, 1)),
                                        EdgeCrossings(EdgeOf(quad, 2)),
                                        EdgeCrossings(EdgeOf(quad, 3))};
  // Each row is filled on its own, so rows outside the band can be skipped
  // whole: none of their dots would be kept. The top row is crossed by no edge.
  const std::int32_t first = std::max<std::int32_t>(top + 1, band.BandStart());
  const std::int32_t last = std::min<std::int32_t>(bottom, band.BandEnd());
  for (std::int32_t y = first; y <= last; ++y) {
    // The crossings pair up in the order the ring meets them, first with
    // second and third with fourth, not sorted by column.
    bool holding_crossing = false;
    std::int16_t saved_column = 0;
    for (EdgeCrossings& edge : edges) {
      if (!edge.Crosses(y)) continue;
      const std::int16_t column = edge.ColumnAt(y);
      if (holding_crossing) {
        WhitenRun(band, static_cast<std::int16_t>(y), std::min(saved_column, column),
                  std::max(saved_column, column));
      } else {
        saved_column = column;
      }
      holding_crossing = !holding_crossing;
    }
  }
}

void OutlineQuad(BandBuffer& band, const Quad& quad) {
  for (std::size_t index = 0; index < quad.size(); ++index) {
    const Edge edge = EdgeOf(quad, index);
    DrawLine(band, edge.first.column, edge.first.row, edge.second.column, edge.second.row);
  }
}

PageFit FitToPage(const ViewBounds& bounds, std::int16_t PageMaxX, std::int16_t PageMaxY) {
  const Real48 PX = Real48::FromInt(PageMaxX);
  const Real48 PY = Real48::FromInt(PageMaxY);
  const Real48 W = bounds.AcrossMax - bounds.AcrossMin;
  const Real48 H = bounds.UpMax - bounds.UpMin;
  const Real48 width_on_page = W * PY;
  const Real48 height_on_page = H * PX;
  if (width_on_page > height_on_page) {
    const Real48 scale = PX / W;
    return {.PageScale = scale, .ColumnOffset = Real48(), .RowOffset = -(PY - H * scale) / 2.0_r48};
  }
  if (width_on_page < height_on_page) {
    const Real48 scale = PY / H;
    return {.PageScale = scale, .ColumnOffset = (PX - W * scale) / 2.0_r48, .RowOffset = Real48()};
  }
  return {.PageScale = 1.0_r48, .ColumnOffset = PX / 2.0_r48, .RowOffset = -PY / 2.0_r48};
}

PageMapping::PageMapping(const PageFit& page_fit, const ViewBounds& bounds, std::int16_t PageMaxY)
    : fit(page_fit),
      AcrossMin(bounds.AcrossMin),
      UpMin(bounds.UpMin),
      row_base(page_fit.RowOffset + Real48::FromInt(PageMaxY)) {}

std::int16_t ColumnOf(const PageMapping& mapping, Real48 ProjAcross) {
  const PageFit& fit = mapping.fit;
  const Real48 column = (ProjAcross - mapping.AcrossMin) * fit.PageScale + fit.ColumnOffset;
  // A page coordinate is 16 bits wide; the fit keeps every corner on the page.
  return static_cast<std::int16_t>(column.Trunc());
}

std::int16_t RowOf(const PageMapping& mapping, Real48 ProjUp) {
  const Real48 row = mapping.row_base - (ProjUp - mapping.UpMin) * mapping.fit.PageScale;
  return static_cast<std::int16_t>(row.Trunc());
}

QuadCorner MapToPage(const PageMapping& mapping, Real48 ProjAcross, Real48 ProjUp) {
  return {.column = ColumnOf(mapping, ProjAcross), .row = RowOf(mapping, ProjUp)};
}

BandReach::BandReach(const PageMapping& mapping, const ViewBounds& bounds, std::int16_t BandStart,
                     std::int16_t BandEnd) {
  // Every ProjUp the vertex file holds lies within the bounds, give or take
  // the rounding of its last place; a unit of margin on each side covers it.
  const Real48 lowest = bounds.UpMin - 1.0_r48;
  const Real48 highest = bounds.UpMax + 1.0_r48;
  const auto above = [&](Real48 up) { return RowOf(mapping, up) < BandStart; };
  const auto below = [&](Real48 up) { return RowOf(mapping, up) > BandEnd; };
  if (above(highest)) above_from_ = FirstWhere(above, lowest, highest);
  if (below(lowest)) below_to_ = LastWhere(below, lowest, highest);
}

bool BandReach::Misses(const std::array<Real48, 4>& ups) const {
  const auto at_or_above = [&](Real48 up) { return above_from_ && up >= *above_from_; };
  const auto at_or_below = [&](Real48 up) { return below_to_ && up <= *below_to_; };
  return std::all_of(ups.begin(), ups.end(), at_or_above) ||
         std::all_of(ups.begin(), ups.end(), at_or_below);
}

template <typename Test>
Real48 BandReach::FirstWhere(Test holds, Real48 low, Real48 high) {
  // REQUIRES: holds(high); the test holds from some value on. Bisection keeps
  // holds(high) and !holds(low) until the two are neighbours, or as close as
  // halving their distance can bring them.
  if (holds(low)) return low;
  while (true) {
    const Real48 middle = low + (high - low) / 2.0_r48;
    if (middle == low || middle == high) return high;
    (holds(middle) ? high : low) = middle;
  }
}

template <typename Test>
Real48 BandReach::LastWhere(Test holds, Real48 low, Real48 high) {
  // REQUIRES: holds(low); the test holds up to some value. The mirror image
  // of FirstWhere.
  if (holds(high)) return high;
  while (true) {
    const Real48 middle = low + (high - low) / 2.0_r48;
    if (middle == low || middle == high) return low;
    (holds(middle) ? low : high) = middle;
  }
}

bool StartsQuad(std::int32_t k, std::int16_t XSamples, std::int16_t YSamples) {
  if (YSamples < 1) return false;
  const std::int32_t N = std::int32_t{XSamples} * YSamples;
  return (k + 1) % YSamples != 0 && k + YSamples < N;
}

void RenderBand(RecordFile& file, std::int32_t DrawFirst, const ViewBounds& bounds,
                const SceneParams& params, BandBuffer& band) {
  const PageMapping mapping(FitToPage(bounds, params.PageMaxX, params.PageMaxY), bounds,
                            params.PageMaxY);
  const BandReach reach(mapping, bounds, band.BandStart(), band.BandEnd());
  const std::int16_t YSamples = params.YSamples;
  VertexRecord::Bytes walk;
  std::array<VertexRecord::Bytes, 3> further;
  for (std::int32_t k = DrawFirst; k != NoRecord; k = DrawNextOf(walk)) {
    file.ReadRecord(k, walk);
    if (!StartsQuad(k, params.XSamples, YSamples)) continue;
    // The corners in ring order are (i, j), (i, j + 1), (i + 1, j + 1) and
    // (i + 1, j); the records are read in file order, every one of them in
    // every band, whether the quad is drawn or not.
    file.ReadRecord(k + 1, further[0]);
    file.ReadRecord(k + YSamples, further[1]);
    file.ReadRecord(k + YSamples + 1, further[2]);
    const std::array<const VertexRecord::Bytes*, 4> ring = {&walk, &further[0], &further[2],
                                                            &further[1]};
    std::array<Real48, 4> ups;
    for (std::size_t c = 0; c < ring.size(); ++c) ups[c] = ProjUpOf(*ring[c]);
    if (reach.Misses(ups)) continue;
    Quad quad;
    for (std::size_t c = 0; c < ring.size(); ++c) {
      quad[c] = {.column = ColumnOf(mapping, ProjAcrossOf(*ring[c])),
                 .row = RowOf(mapping, ups[c])};
    }
    FillQuad(band, quad);
    OutlineQuad(band, quad);
  }
}

}  // namespace tamblo
