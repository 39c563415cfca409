// Console: the program's dialogue with the user, on a terminal or a pipe.
//
// Output goes to one descriptor (standard output), input comes from another
// (standard input). Lines written end with CR LF; after each write the
// console notes whether it stands at the start of a line (ConsoleAtLineStart).
// Every write and read is checked: a failure throws RunError with Unit::Console (a full device is
// error 101, any other refusal the operating system's own number).
//
// Reading a line follows these rules on a terminal and off one:
//   - bytes with codes 32 to 255 are characters of the line;
//   - Backspace (08 or 7F) removes the last character, where a character is a
//     byte or a complete UTF-8 sequence (what one key put on the screen);
//   - any other control code is ignored;
//   - the line ends at CR, LF or the end of input;
//   - at most kLineLimit characters are kept: further typing is ignored, so an
//     endless line never exhausts memory.
// On a terminal, moreover, a key that sends an escape sequence (a cursor or
// function key) is dropped whole: it shows nothing, so it adds nothing.
// On a terminal the line is read in raw mode with its own echo; the terminal's
// settings are restored when the read ends, also when a signal (Ctrl-C, a
// hang-up, termination) ends the process meanwhile. Off a terminal nothing is
// echoed and the screen is never cleared: there is no screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tamblo {

class Console {
 public:
  static constexpr std::size_t kLineLimit = 256;

  Console(int input_descriptor, int output_descriptor) noexcept
      : input_(input_descriptor), output_(output_descriptor) {}

  // Clears the screen and homes the cursor; does nothing off a terminal.
  void ClearScreen();
  void Write(std::string_view text);
  void WriteLine(std::string_view text);
  // Reads one line (without its line end) by the rules above.
  std::string ReadLine();

 private:
  int input_;
  int output_;
};

// Whether the console's output stands at the start of a line, as the console
// notes it after every write: off a terminal, where nothing echoes the seed
// line, it stands right after the prompt. One state for the process, since
// the program has one console. Safe to ask from a signal handler; the
// program installs it as the run-time error report's question
// (SetAtLineStartQuery in common/run_error.h).
bool ConsoleAtLineStart() noexcept;

// The line being typed, byte by byte, by the rules above, and the echo that
// shows it on a terminal: what Console::ReadLine makes of its input.
class LineEditor {
 public:
  // Takes one byte of input and appends its echo to `echo`: the character
  // itself, "\b \b" for a character rubbed out, CR LF for the line end,
  // nothing for a byte ignored. Returns true when the byte ends the line.
  bool Take(unsigned char byte, std::string& echo);

  const std::string& line() const noexcept { return line_; }
  std::string TakeLine() { return std::move(line_); }

 private:
  std::string line_;
};

}  // namespace tamblo
