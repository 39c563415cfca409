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

void AppendHex4(std::string& text, std::uint16_t value) {
  for (int shift = 12; shift >= 0; shift -= 4) {
    text += kHexDigits[static_cast<std::size_t>((value >> shift) & 0xF)];
  }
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

std::string RunErrorReport(const RunError& failure) {
  // Error numbers are below 1000 by construction; the modulo only keeps the
  // field at three digits should an operating system ever report a larger code.
  const int number = failure.number() % 1000;
  std::string text = "Runtime error ";
  text += static_cast<char>('0' + number / 100);
  text += static_cast<char>('0' + number / 10 % 10);
  text += static_cast<char>('0' + number % 10);
  text += " at ";
  AppendHex4(text, static_cast<std::uint16_t>(failure.unit()));
  text += ':';
  AppendHex4(text, static_cast<std::uint16_t>(failure.operation()));
  text += ".\r\n";
  return text;
}

void SetAtLineStartQuery(AtLineStartQuery query) noexcept { at_line_start_query.store(query); }

std::string_view ReportPrefix() noexcept {
  const AtLineStartQuery at_line_start = at_line_start_query.load();
  return at_line_start == nullptr || at_line_start() ? "" : "\r\n";
}

}  // namespace tamblo
