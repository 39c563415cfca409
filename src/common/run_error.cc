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

// The error number in three decimal digits. Error numbers are below 1000 by
// construction; the modulo only keeps the field at three digits should an
// operating system ever report a larger code.
char* PutNumber(char* at, int number) noexcept {
  number %= 1000;
  *at++ = static_cast<char>('0' + number / 100);
  *at++ = static_cast<char>('0' + number / 10 % 10);
  *at++ = static_cast<char>('0' + number % 10);
  return at;
}

// "0004:0007"
char* PutPlace(char* at, const RunError& failure) noexcept {
  at = PutHex4(at, static_cast<std::uint16_t>(failure.unit()));
  *at++ = ':';
  return PutHex4(at, static_cast<std::uint16_t>(failure.operation()));
}

// What the error numbers mean, as the manual pages give them.
std::string_view MeaningOf(int number) noexcept {
  switch (number) {
    case error::FileNotFound:
      return "file not found";
    case error::PathNotFound:
      return "path not found";
    case error::TooManyOpenFiles:
      return "too many open files";
    case error::AccessDenied:
      return "access denied";
    case error::ShortRead:
      return "a read returned fewer bytes than asked";
    case error::ShortWrite:
      return "a write stored fewer bytes than given";
    case error::DivisionByZero:
      return "division by zero";
    case error::OutOfMemory:
      return "not enough memory";
    case error::RealOverflow:
      return "overflow";
    case error::InvalidRealOperation:
      return "invalid operation";
    default:
      return "refused by the operating system";
  }
}

std::string_view NameOf(Unit unit) noexcept {
  switch (unit) {
    case Unit::Program:
      return "the program";
    case Unit::Console:
      return "the console";
    case Unit::ScratchFile:
      return "the vertex records";
    case Unit::OutputFile:
      return "the page";
    case Unit::BandMemory:
      return "the band rows";
    case Unit::RealArithmetic:
      return "the picture's arithmetic";
    case Unit::Directory:
      return "the current directory";
  }
  return "the program";
}

// "could not be created", for the operations on files and memory.
std::string_view FailedOperation(Operation operation) noexcept {
  switch (operation) {
    case Operation::Create:
      return " could not be created: ";
    case Operation::Position:
      return " could not be positioned in: ";
    case Operation::Read:
      return " could not be read: ";
    case Operation::Write:
      return " could not be written: ";
    case Operation::Close:
      return " could not be closed: ";
    case Operation::Erase:
      return " could not be erased: ";
    case Operation::Lock:
      return " could not be locked: ";
    default:
      return " failed: ";
  }
}

// What went wrong and what failed, in the words of the manual pages.
char* PutWhatFailed(char* at, const RunError& failure) noexcept {
  if (failure.unit() == Unit::RealArithmetic) {
    at = PutText(at, MeaningOf(failure.number()));
    return PutText(at, " in the picture's arithmetic");
  }
  if (failure.number() == error::OutOfMemory) {
    at = PutText(at, MeaningOf(failure.number()));
    if (failure.unit() == Unit::Program) return at;
    return PutText(PutText(at, " for "), NameOf(failure.unit()));
  }
  at = PutText(at, NameOf(failure.unit()));
  at = PutText(at, FailedOperation(failure.operation()));
  return PutText(at, MeaningOf(failure.number()));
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
  char* at = PutText(text_, "Runtime error ");
  at = PutNumber(at, failure.number());
  at = PutText(at, " at ");
  at = PutPlace(at, failure);
  PutText(at, ".\r\n");
}

RunErrorDescription::RunErrorDescription(const RunError& failure) noexcept {
  char* at = PutWhatFailed(text_, failure);
  at = PutText(at, " (run-time error ");
  at = PutNumber(at, failure.number());
  at = PutText(at, " at ");
  at = PutPlace(at, failure);
  at = PutText(at, ")");
  length_ = static_cast<std::size_t>(at - text_);
}

void SetAtLineStartQuery(AtLineStartQuery query) noexcept { at_line_start_query.store(query); }

std::string_view ReportPrefix() noexcept {
  const AtLineStartQuery at_line_start = at_line_start_query.load();
  return at_line_start == nullptr || at_line_start() ? "" : "\r\n";
}

}  // namespace tamblo
