// Fuzz target: the console's line reader, fed any bytes.
//
// Byte by byte, the line editor must keep to the seed line's rules: only codes
// 32 and up enter the line, never more than the limit; a backspace takes off
// the end of the line (one character, up to four bytes) or nothing from an
// empty line; CR and LF end it; the echo matches each step. The whole
// reader, Console::ReadLine through a pipe, must come to the same line.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver/console.h"
#include "fuzz/fuzz_target.h"
#include "page/seed_text.h"

namespace tamblo {
namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

// The line the editor makes of `bytes`, checking every step on the way.
std::string EditLine(const std::uint8_t* bytes, std::size_t size) {
  LineEditor editor;
  std::string echo;
  for (std::size_t k = 0; k < size; ++k) {
    const std::uint8_t byte = bytes[k];
    const std::string before = editor.line();
    echo.clear();
    const bool ended = editor.Take(byte, echo);
    const std::string& after = editor.line();
    if (byte == '\r' || byte == '\n') {
      Check(ended && echo == "\r\n" && after == before);
      return editor.TakeLine();
    }
    Check(!ended);
    if (byte == 0x08 || byte == 0x7F) {
      if (before.empty()) {
        Check(after.empty() && echo.empty());
      } else {
        Check(echo == "\b \b");
        Check(after.size() < before.size() && before.size() - after.size() <= 4);
        Check(before.compare(0, after.size(), after) == 0);
      }
    } else if (byte < 0x20 || before.size() == LineEditor::kLineLimit) {
      Check(after == before && echo.empty());
    } else {
      Check(after == before + static_cast<char>(byte));
      Check(echo == std::string(1, static_cast<char>(byte)));
    }
  }
  return editor.TakeLine();
}

// The line Console::ReadLine reads from a pipe holding `bytes`, when the
// pipe can hold them all.
bool ReadThroughPipe(const std::uint8_t* bytes, std::size_t size, std::string& line) {
  int ends[2];
  Check(::pipe2(ends, O_CLOEXEC) == 0);
  const int room = ::fcntl(ends[1], F_GETPIPE_SZ);
  const bool fits = room > 0 && size <= static_cast<std::size_t>(room);
  if (fits) {
    Check(::write(ends[1], bytes, size) == static_cast<ssize_t>(size));
    ::close(ends[1]);
    Console console(ends[0], -1);
    line = console.ReadLine();
  } else {
    ::close(ends[1]);
  }
  ::close(ends[0]);
  return fits;
}

}  // namespace
}  // namespace tamblo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line = tamblo::EditLine(data, size);
  tamblo::Check(line.size() <= tamblo::LineEditor::kLineLimit);
  for (const char c : line) {
    const auto code = static_cast<unsigned char>(c);
    tamblo::Check(code >= 0x20 && code != 0x7F);
  }
  std::string read;
  if (tamblo::ReadThroughPipe(data, size, read)) tamblo::Check(read == line);
  return 0;
}
