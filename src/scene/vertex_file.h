// The vertex file: every lattice point projected toward an eye point in front
// of the surface, stored in the scratch file as a doubly linked list ordered
// by distance from the eye, farthest first.
//
// Record n of the file (26 bytes at byte 26 n, no header) belongs to the n-th
// point of the lattice walk, n = (i - 1) x YSamples + (j - 1): record n + 1 is
// the next point along Y, record n + YSamples the next along X. Its layout,
// little-endian whatever the host, without padding:
//   bytes  0-5   Distance    Real48  distance from the eye
//   bytes  6-11  ProjAcross  Real48  projected Across
//   bytes 12-17  ProjUp      Real48  projected Up
//   bytes 18-21  DrawNext    int32   next record in drawing order (nearer), -1: none
//   bytes 22-25  DrawPrev    int32   previous record in drawing order (farther), -1: none
// The list runs from DrawFirst, the farthest record, along DrawNext to
// DrawLast, the nearest; Distance never increases along it.
//
// The list lives in the file, not in memory: an insertion holds three records
// at most. Where a new record goes follows from the distances alone: nearer
// than the record inserted just before (the cursor), it goes before the first
// record of the list whose distance is at most its own; farther, after the
// last record whose distance is at least its own; as far, immediately before
// the cursor. A fixed table of landmarks along the list, the same size at any
// lattice, brings each search to within a short walk of that place.
//
// Every walk of the list is bounded: a link that leads outside the records,
// or a walk longer than the file has records (a cycle that something else
// wrote into the file), ends the run as a read of the scratch file that finds
// no record does (100, at the scratch file's read).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/real48.h"
#include "common/record_file.h"
#include "common/scene_records.h"
#include "maze/maze_carving.h"
#include "scene/view_rotation.h"

namespace tamblo {

inline constexpr std::size_t VertexRecordSize = 26;
inline constexpr std::int32_t NoRecord = -1;

struct VertexRecord {
  // Where each field lies in the 26 bytes.
  static constexpr std::size_t kDistanceAt = 0;
  static constexpr std::size_t kProjAcrossAt = 6;
  static constexpr std::size_t kProjUpAt = 12;
  static constexpr std::size_t kDrawNextAt = 18;
  static constexpr std::size_t kDrawPrevAt = 22;

  Real48 Distance;
  Real48 ProjAcross;
  Real48 ProjUp;
  std::int32_t DrawNext = NoRecord;
  std::int32_t DrawPrev = NoRecord;

  using Bytes = std::array<std::uint8_t, VertexRecordSize>;
  // A record where it lies, in a buffer or in the file itself.
  using View = std::span<const std::uint8_t, VertexRecordSize>;
  Bytes Encode() const noexcept;
  static VertexRecord Decode(View bytes) noexcept;
};

// The fields of a record as the file holds it, for readers that need only
// some of them: the insertion searches read over a hundred thousand records
// for their distance and links alone.
constexpr Real48 RealAt(VertexRecord::View record, std::size_t at) noexcept {
  Real48::Bytes bytes{};
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = record[at + k];
  return Real48::FromBytes(bytes);
}
constexpr std::int32_t Int32At(VertexRecord::View record, std::size_t at) noexcept {
  std::uint32_t bits = 0;
  for (std::size_t k = 4; k-- > 0;) bits = bits << 8 | record[at + k];
  return static_cast<std::int32_t>(bits);
}
constexpr Real48 DistanceOf(VertexRecord::View record) noexcept {
  return RealAt(record, VertexRecord::kDistanceAt);
}
constexpr Real48 ProjAcrossOf(VertexRecord::View record) noexcept {
  return RealAt(record, VertexRecord::kProjAcrossAt);
}
constexpr Real48 ProjUpOf(VertexRecord::View record) noexcept {
  return RealAt(record, VertexRecord::kProjUpAt);
}
constexpr std::int32_t DrawNextOf(VertexRecord::View record) noexcept {
  return Int32At(record, VertexRecord::kDrawNextAt);
}
constexpr std::int32_t DrawPrevOf(VertexRecord::View record) noexcept {
  return Int32At(record, VertexRecord::kDrawPrevAt);
}

// Reads record `number` of the scratch file: one positioning, one read.
VertexRecord ReadVertex(RecordFile& file, std::int32_t number);
// Writes `record` as record `number`: one positioning, one write.
void WriteVertex(RecordFile& file, std::int32_t number, const VertexRecord& record);

// Where the eye stands, in view coordinates: on the Toward axis through the
// middle of the bounds, beyond the surface's nearest point by twice the larger
// of the Across and Up ranges.
struct EyePoint {
  Real48 AcrossMid;
  Real48 UpMid;
  Real48 EyeToward;
};
// EyeToward alone decides whether there is anything to project; the middle
// comes with it.
EyePoint PlaceEye(const ViewBounds& bounds);

// Distance, ProjAcross and ProjUp of one rotated lattice point: its distance
// from the eye, and its central projection from the eye onto the plane
// Toward = TowardMax. The links are left at NoRecord.
VertexRecord ProjectVertex(const ViewPoint& point, const EyePoint& eye, Real48 TowardMax);

// Counts the steps of one walk of the list. A list built by InsertVertex
// holds each record once, so no walk along it takes more steps than the file
// has records.
class ListWalk {
 public:
  explicit ListWalk(const RecordFile& file) noexcept : steps_left_(file.record_count()) {}
  // Takes one step to the record `number`, a link just read; NoRecord ends
  // the walk and is let through.
  void StepTo(std::int32_t number) {
    if (--steps_left_ < 0 || number < NoRecord) [[unlikely]]
      FailBrokenList();
  }

