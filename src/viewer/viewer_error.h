// The viewer's error: what went wrong, with which file, and where in it.
//
// A failure of tamblo-view with one of its files is a ViewerError of one of
// three kinds: a file that cannot be opened or read (reading), a stream that
// cannot be read as a page (format), and an output refused before any image
// is written (writing). A failed read is a reading fault, never a format
// fault, even in the middle of a stream. The two other failures come from
// below it, each with an error of its own: a wrong command line
// (UsageError, cli/command_line.h) and an image that cannot be written
// (ImageError, image/image_error.h).
//
// what() is the message tamblo-view prints after its name:
//   "FILE: byte N: MESSAGE" when the fault has a place in the file,
//   "FILE: MESSAGE" when it has none, and without "FILE: " for a stream
//   that has no name (bytes in memory, as the tests and the fuzzer read).
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace tamblo {

class ViewerError : public std::exception {
 public:
  enum class Kind : std::uint8_t { kReading, kFormat, kWriting };

  ViewerError(Kind kind, std::string file, std::string message);
  ViewerError(Kind kind, std::string file, std::uint64_t offset, std::string message);

  Kind kind() const noexcept { return kind_; }
  const std::string& file() const noexcept { return file_; }
  // Bytes from the start of the stream to the fault, when it has a place.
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

// "byte 17: " as messages place a fault.
std::string AtByte(std::uint64_t offset);

}  // namespace tamblo
