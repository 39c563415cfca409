// The viewer's one error: what went wrong, with which file, and where in it.
//
// Every failure of tamblo-view is a ViewerError of one of four kinds, each
// with its own exit status: a wrong command line (usage), a file that cannot
// be opened or read (reading), a stream that cannot be read as a page
// (format), and an image that cannot be written (writing). A failed read is
// a reading fault, never a format fault, even in the middle of a stream.
//
// what() is the message tamblo-view prints after its name:
//   "FILE: byte N: MESSAGE" when the fault has a place in the file,
//   "FILE: MESSAGE" when it has none, and
//   "MESSAGE" for a wrong command line, which concerns no file.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace tamblo {

class ViewerError : public std::exception {
 public:
  enum class Kind : std::uint8_t { kUsage, kReading, kFormat, kWriting };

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
