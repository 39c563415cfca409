// Internal to the vertex file module: how BuildVertexFile links each new
// record into the list (scene/vertex_file.h states the placement rule and
// the bound on every walk). Nothing outside src/scene/vertex_file* includes
// this header; the rest of the program sees only the finished list and its
// ends.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "common/real48.h"
#include "common/record_file.h"
#include "scene/vertex_file.h"

namespace tamblo {

// An integer that orders as `value` does: its exponent byte, then its
// fraction, as one number, counted down from 2^47 for a negative value and
// up from it otherwise (there is one zero, of exponent 0).
constexpr std::uint64_t OrderKey(Real48 value) noexcept {
  const std::uint64_t word = value.ToFileWord();  // exponent byte, fraction, sign from bit 0 up
  const std::uint64_t magnitude =
      (word & 0xFFu) << 39 | (word >> 8 & ((std::uint64_t{1} << 39) - 1));
  constexpr std::uint64_t kZero = std::uint64_t{1} << 47;
  return (word >> 47 & 1) != 0 ? kZero - magnitude : kZero + magnitude;
}

// Where the insertion searches start. The distances the list can hold, from
// the farthest the scene allows down to the nearest, are cut into slots of
// equal width (in the order of OrderKey, which is linear in the distance
// between two powers of two), slot 0 the farthest; distances beyond either
// end count in the end slot. For every slot that holds a record the table
// keeps the first of them in list order, the farthest. Records never change
// their order once listed, so that record stays the slot's first until a
// record of the slot is inserted before it, which then takes its place: the
// upkeep is one comparison per insertion. A search for the place of a record
// starts at the first record of its slot (or of the next slot that holds
// one), and walks only the records of that slot which go before it.
//
// The table has a fixed size, the same at any lattice, of which a lattice
// uses about one slot for every kRecordsPerSlot of its points, so that a
// small lattice touches only a small part of it. Up to kCapacity slots'
// worth of points a search reads about two records; beyond, the slots fill
// and the walks within them grow with the points.
class ListSlots {
 public:
  static constexpr std::size_t kCapacity = 65536;
  static constexpr std::int64_t kRecordsPerSlot = 2;

  // A single slot: every search starts at DrawFirst.
  ListSlots() noexcept : ListSlots(0, 0, 1) {}
  // Slots over the distances from `farthest` down to `nearest`, for a list
  // of about `records` records.
  ListSlots(double nearest, double farthest, std::int64_t records) noexcept;

  std::size_t count() const noexcept { return count_; }

  // The slot of a record at `distance`: a farther record has the same slot
  // or a lower one.
  std::size_t SlotOf(Real48 distance) const noexcept {
    const std::uint64_t key = OrderKey(distance);
    const std::uint64_t from_farthest = key >= farthest_key_ ? 0 : farthest_key_ - key;
    const std::uint64_t steps = std::min(from_farthest, span_) >> shift_;
    return std::min(static_cast<std::size_t>((steps * scale_) >> 32), count_ - 1);
  }

  // The first record of the list in slot `slot` or in a later one (nearer);
  // NoRecord when they hold none.
  std::int32_t FirstFrom(std::size_t slot) const noexcept;

  // Record `number`, of slot `slot`, now stands before record `next`.
  void Added(std::size_t slot, std::int32_t number, std::int32_t next) noexcept {
    std::uint64_t& word = occupied_[slot / 64];
    const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
    if ((word & bit) == 0) {
      word |= bit;
      summary_[slot / 4096] |= std::uint64_t{1} << (slot / 64 % 64);
      first_[slot] = number;
    } else if (next == first_[slot]) {
      first_[slot] = number;
    }
  }

 private:
  static constexpr std::size_t kWords = kCapacity / 64;
  static constexpr std::size_t kSummaryWords = kWords / 64;

  // first_[s] is set while bit s of occupied_ is; bit w of summary_ is set
  // while word w of occupied_ has a bit set. Neither table is read past the
  // slots in use, and first_ is never read unset: a lattice touches only as
  // much of them as it uses.
  std::array<std::int32_t, kCapacity> first_;
  std::array<std::uint64_t, kWords> occupied_;
  std::array<std::uint64_t, kSummaryWords> summary_{};
  std::size_t count_ = 1;
  // Slot s holds the keys from farthest_key_ - span_ (s / count_) on down:
  // the key's distance from farthest_key_, shifted right by shift_ and
  // multiplied by scale_ / 2^32.
  std::uint64_t farthest_key_ = 0;
  std::uint64_t span_ = 0;
  unsigned shift_ = 0;
  std::uint64_t scale_ = 0;
};

// The two ends of the list, the record inserted last (the cursor) and the
// slots.
struct DrawList {
  DrawList() noexcept = default;
  // With slots over the distances from `farthest` down to `nearest`, for
  // about `records` records (ListSlots).
  DrawList(double nearest, double farthest, std::int64_t records) noexcept
      : slots(nearest, farthest, records) {}

  ListEnds ends;
  std::int32_t cursor_number = NoRecord;
  Real48 cursor_distance;
  ListSlots slots;
};

// Links `record` into the list as record `number` (the number of records in
// the file so far) and writes it, with the links of the one or two records it
// goes between; then makes it the cursor.
void InsertVertex(RecordFile& file, DrawList& list, std::int32_t number, VertexRecord record);

}  // namespace tamblo
