// Internal to the vertex file module: how BuildVertexFile links each new
// record into the list (scene/vertex_file.h states the placement rule and
// the bound on every walk). Nothing outside src/scene/vertex_file* includes
// this header; the rest of the program sees only the finished list and its
// ends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/real48.h"
#include "common/record_file.h"
#include "scene/vertex_file.h"

namespace tamblo {

// Records along the list, in list order, with their distances: where the
// insertion searches start. Landmarks are only ever added or dropped, never
// moved, since an insertion leaves the order of the records already listed
// as it was; so a landmark is a valid start whatever was inserted since. The
// table has a fixed size. When it is full, the landmarks farther than any
// search has started from lately are dropped: the lattice is walked row
// after row, each row a little nearer than the one before, so the searches
// work along a stretch of the list that moves toward its nearer end, and
// the records it has left behind are seldom met again. When nearly every
// landmark is still in use, every second one is dropped instead and the
// gaps allowed between landmarks double. Either way a search into a gap
// grown wide still finds its place, in a longer walk, and the gap gets
// landmarks again as records are added to it.
class ListLandmarks {
 public:
  static constexpr std::size_t kCapacity = 4096;

  ListLandmarks() noexcept { gap_sizes_[0] = 0; }

  // Gap g holds the records between landmark g - 1 and landmark g: gap 0 those
  // before the first landmark, gap count() those after the last.
  std::size_t count() const noexcept { return used_; }
  std::int32_t RecordOf(std::size_t landmark) const noexcept { return numbers_[landmark]; }
  // The number of landmarks farther than `distance`, and of those at least as
  // far: the distances never grow along the table, so each is the gap where
  // a record of that distance goes, nearer or farther than the cursor.
  std::size_t FartherThan(Real48 distance) noexcept;
  std::size_t AtLeastAsFar(Real48 distance) noexcept;

  // Counts a record added to gap `gap`; a gap grown too wide gets a landmark
  // in its middle, found by a walk from the gap's start.
  void Added(RecordFile& file, std::int32_t DrawFirst, std::size_t gap);

 private:
  template <typename Before>
  std::size_t GapWhere(Before before) noexcept;
  void Split(RecordFile& file, std::int32_t DrawFirst, std::size_t gap);
  void MakeRoom() noexcept;
  void DropFarthest(std::size_t dropped) noexcept;
  void DropEverySecond() noexcept;

  // The landmarks' distances, as integers that order as the distances do,
  // and their record numbers. Entries from used_ on are never read, and left
  // unset: at the program's lattice most of the table is never touched.
  std::array<std::uint64_t, kCapacity> keys_;
  std::array<std::int32_t, kCapacity> numbers_;
  std::array<std::int32_t, kCapacity + 1> gap_sizes_;
  std::size_t used_ = 0;
  std::size_t last_gap_ = 0;  // where the search before this one ended
  // The farthest gaps searched in the current window of kCapacity searches
  // and in the one before it, since room was last made.
  std::size_t lowest_gap_ = SIZE_MAX;
  std::size_t earlier_lowest_gap_ = SIZE_MAX;
  std::size_t searches_ = 0;
  static constexpr std::int32_t kNarrowestGap = 16;
  std::int32_t widest_gap_ = kNarrowestGap;
};

// The two ends of the list, the insertion cursor (the record inserted last)
// and the landmarks.
struct DrawList {
  ListEnds ends;
  std::int32_t cursor_number = NoRecord;
  VertexRecord::Bytes cursor{};  // record cursor_number as the file holds it
  ListLandmarks landmarks;
};

// Links `record` into the list as record `number` (the number of records in
// the file so far) and writes it, with the links of the one or two records it
// goes between; then makes it the cursor.
void InsertVertex(RecordFile& file, DrawList& list, std::int32_t number, VertexRecord record);

}  // namespace tamblo
