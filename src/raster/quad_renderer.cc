#include "raster/quad_renderer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>

#include "raster/row_runs.h"
#include "scene/vertex_file.h"

namespace tamblo {
namespace {

struct Edge {
  PageDot first;
  PageDot second;
};

Edge EdgeOf(const Quad& quad, std::size_t index) {
  return {quad[index], quad[(index + 1) % quad.size()]};
}

// The columns where one edge crosses the rows it crosses, row after row.
//
// An edge crosses row y when min(r1, r2) < y <= max(r1, r2): its end with the
// smaller row is left out, so a horizontal edge crosses no row. The crossing
// column is c1 + (run x (y - r1)) div rise, from the edge's first corner
// (c1, r1), truncated toward zero, so an edge and its reverse may cross a row
// one column apart. Over the rows it crosses, (y - r1) / rise keeps one sign,
// so with M = |run|, D = |rise| and t = y - min(r1, r2), running 1 to D:
//   drawn downward (r2 > r1):  c1 + sign(run) x floor(M t / D)
//   drawn upward (r2 < r1):    c2 - sign(run) x ceil(M t / D)
// (the second is the first with t counted from the other end, a floor of a
// decreasing count being a ceiling of the increasing one).
//
// The quotient is carried in 32.32 fixed point, one addition a row. With
// S = M 2^32 / D rounded up, t S / 2^32 exceeds M t / D by less than
// t / 2^32, which is below 1 / D since t and D are below 2^16; the fraction
// of M t / D is a multiple of 1 / D, so adding less than 1 / D never reaches
// the next integer, and the floor of t S / 2^32 is the floor of M t / D. With
// S rounded down, t S / 2^32 falls short by as little, and its ceiling is the
// ceiling of M t / D in the same way.
//
// The sign is folded into the step: the position is one signed 32.32 number
// that starts at the base column (c1 drawn downward, c2 upward) and moves by
// S or -S a row, and the column is its whole part, a shift, which rounds the
// signed count m = +-t S / 2^32 down. The rounding wanted is a floor of m for
// an edge that runs rightward (c1 + floor(n), c2 - ceil(n) = c2 + floor(-n),
// with n = t S / 2^32) and a ceiling for one that runs leftward
// (c1 - floor(n) = c1 + ceil(-n), c2 + ceil(n)), so a leftward edge's
// position starts 1 - 2^-32 higher: floor(m + 1 - 2^-32) = ceil(m) for every
// m that is a whole number of 2^-32.
class EdgeCrossings {
 public:
  explicit EdgeCrossings(PageDot first, PageDot second)
      : low_(std::min(first.row, second.row)), high_(std::max(first.row, second.row)) {
    if (high_ == low_) return;  // crosses no row: never started
    const std::int32_t run = std::int32_t{second.column} - first.column;
    const bool downward = second.row > first.row;
    const std::int64_t base = downward ? first.column : second.column;
    const std::uint64_t magnitude = static_cast<std::uint64_t>(run < 0 ? -run : run);
    const auto divisor = static_cast<std::uint64_t>(high_ - low_);
    const std::uint64_t scaled = magnitude << 32;
    std::uint64_t step = scaled / divisor;
    if (downward && scaled % divisor != 0) ++step;
    // Below 2^48: the magnitude is below 2^16.
    const auto signed_step = static_cast<std::int64_t>(step);
    step_ = downward == (run >= 0) ? signed_step : -signed_step;
    origin_ = base * kOne + (run < 0 ? kOne - 1 : 0);
  }

  std::int32_t low() const { return low_; }
  std::int32_t high() const { return high_; }

  // The crossing of row y. REQUIRES: low() < y <= high(). Within that range
  // |(y - low()) x step| is at most M 2^32 + D, far inside 64 bits.
  void StartAt(std::int32_t y) { position_ = origin_ + std::int64_t{y - low_} * step_; }
  std::int32_t Column() const { return static_cast<std::int32_t>(position_ >> 32); }
  // The crossing `rows` rows further down, without moving there.
  std::int32_t ColumnAfter(std::int32_t rows) const {
    return static_cast<std::int32_t>((position_ + std::int64_t{rows} * step_) >> 32);
  }
  // On to the row below.
  void Advance() { position_ += step_; }

