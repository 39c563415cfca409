// OutputFile: a file written as one stream of bytes from start to end, the
// way the page goes to TAMBLO.LST; the byte sink (common/byte_sink.h) of the
// program's page.
//
// Bytes are collected in a buffer of kBufferSize and go to the file when it
// is full and at every Flush, so the program makes a handful of writes
// instead of one per row. A caller that must leave its bytes on disk before
// doing anything that may fail (the next band, say) flushes first.
//
// Every operating-system call is checked where it is made; a failure throws
// RunError with the file's Unit: creating refused as for RecordFile (3, 4, 5),
// a write that stores fewer bytes than given (a full disk, quota or file-size
// limit) 101, any other refusal the operating system's own number. After a
// failed write the file holds every byte the system accepted before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "common/byte_sink.h"
#include "common/run_error.h"

namespace tamblo {

class OutputFile final : public ByteSink {
 public:
  static constexpr std::size_t kBufferSize = 32 * 1024;

  // Creates the file `name`, or empties the existing file of that name.
  OutputFile(const char* name, Unit unit);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // A file still open here is one a failure left behind: it is closed without
  // a check, and what the buffer holds is dropped, since the run is already
  // ending with that failure's report.
  ~OutputFile() override;

  void Write(std::span<const std::uint8_t> bytes) override;
  void Flush() override;
  void Close();  // flushes first

  // What has gone to the file so far, and in how many calls.
  std::int64_t bytes_written() const noexcept { return bytes_written_; }
  std::int64_t system_writes() const noexcept { return system_writes_; }

 private:
  void WriteThrough(const std::uint8_t* bytes, std::size_t count);

  int descriptor_;
  Unit unit_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t buffered_ = 0;
  std::int64_t bytes_written_ = 0;
  std::int64_t system_writes_ = 0;
};

}  // namespace tamblo
