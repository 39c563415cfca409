#include "scene/vertex_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "common/run_error.h"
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

// The two searches are mirror images. Toward the nearer end a search follows
// DrawNext and stops at the first record the new one is not nearer than,
// which it goes just before; toward the farther end it follows DrawPrev and
// stops at the first record the new one is not farther than, which it goes
// just after. Running off the end, it becomes the new DrawLast or DrawFirst.
struct Search {
  bool toward_nearer;
  std::size_t ahead_at;   // the link the search follows
  std::size_t behind_at;  // the link back
  std::int32_t VertexRecord::*ahead;
  std::int32_t VertexRecord::*behind;
  std::int32_t ListEnds::*end;  // the end it runs off
};
constexpr Search kTowardNearer = {true,
                                  VertexRecord::kDrawNextAt,
                                  VertexRecord::kDrawPrevAt,
                                  &VertexRecord::DrawNext,
                                  &VertexRecord::DrawPrev,
                                  &ListEnds::DrawLast};
constexpr Search kTowardFarther = {false,
                                   VertexRecord::kDrawPrevAt,
                                   VertexRecord::kDrawNextAt,
                                   &VertexRecord::DrawPrev,
                                   &VertexRecord::DrawNext,
                                   &ListEnds::DrawFirst};

template <const Search& search>
bool StopsAt(Real48 fresh, Real48 met) {
  if constexpr (search.toward_nearer) {
    return fresh >= met;
  } else {
    return fresh <= met;
  }
}

// Searches from record `from` on, `from` included (NoRecord: off the end), and links the new record
// `fresh` (number N) in where the search stops: the one or two records it
// goes between are read, relinked and written back; `fresh` itself is
// written by the caller. Each search step reads the distance and the link of
// a record where it lies in the file; the record the search stops at is
// copied, to be relinked. Made once for each direction, so that its steps
// test no direction.
template <const Search& search>
void LinkIn(RecordFile& file, DrawList& list, std::int32_t N, VertexRecord& fresh,
            std::int32_t from) {
  ListWalk walk(file);
  std::int32_t number = from;
  VertexRecord::View met = list.cursor;
  while (number != NoRecord) {
    met = ViewVertex(file, number);
    if (StopsAt<search>(fresh.Distance, DistanceOf(met))) break;
    number = Int32At(met, search.ahead_at);
    walk.StepTo(number);
  }
  fresh.*search.ahead = number;
  Stored neighbour;
  if (number == NoRecord) {
    const std::int32_t end = list.ends.*search.end;
    file.ReadRecord(end, neighbour);
    PutInt32(N, &neighbour[search.ahead_at]);
    file.WriteRecord(end, neighbour);
    fresh.*search.behind = end;
    list.ends.*search.end = N;
    return;
  }
  Stored stop;
  std::copy(met.begin(), met.end(), stop.begin());
  const std::int32_t behind = Int32At(stop, search.behind_at);
  fresh.*search.behind = behind;
  file.ReadRecord(behind, neighbour);
  PutInt32(N, &neighbour[search.ahead_at]);
  file.WriteRecord(behind, neighbour);
  PutInt32(N, &stop[search.behind_at]);
  file.WriteRecord(number, stop);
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

// An integer that orders as `value` does: its exponent byte, then its
// fraction, as one number, counted down from 2^47 for a negative value and
// up from it otherwise (there is one zero, of exponent 0).
std::uint64_t OrderKey(Real48 value) noexcept {
  const std::uint64_t word = value.ToFileWord();  // exponent byte, fraction, sign from bit 0 up
  const std::uint64_t magnitude =
      (word & 0xFFu) << 39 | (word >> 8 & ((std::uint64_t{1} << 39) - 1));
  constexpr std::uint64_t kZero = std::uint64_t{1} << 47;
  return (word >> 47 & 1) != 0 ? kZero - magnitude : kZero + magnitude;
}

}  // namespace

