#include "viewer/pcl_scanner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace tamblo {
namespace {

bool InRange(std::uint8_t byte, std::uint8_t low, std::uint8_t high) noexcept {
  return byte >= low && byte <= high;
}
bool IsDigit(std::uint8_t byte) noexcept { return InRange(byte, '0', '9'); }
bool IsParameterCharacter(std::uint8_t byte) noexcept { return InRange(byte, 0x21, 0x2F); }
bool IsGroupCharacter(std::uint8_t byte) noexcept { return InRange(byte, 0x60, 0x7E); }
bool IsTwoCharacterCommand(std::uint8_t byte) noexcept { return InRange(byte, 0x30, 0x7E); }
bool IsContinuingLetter(std::uint8_t byte) noexcept { return InRange(byte, 0x60, 0x7E); }
bool IsFinalLetter(std::uint8_t byte) noexcept { return InRange(byte, 0x40, 0x5E); }

// A byte that belongs to a number but cannot stand where it is ("1.2.").
bool IsNumberCharacter(std::uint8_t byte) noexcept {
  return byte == '+' || byte == '-' || byte == '.' || IsDigit(byte);
}

std::string SequenceText(char parameter, char group, const PclValue& value) {
  std::string text = "ESC";
  text += parameter;
  if (group != 0) text += group;
  return text + value.Text();
}

void AppendCharacter(PclValue& value, std::uint8_t byte) noexcept {
  if (value.length < PclValue::kTextBytes) value.text[value.length] = static_cast<char>(byte);
  ++value.length;
}

}  // namespace

std::string HexByte(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
  return text;
}

std::size_t SpanSource::Read(std::span<std::uint8_t> buffer, std::uint64_t offset) {
  if (offset >= bytes_.size()) return 0;
  const std::span<const std::uint8_t> rest = bytes_.subspan(static_cast<std::size_t>(offset));
  const std::size_t count = std::min(rest.size(), buffer.size());
  std::copy_n(rest.begin(), count, buffer.begin());
  return count;
}

bool PclValue::IsPlainNumber() const noexcept {
  if (length == 0 || length > kTextBytes || has_sign || has_fraction) return false;
  return length == 1 || text[0] != '0';
}

std::string PclValue::Text() const {
  std::string shown(text.data(), std::min(length, kTextBytes));
  if (length > kTextBytes) shown += "...";
  return shown;
}

std::string PclCommand::Spelled() const {
  if (kind == Kind::kTwoCharacter) return std::string("ESC ") + parameter;
  return SequenceText(parameter, group, value) + letter;
}

PclScanner::PclScanner(ByteSource& source) : source_(source), buffer_(kScanBufferBytes) {}

void PclScanner::Fail(std::uint64_t offset, std::string message) const {
  throw ProgramError::Format(source_.name(), offset, std::move(message));
}

std::span<const std::uint8_t> PclScanner::PeekBytes(std::size_t count) {
  if (data_left_ > 0 || in_sequence_) return {};
  count = std::min(count, kScanBufferBytes);
  FillAhead(count);
  return std::span<const std::uint8_t>(buffer_).subspan(next_, std::min(count, buffered_ - next_));
}

bool PclScanner::AtEnd() {
  if (next_ < buffered_) return false;
  next_ = 0;
  buffered_ = source_.Read(buffer_, offset_);
  return buffered_ == 0;
}

// The unread bytes move to the front of the buffer, and reads append to them.
void PclScanner::FillAhead(std::size_t count) {
  if (buffered_ - next_ >= count) return;
  std::memmove(buffer_.data(), buffer_.data() + next_, buffered_ - next_);
  buffered_ -= next_;
  next_ = 0;
  while (buffered_ < count) {
    const std::size_t got =
        source_.Read(std::span(buffer_).subspan(buffered_), offset_ + buffered_);
    if (got == 0) break;
    buffered_ += got;
  }
}

