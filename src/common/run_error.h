// The run-time error: how any failure of a run is described and reported.
//
// Every checked operation that fails throws a RunError carrying the error
// number and the place of the failure. Only the program's entry point turns it
// into the report, written to standard output as
//
//     Runtime error NNN at UUUU:OOOO.<CR><LF>
//
// with NNN the error number in three decimal digits and UUUU:OOOO the place:
// the unit that failed (console, scratch file, ...) and the operation on it
// (create, read, ...), each as four hexadecimal digits. The error number is
// also the process's exit code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

namespace tamblo {

// Error numbers. 2 to 5 are the operating system's own codes for the refusals
// the program names; any other refusal is passed through with its own code.
namespace error {
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int ShortRead = 100;   // a read returned fewer bytes than asked
inline constexpr int ShortWrite = 101;  // a write stored fewer bytes than given
inline constexpr int DivisionByZero = 200;
inline constexpr int OutOfMemory = 203;
inline constexpr int RealOverflow = 205;
inline constexpr int InvalidRealOperation = 207;  // square root of a negative, Trunc out of range
}  // namespace error

// What failed: the first group of the place in the report.
enum class Unit : std::uint16_t {
  Program = 0,  // memory for anything but the band rows
  Console = 1,
  ScratchFile = 2,  // TAMBLO.TMP
  OutputFile = 3,   // TAMBLO.LST
  BandMemory = 4,
  RealArithmetic = 5,
  Directory = 6,  // the current directory, where the files are
};

// How it failed: the second group of the place in the report.
enum class Operation : std::uint16_t {
  Create = 1,
  Position = 2,
  Read = 3,
  Write = 4,
  Close = 5,
  Erase = 6,
  Allocate = 7,
  ClearScreen = 8,
  Lock = 9,
  Add = 0x11,
  Subtract = 0x12,
  Multiply = 0x13,
  Divide = 0x14,
  Convert = 0x15,
  Truncate = 0x16,
  SquareRoot = 0x17,
  Sine = 0x18,
  Cosine = 0x19,
  ArcTangent = 0x1A,
};

class RunError : public std::exception {
 public:
  RunError(int number, Unit unit, Operation operation) noexcept
      : number_(number), unit_(unit), operation_(operation) {}

  int number() const noexcept { return number_; }
  Unit unit() const noexcept { return unit_; }
  Operation operation() const noexcept { return operation_; }
  const char* what() const noexcept override { return "tamblo run-time error"; }

 private:
  int number_;
  Unit unit_;
  Operation operation_;
};

// The error numbers of the operating system's refusals (errno values) that the
// program reports by a number of its own; any other refusal keeps its own code.
int CreateErrorNumber(int os_error);  // path not found 3, too many files 4, access denied 5
int EraseErrorNumber(int os_error);   // file not found 2, access denied 5
int WriteErrorNumber(int os_error);   // a full disk, quota or file-size limit 101

// The report line of a failure, line end included, held in the object itself:
// a report of running out of memory must not need memory of its own.
class RunErrorReport {
 public:
  static constexpr std::size_t kLength = 33;

  explicit RunErrorReport(const RunError& failure) noexcept;
  // "Runtime error 005 at 0002:0001.\r\n"
  std::string_view text() const noexcept { return {text_, kLength}; }

 private:
  char text_[kLength];
};

// A failure in words, wherever it is told to people rather than in the
// program's report line (tamblo-book after its name, the browser page): what
// went wrong and what failed, then the number and the place as the report
// gives them,
//
//     not enough memory for the band rows (run-time error 203 at 0004:0007)
//     division by zero in the picture's arithmetic (run-time error 200 at 0005:0014)
//     the vertex records could not be read: a read returned fewer bytes than
//     asked (run-time error 100 at 0002:0003)
//
// Held in the object itself, as the report is: it may describe memory
// running out.
class RunErrorDescription {
 public:
  static constexpr std::size_t kCapacity = 160;

  explicit RunErrorDescription(const RunError& failure) noexcept;
  std::string_view text() const noexcept { return {text_, length_}; }

 private:
  char text_[kCapacity];
  std::size_t length_ = 0;
};

// The report begins a line of its own. Whether the program's output stands
// at the start of a line is its console's to know, so the program installs
// the question here (common knows no console); until then, and in a program
// without a console, the output is taken to stand at a line start. The
// question is asked from a signal handler too: it must be safe there.
using AtLineStartQuery = bool (*)() noexcept;
void SetAtLineStartQuery(AtLineStartQuery query) noexcept;
// What goes before the report: a line end when the output stands within a
// line, nothing otherwise. Safe to call from a signal handler.
std::string_view ReportPrefix() noexcept;

}  // namespace tamblo
