/*
 * Runs the seed dialogue over pipes and checks both the seed it returns and the exact text it
 * shows.
 */
#include "driver/driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "support/dialogue.h"
#include "support/temp_directory.h"

namespace tamblo {
namespace {

using testing::kDialogue;

struct Dialogue {
  std::string seed;
  std::string shown;
};

// The typed text is written before anything reads it, so it must fit in the pipe's buffer.
Dialogue Converse(const std::string& typed) {
  int in[2], out[2];
  EXPECT_EQ(::pipe(in), 0);
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::write(in[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  ::close(in[1]);
  Dialogue result;
  std::thread drain([&] {
    char chunk[256];
    ssize_t got;
    while ((got = ::read(out[0], chunk, sizeof chunk)) > 0) {
      result.shown.append(chunk, static_cast<std::size_t>(got));
    }
  });
  Console console(in[0], out[1]);
  result.seed = ReadSeedText(console);
  ::close(out[1]);
  // The thread appends to result.shown, so it must finish before result is returned.
  drain.join();
  ::close(in[0]);
  ::close(out[0]);
  return result;
}

// The cut to eight follows the editing: in the last case four backspaces turn abcdefghi into
// abcde, and xy makes abcdexy; cutting first would give abcdxy.
TEST(ReadSeedText, ShowsTheDialogueAndKeepsTheFirstEightCharacters) {
  struct Case {
    std::string typed;
    std::string seed;
  } const cases[] = {
      {"\n", ""},
      {"abc\n", "abc"},
      {"Maze1234\n", "Maze1234"},
      {"Maze12345678\n", "Maze1234"},
      {" spaced  out \n", " spaced "},
      {"ab\x01\x02"
       "cdefghij",
       "abcdefgh"},  // control codes, then end of input
      {"abcdefghi\b\b\b\bxy\n", "abcdexy"},
  };
  for (const Case& c : cases) {
    const Dialogue dialogue = Converse(c.typed);
    EXPECT_EQ(dialogue.seed, c.seed) << ::testing::PrintToString(c.typed);
    EXPECT_EQ(dialogue.shown, kDialogue) << ::testing::PrintToString(c.typed);
  }
}

}  // namespace
}  // namespace tamblo
