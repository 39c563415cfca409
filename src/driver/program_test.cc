// The program as a user runs it: the built binary, the seed on standard input,
// in a fresh directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/dialogue.h"
#include "support/known_good.h"
#include "support/printed_page.h"
#include "support/program_run.h"
#include "support/sha256.h"
#include "support/temp_directory.h"

namespace tamblo {
namespace {

using testing::kDialogue;

using testing::ReadFileBytes;
using testing::RunProgram;
using testing::ScopedTempDirectory;
using testing::Sha256OfFile;
using testing::TambloBinary;

const std::vector<std::uint8_t> kPageSetup = {0x1B, '&', 'l', '1',  'O', 0x1B, '*', 't', '3',
                                              '0',  '0', 'R', 0x1B, '*', 'r',  '0', 'F'};

class ProgramTest : public ::testing::Test {
 protected:
  // Runs tamblo with `typed` as the seed line and returns its page.
  std::vector<std::uint8_t> PageFor(const std::string& typed) {
    const testing::ProgramRun run = RunProgram(TambloBinary(), typed);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output, kDialogue);
    EXPECT_FALSE(std::filesystem::exists("TAMBLO.TMP"));
    return ReadFileBytes("TAMBLO.LST");
  }

  ScopedTempDirectory directory_;
};

TEST_F(ProgramTest, WritesTheSamePageOnEveryMachine) {
  for (const testing::KnownFile& known : testing::KnownGoodFiles()) {
    if (known.file != "TAMBLO.LST") continue;
    EXPECT_EQ(PageFor(known.seed + "\n").size(), known.size) << known.seed;
    EXPECT_EQ(Sha256OfFile("TAMBLO.LST"), known.sha256) << known.seed;
  }
}

TEST_F(ProgramTest, PageIsTheSetUpThenEachInkedRowOnceInOrder) {
  const std::vector<std::uint8_t> stream = PageFor("abc\n");
  ASSERT_GE(stream.size(), kPageSetup.size());
  EXPECT_TRUE(std::equal(kPageSetup.begin(), kPageSetup.end(), stream.begin()));
  const std::vector<std::uint8_t> end_raster = {0x1B, '*', 'r', 'B'};
  EXPECT_TRUE(std::equal(end_raster.begin(), end_raster.end(), stream.end() - 4));
  const testing::PrintedPage page = testing::ReadPrintedPage(stream);
  EXPECT_EQ(page.rows.size(), 1282u);
  for (std::size_t k = 1; k < page.rows.size(); ++k) {
    EXPECT_LT(page.rows[k - 1], page.rows[k]) << "rows out of order at block " << k;
  }
}

TEST_F(ProgramTest, SeedIsTheFirstEightCharactersOfTheLine) {
  const std::vector<std::uint8_t> page = PageFor("Maze1234\n");
  EXPECT_EQ(PageFor("Maze12345678 and more\n"), page);
  EXPECT_EQ(PageFor("Maze1234"), page) << "end of input without a line end";
  EXPECT_EQ(PageFor("Maze1234\n"), page) << "a second run of the same seed";
  EXPECT_NE(PageFor("Maze1235\n"), page);
}

TEST_F(ProgramTest, SeedsOfCongruentCharactersDrawTheSameMaze) {
  // Codes 97 and 126, and 32 and 61, are 29 apart.
  EXPECT_EQ(PageFor("a\n"), PageFor("~\n"));
  EXPECT_EQ(PageFor(" \n"), PageFor("=\n"));
}

TEST_F(ProgramTest, EmptiesAnEarlierScratchFileAndKeepsItWhenTheOutputIsBarred) {
  // A scratch file larger than a complete one, and a directory where the
  // page should go: the run fails creating TAMBLO.LST and leaves the
  // scratch file exactly as the vertex phase wrote it.
  std::ofstream("TAMBLO.TMP") << std::string(1 << 20, 'x');
  std::filesystem::create_directory("TAMBLO.LST");
  const testing::ProgramRun run = RunProgram(TambloBinary(), "abc\n");
  EXPECT_EQ(run.exit_code, 5);
  EXPECT_EQ(run.output, testing::ReportAfter(kDialogue, "Runtime error 005 at 0003:0001."));
  const testing::KnownFile& scratch = testing::KnownGood("abc", "TAMBLO.TMP");
  EXPECT_EQ(std::filesystem::file_size("TAMBLO.TMP"), scratch.size);
  EXPECT_EQ(Sha256OfFile("TAMBLO.TMP"), scratch.sha256);
}

TEST_F(ProgramTest, LeavesAnEarlierPageAloneUntilItWritesItsOwn) {
  std::ofstream("TAMBLO.LST") << "an earlier page";
  std::filesystem::create_directory("TAMBLO.TMP");
  const testing::ProgramRun run = RunProgram(TambloBinary(), "abc\n");
  EXPECT_EQ(run.exit_code, 5);
  EXPECT_EQ(run.output, testing::ReportAfter(kDialogue, "Runtime error 005 at 0002:0001."));
  const std::vector<std::uint8_t> earlier = ReadFileBytes("TAMBLO.LST");
  EXPECT_EQ(std::string(earlier.begin(), earlier.end()), "an earlier page");
}

}  // namespace
}  // namespace tamblo
