#include "viewer/viewer_cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "viewer/viewer_test_support.h"

namespace tamblo {
namespace {

using namespace std::string_literals;
using testing::Block;
using testing::kSetup;

struct Outcome {
  int exit_code;
  std::string out;
  std::string err;
};

Outcome RunView(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "tamblo-view");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  std::ostringstream out;
  std::ostringstream err;
  const int exit_code = RunViewer(argv, out, err);
  return {exit_code, out.str(), err.str()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ViewerCliTest : public ::testing::Test {
 protected:
  testing::ScopedTempDirectory directory_;
};

TEST_F(ViewerCliTest, HelpAndVersion) {
  const Outcome help = RunView({"--help"});
  EXPECT_EQ(help.exit_code, kExitDone);
  EXPECT_EQ(help.out.rfind("Usage: tamblo-view [OPTION]... [FILE]\n", 0), 0u) << help.out;
  for (const char* option :
       {"--png=OUT", "--preview=OUT", "--width=PIXELS", "--pdf=OUT", "--info"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(help.err, "");
  const Outcome version = RunView({"-V"});
  EXPECT_EQ(version.exit_code, kExitDone);
  EXPECT_EQ(version.out.rfind("tamblo-view (tamblo) ", 0), 0u) << version.out;
}

TEST_F(ViewerCliTest, AWrongCommandLineSaysWhatIsWrong) {
  const std::string try_help = "Try 'tamblo-view --help' for more information.\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--colour"}, "tamblo-view: unrecognised option '--colour'\n"},
      {{"-x"}, "tamblo-view: unrecognised option '-x'\n"},
      {{"--png"}, "tamblo-view: option '--png' needs a value\n"},
      {{"a.lst", "b.lst"}, "tamblo-view: extra operand 'b.lst'\n"},
      {{"--width=800"},
       "tamblo-view: --width sets the size of the preview: give --preview=OUT too\n"},
      {{"--preview=p.png", "--width=0"},
       "tamblo-view: invalid preview width '0': give a whole number of pixels from 1 to 3296\n"},
      {{"--preview=p.png", "-w", "3297"},
       "tamblo-view: invalid preview width '3297': give a whole number of pixels from 1 to 3296\n"},
      {{"--preview=p.png", "--width=80px"},
       "tamblo-view: invalid preview width '80px': give a whole number of pixels from 1 to 3296\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const Outcome outcome = RunView(c.arguments);
    EXPECT_EQ(outcome.exit_code, kExitUsage);
    EXPECT_EQ(outcome.err, c.message + try_help);
    EXPECT_EQ(outcome.out, "");
  }
}

TEST_F(ViewerCliTest, ReportsOnTamblosFileByDefault) {
  const std::string stream = std::string(kSetup) + Block(8, 100, "\xFF\x00\x01"s);
  WriteFile("TAMBLO.LST", stream);
  const Outcome outcome = RunView({});
  EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out,
            "file:          TAMBLO.LST\n"
            "size:          " +
                std::to_string(stream.size()) +
                " bytes\n"
                "tamblo stream: yes\n"
                "raster rows:   1\n"
                "black dots:    9\n"
                "picture:       columns 8 to 31, rows 100 to 100 (24 x 1 dots)\n"
                "page:          3296 x 2550 dots at 300 dpi, landscape (10.99 x 8.50 in)\n");
}

TEST_F(ViewerCliTest, ReportsABlankPageAndAForeignStream) {
  WriteFile("other.prn",
            "\x1B"
            "E" +
                std::string(kSetup));
  const Outcome outcome = RunView({"--info", "other.prn"});
  EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  EXPECT_NE(outcome.out.find("tamblo stream: no, byte 0: ESC E where tamblo writes ESC&l1O\n"),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("picture:       none, the page is blank\n"), std::string::npos)
      << outcome.out;
}

TEST_F(ViewerCliTest, BadInputNamesTheFileAndTheByte) {
  std::filesystem::create_directory("folder.lst");
  const std::string setup(kSetup);
  WriteFile("text.lst", "Hello\n");
  WriteFile("cut.lst", setup + Block(0, 9, "\x80\x80\x80").substr(0, 22));
  WriteFile("number.lst", setup + "\x1B*p1.5.X");
  WriteFile("below.lst", setup + Block(0, 2550, "\x80"));
  WriteFile("empty.lst", "");
  struct Case {
    std::string file;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing.lst", "tamblo-view: missing.lst: cannot open: No such file or directory\n"},
      {"folder.lst", "tamblo-view: folder.lst: byte 0: cannot read: Is a directory\n"},
      {"empty.lst", "tamblo-view: empty.lst: byte 0: empty file, not a PCL stream\n"},
      {"text.lst",
       "tamblo-view: text.lst: byte 0: not a PCL stream: it begins with byte 0x48, not with ESC\n"},
      {"cut.lst",
       "tamblo-view: cut.lst: byte 32: truncated transfer: ESC*b3W announces 3 data bytes, the "
       "file ends after 2\n"},
      {"number.lst", "tamblo-view: number.lst: byte 23: malformed number \"1.5.\"\n"},
      {"below.lst",
       "tamblo-view: below.lst: byte 35: raster row 2550 lies outside the page (rows 0 to 2549)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Outcome outcome = RunView({"--png=out.png", c.file});
    EXPECT_EQ(outcome.exit_code, kExitFileFailed);
    EXPECT_EQ(outcome.err, c.message);
    EXPECT_EQ(outcome.out, "");
    EXPECT_FALSE(std::filesystem::exists("out.png"));
  }
}

TEST_F(ViewerCliTest, WritesEveryPictureAskedFor) {
  WriteFile("maze.lst", std::string(kSetup) + Block(8, 100, "\xFF"));
  const Outcome outcome = RunView(
      {"--png=page.png", "--preview", "small.png", "-w", "330", "--pdf=page.pdf", "maze.lst"});
  EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out, "");  // no report unless asked for
  EXPECT_NE(testing::RunCommand("pngcheck page.png").output.find("(3296x2550, 1-bit grayscale"),
            std::string::npos);
  EXPECT_NE(testing::RunCommand("pngcheck small.png").output.find("(330x255, 8-bit grayscale"),
            std::string::npos);
  EXPECT_NE(testing::RunCommand("pdfinfo page.pdf").output.find("Title:           maze.lst\n"),
            std::string::npos);
}

TEST_F(ViewerCliTest, AFailedOutputEndsTheRun) {
  WriteFile("TAMBLO.LST", std::string(kSetup));
  const Outcome outcome = RunView({"--png=missing/page.png", "--pdf=page.pdf", "--info"});
  EXPECT_EQ(outcome.exit_code, kExitFileFailed);
  EXPECT_EQ(outcome.err,
            "tamblo-view: missing/page.png: cannot create: No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists("page.pdf"));
  EXPECT_EQ(outcome.out, "");
}

// The commands the README gives a new user, run as they are typed.
TEST_F(ViewerCliTest, ReadmeCommandsOnARealMaze) {
  const char* tamblo = std::getenv("TAMBLO_BINARY");
  if (tamblo == nullptr) GTEST_SKIP() << "TAMBLO_BINARY is set when run by ctest";
  const std::string view = TAMBLO_VIEW_BINARY;
  ASSERT_EQ(std::system(("echo abc | '"s + tamblo + "' >/dev/null").c_str()), 0);
  const testing::CommandResult run = testing::RunCommand(
      "'" + view + "' --png=maze.png --preview=maze-small.png --pdf=maze.pdf 2>&1 && '" + view +
      "' < TAMBLO.LST - --info");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("file:          standard input\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("tamblo stream: yes\n"), std::string::npos) << run.output;
  EXPECT_EQ(testing::RunCommand("pngcheck -q maze.png maze-small.png").exit_code, 0);
  EXPECT_EQ(testing::RunCommand("pdfinfo maze.pdf >/dev/null").exit_code, 0);
}

}  // namespace
}  // namespace tamblo
