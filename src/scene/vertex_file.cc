#include "scene/vertex_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "common/run_error.h"
#include "scene/height_field.h"
#include "scene/vertex_file_list.h"

namespace tamblo {
namespace {

void PutReal(Real48 value, std::uint8_t* at) {
  const Real48::Bytes bytes = value.ToBytes();
  std::copy(bytes.begin(), bytes.end(), at);
}

void PutInt32(std::int32_t value, std::uint8_t* at) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int k = 0; k < 4; ++k) at[k] = static_cast<std::uint8_t>(bits >> (8 * k));
}

// The insertion works on records as the file holds them: a search step
// needs only the distance and the links of the record it reads, and a record
// relinked goes back to the file with its other bytes untouched.
using Stored = VertexRecord::Bytes;

// Record `number` as the file holds it, read where it lies.
VertexRecord::View ViewVertex(RecordFile& file, std::int32_t number) {
  return VertexRecord::View(file.ViewRecord(number).data(), VertexRecordSize);
}

// Where a search stops: at the first record the new one goes before. A
// record nearer than the one inserted last goes first among those of its own
// distance, so the search stops at the first record as near as it or
// nearer; a farther one goes last among them, so the search passes the
// records as far as it and stops at the first nearer one.
enum class Ties { GoFirst, GoLast };

template <Ties ties>
bool GoesBefore(Real48 fresh, Real48 met) {
  if constexpr (ties == Ties::GoFirst) {
    return fresh >= met;
  } else {
    return fresh > met;
  }
}

// Searches toward the nearer end from record `from` on, `from` included
// (NoRecord: the new record is the nearest), for the record the new record
// `fresh` (number N) goes before, and links `fresh` in there: the one or two
// records it goes between are read, relinked and written back; `fresh`
// itself is written by the caller. Each search step reads the distance and
// the link of a record where it lies in the file; the record the search
// stops at is copied, to be relinked. Every record before `from` must be
// one that `fresh` goes after.
template <Ties ties>
void LinkIn(RecordFile& file, DrawList& list, std::int32_t N, VertexRecord& fresh,
            std::int32_t from) {
  ListWalk walk(file);
  std::int32_t number = from;
  Stored neighbour;
  while (number != NoRecord) {
    const VertexRecord::View met = ViewVertex(file, number);
    if (GoesBefore<ties>(fresh.Distance, DistanceOf(met))) {
      Stored stop;
      std::copy(met.begin(), met.end(), stop.begin());
      const std::int32_t behind = DrawPrevOf(stop);
      walk.StepTo(behind);
      fresh.DrawNext = number;
      fresh.DrawPrev = behind;
      if (behind == NoRecord) {
        list.ends.DrawFirst = N;
      } else {
        file.ReadRecord(behind, neighbour);
        PutInt32(N, &neighbour[VertexRecord::kDrawNextAt]);
        file.WriteRecord(behind, neighbour);
      }
      PutInt32(N, &stop[VertexRecord::kDrawPrevAt]);
      file.WriteRecord(number, stop);
      return;
    }
    number = DrawNextOf(met);
    walk.StepTo(number);
  }
  // Nearer than every record: after DrawLast.
  const std::int32_t last = list.ends.DrawLast;
  file.ReadRecord(last, neighbour);
  PutInt32(N, &neighbour[VertexRecord::kDrawNextAt]);
  file.WriteRecord(last, neighbour);
  fresh.DrawNext = NoRecord;
  fresh.DrawPrev = last;
  list.ends.DrawLast = N;
}

}  // namespace

VertexRecord::Bytes VertexRecord::Encode() const noexcept {
  Bytes bytes;
  if constexpr (std::endian::native == std::endian::little) {
    // Assembled in registers and stored as two overlapping sixteen-byte
    // pieces, bytes 0-15 and 10-25: a copy of the record made next, to the
    // file, loads the same two pieces, which then come straight from the
    // stores rather than waiting for many small ones to reach the cache.
    const std::uint64_t distance = Distance.ToFileWord();
    const std::uint64_t across = ProjAcross.ToFileWord();
    const std::uint64_t up = ProjUp.ToFileWord();
    const auto next = std::uint64_t{static_cast<std::uint32_t>(DrawNext)};
    const auto prev = std::uint64_t{static_cast<std::uint32_t>(DrawPrev)};
    const std::array<std::uint64_t, 2> low = {distance | across << 48, across >> 16 | up << 32};
    const std::array<std::uint64_t, 2> high = {(across >> 32 & 0xFFFF) | up << 16,
                                               next | prev << 32};
    std::memcpy(&bytes[0], low.data(), 16);
    std::memcpy(&bytes[10], high.data(), 16);
    return bytes;
  }
  PutReal(Distance, &bytes[kDistanceAt]);
  PutReal(ProjAcross, &bytes[kProjAcrossAt]);
  PutReal(ProjUp, &bytes[kProjUpAt]);
  PutInt32(DrawNext, &bytes[kDrawNextAt]);
  PutInt32(DrawPrev, &bytes[kDrawPrevAt]);
  return bytes;
}

