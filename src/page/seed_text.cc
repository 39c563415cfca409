#include "page/seed_text.h"

#include "maze/random_generator.h"

namespace tamblo {
namespace {

constexpr unsigned char kBackspace = 0x08;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kFirstCharacter = 0x20;

bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// How many bytes a UTF-8 sequence announces in its lead byte (0: not a lead).
std::size_t Utf8SequenceLength(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// Removes the last character: a complete UTF-8 sequence at the end of the
// line is what one key put there, anything else a single byte.
void RemoveLastCharacter(std::string& line) {
  std::size_t tail = 0;
  while (tail < line.size() && tail < 3 &&
         IsUtf8Continuation(static_cast<unsigned char>(line[line.size() - 1 - tail]))) {
    ++tail;
  }
  if (tail > 0 && tail < line.size() &&
      Utf8SequenceLength(static_cast<unsigned char>(line[line.size() - 1 - tail])) == tail + 1) {
    line.resize(line.size() - tail - 1);
  } else {
    line.pop_back();
  }
}

}  // namespace

bool LineEditor::Take(unsigned char byte, std::string& echo) {
  if (byte == kCarriageReturn || byte == kLineFeed) {
    echo += "\r\n";
    return true;
  }
  if (byte == kBackspace || byte == kDelete) {
    if (!line_.empty()) {
      RemoveLastCharacter(line_);
      echo += "\b \b";
    }
  } else if (byte >= kFirstCharacter && line_.size() < kLineLimit) {
    line_ += static_cast<char>(byte);
    echo += static_cast<char>(byte);
  }
  return false;
}

std::string EditedLine(std::string_view line) {
  LineEditor editor;
  std::string echo;
  for (const char c : line) {
    if (editor.Take(static_cast<unsigned char>(c), echo)) break;
    echo.clear();
  }
  return editor.TakeLine();
}

std::string SeedOfLine(std::string_view line) {
  return std::string(CountedSeed(EditedLine(line)));
}

}  // namespace tamblo
