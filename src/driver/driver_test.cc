#include "driver/driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace tamblo {
namespace {

const std::string kDialogue =
    "                                 Maze Generator\r\n"
    " \r\n"
    " \r\n"
    " \r\n"
    "     The maze will be outputted to TAMBLO.LST.\r\n"
    " \r\n"
    "     Random number seed?  ";

struct Dialogue {
  std::string seed;
  std::string shown;
};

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
  drain.join();
  ::close(in[0]);
  ::close(out[0]);
  return result;
}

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
      {"ab\x01\x02" "cdefghij", "abcdefgh"},    // control codes, then end of input
      {"abcdefghi\b\b\b\bxy\n", "abcdexy"},
  };
  for (const Case& c : cases) {
    const Dialogue dialogue = Converse(c.typed);
    EXPECT_EQ(dialogue.seed, c.seed) << ::testing::PrintToString(c.typed);
    EXPECT_EQ(dialogue.shown, kDialogue) << ::testing::PrintToString(c.typed);
  }
}

TEST(SceneConstants, HaveTheirExactValues) {
  SceneParams params;
  SetPageExtent(params);
  SetSceneConstants(params);
  using Bytes = Real48::Bytes;
  EXPECT_EQ(params.XStart.ToBytes(), (Bytes{0x81, 0, 0, 0, 0, 0x00}));
  EXPECT_EQ(params.XEnd.ToBytes(), (Bytes{0x87, 0, 0, 0, 0, 0x4A}));
  EXPECT_EQ(params.YStart.ToBytes(), (Bytes{0x81, 0, 0, 0, 0, 0x00}));
  EXPECT_EQ(params.YEnd.ToBytes(), (Bytes{0x88, 0, 0, 0, 0, 0x05}));
  EXPECT_EQ(params.Azimuth.ToBytes(), (Bytes{0x85, 0, 0, 0, 0, 0x20}));
  EXPECT_EQ(params.Elevation.ToBytes(), (Bytes{0x85, 0, 0, 0, 0, 0x70}));
  EXPECT_EQ(params.XSamples, 102);
  EXPECT_EQ(params.YSamples, 134);
  EXPECT_EQ(params.PageMaxX, 3295);
  EXPECT_EQ(params.PageMaxY, 2549);
}

}  // namespace
}  // namespace tamblo
