// Console: the program's dialogue with the user, on a terminal or a pipe.
//
// Output goes to one descriptor (standard output), input comes from another
// (standard input). Lines written end with CR LF; after each write the
// console notes whether it stands at the start of a line (ConsoleAtLineStart).
// Every write and read is checked: a failure throws RunError with Unit::Console (a full device is
// error 101, any other refusal the operating system's own number).
//
// Reading a line follows the seed line's rules (page/seed_text.h,
// LineEditor), on a terminal and off one. On a terminal, moreover, a key that
// sends an escape sequence (a cursor or function key) is dropped whole: it
// shows nothing, so it adds nothing. On a terminal the line is read in raw
// mode with its own echo; the terminal's settings are restored when the read
// ends, also when a signal (Ctrl-C, a hang-up, termination) ends the process
// meanwhile. Off a terminal nothing is echoed and the screen is never
// cleared: there is no screen.
#pragma once

#include <string>
#include <string_view>

namespace tamblo {

class Console {
 public:
  Console(int input_descriptor, int output_descriptor) noexcept
      : input_(input_descriptor), output_(output_descriptor) {}

  // Clears the screen and homes the cursor; does nothing off a terminal.
  void ClearScreen();
  void Write(std::string_view text);
  void WriteLine(std::string_view text);
  // Reads one line (without its line end) by the seed line's rules.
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

}  // namespace tamblo