bool PclScanner::AtJobLine() {
  constexpr std::string_view kPrefix = "@PJL";
  FillAhead(kPrefix.size());
  return buffered_ - next_ >= kPrefix.size() &&
         std::equal(kPrefix.begin(), kPrefix.end(),
                    buffer_.begin() + static_cast<std::ptrdiff_t>(next_));
}

// REQUIRES: !AtEnd().
std::uint8_t PclScanner::Take() {
  ++offset_;
  return buffer_[next_++];
}

std::uint8_t PclScanner::PeekInSequence() {
  if (AtEnd()) {
    Fail(sequence_offset_, "escape sequence cut off by the end of the file");
  }
  return buffer_[next_];
}

PclItem PclScanner::Next() {
  // Data the caller did not want is stepped over, never taken for commands.
  while (data_left_ > 0) {
    MoveData(nullptr,
             static_cast<std::size_t>(std::min<std::uint64_t>(data_left_, kScanBufferBytes)));
  }
  PclItem item;
  if (in_job_header_ && !AtJobLine()) in_job_header_ = false;
  if (in_sequence_) {
    item.kind = PclItem::Kind::kCommand;
    item.command = ScanCommand();
  } else if (in_job_header_) {
    item = ScanJobLine();
  } else if (AtEnd()) {
    item.kind = PclItem::Kind::kEnd;
    item.offset = offset_;
  } else if (buffer_[next_] == kEscape) {
    item = ScanEscape();
  } else if (buffer_[next_] == kFormFeedByte) {
    item.kind = PclItem::Kind::kFormFeed;
    item.offset = offset_;
    Take();
  } else {
    item = ScanText();
  }
  return item;
}

PclItem PclScanner::ScanText() {
  PclItem item;
  item.kind = PclItem::Kind::kText;
  item.offset = offset_;
  item.first_byte = buffer_[next_];
  while (!AtEnd() && buffer_[next_] != kEscape && buffer_[next_] != kFormFeedByte) {
    Take();
    ++item.length;
  }
  return item;
}

PclItem PclScanner::ScanJobLine() {
  PclItem item;
  item.kind = PclItem::Kind::kJobLine;
  item.offset = offset_;
  while (!AtEnd() && buffer_[next_] != kEscape) {
    const std::uint8_t byte = Take();
    if (item.line.size() < kJobLineTextBytes) item.line += static_cast<char>(byte);
    ++item.length;
    if (byte == '\n') break;
  }
  return item;
}

PclItem PclScanner::ScanEscape() {
  sequence_offset_ = offset_;
  Take();
  const std::uint8_t opener = PeekInSequence();
  if (IsTwoCharacterCommand(opener)) {
    Take();
    PclItem item;
    item.kind = PclItem::Kind::kCommand;
    item.command.kind = PclCommand::Kind::kTwoCharacter;
    item.command.offset = sequence_offset_;
    item.command.parameter = static_cast<char>(opener);
    return item;
  }
  if (!IsParameterCharacter(opener)) {
    Fail(offset_, "ESC followed by byte " + HexByte(opener) + " starts no command");
  }
  sequence_parameter_ = static_cast<char>(Take());
  sequence_group_ = 0;
  if (IsGroupCharacter(PeekInSequence())) sequence_group_ = static_cast<char>(Take());
  in_sequence_ = true;
  continuing_ = false;
  PclItem item;
  item.kind = PclItem::Kind::kCommand;
  item.command = ScanCommand();
  return item;
}

PclCommand PclScanner::ScanCommand() {
  PclCommand command;
  command.offset = sequence_offset_;
  command.parameter = sequence_parameter_;
  command.group = sequence_group_;
  command.first_in_sequence = !continuing_;
  ScanValue(command.value);
  const std::uint8_t letter = PeekInSequence();
  if (IsContinuingLetter(letter)) {
    command.letter = static_cast<char>(letter - 0x20);
    command.last_in_sequence = false;
  } else if (IsFinalLetter(letter)) {
    command.letter = static_cast<char>(letter);
  } else {
    Fail(offset_, "byte " + HexByte(letter) + " cannot follow " +
                      SequenceText(command.parameter, command.group, command.value));
  }
  Take();
  continuing_ = true;
  in_sequence_ = !command.last_in_sequence;
  in_job_header_ = command.IsUniversalExit();
  AttachData(command);
  return command;
}

