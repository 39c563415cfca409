#include "common/program_error.h"

#include <utility>

namespace tamblo {
namespace {

std::string Described(const std::string& file, const std::optional<std::uint64_t>& offset,
                      const std::string& message) {
  std::string text = file.empty() ? "" : file + ": ";
  if (offset) text += AtByte(*offset);
  return text + message;
}

}  // namespace

std::string AtByte(std::uint64_t offset) { return "byte " + std::to_string(offset) + ": "; }

ProgramError::ProgramError(Kind kind, std::string file, std::string message)
    : kind_(kind),
      file_(std::move(file)),
      message_(std::move(message)),
      what_(Described(file_, offset_, message_)) {}

ProgramError::ProgramError(Kind kind, std::string file, std::uint64_t offset, std::string message)
    : kind_(kind),
      file_(std::move(file)),
      offset_(offset),
      message_(std::move(message)),
      what_(Described(file_, offset_, message_)) {}

ProgramError ProgramError::Usage(std::string message) {
  return {Kind::kUsage, {}, std::move(message)};
}

ProgramError ProgramError::Reading(std::string file, std::string message) {
  return {Kind::kReading, std::move(file), std::move(message)};
}

ProgramError ProgramError::Reading(std::string file, std::uint64_t offset, std::string message) {
  return {Kind::kReading, std::move(file), offset, std::move(message)};
}

ProgramError ProgramError::Format(std::string file, std::uint64_t offset, std::string message) {
  return {Kind::kFormat, std::move(file), offset, std::move(message)};
}

ProgramError ProgramError::Format(std::string file, std::string message) {
  return {Kind::kFormat, std::move(file), std::move(message)};
}

ProgramError ProgramError::Writing(std::string file, std::string message) {
  return {Kind::kWriting, std::move(file), std::move(message)};
}

ProgramError ProgramError::Warning(std::string message) {
  return {Kind::kWarning, {}, std::move(message)};
}

}  // namespace tamblo
