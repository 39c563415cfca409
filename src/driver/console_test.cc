#include "driver/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/run_error.h"
#include "page/seed_text.h"

namespace tamblo {
namespace {

// Feeds `input` to a Console through a pipe and reads one line.
struct PipedRead {
  std::string line;
  std::string shown;  // what the console wrote
};

std::string Drain(int descriptor) {
  std::string all;
  char chunk[4096];
  ssize_t got;
  while ((got = ::read(descriptor, chunk, sizeof chunk)) > 0)
    all.append(chunk, static_cast<std::size_t>(got));
  return all;
}

PipedRead ReadThroughPipe(const std::string& input) {
  int in[2], out[2];
  EXPECT_EQ(::pipe(in), 0);
  EXPECT_EQ(::pipe(out), 0);
  std::thread feeder([&] {
    EXPECT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(in[1]);
  });
  Console console(in[0], out[1]);
  PipedRead result;
  result.line = console.ReadLine();
  feeder.join();
  ::close(in[0]);
  ::close(out[1]);
  result.shown = Drain(out[0]);
  ::close(out[0]);
  return result;
}

TEST(ConsoleOffATerminal, TakesTheLineByTheEditingRules) {
  struct Case {
    std::string input;
    std::string line;
  } const cases[] = {
      {"\n", ""},
      {"", ""},  // end of input at once
      {"abc\n", "abc"},
      {"abc", "abc"},            // end of input without a line end
      {"abc\r\nxyz\n", "abc"},   // CR ends the line
      {"  a b  \n", "  a b  "},  // spaces count like any character
      {"a\tb\x01\x1b"
       "c\n",
       "abc"},              // other control codes are ignored
      {"abx\bc\n", "abc"},  // backspace
      {"abx\x7f"
       "c\n",
       "abc"},                             // delete works as backspace
      {"\b\b\bab\n", "ab"},                // backspace on an empty line
      {std::string("a\0b\n", 4), "ab"},    // NUL is a control code
      {"\xff\x80\xc3\n", "\xff\x80\xc3"},  // any byte from 128 up is a character
      {"x\xc3\xa9\b\n", "x"},              // a UTF-8 character goes in one
      {"x\xe2\x82\xac\b\n", "x"},          // backspace, however long it is
      {"x\x80\x80\b\n", "x\x80"},          // a stray continuation byte is one
      // Off a terminal no key sent it: only the ESC is a control code.
      {"a\x1b[Db\x1bOP\x1b[15~\n", "a[DbOP[15~"},
  };
  for (const Case& c : cases) {
    const PipedRead read = ReadThroughPipe(c.input);
    EXPECT_EQ(read.line, c.line) << "input: " << ::testing::PrintToString(c.input);
    EXPECT_EQ(read.shown, "") << "nothing is echoed off a terminal";
  }
}

TEST(ConsoleOffATerminal, KeepsALongLineWithinItsLimit) {
  const std::string endless(1 << 20, 'x');
  const PipedRead read = ReadThroughPipe(endless);
  EXPECT_EQ(read.line, std::string(LineEditor::kLineLimit, 'x'));
  // Typing beyond the limit is ignored, backspacing still edits what is kept.
  const PipedRead edited = ReadThroughPipe(endless + "\b\bz\n");
  EXPECT_EQ(edited.line, std::string(LineEditor::kLineLimit - 2, 'x') + "z");
}

TEST(ConsoleOffATerminal, NeverClearsTheScreen) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  Console console(STDIN_FILENO, out[1]);
  console.ClearScreen();
  console.WriteLine("title");
  console.Write("prompt");
  ::close(out[1]);
  EXPECT_EQ(Drain(out[0]), "title\r\nprompt");
  ::close(out[0]);
}

TEST(Console, NotesWhetherItStandsAtTheStartOfALine) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  Console console(STDIN_FILENO, out[1]);
  console.WriteLine("title");
  EXPECT_TRUE(ConsoleAtLineStart());
  console.Write("prompt  ");
  EXPECT_FALSE(ConsoleAtLineStart());
  console.Write("\r\n");
  EXPECT_TRUE(ConsoleAtLineStart());
  ::close(out[1]);
  ::close(out[0]);
}

TEST(Console, AFailedWriteIsReported) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  Console console(STDIN_FILENO, full);
  try {
    console.Write("x");
    FAIL() << "writing to a full device succeeded";
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.number(), error::ShortWrite);
    EXPECT_EQ(failure.unit(), Unit::Console);
  }
  ::close(full);
}

TEST(Console, AFailedReadIsReported) {
  const int output_only = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(output_only, 0);
  Console console(output_only, output_only);
  try {
    console.ReadLine();
    FAIL() << "reading from a write-only descriptor succeeded";
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.number(), EBADF);
    EXPECT_EQ(failure.operation(), Operation::Read);
  }
  ::close(output_only);
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

