#include "scene/vertex_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "common/bit_cast.h"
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

// Where the search for `fresh` starts when the window no longer holds its
// slot: every record of the window's slots is nearer, so the search walks
// back from the first of them (from DrawLast when they hold none) toward
// the farther end, over the records `fresh` goes before, and starts at the
// last of them: every record before it is one `fresh` goes after. Running
// off the farther end, it starts at DrawFirst.
template <Ties ties>
std::int32_t StartBehind(RecordFile& file, const DrawList& list, Real48 fresh) {
  const std::int32_t held = list.slots.FirstFrom(list.slots.held_from());
  ListWalk walk(file);
  std::int32_t ahead = NoRecord;
  std::int32_t number = held == NoRecord ? list.ends.DrawLast : held;
  while (number != NoRecord) {
    const VertexRecord::View met = ViewVertex(file, number);
    if (!GoesBefore<ties>(fresh, DistanceOf(met))) break;
    ahead = number;
    number = DrawPrevOf(met);
    walk.StepTo(number);
  }
  return ahead;
}

// Where the search for `fresh`, of slot `slot`, starts: the first record of
// its slot or of the next that holds one, every record before it being
// farther; or, for a slot the window has left behind, StartBehind's.
template <Ties ties>
std::int32_t StartOf(RecordFile& file, const DrawList& list, Real48 fresh, std::size_t slot) {
  if (list.slots.Holds(slot)) [[likely]]
    return list.slots.FirstFrom(slot);
  return StartBehind<ties>(file, list, fresh);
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

// A Real48's exponent byte is biased by 129 (0: the value 0), a double's 11
// bits by 1023, and its 39 bits of fraction are the top of a double's 52.
constexpr int kExponentShift = 1023 - 129;

// OrderKey of the Real48 at or below a positive `value`; 0 and below give
// the key of 0, beyond the range of Real48 the key of its largest value.
// Worked out on the bits alone, so that the estimates below need no call
// into the maths library, which the program does not load.
std::uint64_t OrderKeyBelow(double value) noexcept {
  constexpr std::uint64_t kZero = std::uint64_t{1} << 47;
  constexpr std::uint64_t kLargest = kZero + (std::uint64_t{1} << 47) - 1;
  if (!(value > 0)) return kZero;
  const auto bits = BitCast<std::uint64_t>(value);
  const auto exponent = static_cast<std::int64_t>(bits >> 52) - kExponentShift;
  if (exponent < 1) return kZero;
  if (exponent > 255) return kLargest;  // infinity too
  const std::uint64_t fraction = bits >> 13 & ((std::uint64_t{1} << 39) - 1);
  return kZero + (static_cast<std::uint64_t>(exponent) << 39 | fraction);
}

// The distance of a point from the eye given its distances along the three
// axes, as a double.
double DistanceFromEye(double x, double y, double h) noexcept {
  return std::sqrt(x * x + y * y + h * h);
}

// What the slots are made of for a lattice: the distances its points can
// have, and how many slots they are cut into.
struct SlotPlan {
  double nearest;
  double farthest;
  std::size_t slots;
};

// Worked out in doubles, since only the speed of the searches depends on it.
// A rotation keeps distances, so a point's distance from the eye is that of
// the point (X, Y, h) from the eye turned back into the sample plane's
// coordinates. Relaxed from the lattice to the box from (XStart, YStart, 0)
// to (XEnd, YEnd, WallHeight), row X of the lattice lies between the nearest
// and the farthest point of its line across the box, and the whole lattice
// between the nearest and the farthest of its rows'. Whatever the order of
// the rows, a record of a row is no farther from the nearest record so far
// than the row's farthest is from the nearest of the rows up to it: the
// widest such reach, in slots, must not exceed the window's (ListSlots::
// kReach). It is measured in keys, as the slots are, with a margin for the
// doubles; the slots are no narrower than one in kRecordsPerSlot records.
SlotPlan SlotsFor(const SceneParams& params, const SceneView& view, std::int64_t points) {
  const ViewRotation& rotation = view.rotation();
  const EyePoint& eye = view.eye();
  const double cos_azimuth = rotation.CosAzimuth.ToDouble();
  const double sin_azimuth = rotation.SinAzimuth.ToDouble();
  const double cos_elevation = rotation.CosElevation.ToDouble();
  const double sin_elevation = rotation.SinElevation.ToDouble();
  // The eye turned back: RotatePoint's steps undone in the other order.
  const double toward = eye.EyeToward.ToDouble();
  const double up = eye.UpMid.ToDouble();
  const double across = eye.AcrossMid.ToDouble();
  const double along = toward * cos_elevation - up * sin_elevation;
  const double eye_h = toward * sin_elevation + up * cos_elevation;
  const double eye_x = along * cos_azimuth - across * sin_azimuth;
  const double eye_y = along * sin_azimuth + across * cos_azimuth;
  // How near and how far from the eye a coordinate of the box comes.
  struct Reach {
    double nearest;
    double farthest;
  };
  const auto reach = [](double from, double to, double eye_at) {
    const double low = std::min(from, to);
    const double high = std::max(from, to);
    return Reach{.nearest = std::max({low - eye_at, eye_at - high, 0.0}),
                 .farthest = std::max(std::abs(low - eye_at), std::abs(high - eye_at))};
  };
  const Reach y = reach(params.YStart.ToDouble(), params.YEnd.ToDouble(), eye_y);
  const Reach h = reach(0.0, WallHeight.ToDouble(), eye_h);
  const double x_start = params.XStart.ToDouble();
  const int rows = std::max<int>(params.XSamples, 1);
  const double x_step = (params.XEnd.ToDouble() - x_start) / rows;
  double nearest = std::numeric_limits<double>::infinity();
  double farthest = 0;
  std::uint64_t widest_reach = 0;
  for (int row = 0; row < rows; ++row) {
    const double x = x_start + row * x_step - eye_x;
    nearest = std::min(nearest, DistanceFromEye(x, y.nearest, h.nearest));
    const double row_farthest = DistanceFromEye(x, y.farthest, h.farthest);
    farthest = std::max(farthest, row_farthest);
    widest_reach = std::max(widest_reach, OrderKeyBelow(row_farthest) - OrderKeyBelow(nearest));
  }
  const std::uint64_t span = OrderKeyBelow(farthest) - OrderKeyBelow(nearest);
  const auto least = static_cast<std::size_t>(
      std::clamp<std::int64_t>(points / ListSlots::kRecordsPerSlot, 1, std::int64_t{1} << 30));
  std::size_t slots = least;
  if (slots > ListSlots::kCapacity && widest_reach > 0) {
    constexpr double kMargin = 1.02;
    const double spanned = static_cast<double>(ListSlots::kReach - 1) * static_cast<double>(span) /
                           (kMargin * static_cast<double>(widest_reach));
    slots =
        std::clamp(static_cast<std::size_t>(std::min(spanned, 1e9)), ListSlots::kCapacity, least);
  }
  return {.nearest = nearest, .farthest = farthest, .slots = slots};
}

}  // namespace

