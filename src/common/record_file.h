// RecordFile: a file of fixed-size records in the current directory, read
// and written by record number: the scratch file TAMBLO.TMP.
//
// Record n starts at byte n x record size; the file has no header and no
// padding between records. The file is mapped into memory, so reading or
// writing a record is a copy, not a system call: a run reads about 350,000
// records. Every write goes straight into the file's pages, so the
// file holds each record as soon as it is written. While the file is being
// appended to it is extended ahead of the records in steps, doubling, but
// never past the records it is told to expect (ExpectRecords), so a disk with
// room for them is enough: each step writes zeros beyond the last record,
// which takes the room before the records need it; closing the file, or the
// failure that ends the run, cuts it back to exactly its records.
//
// Every operating-system call is checked where it is made. A failure throws
// RunError with the file's Unit and the failing Operation, and the error
// number of the refusal:
//   create    path not found 3, too many open files 4, access denied 5
//   position  a negative record number 22 (invalid argument)
//   read      a record past the last one 100
//   write     no room for the record (a full disk or quota) 101
//   erase     file not found 2, access denied 5
//   any other refusal: the operating system's own error number.
// Nothing is retried and nothing already written is undone. A file cut short
// by another program while it is mapped ends the run with the report of a
// short read (100) when a record past its new end is touched.
//
// InMemory() gives the same records without a file, in memory that grows
// with them: the store of a page drawn without files (the book's pages, the
// tests', and the benchmark's measure of what the file costs). Such records
// fail only for want of memory, 203 at Allocate, and as a file does when a
// record past the last is read (100) or a negative number is given (22).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "common/file_claim.h"
#include "common/run_error.h"

namespace tamblo {

class RecordFile {
 public:
  // Creates the file `name` afresh, open for reading and writing by this user
  // alone; whatever stood under the name is replaced, never written
  // (common/file_claim.h).
  RecordFile(const char* name, std::size_t record_size, Unit unit);
  static RecordFile InMemory(std::size_t record_size);
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&&) = delete;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  // A file still open here is one a failure left behind: it is cut back to
  // its records and closed without a check, since the run is already ending
  // with that failure's report.
  ~RecordFile();

  std::size_t record_size() const noexcept { return record_size_; }
  std::int64_t record_count() const noexcept { return record_count_; }
  // The file the records are in; none for records in memory.
  std::optional<FileIdentity> identity() const noexcept { return identity_; }

  // Reads record `number` into `record`.
  // REQUIRES: record.size() == record_size().
  void ReadRecord(std::int32_t number, std::span<std::uint8_t> record) {
    assert(record.size() == record_size_);
    if (number < 0 || number >= record_count_) [[unlikely]]
      FailToRead(number);
    // The size of the copy is the caller's: a record of fixed size, known
    // where the call is made, becomes a few moves rather than a call.
    std::memcpy(record.data(), RecordAt(number), record.size());
    ++records_read_;
  }

  // Record `number` where it lies in the file, for a reader that looks at a
  // few of its bytes: no copy is made. Counts as a read; valid until the next
  // write that extends the file.
  std::span<const std::uint8_t> ViewRecord(std::int32_t number) {
    if (number < 0 || number >= record_count_) [[unlikely]]
      FailToRead(number);
    ++records_read_;
    return {RecordAt(number), record_size_};
  }

  // Records `number` to `number + count - 1` where they lie, one after the
  // other, for a reader that takes neighbours together: as many reads as
  // records, checked as one. REQUIRES: count >= 1.
  std::span<const std::uint8_t> ViewRecords(std::int32_t number, std::int32_t count) {
    if (number < 0 || std::int64_t{number} + count > record_count_) [[unlikely]]
      FailToRead(number);
    records_read_ += count;
    return {RecordAt(number), static_cast<std::size_t>(count) * record_size_};
  }

  // Writes `record` as record `number`; a number past the last record
  // extends the file, zeros between.
  // REQUIRES: record.size() == record_size().
  void WriteRecord(std::int32_t number, std::span<const std::uint8_t> record) {
    assert(record.size() == record_size_);
    if (number < 0 || number >= record_count_) [[unlikely]]
      Extend(number);
    std::memcpy(RecordAt(number), record.data(), record.size());
    ++records_written_;
  }

  // The file is to hold `count` records: its steps of growth end there,
  // rounded up to a page, rather than at the next doubling. Records past
  // them may still be written; the file then grows as before.
  void ExpectRecords(std::int64_t count) noexcept;

  void Close();

  // How many records have been read and written through this file.
  std::int64_t records_read() const noexcept { return records_read_; }
  std::int64_t records_written() const noexcept { return records_written_; }

  // Erases the file `name` from the current directory.
  static void Erase(const char* name, Unit unit);

 private:
  RecordFile(std::size_t record_size, Unit unit) noexcept;

  std::uint8_t* RecordAt(std::int32_t number) const noexcept {
    return bytes_ + static_cast<std::size_t>(number) * record_size_;
  }
  [[noreturn]] void FailToRead(std::int32_t number) const;
  void Extend(std::int32_t number);
  std::size_t NextCapacity(std::size_t needed) const noexcept;
  void Reserve(std::size_t bytes);
  void WriteZeros(std::size_t from, std::size_t to);
  void Unmap() noexcept;

  int descriptor_ = -1;  // -1: the records live in memory only
  std::size_t record_size_;
  Unit unit_;
  std::optional<FileIdentity> identity_;
  std::uint8_t* bytes_ = nullptr;
  std::size_t capacity_ = 0;        // bytes mapped (and written in the file)
  std::size_t expected_bytes_ = 0;  // 0: not told
  std::int64_t record_count_ = 0;
  std::int64_t records_read_ = 0;
  std::int64_t records_written_ = 0;
};

}  // namespace tamblo