 private:
  static constexpr std::int64_t kOne = std::int64_t{1} << 32;

  std::int32_t low_;
  std::int32_t high_;
  std::int64_t origin_ = 0;    // the position at t = 0
  std::int64_t step_ = 0;      // +-M / D in 32.32 fixed point, rounded as above
  std::int64_t position_ = 0;  // the current row's column in 32.32 fixed point
};

// The rows of the four corners in ascending order, by a network of five
// compare-exchanges: no branches, no calls.
std::array<std::int32_t, 4> SortedRows(const Quad& quad) {
  std::array<std::int32_t, 4> rows = {quad[0].row, quad[1].row, quad[2].row, quad[3].row};
  const auto order = [&rows](std::size_t low, std::size_t high) {
    const std::int32_t smaller = std::min(rows[low], rows[high]);
    rows[high] = std::max(rows[low], rows[high]);
    rows[low] = smaller;
  };
  order(0, 1);
  order(2, 3);
  order(0, 2);
  order(1, 3);
  order(1, 2);
  return rows;
}

}  // namespace

void FillQuad(BandBuffer& band, const Quad& quad) {
  // Between two neighbouring corner rows the same edges cross every row, so
  // the rows are filled in up to three stretches, each with its crossing
  // edges found once. Rows outside the band are skipped: none of their dots
  // would be kept. The top row is crossed by no edge.
  const std::array<std::int32_t, 4> corner_rows = SortedRows(quad);
  if (corner_rows[3] < band.BandStart() || corner_rows[0] >= band.BandEnd()) return;
  const auto column_on_page = [](const PageDot& corner) {
    return corner.column >= 0 && corner.column <= kLastPageColumn;
  };
  const bool on_page = std::all_of(quad.begin(), quad.end(), column_on_page);
  std::array<EdgeCrossings, 4> edges = {
      EdgeCrossings(quad[0], quad[1]), EdgeCrossings(quad[1], quad[2]),
      EdgeCrossings(quad[2], quad[3]), EdgeCrossings(quad[3], quad[0])};
  for (std::size_t k = 0; k + 1 < corner_rows.size(); ++k) {
    const std::int32_t above = corner_rows[k];
    const std::int32_t below = corner_rows[k + 1];
    const std::int32_t first = std::max<std::int32_t>(above + 1, band.BandStart());
    const std::int32_t last = std::min<std::int32_t>(below, band.BandEnd());
    if (first > last) continue;
    // The crossings pair up in the order the ring meets them, first with
    // second and third with fourth, not sorted by column.
    std::array<EdgeCrossings*, 4> crossing{};
    std::size_t count = 0;
    for (EdgeCrossings& edge : edges) {
      if (edge.low() <= above && edge.high() >= below) {
        edge.StartAt(first);
        crossing[count++] = &edge;
      }
    }
    if (count == 2) {
      // The common case, every stretch of a convex quad: the two crossings
      // are stepped in locals rather than through the table.
      EdgeCrossings left = *crossing[0];
      EdgeCrossings right = *crossing[1];
      if (on_page) {
        // Every crossing lies between its edge's end columns, so on the page
        // too: the runs need no cutting to the row.
        const std::span<std::uint8_t* const> rows = band.RowsOfPage(first, last);
        // Each crossing is within one column of its edge's exact crossing,
        // which moves linearly down the stretch. Crossings at least three
        // columns apart in the same order at both ends of the stretch have
        // exact ones more than a column apart there, and so all the way; so
        // the first never passes the second, and the smaller of the two is
        // known for every row.
        const std::int32_t down = last - first;
        const auto apart = [down](const EdgeCrossings& from, const EdgeCrossings& to) {
          return to.Column() - from.Column() >= 3 &&
                 to.ColumnAfter(down) - from.ColumnAfter(down) >= 3;
        };
        if (apart(right, left)) std::swap(left, right);
        if (apart(left, right)) {
          for (std::uint8_t* row : rows) {
            WhitenDotsOfRow(row, left.Column(), right.Column());
            left.Advance();
            right.Advance();
          }
          continue;
        }
        for (std::uint8_t* row : rows) {
          const std::int32_t a = left.Column();
          const std::int32_t b = right.Column();
          WhitenDotsOfRow(row, std::min(a, b), std::max(a, b));
          left.Advance();
          right.Advance();
        }
        continue;
      }
      for (std::int32_t y = first; y <= last; ++y) {
        const std::int32_t a = left.Column();
        const std::int32_t b = right.Column();
        WhitenRunInRow(band.RowOfPage(y), std::min(a, b), std::max(a, b));
        left.Advance();
        right.Advance();
      }
      continue;
    }
    for (std::int32_t y = first; y <= last; ++y) {
      const BandBuffer::Row row = band.RowOfPage(y);
      for (std::size_t c = 0; c + 1 < count; c += 2) {
        const std::int32_t a = crossing[c]->Column();
        const std::int32_t b = crossing[c + 1]->Column();
        WhitenRunInRow(row, std::min(a, b), std::max(a, b));
      }
      for (std::size_t c = 0; c < count; ++c) crossing[c]->Advance();
    }
  }
}

void OutlineQuad(BandBuffer& band, const Quad& quad) {
  // Most quads a band draws lie wholly within it and on the page: their
  // edges are drawn without the tests that find it edge by edge.
  const bool within = std::all_of(quad.begin(), quad.end(), [&band](const PageDot& corner) {
    return corner.row >= band.BandStart() && corner.row <= band.BandEnd() && corner.column >= 0 &&
           corner.column <= kLastPageColumn;
  });
  for (std::size_t index = 0; index < quad.size(); ++index) {
    const Edge edge = EdgeOf(quad, index);
    (within ? DrawLineWithin : DrawLine)(band, edge.first.column, edge.first.row,
                                         edge.second.column, edge.second.row);
  }
}

void OutlineQuadWide(BandBuffer& band, const Quad& quad, int weight) {
  const LinePen pen = PenOfWeight(weight);
  const auto stamp = [&](std::int32_t x, std::int32_t y) {
    for (std::int32_t row = y - pen.before; row <= y + pen.after; ++row) {
      for (std::int32_t column = x - pen.before; column <= x + pen.after; ++column) {
        // A pen's dot beyond the 16 bits of a page dot is off every band.
        if (row < band.BandStart() || row > band.BandEnd()) continue;
        if (column < 0 || column > kLastPageColumn) continue;
        PlotPixel(band, static_cast<std::int16_t>(column), static_cast<std::int16_t>(row), true);
      }
    }
  };
  for (std::size_t index = 0; index < quad.size(); ++index) {
    const Edge edge = EdgeOf(quad, index);
    WalkLine(edge.first.column, edge.first.row, edge.second.column, edge.second.row, stamp);
  }
}

BandReach::BandReach(const PageMapping& mapping, const ViewBounds& bounds, std::int16_t BandStart,
                     std::int16_t BandEnd) {
  // Every ProjUp the vertex file holds lies within the bounds, give or take
  // the rounding of its last place; a unit of margin on each side covers it.
  const Real48 lowest = bounds.UpMin - 1.0_r48;
  const Real48 highest = bounds.UpMax + 1.0_r48;
  const auto above = [&](Real48 up) { return mapping.RowOf(up) < BandStart; };
  const auto below = [&](Real48 up) { return mapping.RowOf(up) > BandEnd; };
  if (above(highest)) above_from_ = FirstWhere(above, lowest, highest);
  if (below(lowest)) below_to_ = LastWhere(below, lowest, highest);
}

bool BandReach::Misses(const std::array<Real48, 4>& ups) const {
  if (above_from_) {
    const Real48 bound = *above_from_;
    if (ups[0] >= bound && ups[1] >= bound && ups[2] >= bound && ups[3] >= bound) return true;
  }
  if (below_to_) {
    const Real48 bound = *below_to_;
    if (ups[0] <= bound && ups[1] <= bound && ups[2] <= bound && ups[3] <= bound) return true;
  }
  return false;
}

// Named here rather than written in the templates below: clang does not
// evaluate a literal operator that must run at compile time inside a
// function template.
constexpr Real48 kTwo = 2.0_r48;

template <typename Test>
Real48 BandReach::FirstWhere(Test holds, Real48 low, Real48 high) {
  // REQUIRES: holds(high); the test holds from some value on. Bisection keeps
  // holds(high) and !holds(low) until the two are neighbours, or as close as
  // halving their distance can bring them.
  if (holds(low)) return low;
  while (true) {
    const Real48 middle = low + (high - low) / kTwo;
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
    const Real48 middle = low + (high - low) / kTwo;
    if (middle == low || middle == high) return low;
    (holds(middle) ? low : high) = middle;
  }
}

namespace {

// StartsQuad for one lattice, without a division per vertex: whether k + 1
// is a multiple of YSamples is one multiplication by a reciprocal (Lemire,
// Kaser and Kurz, "Faster remainder by direct computation", 2019). With
// c = 2^64 / d rounded up, c = (2^64 + e) / d with 0 <= e < d, and n = q d + r
// below 2^32, the low 64 bits of n c are q e + r c. For r = 0 that is q e,
// below 2^32 and so below c (above 2^48, d being below 2^16); for r >= 1 it
// lies from c up to (d - 1) c + q e = 2^64 + e - c + q e, which stays below
// 2^64 since c exceeds e + 2^32. So n is a multiple of d exactly when the low
// bits of n c are below c. For d = 1, c wraps to 0 and every n passes.
class QuadStarts {
 public:
  QuadStarts(std::int16_t XSamples, std::int16_t YSamples)
      : YSamples_(YSamples),
        N_(std::int32_t{XSamples} * YSamples),
        reciprocal_(YSamples < 1 ? 0
                                 : ~std::uint64_t{0} / static_cast<std::uint64_t>(YSamples) + 1) {}