// A pseudo-terminal: the console works on the slave side, the test types on
// the master side as a user would.
class ConsoleOnATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    // The terminal would show each LF as CR LF; the test reads the console's
    // own bytes.
    ASSERT_EQ(::tcgetattr(slave_, &before_), 0);
    before_.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &before_), 0);
    ASSERT_EQ(::tcgetattr(slave_, &before_), 0);
  }
  void TearDown() override {
    ::close(master_);
    ::close(slave_);
  }

  bool IsRaw() {
    termios now{};
    return ::tcgetattr(slave_, &now) == 0 && (now.c_lflag & ICANON) == 0;
  }

  // Reads one line while typing `keys` once the console has gone raw: each
  // element of `presses` at once, as a terminal sends one key, with a pause
  // of `pause` between them.
  std::string TypeLine(const std::vector<std::string>& presses,
                       std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
    Console console(slave_, slave_);
    std::string line;
    std::thread reader([&] { line = console.ReadLine(); });
    while (!IsRaw()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (const std::string& keys : presses) {
      EXPECT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
      std::this_thread::sleep_for(pause);
    }
    reader.join();
    return line;
  }
  std::string TypeLine(const std::string& keys) { return TypeLine(std::vector{keys}); }

  std::string Shown() {
    std::string all;
    pollfd ready{master_, POLLIN, 0};
    char chunk[256];
    while (::poll(&ready, 1, 100) > 0) {
      const ssize_t got = ::read(master_, chunk, sizeof chunk);
      if (got <= 0) break;
      all.append(chunk, static_cast<std::size_t>(got));
    }
    return all;
  }

  int master_ = -1;
  int slave_ = -1;
  termios before_{};
};

TEST_F(ConsoleOnATerminal, EchoesTheEditedLineAndRestoresTheTerminal) {
  EXPECT_EQ(TypeLine("ab\x7f"
                     "c\x01 d\r"),
            "ac d");
  EXPECT_EQ(Shown(), "ab\b \bc d\r\n");
  termios after{};
  ASSERT_EQ(::tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameSettings(after, before_)) << "terminal settings changed";
}

// Cursor and function keys in the forms terminals send them: each key's
// whole sequence adds nothing to the line and shows nothing.
TEST_F(ConsoleOnATerminal, DropsTheEscapeSequenceOfACursorOrFunctionKey) {
  const std::vector<std::string> presses = {
      "a",        "\x1b[D",    // Left
      "b",        "\x1bOA",    // Up, in the keypad's application mode
      "\x1bOP",   "\x1b[15~",  // F1, F5
      "\x1b[[A",  "\x1b[3~",   // F1 of the Linux console, Delete
      "\x1b[1;5C",             // Ctrl-Right
      "\x1b\x1b[A",            // Alt-Up
      "\x1b" "c",              // Alt-c: the c stays, as the key shows it
      "\r"};
  EXPECT_EQ(TypeLine(presses, std::chrono::milliseconds(5)), "abc");
  EXPECT_EQ(Shown(), "abc\r\n");
}

// Esc on its own, with nothing after it for a while: what is typed next is
// text, even what could have continued a sequence.
TEST_F(ConsoleOnATerminal, TakesTheKeysAfterALoneEscAsText) {
  EXPECT_EQ(TypeLine({"a", "\x1b", "[D", "\x1b", "OP\r"}, std::chrono::milliseconds(300)),
            "a[DOP");
  EXPECT_EQ(Shown(), "a[DOP\r\n");
}

TEST_F(ConsoleOnATerminal, ClearsTheScreen) {
  Console(slave_, slave_).ClearScreen();
  EXPECT_EQ(Shown(), "\x1b[H\x1b[2J");
}

TEST(ConsoleOnATerminalInterrupted, RestoresTheTerminalBeforeCtrlCEndsTheProcess) {
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    Console console(STDIN_FILENO, STDOUT_FILENO);
    console.ReadLine();
    ::_exit(0);
  }
  // The child's terminal is raw once its echo is gone; then Ctrl-C.
  termios now{};
  for (int waited = 0; waited < 5000; ++waited) {
    if (::tcgetattr(master, &now) == 0 && (now.c_lflag & ICANON) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(now.c_lflag & ICANON, 0u) << "the console never went raw";
  ASSERT_EQ(::write(master, "x\x03", 2), 2);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
  ASSERT_EQ(::tcgetattr(master, &now), 0);
  EXPECT_NE(now.c_lflag & ICANON, 0u);
  EXPECT_NE(now.c_lflag & ECHO, 0u);
  ::close(master);
}

}  // namespace
}  // namespace tamblo