VertexRecord VertexRecord::Decode(View bytes) noexcept {
  return {.Distance = DistanceOf(bytes),
          .ProjAcross = ProjAcrossOf(bytes),
          .ProjUp = ProjUpOf(bytes),
          .DrawNext = DrawNextOf(bytes),
          .DrawPrev = DrawPrevOf(bytes)};
}

VertexRecord ReadVertex(RecordFile& file, std::int32_t number) {
  VertexRecord::Bytes bytes;
  file.ReadRecord(number, bytes);
  return VertexRecord::Decode(bytes);
}

void WriteVertex(RecordFile& file, std::int32_t number, const VertexRecord& record) {
  file.WriteRecord(number, record.Encode());
}

void ListWalk::FailBrokenList() {
  throw RunError(error::ShortRead, Unit::ScratchFile, Operation::Read);
}

namespace {

// The value of `value` as a double, for an estimate.
double ValueOf(Real48 value) noexcept {
  const std::uint64_t word = value.ToFileWord();
  const auto exponent = static_cast<int>(word & 0xFFu);
  if (exponent == 0) return 0.0;
  const auto fraction = static_cast<double>(word >> 8 & ((std::uint64_t{1} << 39) - 1));
  const double magnitude = std::ldexp(1.0 + std::ldexp(fraction, -39), exponent - 129);
  return (word >> 47 & 1) != 0 ? -magnitude : magnitude;
}

// OrderKey of the Real48 at or below a positive `value`; 0 and below give
// the key of 0, beyond the range of Real48 the key of its largest value.
std::uint64_t OrderKeyBelow(double value) noexcept {
  constexpr std::uint64_t kZero = std::uint64_t{1} << 47;
  constexpr std::uint64_t kLargest = kZero + (std::uint64_t{1} << 47) - 1;
  if (!(value > 0)) return kZero;
  int exponent = 0;
  const double fraction = std::frexp(value, &exponent);  // in [0.5, 1), or value itself
  if (!std::isfinite(value) || exponent > 255 - 128) return kLargest;
  if (exponent < 1 - 128) return kZero;
  const auto fraction_bits = static_cast<std::uint64_t>(std::ldexp(2 * fraction - 1, 39));
  return kZero + (static_cast<std::uint64_t>(exponent + 128) << 39 | fraction_bits);
}

// The distances a lattice point of the scene can have, as doubles: none is
// less than the eye's distance from the plane Toward = TowardMax, and none
// greater than the distance of the farthest of the eight corners of the box
// the lattice fills, from its start to its end and from the floor to the top
// of the walls (the distance being a convex function of the point). The
// slots need the range only roughly; a distance outside it is counted in
// the end slot.
struct DistanceRange {
  double nearest;
  double farthest;
};

DistanceRange DistancesOf(const SceneParams& params, const SceneView& view) {
  const ViewRotation& rotation = view.rotation();
  const EyePoint& eye = view.eye();
  const double cos_azimuth = ValueOf(rotation.CosAzimuth);
  const double sin_azimuth = ValueOf(rotation.SinAzimuth);
  const double cos_elevation = ValueOf(rotation.CosElevation);
  const double sin_elevation = ValueOf(rotation.SinElevation);
  double farthest = 0;
  for (const double x : {ValueOf(params.XStart), ValueOf(params.XEnd)}) {
    for (const double y : {ValueOf(params.YStart), ValueOf(params.YEnd)}) {
      for (const double h : {0.0, ValueOf(WallHeight)}) {
        const double along = x * cos_azimuth + y * sin_azimuth;
        const double across = y * cos_azimuth - x * sin_azimuth;
        const double toward = along * cos_elevation + h * sin_elevation;
        const double up = h * cos_elevation - along * sin_elevation;
        farthest = std::max(farthest, std::hypot(toward - ValueOf(eye.EyeToward),
                                                 across - ValueOf(eye.AcrossMid),
                                                 up - ValueOf(eye.UpMid)));
      }
    }
  }
  return {.nearest = ValueOf(eye.EyeToward) - ValueOf(view.bounds().TowardMax),
          .farthest = farthest};
}

}  // namespace