template <typename Before>
std::size_t ListLandmarks::GapWhere(Before before) noexcept {
  // The landmarks for which `before` holds come first; the gap is the number
  // of them. Consecutive points of the lattice lie at nearly the same
  // distance, so the search gallops out from the gap found last, doubling
  // its stride, and halves the stretch it lands in. Throughout, the gap lies
  // in low..high.
  const std::size_t hint = std::min(last_gap_, used_);
  std::size_t low = 0;
  std::size_t high = 0;
  std::size_t stride = 1;
  if (hint < used_ && before(keys_[hint])) {
    low = hint + 1;
    high = low;
    while (high < used_ && before(keys_[high])) {
      low = high + 1;
      high = std::min(low + stride, used_);
      stride *= 2;
    }
  } else {
    low = hint;
    high = hint;
    while (low > 0 && !before(keys_[low - 1])) {
      high = low - 1;
      low = high > stride ? high - stride : 0;
      stride *= 2;
    }
  }
  last_gap_ = static_cast<std::size_t>(
      std::partition_point(keys_.begin() + static_cast<std::ptrdiff_t>(low),
                           keys_.begin() + static_cast<std::ptrdiff_t>(high), before) -
      keys_.begin());
  lowest_gap_ = std::min(lowest_gap_, last_gap_);
  if (++searches_ == kCapacity) {
    // A new window of searches: the one before it is still remembered.
    searches_ = 0;
    earlier_lowest_gap_ = lowest_gap_;
    lowest_gap_ = used_;
  }
  return last_gap_;
}

std::size_t ListLandmarks::FartherThan(Real48 distance) noexcept {
  const std::uint64_t key = OrderKey(distance);
  return GapWhere([key](std::uint64_t mark) { return mark > key; });
}

std::size_t ListLandmarks::AtLeastAsFar(Real48 distance) noexcept {
  const std::uint64_t key = OrderKey(distance);
  return GapWhere([key](std::uint64_t mark) { return mark >= key; });
}

void ListLandmarks::Added(RecordFile& file, std::int32_t DrawFirst, std::size_t gap) {
  if (++gap_sizes_[gap] <= widest_gap_) return;
  if (used_ == kCapacity) {
    MakeRoom();
    return;
  }
  Split(file, DrawFirst, gap);
}

void ListLandmarks::MakeRoom() noexcept {
  // A search into gap g starts from landmark g - 1 or g, so the landmarks
  // before the lowest gap searched, less one, have started none of the
  // searches lately. Dropping them is worth it when they are a sixteenth of
  // the table or more; the gaps allowed then narrow again, down to where they
  // started, for the stretch the searches work in to fill the room made.
  const std::size_t lowest = std::min({lowest_gap_, earlier_lowest_gap_, used_});
  const std::size_t unused = lowest > 0 ? lowest - 1 : 0;
  if (unused >= kCapacity / 16) {
    DropFarthest(unused);
    widest_gap_ = std::max(widest_gap_ / 2, kNarrowestGap);
  } else {
    DropEverySecond();
  }
  // The gaps are numbered afresh: the searches are watched anew.
  lowest_gap_ = used_;
  earlier_lowest_gap_ = used_;
  searches_ = 0;
}

void ListLandmarks::DropFarthest(std::size_t dropped) noexcept {
  // The first gap takes in the gaps and landmarks dropped.
  std::int32_t merged = 0;
  for (std::size_t g = 0; g <= dropped; ++g) merged += gap_sizes_[g];
  merged += static_cast<std::int32_t>(dropped);
  const auto from = static_cast<std::ptrdiff_t>(dropped);
  const auto to = static_cast<std::ptrdiff_t>(used_);
  std::copy(keys_.begin() + from, keys_.begin() + to, keys_.begin());
  std::copy(numbers_.begin() + from, numbers_.begin() + to, numbers_.begin());
  std::copy(gap_sizes_.begin() + from + 1, gap_sizes_.begin() + to + 1, gap_sizes_.begin() + 1);
  gap_sizes_[0] = merged;
  used_ -= dropped;
  last_gap_ = last_gap_ > dropped ? last_gap_ - dropped : 0;
}

