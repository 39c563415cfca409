// The PCL scanner: splits a PCL byte stream into its commands, by the
// general escape-sequence syntax alone, so that a reader can act on the
// commands it knows and step over every other well-formed one.
//
// The syntax, byte by byte:
//   - ESC (1B) followed by a byte from 30 to 7E is a two-character command
//     (ESC E, the printer reset, is one).
//   - ESC followed by a parameter character from 21 to 2F opens a
//     parameterised sequence: an optional group character (60 to 7E), then
//     one or more commands, each a value field and a letter. The value field
//     is an optional sign, digits and an optional decimal point with more
//     digits; it may be empty, which means 0. A lowercase letter (60 to 7E)
//     ends a command and continues the sequence with the next one, an
//     uppercase letter (40 to 5E) ends the command and the sequence.
//     ESC*p8x100Y is thus two commands, ESC*p8X and ESC*p100Y. A value
//     field holds a number from -32767 to 65535, the range PCL gives them
//     all; a field beyond it is a malformed number, never cut to size.
//   - A command whose letter is W, ESC*b#V and ESC&p#X carry # bytes of
//     binary data directly after their letter. The data is anything at all,
//     ESC included; only the count says where it ends.
//   - The form feed (0C) is handed on by itself, since it ends a page.
//   - Directly after the universal exit ESC%-12345X, lines that begin with
//     "@PJL" are the printer job language's, each up to and with its line
//     feed (or up to the next ESC, which no such line holds): a job header
//     that tells the printer which language follows. Each is handed on as
//     one job line; the first byte that begins no such line ends the header.
//     Anywhere else "@PJL" is text, as a printer takes it.
//   - Every other byte is text or control data, outside any command.
//
// Guarantees: the scanner reads its source forward once, through a buffer of
// `kScanBufferBytes`, and holds nothing else that grows with the input. Any
// input ends either at its end or with a ProgramError of kind kFormat whose
// offset is the byte at fault (for a command's data, the ESC that opened the
// command), or of kind kReading when the source fails, so it is safe to feed
// it anything.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/program_error.h"

namespace tamblo {

inline constexpr std::uint8_t kEscape = 0x1B;
inline constexpr std::uint8_t kFormFeedByte = 0x0C;
inline constexpr std::size_t kScanBufferBytes = 64 * 1024;
// The universal exit's value, ESC%-12345X, the one way a job leaves PCL.
inline constexpr std::int64_t kUniversalExitValue = -12345;
// Of a job line, the first bytes are kept, enough for any line that names a
// language; the rest is only counted.
inline constexpr std::size_t kJobLineTextBytes = 80;

// A byte as messages show it: "0x1B".
std::string HexByte(std::uint8_t byte);

// Where the bytes come from: a file, or bytes already in memory. `name` is
// the file that errors name ("standard input"; empty for bytes in memory).
class ByteSource {
 public:
  ByteSource() = default;
  explicit ByteSource(std::string name) : name_(std::move(name)) {}
  virtual ~ByteSource() = default;

  // Fills the front of `buffer` and says how many bytes it filled; 0 only at
  // the end of the input. A failing read throws a ProgramError of kind
  // kReading at `offset`, the count of bytes delivered before it.
  virtual std::size_t Read(std::span<std::uint8_t> buffer, std::uint64_t offset) = 0;

  const std::string& name() const noexcept { return name_; }

 private:
  std::string name_;
};

class SpanSource : public ByteSource {
 public:
  explicit SpanSource(std::span<const std::uint8_t> bytes) noexcept : bytes_(bytes) {}
  std::size_t Read(std::span<std::uint8_t> buffer, std::uint64_t offset) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// A value field as written.
struct PclValue {
  // The range of every value field in PCL.
  static constexpr std::int64_t kLowest = -32767;
  static constexpr std::int64_t kHighest = 65535;
  // The field's characters, cut to the first `kTextBytes` for messages.
  static constexpr std::size_t kTextBytes = 15;

  bool has_sign = false;  // + or -: for cursor positions, a relative move
  bool negative = false;
  bool has_fraction = false;  // a decimal point was written
  std::int64_t whole = 0;     // the digits before the point, at most kHighest
  std::size_t length = 0;     // characters in the field, sign and point included
  std::array<char, kTextBytes> text{};

