// The failure of a program at its edge: what tamblo-book and tamblo-view
// say went wrong with the run they were asked for, beside the run-time
// error (run_error.h) of a page that cannot be drawn.
//
// A ProgramError is of one kind, named for what was wrong:
//
//   kUsage    the command line, or what it asks for (two outputs that are
//             one file): the program points to its --help, and exits 2
//   kReading  a file or source that cannot be opened or read; a failed read
//             is a reading fault, never a format fault, even in the middle
//             of a stream
//   kFormat   what a file holds cannot be taken: a stream that is not a
//             page, a seed file without a seed or with a line too long
//   kWriting  an output that cannot be made, written or is refused before
//             anything is written
//   kWarning  a warning the program was asked to take as an error
//
// and names the file concerned as it was given (or none: a source without a
// name, the command line), the place in it when the fault has one, and the
// message. what() is the whole text a program prints after its name:
//
//   "FILE: byte N: MESSAGE"  a fault with a place in the file
//   "FILE: MESSAGE"          a fault without one
//   "MESSAGE"                no file, or bytes in memory without a name
//
// Nothing here prints or ends a run: the report and the exit status are the
// program's edge's (cli/failure_report.h).
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace tamblo {

class ProgramError : public std::exception {
 public:
  enum class Kind : std::uint8_t { kUsage, kReading, kFormat, kWriting, kWarning };

  ProgramError(Kind kind, std::string file, std::string message);
  ProgramError(Kind kind, std::string file, std::uint64_t offset, std::string message);

  // The usual ones by their kind, so that a throw says what went wrong.
  static ProgramError Usage(std::string message);
  static ProgramError Reading(std::string file, std::string message);
  static ProgramError Reading(std::string file, std::uint64_t offset, std::string message);
  static ProgramError Format(std::string file, std::uint64_t offset, std::string message);
  static ProgramError Format(std::string file, std::string message);
  static ProgramError Writing(std::string file, std::string message);
  static ProgramError Warning(std::string message);

  Kind kind() const noexcept { return kind_; }
  const std::string& file() const noexcept { return file_; }
  // Bytes from the start of the file to the fault, when it has a place.
  std::optional<std::uint64_t> offset() const noexcept { return offset_; }
  const std::string& message() const noexcept { return message_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  Kind kind_;
  std::string file_;
  std::optional<std::uint64_t> offset_;
  std::string message_;
  std::string what_;
};

// "byte 17: ", as messages place a fault in a file.
std::string AtByte(std::uint64_t offset);

}  // namespace tamblo