void ListLandmarks::Split(RecordFile& file, std::int32_t DrawFirst, std::size_t gap) {
  // The gap runs from the landmark before it (or from DrawFirst, its first
  // record) to the landmark after it (or to the end of the list).
  const std::int32_t size = gap_sizes_[gap];
  const std::int32_t middle = size / 2;  // the new landmark is the middle-th record of the gap
  const std::int32_t bound = gap < used_ ? numbers_[gap] : NoRecord;
  std::int32_t number = gap == 0 ? DrawFirst : numbers_[gap - 1];
  std::int32_t reached = gap == 0 ? 1 : 0;  // the records of the gap walked so far
  ListWalk walk(file);
  while (reached < middle) {
    number = DrawNextOf(ViewVertex(file, number));
    walk.StepTo(number);
    if (number == bound || number == NoRecord) {
      // A record as far as the cursor may have been counted in the gap
      // beside its own: the walk has just counted this gap exactly.
      gap_sizes_[gap] = reached;
      return;
    }
    ++reached;
  }
  const auto at = static_cast<std::ptrdiff_t>(gap);
  const auto end = static_cast<std::ptrdiff_t>(used_);
  std::copy_backward(keys_.begin() + at, keys_.begin() + end, keys_.begin() + end + 1);
  std::copy_backward(numbers_.begin() + at, numbers_.begin() + end, numbers_.begin() + end + 1);
  std::copy_backward(gap_sizes_.begin() + at + 1, gap_sizes_.begin() + end + 1,
                     gap_sizes_.begin() + end + 2);
  keys_[gap] = OrderKey(DistanceOf(ViewVertex(file, number)));
  numbers_[gap] = number;
  gap_sizes_[gap] = middle - 1;
  gap_sizes_[gap + 1] = size - middle;
  ++used_;
}

void ListLandmarks::DropEverySecond() noexcept {
  // Landmark k keeps landmark 2k; the gap after it takes in the two gaps and
  // the landmark dropped between them.
  const std::size_t kept = (used_ + 1) / 2;
  for (std::size_t k = 0; k < kept; ++k) {
    const std::size_t dropped = 2 * k + 1;
    keys_[k] = keys_[2 * k];
    numbers_[k] = numbers_[2 * k];
    gap_sizes_[k + 1] = gap_sizes_[dropped] + (dropped < used_ ? 1 + gap_sizes_[dropped + 1] : 0);
  }
  used_ = kept;
  widest_gap_ *= 2;
}

void InsertVertex(RecordFile& file, DrawList& list, std::int32_t number, VertexRecord record) {
  ListLandmarks& landmarks = list.landmarks;
  const Real48 distance = record.Distance;
  std::size_t gap = 0;
  if (list.cursor_number == NoRecord) {
    record.DrawNext = NoRecord;
    record.DrawPrev = NoRecord;
    list.ends.DrawFirst = number;
    list.ends.DrawLast = number;
  } else if (const Real48 cursor = DistanceOf(list.cursor); distance < cursor) {
    // Every record before the cursor is at least as far as the cursor, so
    // the first record at most as far as the new one lies beyond the last
    // landmark that is farther.
    gap = landmarks.FartherThan(distance);
    const std::int32_t from = gap == 0 ? list.ends.DrawFirst : landmarks.RecordOf(gap - 1);
    LinkIn<kTowardNearer>(file, list, number, record, from);
  } else if (distance > cursor) {
    // The mirror image: every record after the cursor is at most as far.
    gap = landmarks.AtLeastAsFar(distance);
    const std::int32_t from =
        gap == landmarks.count() ? list.ends.DrawLast : landmarks.RecordOf(gap);
    LinkIn<kTowardFarther>(file, list, number, record, from);
  } else {
    // As far as the cursor: immediately before it, after the record before
    // it, which is at least as far.
    gap = landmarks.FartherThan(distance);
    LinkIn<kTowardFarther>(file, list, number, record, DrawPrevOf(list.cursor));
  }
  // The new record is written last, after the links of its neighbours.
  list.cursor = record.Encode();
  file.WriteRecord(number, list.cursor);
  list.cursor_number = number;
  landmarks.Added(file, list.ends.DrawFirst, gap);
}

ListEnds BuildVertexFile(const SceneParams& params, const MazeGrid& maze, const SceneView& view,
                         RecordFile& file) {
  // With the eye on the surface's nearest plane there is no projection.
  if (!view.Projects()) return {};
  // One record per lattice point: the file reserves no more than that.
  file.ExpectRecords(std::max<std::int64_t>(params.XSamples, 0) *
                     std::max<std::int64_t>(params.YSamples, 0));
  DrawList list;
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