  // The value truncated toward zero, sign applied.
  std::int64_t Truncated() const noexcept { return negative ? -whole : whole; }
  // Digits only, without a leading zero unless it is the single digit 0: the
  // only way tamblo writes a number. The empty field does not count.
  bool IsPlainNumber() const noexcept;
  std::string Text() const;
};

struct PclCommand {
  enum class Kind : std::uint8_t { kTwoCharacter, kParameterised };

  Kind kind = Kind::kParameterised;
  std::uint64_t offset = 0;  // of the ESC that opened the sequence
  char parameter = 0;        // 21-2F; for a two-character command, its byte
  char group = 0;            // 60-7E, or 0 when the sequence has none
  char letter = 0;           // always in its uppercase form, 40-5E
  PclValue value;
  bool first_in_sequence = true;
  bool last_in_sequence = true;
  // Data bytes that follow the letter, to be taken with ReadData.
  std::uint64_t data_bytes = 0;

  bool Is(char want_parameter, char want_group, char want_letter) const noexcept {
    return kind == Kind::kParameterised && parameter == want_parameter && group == want_group &&
           letter == want_letter;
  }
  // ESC%-12345X, alone in its sequence: the end of a job, after which a job
  // header may follow.
  bool IsUniversalExit() const noexcept {
    return Is('%', 0, 'X') && value.Truncated() == kUniversalExitValue && !value.has_fraction &&
           first_in_sequence && last_in_sequence;
  }
  // The command as it would stand alone: "ESC*b12W", "ESC E".
  std::string Spelled() const;
};

struct PclItem {
  enum class Kind : std::uint8_t { kCommand, kText, kJobLine, kFormFeed, kEnd };

  Kind kind = Kind::kEnd;
  PclCommand command;  // for kCommand
  // Of the first text byte, the job line, the form feed or the end of input.
  std::uint64_t offset = 0;
  std::uint64_t length = 0;     // bytes in this run of text or this job line
  std::uint8_t first_byte = 0;  // of the run
  // Of a job line, its first kJobLineTextBytes bytes, line feed included.
  std::string line;
};

class PclScanner {
 public:
  explicit PclScanner(ByteSource& source);
  PclScanner(const PclScanner&) = delete;
  PclScanner& operator=(const PclScanner&) = delete;

  // The next command, run of text bytes or the end. Data the caller left
  // unread is skipped first.
  PclItem Next();

  // Takes the next min(buffer.size(), data left) data bytes of the last
  // command into buffer and says how many. Running out of input before the
  // command's count is reached is a truncated transfer.
  std::size_t ReadData(std::span<std::uint8_t> buffer);

  // The next `count` bytes (at most kScanBufferBytes), without taking them:
  // fewer only at the end of the input, none inside a command or its data.
  // What the stream holds is told by its first bytes.
  std::span<const std::uint8_t> PeekBytes(std::size_t count);

  // Bytes consumed so far.
  std::uint64_t offset() const noexcept { return offset_; }

  // A format fault of the stream, at `offset`.
  [[noreturn]] void Fail(std::uint64_t offset, std::string message) const;

 private:
  bool AtEnd();
  std::uint8_t Take();
  // Inside an escape sequence the input must go on: its end is an error.
  std::uint8_t PeekInSequence();

  // Reads until `count` bytes wait unread or the input ends.
  void FillAhead(std::size_t count);
  bool AtJobLine();

  PclItem ScanText();
  PclItem ScanJobLine();
  PclItem ScanEscape();
  PclCommand ScanCommand();
  void ScanValue(PclValue& value);
  void AttachData(PclCommand& command);
  std::size_t MoveData(std::uint8_t* into, std::size_t count);
  [[noreturn]] void ThrowMalformedNumber(const PclValue& value) const;

  ByteSource& source_;
  std::vector<std::uint8_t> buffer_;
  std::size_t buffered_ = 0;
  std::size_t next_ = 0;
  std::uint64_t offset_ = 0;

  // Inside a sequence that a lowercase letter continued.
  bool in_sequence_ = false;
  bool continuing_ = false;
  std::uint64_t sequence_offset_ = 0;
  char sequence_parameter_ = 0;
  char sequence_group_ = 0;

  bool in_job_header_ = false;  // after a universal exit, until a byte begins no job line

  PclCommand data_command_;  // the command whose data is being read
  std::uint64_t data_left_ = 0;
};

}  // namespace tamblo