ListSlots::ListSlots(double nearest, double farthest, std::int64_t records) noexcept
    : farthest_key_(OrderKeyBelow(farthest)) {
  const std::uint64_t nearest_key = OrderKeyBelow(nearest);
  span_ = farthest_key_ > nearest_key ? farthest_key_ - nearest_key : 0;
  if (span_ != 0) {
    count_ = static_cast<std::size_t>(std::clamp<std::int64_t>(
        records / kRecordsPerSlot, 1, static_cast<std::int64_t>(kCapacity)));
  }
  // The product of the shifted distance and scale_ stays below 2^64, and
  // below count_ 2^32 within the span.
  shift_ = static_cast<unsigned>(std::max(0, static_cast<int>(std::bit_width(span_)) - 32));
  scale_ = (std::uint64_t{count_} << 32) / ((span_ >> shift_) + 1);
  std::fill_n(occupied_.begin(), (count_ + 63) / 64, 0);
}

std::int32_t ListSlots::FirstFrom(std::size_t slot) const noexcept {
  std::size_t word = slot / 64;
  std::uint64_t bits = occupied_[word] & (~std::uint64_t{0} << (slot % 64));
  if (bits == 0) {
    // The next word with a slot in use, from the summary.
    const std::size_t next = word + 1;
    if (next >= (count_ + 63) / 64) return NoRecord;
    std::size_t group = next / 64;
    std::uint64_t words = summary_[group] & (~std::uint64_t{0} << (next % 64));
    while (words == 0) {
      if (++group == kSummaryWords) return NoRecord;
      words = summary_[group];
    }
    word = group * 64 + static_cast<std::size_t>(std::countr_zero(words));
    bits = occupied_[word];
  }
  return first_[word * 64 + static_cast<std::size_t>(std::countr_zero(bits))];
}

void InsertVertex(RecordFile& file, DrawList& list, std::int32_t number, VertexRecord record) {
  const Real48 distance = record.Distance;
  const std::size_t slot = list.slots.SlotOf(distance);
  if (list.cursor_number == NoRecord) {
    record.DrawNext = NoRecord;
    record.DrawPrev = NoRecord;
    list.ends.DrawFirst = number;
    list.ends.DrawLast = number;
  } else if (distance < list.cursor_distance) {
    // Every record of an earlier slot is farther, and so goes before it.
    LinkIn<Ties::GoFirst>(file, list, number, record, list.slots.FirstFrom(slot));
  } else if (distance > list.cursor_distance) {
    // Every record of an earlier slot is farther, and so goes before it.
    LinkIn<Ties::GoLast>(file, list, number, record, list.slots.FirstFrom(slot));
  } else {
    // As far as the cursor: immediately before it.
    LinkIn<Ties::GoFirst>(file, list, number, record, list.cursor_number);
  }
  // The new record is written last, after the links of its neighbours.
  file.WriteRecord(number, record.Encode());
  list.cursor_number = number;
  list.cursor_distance = distance;
  list.slots.Added(slot, number, record.DrawNext);
}

ListEnds BuildVertexFile(const SceneParams& params, const MazeGrid& maze, const SceneView& view,
                         RecordFile& file) {
  // With the eye on the surface's nearest plane there is no projection.
  if (!view.Projects()) return {};
  // One record per lattice point: the file reserves no more than that.
  const std::int64_t points =
      std::max<std::int64_t>(params.XSamples, 0) * std::max<std::int64_t>(params.YSamples, 0);
  file.ExpectRecords(points);
  const DistanceRange distances = DistancesOf(params, view);
  DrawList list(distances.nearest, distances.farthest, points);
  std::int32_t N = NoRecord;
  // The points are projected a few at a time and then inserted in turn: the
  // projections of a batch do not wait for one another, as each waits on
  // its own long chain of rounded operations, while an insertion waits on
  // the file. Should a point fail to turn or project, the points before it
  // are inserted first, so that the file holds what it would have held; a
  // failed insertion ends the build as it is.
  constexpr std::size_t kBatch = 16;
  std::array<ProjectedPoint, kBatch> projected;
  std::size_t pending = 0;
  bool inserting = false;
  const auto insert_pending = [&] {
    inserting = true;
    for (std::size_t k = 0; k < pending; ++k) {
      ++N;
      const ProjectedPoint& point = projected[k];
      InsertVertex(
          file, list, N,
          {.Distance = point.Distance, .ProjAcross = point.ProjAcross, .ProjUp = point.ProjUp});
    }
    pending = 0;
    inserting = false;
  };
  try {
    RotatedLattice(params, maze, view.rotation()).Walk([&](const ViewPoint& point) {
      projected[pending++] = ProjectPoint(point, view.eye(), view.bounds().TowardMax);
      if (pending == kBatch) insert_pending();
    });
  } catch (const RunError&) {
    if (!inserting) insert_pending();
    throw;
  }
  insert_pending();
  return list.ends;
}

}  // namespace tamblo
