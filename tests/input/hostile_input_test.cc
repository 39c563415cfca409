// Whatever bytes arrive as the seed line, the real tamblo takes the seed the
// way the console's rules say, writes that seed's page, and holds no more
// memory for an endless line than for a short one.
//
// The pages are those of known seeds: a seed byte counts by its code modulo
// 29, so bytes from 128 up have seeds of plain characters that draw the same
// page (F2 F3 F4 draw "abc"), and a byte read as a negative number would
// not.
#include <gtest/gtest.h>

#include <algorithm>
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
using testing::ProgramOptions;
using testing::ProgramRun;
using testing::RunProgram;
using testing::ScopedTempDirectory;
using testing::Sha256OfFile;
using testing::TambloBinary;

// Runs tamblo on `options`' input and checks that it ran to the end and
// drew the known page of `seed`.
ProgramRun ExpectPage(const std::string& input, const ProgramOptions& options, const char* seed) {
  ScopedTempDirectory directory;
  const ProgramRun run = RunProgram(TambloBinary(), input, options);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output, testing::kDialogue) << "nothing is echoed off a terminal";
  EXPECT_FALSE(fs::exists("TAMBLO.TMP"));
  EXPECT_EQ(Sha256OfFile("TAMBLO.LST"), testing::PageSha256(seed)) << "seed " << seed;
  return run;
}

TEST(HostileInput, TheSeedIsTakenByTheConsoleRulesWhateverTheBytes) {
  struct Case {
    std::string input;
    const char* seed;  // the seed the console takes from it
  } const cases[] = {
      {"", ""},                                // end of input at once
      {"\x01\x02\x1b\t\x04\n", ""},            // control codes only
      {"\b\x7f\b\n", ""},                      // backspaces on an empty line
      {"abc\r\n", "abc"},                      // CR LF
      {std::string("a\0b\0c\0\n", 7), "abc"},  // NUL
      {"\x01"
       "a\x1f"
       "b\x1b"
       "c\x0e\n",
       "abc"},  // controls among the characters
      {"abd\bc\n", "abc"},
      {"\xf2\xf3\xf4\n", "abc"},  // bytes from 128, invalid UTF-8
      {"\x9b\xb9\x80\n", "abc"},  // stray UTF-8 continuation bytes
      {"ab\xc3\xa9\x7f"
       "c\n",
       "abc"},  // a UTF-8 character backspaced whole
      {"ab\xc3\x7f"
       "c\n",
       "abc"},                                 // a lone lead byte is one character
      {"abc\rMaze1234\n", "abc"},              // what follows the line end is no seed
      {"Maze1234\xf2\xf3\xf4\n", "Maze1234"},  // only 8 characters count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    ExpectPage(c.input, {}, c.seed);
  }
}

// A line of hundreds of megabytes, streamed: the memory the program holds
// stays that of a short line.
TEST(HostileInput, AnEndlessLineNeedsNoMoreMemoryThanAShortOne) {
  constexpr std::size_t kChunk = 1 << 20;
  constexpr int kChunks = 300;
  const ProgramRun short_line = ExpectPage("Maze1234\n", {}, "Maze1234");
  const auto endless = [](std::string start, std::string chunk, std::string end) {
    ProgramOptions options;
    options.feed = [=](int input, pid_t) {
      if (!testing::WriteAllTo(input, start)) return;
      for (int k = 0; k < kChunks; ++k) {
        if (!testing::WriteAllTo(input, chunk)) return;
      }
      testing::WriteAllTo(input, end);
    };
    return options;
  };
  // Characters past the eighth, and no line end at all.
  const ProgramRun characters =
      ExpectPage("", endless("Maze1234", std::string(kChunk, 'y'), ""), "Maze1234");
  // Control codes, all ignored, then the seed.
  std::string controls;
  for (char code = 0; code < 0x20; ++code) {
    if (code != '\b' && code != '\n' && code != '\r') controls += code;
  }
  std::string control_chunk;
  while (control_chunk.size() < kChunk) control_chunk += controls;
  const ProgramRun ignored = ExpectPage("", endless("", control_chunk, "abc\n"), "abc");
  constexpr long kSlackKib = 4096;
  EXPECT_LE(characters.peak_memory_kib, short_line.peak_memory_kib + kSlackKib);
  EXPECT_LE(ignored.peak_memory_kib, short_line.peak_memory_kib + kSlackKib);
}

}  // namespace
}  // namespace tamblo
