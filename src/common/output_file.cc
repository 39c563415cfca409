#include "common/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

namespace tamblo {

OutputFile::OutputFile(const char* name, Unit unit, std::optional<FileIdentity> not_the_same_as)
    : descriptor_(-1), unit_(unit) {
  buffer_.reset(new (std::nothrow) std::uint8_t[kBufferSize]);
  if (!buffer_) throw RunError(error::OutOfMemory, unit_, Operation::Allocate);
  descriptor_ = OpenPageFile(name, unit_, not_the_same_as);
}

OutputFile::~OutputFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void OutputFile::Write(std::span<const std::uint8_t> bytes) {
  // An empty run may come without any memory behind it.
  if (bytes.empty()) return;
  if (bytes.size() > kBufferSize - buffered_) {
    Flush();
    if (bytes.size() > kBufferSize) {
      WriteThrough(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(buffer_.get() + buffered_, bytes.data(), bytes.size());
  buffered_ += bytes.size();
}

void OutputFile::Flush() {
  WriteThrough(buffer_.get(), std::exchange(buffered_, 0));
}

void OutputFile::WriteThrough(const std::uint8_t* bytes, std::size_t count) {
  // A regular file may take a write in parts; each part is checked, and a
  // call that stores nothing means the disk is full.
  while (count > 0) {
    const ssize_t put = ::write(descriptor_, bytes, count);
    ++system_writes_;
    if (put < 0) {
      if (errno == EINTR) continue;
      throw RunError(WriteErrorNumber(errno), unit_, Operation::Write);
    }
    if (put == 0) throw RunError(error::ShortWrite, unit_, Operation::Write);
    bytes += put;
    count -= static_cast<std::size_t>(put);
    bytes_written_ += put;
  }
}

void OutputFile::Close() {
  Flush();
  const int descriptor = std::exchange(descriptor_, -1);
  // The descriptor is given up even when close reports an error, so it is
  // never closed twice.
  if (::close(descriptor) != 0) throw RunError(errno, unit_, Operation::Close);
}

}  // namespace tamblo