ListSlots::ListSlots(double nearest, double farthest, std::size_t slots) noexcept
    : farthest_key_(OrderKeyBelow(farthest)) {
  const std::uint64_t nearest_key = OrderKeyBelow(nearest);
  span_ = farthest_key_ > nearest_key ? farthest_key_ - nearest_key : 0;
  if (span_ != 0) count_ = std::max<std::size_t>(slots, 1);
  // The product of the shifted distance and scale_ stays below 2^64, and
  // below count_ 2^32 within the span.
  shift_ = static_cast<unsigned>(std::max(0, static_cast<int>(std::bit_width(span_)) - 32));
  scale_ = (std::uint64_t{count_} << 32) / ((span_ >> shift_) + 1);
  std::fill_n(occupied_.begin(), (std::min(count_, kCapacity) + 63) / 64, 0);
}

std::int32_t ListSlots::FirstFrom(std::size_t slot) const noexcept {
  if (nearest_held_ == kNone || slot > nearest_held_) return NoRecord;
  // Slot nearest_held_, within the window beyond `slot`, holds a record:
  // the scan round the ring stops there at the latest.
  const std::size_t at = slot % kCapacity;
  std::size_t word = at / 64;
  std::uint64_t bits = occupied_[word] & (~std::uint64_t{0} << (at % 64));
  while (bits == 0) {
    word = (word + 1) % kWords;
    bits = occupied_[word];
  }
  return first_[word * 64 + static_cast<std::size_t>(std::countr_zero(bits))];
}

void ListSlots::MoveTo(std::size_t slot) noexcept {
  // The least whole number of words that brings `slot` into the window.
  const std::size_t from = (slot - kCapacity + 1 + 63) / 64 * 64;
  if (from - held_from_ >= kCapacity) {
    std::fill(occupied_.begin(), occupied_.end(), 0);
  } else {
    for (std::size_t dropped = held_from_; dropped < from; dropped += 64) {
      occupied_[dropped % kCapacity / 64] = 0;
    }
  }
  held_from_ = from;
  if (nearest_held_ != kNone && nearest_held_ < from) nearest_held_ = kNone;
}

void InsertVertex(RecordFile& file, DrawList& list, std::int32_t number, VertexRecord record) {
  const Real48 distance = record.Distance;
  const std::size_t slot = list.slots.SlotOf(distance);
  list.slots.MoveOnTo(slot);
  if (list.cursor_number == NoRecord) {
    record.DrawNext = NoRecord;
    record.DrawPrev = NoRecord;
    list.ends.DrawFirst = number;
    list.ends.DrawLast = number;
  } else if (distance < list.cursor_distance) {
    LinkIn<Ties::GoFirst>(file, list, number, record,
                          StartOf<Ties::GoFirst>(file, list, distance, slot));
  } else if (distance > list.cursor_distance) {
    LinkIn<Ties::GoLast>(file, list, number, record,
                         StartOf<Ties::GoLast>(file, list, distance, slot));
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
  const SlotPlan plan = SlotsFor(params, view, points);
  DrawList list(plan.nearest, plan.farthest, plan.slots);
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
