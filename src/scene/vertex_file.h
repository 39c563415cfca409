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
// the cursor. A fixed table, the same size at any lattice, keeps for each
// slot of distances within one row's reach of the nearest record so far the
// first record of the list in it, where the search for a record of that
// slot starts; so a search reads about two records at the program's lattice
// and a few more at sixteen times its points (scene/vertex_file_list.h,
// internal to this module).
//
// Every walk of the list is bounded: a link that leads outside the records,
// or a walk longer than the file has records (a cycle that something else
// wrote into the file), ends the run as a read of the scratch file that finds
// no record does (100, at the scratch file's read).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "common/real48.h"
#include "common/record_file.h"
#include "maze/maze_carving.h"
#include "scene/scene_records.h"
#include "scene/scene_view.h"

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
// for their distance and links alone. Outside constant evaluation a field is
// loaded as one word: every Real48 field has at least two bytes of the
// record after it, so the eight bytes from its first lie in the record.
constexpr Real48 RealAt(VertexRecord::View record, std::size_t at) noexcept {
  if (!std::is_constant_evaluated() && at + sizeof(std::uint64_t) <= record.size()) {
    std::uint64_t word;
    std::memcpy(&word, record.data() + at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return Real48::FromFileWord(word & ((std::uint64_t{1} << 48) - 1));
  }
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

// Counts the steps of one walk of the list. A list built by BuildVertexFile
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

// The two ends of the list: DrawFirst, the farthest record, where every
// band's walk starts, and DrawLast, the nearest. Both are NoRecord for an
// empty list.
struct ListEnds {
  std::int32_t DrawFirst = NoRecord;
  std::int32_t DrawLast = NoRecord;
};

// Fills the empty scratch file with one record per lattice point of
// `params`, projected by `view` (the view of `maze` under `params`), and
// returns the ends of its list. When the view projects nothing
// (SceneView::Projects) nothing is written and both ends are NoRecord.
ListEnds BuildVertexFile(const SceneParams& params, const MazeGrid& maze, const SceneView& view,
                         RecordFile& file);

}  // namespace tamblo
