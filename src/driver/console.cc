#include "driver/console.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <optional>

#include "common/run_error.h"
#include "page/seed_text.h"

namespace tamblo {
namespace {

std::atomic<bool> console_at_line_start{true};
static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");

// The terminal in raw mode for the duration of one line. The signals that end
// or stop the process restore the saved settings first, so a Ctrl-C never
// leaves the user's terminal without echo.
class RawTerminal {
 public:
  explicit RawTerminal(int descriptor) {
    if (::tcgetattr(descriptor, &saved_) != 0) {
      throw RunError(errno, Unit::Console, Operation::Read);
    }
    raw_ = saved_;
    raw_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
    active_descriptor_ = descriptor;
    active_saved_ = saved_;
    active_raw_ = raw_;
    InstallHandlers();
    if (::tcsetattr(descriptor, TCSANOW, &raw_) != 0) {
      const int os_error = errno;
      Restore();
      throw RunError(os_error, Unit::Console, Operation::Read);
    }
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
  ~RawTerminal() { Restore(); }

 private:
  static constexpr std::array<int, 5> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

  void InstallHandlers() {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
      ::sigaction(kEndingSignals[i], &action, &previous_[i]);
    }
  }

  void Restore() {
    ::tcsetattr(active_descriptor_, TCSANOW, &saved_);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
      ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
    active_descriptor_ = -1;
  }

  // Restores the terminal, then lets the signal take its default course. A
  // stopped process (Ctrl-Z) comes back here when continued and goes raw again.
  static void OnSignal(int signal_number) {
    const int saved_errno = errno;
    ::tcsetattr(active_descriptor_, TCSANOW, &active_saved_);
    struct sigaction default_action = {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    struct sigaction ours = {};
    ::sigaction(signal_number, &default_action, &ours);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    ::raise(signal_number);
    // Only a stop signal returns here, once the process is continued.
    ::sigaction(signal_number, &ours, nullptr);
    ::tcsetattr(active_descriptor_, TCSANOW, &active_raw_);
    errno = saved_errno;
  }

  // What the signal handler needs; one terminal is raw at a time.
  static inline volatile sig_atomic_t active_descriptor_ = -1;
  static inline struct termios active_saved_ = {};
  static inline struct termios active_raw_ = {};

  struct termios saved_ = {};
  struct termios raw_ = {};
  std::array<struct sigaction, kEndingSignals.size()> previous_ = {};
};

// The keys of a terminal that send an escape sequence rather than a
// character (the cursor keys, Home, End, Insert, Delete, the function keys,
// each also with Shift, Ctrl or Alt): the whole sequence is dropped, since
// the key puts nothing on the screen, and a seed taken from what was not
// shown would draw another maze than the user sees. ESC starts a sequence;
// "ESC [" (a control sequence) runs to its final byte, 40 to 7E, through any
// parameters 20 to 3F; "ESC O" likewise (keypad and F1 to F4); "ESC [ ["
// takes one more byte (F1 to F5 of the Linux console). ESC before any other
// byte (Alt with a key) drops only the ESC. A control code or a byte from 80
// ends a sequence and counts by the line's own rules. Off a terminal none of
// this applies: the bytes are the line's.
class KeySequences {
 public:
  // Whether `byte` belongs to a key's sequence, and is dropped.
  bool Drops(unsigned char byte) {
    switch (state_) {
      case State::kText:
        if (byte != kEscape) return false;
        state_ = State::kEscape;
        return true;
      case State::kEscape:
        if (byte == '[') {
          state_ = State::kControlSequence;
        } else if (byte == 'O') {
          state_ = State::kSequenceBody;
        } else if (byte != kEscape) {
          state_ = State::kText;
          return false;
        }
        return true;
      case State::kControlSequence:
        if (byte == '[') {
          state_ = State::kLinuxFunctionKey;
          return true;
        }
        return InSequence(byte);
      case State::kSequenceBody:
        return InSequence(byte);
      case State::kLinuxFunctionKey:
        state_ = State::kText;
        return IsFinalByte(byte);
    }
    return false;
  }

  // Whether an ESC came last, with nothing after it yet.
  bool AfterEscape() const noexcept { return state_ == State::kEscape; }
  // Nothing followed the ESC in time: it was the Esc key on its own, and
  // what comes next is typed text.
  void EndEscape() noexcept { state_ = State::kText; }

 private:
  enum class State { kText, kEscape, kControlSequence, kSequenceBody, kLinuxFunctionKey };

  static constexpr unsigned char kEscape = 0x1B;

  static bool IsFinalByte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

  bool InSequence(unsigned char byte) {
    const bool parameter = byte >= 0x20 && byte <= 0x3F;
    state_ = parameter ? State::kSequenceBody : State::kText;
    return parameter || IsFinalByte(byte);
  }

  State state_ = State::kText;
};

// How long the bytes after an ESC may take to come and still be taken as the
// rest of one key's sequence: a terminal sends a key's sequence at once.
constexpr int kEscapeSequenceMilliseconds = 100;

// Whether input comes on `descriptor` within `milliseconds`.
bool InputWithin(int descriptor, int milliseconds) {
  pollfd ready = {descriptor, POLLIN, 0};
  while (true) {
    const int polled = ::poll(&ready, 1, milliseconds);
    if (polled >= 0) return polled > 0;
    if (errno != EINTR) throw RunError(errno, Unit::Console, Operation::Read);
  }
}

// Reads what is available, at most `size` bytes; 0 at the end of input.
std::size_t ReadSome(int descriptor, unsigned char* buffer, std::size_t size) {
  while (true) {
    const ssize_t got = ::read(descriptor, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw RunError(errno, Unit::Console, Operation::Read);
  }
}

}  // namespace

bool ConsoleAtLineStart() noexcept { return console_at_line_start.load(); }

void Console::ClearScreen() {
  if (::isatty(output_) == 1) {
    Write("\x1b[H\x1b[2J");
  }
}

void Console::Write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(output_, text.data(), text.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      throw RunError(WriteErrorNumber(errno), Unit::Console, Operation::Write);
    }
    if (put == 0) throw RunError(error::ShortWrite, Unit::Console, Operation::Write);
    console_at_line_start.store(text[static_cast<std::size_t>(put) - 1] == '\n');
    text.remove_prefix(static_cast<std::size_t>(put));
  }
}

void Console::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

std::string Console::ReadLine() {
  const bool on_terminal = ::isatty(input_) == 1;
  std::optional<RawTerminal> raw;
  if (on_terminal) raw.emplace(input_);

  LineEditor editor;
  KeySequences keys;
  std::array<unsigned char, 512> buffer;
  std::string echo;
  while (true) {
    // A terminal delivers what was typed; a pipe may hold more than the line,
    // and what follows the line end is of no use to anyone.
    const std::size_t got = ReadSome(input_, buffer.data(), buffer.size());
    if (got == 0) break;
    bool ended = false;
    echo.clear();
    for (std::size_t i = 0; i < got && !ended; ++i) {
      if (on_terminal && keys.Drops(buffer[i])) continue;
      ended = editor.Take(buffer[i], echo);
    }
    if (on_terminal) Write(echo);
    if (ended) break;
    if (keys.AfterEscape() && !InputWithin(input_, kEscapeSequenceMilliseconds)) keys.EndEscape();
  }
  return editor.TakeLine();
}

}  // namespace tamblo