// [sign] digits [. digits], at least one digit if anything is written.
void PclScanner::ScanValue(PclValue& value) {
  std::uint8_t byte = PeekInSequence();
  if (byte == '+' || byte == '-') {
    value.has_sign = true;
    value.negative = byte == '-';
    AppendCharacter(value, Take());
    byte = PeekInSequence();
  }
  std::size_t digits = 0;
  bool beyond_range = false;
  for (; IsDigit(byte); byte = PeekInSequence()) {
    value.whole = value.whole * 10 + (byte - '0');
    if (value.whole > PclValue::kHighest) {
      beyond_range = true;
      value.whole = PclValue::kHighest;
    }
    AppendCharacter(value, Take());
    ++digits;
  }
  if (byte == '.') {
    value.has_fraction = true;
    AppendCharacter(value, Take());
    for (byte = PeekInSequence(); IsDigit(byte); byte = PeekInSequence()) {
      AppendCharacter(value, Take());
      ++digits;
    }
  }
  if (IsNumberCharacter(byte) || (value.length > 0 && digits == 0)) {
    if (IsNumberCharacter(byte)) AppendCharacter(value, byte);
    ThrowMalformedNumber(value);
  }
  if (beyond_range || (value.negative && value.whole > -PclValue::kLowest)) {
    Fail(offset_, "malformed number \"" + value.Text() + "\": PCL values run from " +
                      std::to_string(PclValue::kLowest) + " to " +
                      std::to_string(PclValue::kHighest));
  }
}

// The offset is that of the byte looked at last: the one that spoils the
// number, or the letter that ends a number without digits or out of range.
void PclScanner::ThrowMalformedNumber(const PclValue& value) const {
  Fail(offset_, "malformed number \"" + value.Text() + "\"");
}

// Binary data follows W in every group, and V and X in the two groups where
// they transfer data (raster planes, transparent print data).
void PclScanner::AttachData(PclCommand& command) {
  const bool carries_data =
      command.letter == 'W' || command.Is('*', 'b', 'V') || command.Is('&', 'p', 'X');
  if (!carries_data) return;
  if ((command.value.negative && command.value.whole > 0) || command.value.has_fraction) {
    Fail(command.offset, command.Spelled() + ": a data length must be a whole number of bytes");
  }
  command.data_bytes = static_cast<std::uint64_t>(command.value.whole);
  data_command_ = command;
  data_left_ = command.data_bytes;
}

std::size_t PclScanner::ReadData(std::span<std::uint8_t> buffer) {
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(data_left_, buffer.size()));
  return MoveData(buffer.data(), count);
}

// Moves count data bytes out of the buffer, into `into` unless it is null.
std::size_t PclScanner::MoveData(std::uint8_t* into, std::size_t count) {
  std::size_t moved = 0;
  while (moved < count) {
    if (AtEnd()) {
      const std::uint64_t got = data_command_.data_bytes - data_left_;
      Fail(data_command_.offset, "truncated transfer: " + data_command_.Spelled() + " announces " +
                                     std::to_string(data_command_.data_bytes) +
                                     " data bytes, the file ends after " + std::to_string(got));
    }
    const std::size_t chunk = std::min(buffered_ - next_, count - moved);
    if (into != nullptr) std::memcpy(into + moved, buffer_.data() + next_, chunk);
    next_ += chunk;
    offset_ += chunk;
    moved += chunk;
    data_left_ -= chunk;
  }
  return moved;
}

}  // namespace tamblo
