// The real tamblo on a terminal: a pseudo-terminal of its own, typed at as a
// user would. The tests check what it shows, the seed it takes, and that it
// leaves the terminal's settings exactly as it found them, also when Ctrl-C
// ends it in the middle of the line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/dialogue.h"
#include "support/program_run.h"
#include "support/sha256.h"
#include "support/tamblo_facts.h"
#include "support/temp_directory.h"

namespace tamblo {
namespace {

namespace fs = std::filesystem;
using testing::RunProgram;
using testing::ScopedTempDirectory;
using testing::Sha256OfFile;
using testing::TambloBinary;

constexpr const char* kClearScreen = "\x1b[H\x1b[2J";

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_line == b.c_line &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

class TerminalTest : public ::testing::Test {
 protected:
  // Starts tamblo on a new terminal, as its controlling terminal.
  void SetUp() override {
    int terminal = -1;
    ASSERT_EQ(::openpty(&keyboard_, &terminal, nullptr, nullptr, nullptr), 0);
    // The terminal would turn each LF into CR LF; the test reads the
    // program's own bytes.
    termios settings{};
    ASSERT_EQ(::tcgetattr(terminal, &settings), 0);
    settings.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    ASSERT_EQ(::tcsetattr(terminal, TCSANOW, &settings), 0);
    ASSERT_EQ(::tcgetattr(terminal, &before_), 0);
    const std::string binary = TambloBinary();
    program_ = ::fork();
    ASSERT_GE(program_, 0);
    if (program_ == 0) {
      ::close(keyboard_);
      if (::login_tty(terminal) != 0) ::_exit(126);
      ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(terminal);
  }
  void TearDown() override {
    if (program_ > 0 && !ended_) {
      ::kill(program_, SIGKILL);
      ::waitpid(program_, nullptr, 0);
    }
    ::close(keyboard_);
  }

  // Waits until the program reads keys one by one, without the terminal's
  // echo; false if it never does.
  bool WaitForRawMode() {
    termios now{};
    for (int waited = 0; waited < 10000; ++waited) {
      if (::tcgetattr(keyboard_, &now) == 0 && (now.c_lflag & ICANON) == 0) return true;
      ::usleep(1000);
    }
    return false;
  }

  // Types the keys one at a time.
  void Type(const std::string& keys) {
    for (const char key : keys) ASSERT_EQ(::write(keyboard_, &key, 1), 1);
  }

  // Presses keys that each send several bytes at once, as a terminal sends
  // a cursor or function key, a few milliseconds apart.
  void Press(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      ASSERT_EQ(::write(keyboard_, key.data(), key.size()), static_cast<ssize_t>(key.size()));
      ::usleep(5000);
    }
  }