  // StartsQuad(k, XSamples, YSamples). REQUIRES: k >= 0.
  bool StartsQuad(std::int32_t k) const {
    if (YSamples_ < 1) return false;
    const auto next = static_cast<std::uint64_t>(k) + 1;  // below 2^31 + 1
    const bool last_along_y = next * reciprocal_ <= reciprocal_ - 1;
    return !last_along_y && k + YSamples_ < N_;
  }

 private:
  std::int32_t YSamples_;
  std::int32_t N_;
  std::uint64_t reciprocal_;
};

// The page dots of the corners met lately in one band, by record number:
// every vertex is a corner of up to four quads, which the walk meets at
// nearly the same distance, so most corners are found here mapped already.
// A fixed table, the same at any lattice, indexed by the record number's low
// bits; an entry holds the last corner mapped there. The records themselves
// are still read from the file for every quad, and their ProjUp decides
// whether the quad reaches the band before the table is asked.
class MappedCorners {
 public:
  // The page dot of record `number`, whose ProjAcross is read from `record`
  // when the table does not hold it.
  PageDot Of(const PageMapping& mapping, std::int32_t number, VertexRecord::View record,
             Real48 ProjUp) {
    Entry& entry = entries_[static_cast<std::uint32_t>(number) % kEntries];
    if (entry.number != number) {
      entry = {.number = number,
               .corner = {.column = mapping.ColumnOf(ProjAcrossOf(record)),
                          .row = mapping.RowOf(ProjUp)}};
    }
    return entry.corner;
  }

