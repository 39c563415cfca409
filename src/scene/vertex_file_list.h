// Internal to the vertex file module: how BuildVertexFile links each new
// record into the list (scene/vertex_file.h states the placement rule and
// the bound on every walk). Nothing outside src/scene/vertex_file* includes
// this header; the rest of the program sees only the finished list and its
// ends.
#pragma once

#include <algorithm>
#include <array>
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

// Where the insertion searches start. The distances the lattice's points
// can have are cut into slots of equal width (in the order of OrderKey,
// which is linear in the distance between two powers of two), slot 0 the
// farthest; a distance beyond either end counts in the end slot. For every
// slot that holds a record the table keeps the first of them in list order,
// the farthest. Records never change their order once listed, so that
// record stays the slot's first until a record of the slot is inserted
// before it, which then takes its place: the upkeep is one comparison per
// insertion. A search starts at the first record of its slot, or of the next
// slot that holds one, and walks only the records of its slot that go
// before the new one.
//
// The table has a fixed size, the same at any lattice: it holds kCapacity
// slots at a time, a window over the slots that moves toward the nearer end
// when a record comes nearer than it reaches, dropping the farthest slots.
// It is a ring: a slot's entry is at its number modulo kCapacity, so moving
// on clears the entries of the slots dropped and copies nothing. The lattice
// is walked row after row, and the records still to come lie within one
// row's reach of the nearest record so far; where there are more slots than
// the window holds, the slots are made wide enough for the window to span
// that reach (vertex_file.cc, SlotsFor). A record that comes farther than the
// window anyway is placed by a search that starts at the window's first
// record and walks back to it (InsertVertex): as rightly, only more slowly,
// by as much as it lies behind.
class ListSlots {
 public:
  static constexpr std::size_t kCapacity = 16384;  // a power of two
  // Slots for a list of N records: about N / kRecordsPerSlot, so that a
  // search reads about two records.
  static constexpr std::int64_t kRecordsPerSlot = 2;
  // The window moves by whole words of the table of slots in use, and so
  // reaches back at least kReach slots from the nearest it holds.
  static constexpr std::size_t kReach = kCapacity - 64;

  // One slot: every search starts at DrawFirst's slot.
  ListSlots() noexcept : ListSlots(0, 0, 1) {}
  // `slots` slots (at least 1) over the distances from `farthest` down to
  // `nearest`.
  ListSlots(double nearest, double farthest, std::size_t slots) noexcept;

  std::size_t count() const noexcept { return count_; }
  // The window: kCapacity slots from held_from() on.
  std::size_t held_from() const noexcept { return held_from_; }
  bool Holds(std::size_t slot) const noexcept { return slot - held_from_ < kCapacity; }

  // The slot of a record at `distance`: a farther record has the same slot
  // or a lower one.
  std::size_t SlotOf(Real48 distance) const noexcept {
    const std::uint64_t key = OrderKey(distance);
    const std::uint64_t from_farthest = key >= farthest_key_ ? 0 : farthest_key_ - key;
    const std::uint64_t steps = std::min(from_farthest, span_) >> shift_;
    return std::min(static_cast<std::size_t>((steps * scale_) >> 32), count_ - 1);
  }

  // Moves the window on, when `slot` lies beyond it, just far enough to hold
  // it: the slots left behind are dropped, the slots taken on hold no record
  // yet, since every record so far lies in a slot the window has held.
  void MoveOnTo(std::size_t slot) noexcept {
    if (slot >= held_from_ + kCapacity) MoveTo(slot);
  }

  // The first record of the list in slot `slot` or in a later one that the
  // window holds; NoRecord when they hold none. REQUIRES: Holds(slot).
  std::int32_t FirstFrom(std::size_t slot) const noexcept;

  // Record `number`, of slot `slot`, now stands before record `next`. A slot
  // the window has left behind is not kept. REQUIRES: MoveOnTo(slot) first.
  void Added(std::size_t slot, std::int32_t number, std::int32_t next) noexcept {
    if (!Holds(slot)) return;
    const std::size_t at = slot % kCapacity;
    std::uint64_t& word = occupied_[at / 64];
    const std::uint64_t bit = std::uint64_t{1} << (at % 64);
    if ((word & bit) == 0) {
      word |= bit;
      first_[at] = number;
      if (nearest_held_ == kNone || slot > nearest_held_) nearest_held_ = slot;
    } else if (next == first_[at]) {
      first_[at] = number;
    }
  }

 private:
  static constexpr std::size_t kWords = kCapacity / 64;
  static constexpr std::size_t kNone = SIZE_MAX;
  void MoveTo(std::size_t slot) noexcept;

  // For a slot s of the window: bit s % kCapacity of occupied_ is set while
  // the slot holds a record, and first_[s % kCapacity] is then its first,
  // never read otherwise. nearest_held_ is the highest slot of the window
  // that holds a record. Only the words of occupied_ that the slots use are
  // set: a small lattice touches only a small part of the table.
  std::array<std::int32_t, kCapacity> first_;
  std::array<std::uint64_t, kWords> occupied_;
  std::size_t held_from_ = 0;  // a multiple of 64
  std::size_t nearest_held_ = kNone;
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
  // With `slot_count` slots over the distances from `farthest` down to
  // `nearest` (ListSlots).
  DrawList(double nearest, double farthest, std::size_t slot_count) noexcept
      : slots(nearest, farthest, slot_count) {}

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