  // Reads what the program shows until it ends with `tail`; false if it does
  // not come within `milliseconds` of the last thing shown.
  bool WaitUntilShown(const std::string& tail, int milliseconds = 5000) {
    char chunk[4096];
    pollfd ready{keyboard_, POLLIN, 0};
    while (shown_.size() < tail.size() ||
           shown_.compare(shown_.size() - tail.size(), tail.size(), tail) != 0) {
      if (::poll(&ready, 1, milliseconds) <= 0) return false;
      const ssize_t got = ::read(keyboard_, chunk, sizeof chunk);
      if (got <= 0) return false;
      shown_.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
  }

  // Everything shown until the program ends, and how it ended: its exit
  // code, or 128 + the signal that ended it.
  int Finish() {
    char chunk[4096];
    pollfd ready{keyboard_, POLLIN, 0};
    while (true) {
      if (::poll(&ready, 1, 30000) <= 0) {
        ADD_FAILURE() << "the program did not end";
        ::kill(program_, SIGKILL);
        break;
      }
      const ssize_t got = ::read(keyboard_, chunk, sizeof chunk);
      // Once the program has gone, the terminal reports an error.
      if (got <= 0) break;
      shown_.append(chunk, static_cast<std::size_t>(got));
    }
    int status = 0;
    EXPECT_EQ(::waitpid(program_, &status, 0), program_);
    ended_ = true;
    return testing::ExitCodeOf(status);
  }

  void ExpectSettingsRestored() {
    termios after{};
    ASSERT_EQ(::tcgetattr(keyboard_, &after), 0);
    EXPECT_TRUE(SameSettings(after, before_)) << "the terminal's settings changed";
  }

  ScopedTempDirectory directory_;
  int keyboard_ = -1;
  pid_t program_ = -1;
  bool ended_ = false;
  termios before_{};
  std::string shown_;
};

// Characters, backspaces (08 and 7F), control keys that are ignored (Ctrl-A,
// Ctrl-B, Ctrl-D, Tab, Esc), a UTF-8 character rubbed out whole, and Enter.
TEST_F(TerminalTest, EchoesTheEditedLineAndTakesItsFirstEightCharacters) {
  ASSERT_TRUE(WaitForRawMode());
  Type(
      "Mazx\be\x01\x02 12\x7f\xc3\xa9\x7f\x04\t\x1b"
      "3456789\r");
  EXPECT_EQ(Finish(), 0) << shown_;
  EXPECT_EQ(shown_,
            kClearScreen + testing::kDialogue + "Mazx\b \be 12\b \b\xc3\xa9\b \b3456789\r\n");
  ExpectSettingsRestored();
  EXPECT_FALSE(fs::exists("TAMBLO.TMP"));
  const std::string page = Sha256OfFile("TAMBLO.LST");
  ScopedTempDirectory elsewhere;
  ASSERT_EQ(RunProgram(TambloBinary(), "Maze 134\n").exit_code, 0);
  EXPECT_EQ(page, Sha256OfFile("TAMBLO.LST")) << "the seed taken is not \"Maze 134\"";
}

// Cursor and function keys show nothing and add nothing: the seed is what
// the line shows. Without this, Left then "c" would put "[Dc" in the seed.
TEST_F(TerminalTest, AKeysEscapeSequenceAddsNothingToTheSeed) {
  ASSERT_TRUE(WaitForRawMode());
  Press({"a", "\x1b[D", "\x1b[D", "b", "\x1bOP", "\x1b[15~", "\x1b[1;5C", "c", "\x1b[H", "\r"});
  EXPECT_EQ(Finish(), 0) << shown_;
  EXPECT_EQ(shown_, kClearScreen + testing::kDialogue + "abc\r\n");
  ExpectSettingsRestored();
  EXPECT_EQ(Sha256OfFile("TAMBLO.LST"), testing::PageSha256("abc"));
}

TEST_F(TerminalTest, CtrlCEndsTheRunWithTheTerminalRestored) {
  ASSERT_TRUE(WaitForRawMode());
  // Ctrl-C also drops what the terminal has not delivered yet: it comes once
  // the echo is there.
  Type("ab");
  ASSERT_TRUE(WaitUntilShown("ab"));
  Type("\x03");
  EXPECT_EQ(Finish(), 128 + SIGINT);
  EXPECT_EQ(shown_, kClearScreen + testing::kDialogue + "ab");
  ExpectSettingsRestored();
  EXPECT_FALSE(fs::exists("TAMBLO.TMP"));
  EXPECT_FALSE(fs::exists("TAMBLO.LST"));
}

// On a terminal the echo of Enter ends the prompt's line: the report of a
// failure stands on a line of its own.
TEST_F(TerminalTest, AFailureIsReportedOnALineOfItsOwn) {
  fs::create_directory("TAMBLO.TMP");
  ASSERT_TRUE(WaitForRawMode());
  Type("abc\r");
  EXPECT_EQ(Finish(), 5);
  EXPECT_EQ(shown_,
            kClearScreen + testing::kDialogue + "abc\r\nRuntime error 005 at 0002:0001.\r\n");
  ExpectSettingsRestored();
}

// Another run of the user's holds the directory: the run says that it waits
// within a second, and Ctrl-C ends the wait with the terminal as it was.
TEST_F(TerminalTest, ARunThatWaitsSaysSoAndCtrlCEndsTheWait) {
  const std::string lock_file = "TAMBLO." + std::to_string(::geteuid()) + ".LCK";
  const int held = ::open(lock_file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ASSERT_TRUE(WaitForRawMode());
  Type("abc\r");
  EXPECT_TRUE(WaitUntilShown("abc\r\nwaiting for another tamblo run in this directory\r\n", 1000))
      << shown_;
  Type("\x03");
  EXPECT_EQ(Finish(), 128 + SIGINT);
  ExpectSettingsRestored();
  EXPECT_FALSE(fs::exists("TAMBLO.TMP"));
  EXPECT_FALSE(fs::exists("TAMBLO.LST"));
  ::close(held);
}

}  // namespace
}  // namespace tamblo