 private:
  static constexpr std::uint32_t kEntries = 2048;
  struct Entry {
    std::int32_t number = NoRecord;
    PageDot corner{};
  };
  std::array<Entry, kEntries> entries_{};
};

}  // namespace

bool StartsQuad(std::int32_t k, std::int16_t XSamples, std::int16_t YSamples) {
  return QuadStarts(XSamples, YSamples).StartsQuad(k);
}

namespace {

// The walk of RenderBand, each quad outlined by `outline`, with `reach`
// the rows a quad's corners may lie in for it to touch the band.
template <typename Outline>
void RenderBandWith(RecordFile& file, std::int32_t DrawFirst, const SceneView& view,
                    const SceneParams& params, BandBuffer& band, const BandReach& reach,
                    Outline&& outline) {
  // A copy of the band's own: the walk's mapping stays in its frame, whatever
  // the calls that draw a quad write.
  const PageMapping mapping = view.mapping();
  const QuadStarts starts(params.XSamples, params.YSamples);
  const std::int16_t YSamples = params.YSamples;
  MappedCorners corners;
  // The records are read where they lie in the file: the renderer looks at
  // a few of their bytes and writes none.
  const auto record = [&](std::int32_t number) {
    return VertexRecord::View(file.ViewRecord(number).data(), VertexRecordSize);
  };
  const auto record_of = [](std::span<const std::uint8_t> records, std::size_t at) {
    return VertexRecord::View(records.data() + at * VertexRecordSize, VertexRecordSize);
  };
  ListWalk list_walk(file);
  std::int32_t k = DrawFirst;
  while (k != NoRecord) {
    if (!starts.StartsQuad(k)) {
      // A vertex on the lattice's last sample along X or Y: its record is
      // read for its link alone.
      k = DrawNextOf(record(k));
      list_walk.StepTo(k);
      continue;
    }
    // The corners in ring order are (i, j), (i, j + 1), (i + 1, j + 1) and
    // (i + 1, j); the records are read as two pairs of neighbours in the
    // file, every one of them in every band, whether the quad is drawn or
    // not.
    const std::span<const std::uint8_t> this_row = file.ViewRecords(k, 2);
    const std::span<const std::uint8_t> next_row = file.ViewRecords(k + YSamples, 2);
    const std::array<VertexRecord::View, 4> ring = {record_of(this_row, 0), record_of(this_row, 1),
                                                    record_of(next_row, 1), record_of(next_row, 0)};
    const std::array<std::int32_t, 4> numbers = {k, k + 1, k + YSamples + 1, k + YSamples};
    std::array<Real48, 4> ups;
    for (std::size_t c = 0; c < ring.size(); ++c) ups[c] = ProjUpOf(ring[c]);
    if (!reach.Misses(ups)) {
      Quad quad;
      for (std::size_t c = 0; c < ring.size(); ++c) {
        quad[c] = corners.Of(mapping, numbers[c], ring[c], ups[c]);
      }
      FillQuad(band, quad);
      outline(band, quad);
    }
    k = DrawNextOf(ring[0]);
    list_walk.StepTo(k);
  }
}

}  // namespace

void RenderBand(RecordFile& file, std::int32_t DrawFirst, const SceneView& view,
                const SceneParams& params, BandBuffer& band) {
  const BandReach reach(view.mapping(), view.bounds(), band.BandStart(), band.BandEnd());
  RenderBandWith(file, DrawFirst, view, params, band, reach,
                 [](BandBuffer& to, const Quad& quad) { OutlineQuad(to, quad); });
}

void RenderBand(RecordFile& file, std::int32_t DrawFirst, const SceneView& view,
                const SceneParams& params, BandBuffer& band, int line_weight) {
  if (line_weight <= 1) {
    RenderBand(file, DrawFirst, view, params, band);
    return;
  }
  const LinePen pen = PenOfWeight(line_weight);
  // A corner `after` rows above the band still inks its first row with the
  // pen's lower side, and one `before` rows below it its last row.
  const BandReach reach(view.mapping(), view.bounds(),
                        static_cast<std::int16_t>(band.BandStart() - pen.after),
                        static_cast<std::int16_t>(band.BandEnd() + pen.before));
  RenderBandWith(
      file, DrawFirst, view, params, band, reach,
      [line_weight](BandBuffer& to, const Quad& quad) { OutlineQuadWide(to, quad, line_weight); });
}

}  // namespace tamblo
