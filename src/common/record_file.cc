#include "common/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tamblo {

RecordFile::RecordFile(const char* name, std::size_t record_size, Unit unit)
    : descriptor_(-1), record_size_(record_size), unit_(unit) {
  do {
    descriptor_ = ::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (descriptor_ < 0 && errno == EINTR);
  if (descriptor_ < 0) {
    throw RunError(CreateErrorNumber(errno), unit_, Operation::Create);
  }
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      record_size_(other.record_size_),
      unit_(other.unit_),
      records_read_(other.records_read_),
      records_written_(other.records_written_) {}

RecordFile::~RecordFile() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
  }
}

void RecordFile::Position(std::int32_t number) {
  const auto offset = static_cast<off_t>(number) * static_cast<off_t>(record_size_);
  if (::lseek(descriptor_, offset, SEEK_SET) < 0) {
    throw RunError(errno, unit_, Operation::Position);
  }
}

void RecordFile::ReadRecord(std::int32_t number, std::span<std::uint8_t> record) {
  Position(number);
  std::size_t done = 0;
  while (done < record_size_) {
    const ssize_t got = ::read(descriptor_, record.data() + done, record_size_ - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw RunError(errno, unit_, Operation::Read);
    }
    if (got == 0) {
      // The end of the file came first: the record is not there.
      throw RunError(error::ShortRead, unit_, Operation::Read);
    }
    done += static_cast<std::size_t>(got);
  }
  ++records_read_;
}

void RecordFile::WriteRecord(std::int32_t number, std::span<const std::uint8_t> record) {
  Position(number);
  WriteAll(record.data(), record_size_);
  ++records_written_;
}

void RecordFile::WriteBytes(std::span<const std::uint8_t> bytes) {
  WriteAll(bytes.data(), bytes.size());
  records_written_ += static_cast<std::int64_t>(bytes.size() / record_size_);
}

void RecordFile::WriteAll(const std::uint8_t* bytes, std::size_t count) {
  // A regular file may take a write in parts; each part is checked, and a
  // call that stores nothing means the disk is full.
  while (count > 0) {
    const ssize_t put = ::write(descriptor_, bytes, count);
    if (put < 0) {
      if (errno == EINTR) continue;
      throw RunError(WriteErrorNumber(errno), unit_, Operation::Write);
    }
    if (put == 0) {
      throw RunError(error::ShortWrite, unit_, Operation::Write);
    }
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
}

void RecordFile::Close() {
  const int descriptor = std::exchange(descriptor_, -1);
  // The descriptor is released even when close reports an error, so it is
  // never closed twice.
  if (::close(descriptor) != 0) {
    throw RunError(errno, unit_, Operation::Close);
  }
}

void RecordFile::Erase(const char* name, Unit unit) {
  if (::unlink(name) != 0) {
    throw RunError(EraseErrorNumber(errno), unit, Operation::Erase);
  }
}

}  // namespace tamblo
