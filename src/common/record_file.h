// RecordFile: a file of fixed-size records in the current directory.
//
// The scratch file TAMBLO.TMP is a file of 26-byte records read and written
// by record number; the output file TAMBLO.LST is a file of 1-byte records
// written as a stream. Record n starts at byte n x record size; the file has
// no header and no padding.
//
// Every operating-system call is checked where it is made. A failure throws
// RunError with the file's Unit and the failing Operation, and the error
// number of the refusal:
//   create  path not found 3, too many open files 4, access denied 5
//   read    fewer bytes than asked (a record past the end) 100
//   write   fewer bytes stored than given (a full disk or quota) 101
//   erase   file not found 2, access denied 5
//   any other refusal: the operating system's own error number.
// Nothing is retried and nothing already written is undone: after a failure
// the file holds exactly what was stored before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/run_error.h"

namespace tamblo {

class RecordFile {
 public:
  // Creates the file `name`, or empties the existing file of that name, open
  // for reading and writing.
  RecordFile(const char* name, std::size_t record_size, Unit unit);
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&&) = delete;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  // A file still open here is one a failure left behind: it is closed without
  // a check, since the run is already ending with that failure's report.
  ~RecordFile();

  std::size_t record_size() const noexcept { return record_size_; }

  // Positions the file at record `number`, then reads one record into `record`
  // (exactly record_size() bytes).
  void ReadRecord(std::int32_t number, std::span<std::uint8_t> record);
  // Positions the file at record `number`, then writes one record.
  void WriteRecord(std::int32_t number, std::span<const std::uint8_t> record);
  // Writes a run of bytes (whole records) at the current position.
  void WriteBytes(std::span<const std::uint8_t> bytes);

  void Close();

  // How many records have been read and written through this file.
  std::int64_t records_read() const noexcept { return records_read_; }
  std::int64_t records_written() const noexcept { return records_written_; }

  // Erases the file `name` from the current directory.
  static void Erase(const char* name, Unit unit);

 private:
  void Position(std::int32_t number);
  void WriteAll(const std::uint8_t* bytes, std::size_t count);

  int descriptor_;
  std::size_t record_size_;
  Unit unit_;
  std::int64_t records_read_ = 0;
  std::int64_t records_written_ = 0;
};

}  // namespace tamblo
