#include "common/record_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace tamblo {
namespace {

// The file grows in steps of at least this much, doubling up to the records
// it is to hold, so a run of appends costs a few system calls, not one per
// record, and a full disk is met at a step, before the records that would not
// fit are written.
constexpr std::size_t kFirstReservation = 64 * 1024;
// The zeros a step writes at once: every step of the program's own file.
constexpr std::size_t kZerosAtOnce = 128 * 1024;

// A file cut short by someone else while it is mapped: its pages past the new
// end fault (SIGBUS) when touched, where a read would have come back short.
// The fault ends the run with the report of a short read, written from the
// handler itself since nothing can be thrown from there; everything the run
// had written is already in its files. The report is made ready beforehand,
// as a handler may only write and exit.
std::atomic<std::uintptr_t> mapped_begin{0};
std::atomic<std::uintptr_t> mapped_end{0};
char short_read_report[64];
std::size_t short_read_report_size = 0;

void OnBusFault(int signal_number, siginfo_t* info, void*) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (address >= mapped_begin.load() && address < mapped_end.load()) {
    const std::string_view prefix = ReportPrefix();
    if (!prefix.empty()) {
      [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, prefix.data(), prefix.size());
    }
    [[maybe_unused]] const ssize_t ignored =
        ::write(STDOUT_FILENO, short_read_report, short_read_report_size);
    ::_exit(error::ShortRead);
  }
  // Not the scratch file's: the fault takes its default course.
  ::signal(signal_number, SIG_DFL);
}

void WatchMapping(const std::uint8_t* begin, std::size_t size, Unit unit) {
  static const bool installed = [unit] {
    const RunErrorReport report(RunError(error::ShortRead, unit, Operation::Read));
    short_read_report_size = report.text().copy(short_read_report, sizeof short_read_report);
    struct sigaction action = {};
    action.sa_sigaction = OnBusFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, nullptr) == 0;
  }();
  (void)installed;
  mapped_begin.store(reinterpret_cast<std::uintptr_t>(begin));
  mapped_end.store(reinterpret_cast<std::uintptr_t>(begin) + size);
}

void ForgetMapping() {
  mapped_end.store(0);
  mapped_begin.store(0);
}

}  // namespace

RecordFile::RecordFile(std::size_t record_size, Unit unit) noexcept
    : record_size_(record_size), unit_(unit) {}

RecordFile::RecordFile(const char* name, std::size_t record_size, Unit unit)
    : RecordFile(record_size, unit) {
  descriptor_ = CreatePrivateFile(name, unit_);
  identity_ = IdentityOf(descriptor_, unit_);
}

