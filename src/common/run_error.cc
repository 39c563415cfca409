#include "common/run_error.h"

#include <array>
#include <atomic>
#include <cerrno>

namespace tamblo {
namespace {

std::atomic<AtLineStartQuery> at_line_start_query{nullptr};
static_assert(std::atomic<AtLineStartQuery>::is_always_lock_free, "read from a signal handler");

constexpr std::array<char, 16> kHexDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                             '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

char* PutHex4(char* at, std::uint16_t value) noexcept {
  for (int shift = 12; shift >= 0; shift -= 4) {
    *at++ = kHexDigits[static_cast<std::size_t>((value >> shift) & 0xF)];
  }
  return at;
}

char* PutText(char* at, std::string_view text) noexcept {
  for (const char c : text) *at++ = c;
  return at;
}

}  // namespace

int CreateErrorNumber(int os_error) {
  switch (os_error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return error::PathNotFound;
    case EMFILE:
    case ENFILE:
      return error::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return error::AccessDenied;
    default:
      return os_error;
  }
}

int EraseErrorNumber(int os_error) {
  switch (os_error) {
    case ENOENT:
      return error::FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY:
      return error::AccessDenied;
    default:
      return os_error;
  }
}

int WriteErrorNumber(int os_error) {
  return os_error == ENOSPC || os_error == EDQUOT || os_error == EFBIG ? error::ShortWrite
                                                                       : os_error;
}

RunErrorReport::RunErrorReport(const RunError& failure) noexcept {
  // Error numbers are below 1000 by construction; the modulo only keeps the
  // field at three digits should an operating system ever report a larger code.
  const int number = failure.number() % 1000;
  char* at = PutText(text_, "Runtime error ");
  *at++ = static_cast<char>('0' + number / 100);
  *at++ = static_cast<char>('0' + number / 10 % 10);
  *at++ = static_cast<char>('0' + number % 10);
  at = PutText(at, " at ");
  at = PutHex4(at, static_cast<std::uint16_t>(failure.unit()));
  *at++ = ':';
  at = PutHex4(at, static_cast<std::uint16_t>(failure.operation()));
  PutText(at, ".\r\n");
}

void SetAtLineStartQuery(AtLineStartQuery query) noexcept { at_line_start_query.store(query); }

std::string_view ReportPrefix() noexcept {
  const AtLineStartQuery at_line_start = at_line_start_query.load();
  return at_line_start == nullptr || at_line_start() ? "" : "\r\n";
}

}  // namespace tamblo