 private:
  [[noreturn]] static void FailBrokenList();
  std::int64_t steps_left_;
};

// Records along the list, in list order, with their distances: where the
// insertion searches start. Landmarks are only ever added or dropped, never
// moved, since an insertion leaves the order of the records already listed
// as it was; so a landmark is a valid start whatever was inserted since. The
// table has a fixed size: when it is full, every second landmark is dropped
// and the gaps allowed between landmarks double.
class ListLandmarks {
 public:
  static constexpr std::size_t kCapacity = 2048;

  // Gap g holds the records between landmark g - 1 and landmark g: gap 0 those
  // before the first landmark, gap count() those after the last.
  std::size_t count() const noexcept { return used_; }
  std::int32_t RecordOf(std::size_t landmark) const noexcept { return marks_[landmark].number; }
  // The number of landmarks farther than `distance`, and of those at least as
  // far: the distances never grow along the table, so each is the gap where
  // a record of that distance goes, nearer or farther than the cursor.
  std::size_t FartherThan(Real48 distance) noexcept;
  std::size_t AtLeastAsFar(Real48 distance) noexcept;

  // Counts a record added to gap `gap`; a gap grown too wide gets a landmark
  // in its middle, found by a walk from the gap's start.
  void Added(RecordFile& file, std::int32_t DrawFirst, std::size_t gap);

 private:
  struct Landmark {
    Real48 distance;
    std::int32_t number;
  };
  template <typename Before>
  std::size_t GapWhere(Before before) noexcept;
  void Split(RecordFile& file, std::int32_t DrawFirst, std::size_t gap);
  void DropEverySecond() noexcept;

  std::array<Landmark, kCapacity> marks_{};
  std::array<std::int32_t, kCapacity + 1> gap_sizes_{};
  std::size_t used_ = 0;
  std::size_t last_gap_ = 0;  // where the search before this one ended
  std::int32_t widest_gap_ = 16;
};

// The two ends of the list, the insertion cursor (the record inserted last)
// and the landmarks.
struct DrawList {
  std::int32_t DrawFirst = NoRecord;
  std::int32_t DrawLast = NoRecord;
  std::int32_t cursor_number = NoRecord;
  VertexRecord::Bytes cursor{};  // record cursor_number as the file holds it
  ListLandmarks landmarks;
};

// Links `record` into the list as record `number` (the number of records in
// the file so far) and writes it, with the links of the one or two records it
// goes between; then makes it the cursor.
void InsertVertex(RecordFile& file, DrawList& list, std::int32_t number, VertexRecord record);

// Fills the empty scratch file with one record per lattice point and sets
// DrawFirst and DrawLast. When the eye cannot stand apart from the surface
// (EyeToward equals TowardMax) nothing is written and both ends stay as they
// were.
void BuildVertexFile(const SceneParams& params, const MazeGrid& maze, const ViewBounds& bounds,
                     RecordFile& file, std::int32_t& DrawFirst, std::int32_t& DrawLast);

}  // namespace tamblo