RecordFile RecordFile::InMemory(std::size_t record_size) {
  return RecordFile(record_size, Unit::ScratchFile);
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      record_size_(other.record_size_),
      unit_(other.unit_),
      identity_(other.identity_),
      bytes_(std::exchange(other.bytes_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      record_count_(other.record_count_),
      records_read_(other.records_read_),
      records_written_(other.records_written_) {}

RecordFile::~RecordFile() {
  Unmap();
  if (descriptor_ >= 0) {
    [[maybe_unused]] const int ignored = ::ftruncate(
        descriptor_, static_cast<off_t>(record_count_ * static_cast<std::int64_t>(record_size_)));
    ::close(descriptor_);
  }
}

void RecordFile::Unmap() noexcept {
  if (bytes_ == nullptr) return;
  if (descriptor_ >= 0) {
    ForgetMapping();
    ::munmap(bytes_, capacity_);
  } else {
    std::free(bytes_);
  }
  bytes_ = nullptr;
  capacity_ = 0;
}

void RecordFile::FailToRead(std::int32_t number) const {
  if (number < 0) throw RunError(EINVAL, unit_, Operation::Position);
  // Past the last record, as a read at the end of the file finds nothing.
  throw RunError(error::ShortRead, unit_, Operation::Read);
}

void RecordFile::Extend(std::int32_t number) {
  if (number < 0) throw RunError(EINVAL, unit_, Operation::Position);
  const std::size_t needed = (static_cast<std::size_t>(number) + 1) * record_size_;
  if (needed > capacity_) Reserve(NextCapacity(needed));
  // Records skipped over read as zeros, as a file extended past its end does.
  std::memset(
      RecordAt(static_cast<std::int32_t>(record_count_)), 0,
      (static_cast<std::size_t>(number) - static_cast<std::size_t>(record_count_)) * record_size_);
  record_count_ = std::int64_t{number} + 1;
}

void RecordFile::ExpectRecords(std::int64_t count) noexcept {
  expected_bytes_ = static_cast<std::size_t>(std::max<std::int64_t>(count, 0)) * record_size_;
}

std::size_t RecordFile::NextCapacity(std::size_t needed) const noexcept {
  const std::size_t doubled = std::max(needed, std::max(2 * capacity_, kFirstReservation));
  return needed <= expected_bytes_ ? std::min(doubled, expected_bytes_) : doubled;
}

void RecordFile::Reserve(std::size_t bytes) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  bytes = (bytes + page - 1) / page * page;
  if (descriptor_ < 0) {
    void* grown = std::realloc(bytes_, bytes);
    if (grown == nullptr) throw RunError(error::OutOfMemory, unit_, Operation::Allocate);
    bytes_ = static_cast<std::uint8_t*>(grown);
    capacity_ = bytes;
    return;
  }
  // The room is taken before the pages are mapped, so a full disk is
  // reported here rather than met later as a fault on a page.
  WriteZeros(capacity_, bytes);
  // A mapping grows in place or moves with its pages, so the pages already
  // touched need not fault in again.
  void* mapped = bytes_ == nullptr
                     ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor_, 0)
                     : ::mremap(bytes_, capacity_, bytes, MREMAP_MAYMOVE);
  if (mapped == MAP_FAILED) {
    throw RunError(errno == ENOMEM ? error::OutOfMemory : errno, unit_, Operation::Allocate);
  }
  bytes_ = static_cast<std::uint8_t*>(mapped);
  capacity_ = bytes;
  WatchMapping(bytes_, capacity_, unit_);
}

void RecordFile::WriteZeros(std::size_t from, std::size_t to) {
  // Zeros written take the room as allocating the blocks would: a full disk
  // or quota refuses the write. But a file system that allocates its blocks
  // only when it writes the pages back to the disk (ext4, XFS) merely sets
  // the room aside, and the file, erased long before that, gives back no
  // blocks: allocated blocks cost as much again to free, more on a file
  // system that discards each freed block on the device at once.
  static std::array<std::uint8_t, kZerosAtOnce> zeros{};  // never written: pages of nothing
  while (from < to) {
    const std::size_t count = std::min(to - from, zeros.size());
    const ssize_t put = ::pwrite(descriptor_, zeros.data(), count, static_cast<off_t>(from));
    if (put < 0) throw RunError(WriteErrorNumber(errno), unit_, Operation::Write);
    if (put == 0) throw RunError(error::ShortWrite, unit_, Operation::Write);
    from += static_cast<std::size_t>(put);
  }
}

void RecordFile::Close() {
  if (descriptor_ < 0) {
    Unmap();
    return;
  }
  ForgetMapping();
  if (bytes_ != nullptr && ::munmap(bytes_, capacity_) != 0) {
    throw RunError(errno, unit_, Operation::Close);
  }
  bytes_ = nullptr;
  capacity_ = 0;
  // The space reserved ahead of the records goes back before the file closes.
  const auto size = static_cast<off_t>(record_count_ * static_cast<std::int64_t>(record_size_));
  if (::ftruncate(descriptor_, size) != 0) throw RunError(errno, unit_, Operation::Close);
  const int descriptor = std::exchange(descriptor_, -1);
  // The descriptor is given up even when close reports an error, so it is
  // never closed twice.
  if (::close(descriptor) != 0) throw RunError(errno, unit_, Operation::Close);
}

void RecordFile::Erase(const char* name, Unit unit) {
  if (::unlink(name) != 0) {
    throw RunError(EraseErrorNumber(errno), unit, Operation::Erase);
  }
}

}  // namespace tamblo
