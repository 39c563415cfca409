// tamblo-book run as a user runs it: the outputs it leaves, and every wrong
// command line and unusable file with its message and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/known_good.h"
#include "support/program_run.h"
#include "support/sha256.h"
#include "support/tamblo_facts.h"
#include "support/temp_directory.h"

namespace tamblo {
namespace {

namespace fs = std::filesystem;

struct BookRun {
  int status = -1;
  std::string err;
};

std::string Quoted(const std::string& argument) {
  std::string quoted = "'";
  for (const char c : argument) {
    if (c == '\'') {
      quoted.append("'\\''");
    } else {
      quoted.push_back(c);
    }
  }
  quoted.push_back('\'');
  return quoted;
}

// Runs tamblo-book in the current directory with `input` on its standard
// input and `environment` ("NAME=value") added to its own; standard error is
// kept, standard output dropped.
BookRun RunBook(const std::vector<std::string>& arguments, const std::string& input = "",
                const std::vector<std::string>& environment = {}) {
  std::ofstream("stdin.txt", std::ios::binary) << input;
  std::string command = "env";
  for (const std::string& variable : environment) command.append(" ").append(Quoted(variable));
  command.append(" ").append(Quoted(TAMBLO_BOOK_BINARY));
  for (const std::string& argument : arguments) command.append(" ").append(Quoted(argument));
  command.append(" <stdin.txt >/dev/null 2>stderr.txt");
  const int status = std::system(command.c_str());
  std::ostringstream err;
  err << std::ifstream("stderr.txt").rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err.str()};
}

// The names in the current directory, dot files included.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(BookCli, OneSeedWithoutLabelsIsTheProgramsFile) {
  const testing::ScopedTempDirectory directory;
  ASSERT_EQ(RunBook({"--no-labels", "--pcl=set.lst", "Maze1234"}).status, 0);
  EXPECT_EQ(testing::Sha256Of(testing::ReadFileBytes("set.lst")),
            testing::KnownGood("Maze1234", "TAMBLO.LST").sha256);
  // Nothing else is written: no scratch file, no temporary file.
  EXPECT_EQ(Names(), (std::vector<std::string>{"set.lst", "stderr.txt", "stdin.txt"}));
}

TEST(BookCli, PagesAreTheSameWhateverTheNumberOfThreads) {
  const testing::ScopedTempDirectory directory;
  const std::vector<std::string> set = {"--answers", "--plan", "--order=interleaved",
                                        "abc",       "",       "x y"};
  std::vector<std::string> one = set;
  one.push_back("--jobs=1");
  one.push_back("--pcl=one.lst");
  std::vector<std::string> many = set;
  many.push_back("--jobs=5");
  many.push_back("--pcl=many.lst");
  ASSERT_EQ(RunBook(one).status, 0);
  ASSERT_EQ(RunBook(many).status, 0);
  const std::vector<std::uint8_t> stream = testing::ReadFileBytes("one.lst");
  EXPECT_EQ(stream, testing::ReadFileBytes("many.lst"));
  // Nine pages joined by eight page breaks, none after the last.
  const std::string text(stream.begin(), stream.end());
  std::size_t breaks = 0;
  for (std::size_t at = text.find("\x0C\x1B"
                                  "E");
       at != std::string::npos; at = text.find("\x0C\x1B"
                                               "E",
                                               at + 1)) {
    ++breaks;
  }
  EXPECT_EQ(breaks, 8u);
  EXPECT_NE(text.substr(text.size() - 3),
            "\x0C\x1B"
            "E");
}

TEST(BookCli, PdfAndPngsHoldEveryPage) {
  const testing::ScopedTempDirectory directory;
  const BookRun run =
      RunBook({"--answers", "--paper=a4", "--pdf=set.pdf", "--png=page-%03d.png", "--seeds=-"},
              "abc\r\nMaze1234\n\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string info = testing::RunCommand("pdfinfo set.pdf").output;
  EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       841.89 x 595.28 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Creator:         tamblo-book\n"), std::string::npos) << info;
  // Each page named in the outline by its label, which cairo writes as
  // UTF-16 in hexadecimal for its middle dot.
  std::string title = "<FEFF";
  for (const char16_t unit : std::u16string(u"Answer 2 \u00B7 seed \"Maze1234\"")) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(unit));
    title.append(hex);
  }
  title.append(">");
  const std::vector<std::uint8_t> bytes = testing::ReadFileBytes("set.pdf");
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(title), std::string::npos) << title;
  for (const char* name : {"page-001.png", "page-002.png", "page-003.png", "page-004.png"}) {
    EXPECT_EQ(std::system(("pngcheck -q " + std::string(name) + " >/dev/null").c_str()), 0) << name;
  }
  EXPECT_FALSE(fs::exists("page-005.png"));
}

TEST(BookCli, AFailedSetLeavesNoFileUnderAnyName) {
  const testing::ScopedTempDirectory directory;
  // The PNGs cannot be written: the PDF begun beside them must not appear.
  const BookRun run = RunBook({"--pdf=set.pdf", "--png=missing/p-%d.png", "abc", "def"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tamblo-book: missing/p-1.png: cannot create: No such file or directory\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"stderr.txt", "stdin.txt"}));
}

TEST(BookCli, AnInterruptedSetLeavesNoFileUnderAnyName) {
  const testing::ScopedTempDirectory directory;
  // A set far too long to finish, stopped by Ctrl-C once it has begun.
  std::string command = "sh -c '";
  command.append(TAMBLO_BOOK_BINARY)
      .append(" --random=5000 --answers --pdf=set.pdf --pcl=set.lst --jobs=2 2>/dev/null & ")
      .append("pid=$!; sleep 1; kill -INT $pid; wait $pid; echo $? >status.txt'");
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string status;
  std::ifstream("status.txt") >> status;
  EXPECT_EQ(status, "130");  // ended by the signal, as the shell reports it
  EXPECT_EQ(Names(), (std::vector<std::string>{"status.txt"}));
}

// A page that cannot be drawn ends the set with what failed and tamblo's
// own number and place for it, and leaves no output: here the band rows,
// refused at the first row of the first page, in the middle, and at the
// first row of the second page once the first is done.
TEST(BookCli, ARunTimeErrorSaysWhatFailedWithItsNumberAndPlace) {
  if (!testing::AllocationsInjectable()) {
    GTEST_SKIP() << "under AddressSanitizer its allocator serves every block; the plain build "
                    "runs this test";
  }
  const testing::ScopedTempDirectory directory;
  // One thread draws the pages, so the n-th block of a band row's size is
  // the n-th row asked for: 638 a page.
  for (const char* rule :
       {"malloc:412:1:ENOMEM", "malloc:412:300:ENOMEM", "malloc:412:639:ENOMEM"}) {
    SCOPED_TRACE(rule);
    const BookRun run = RunBook({"--jobs=1", "--no-labels", "--pcl=set.lst", "abc", "def"}, "",
                                testing::FaultEnvironment(rule));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "tamblo-book: not enough memory for the band rows (run-time error 203 at "
              "0004:0007)\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"stderr.txt", "stdin.txt"}));
  }
  // Both pages take exactly those rows: a refusal past them is never met.
  const BookRun run = RunBook({"--jobs=1", "--no-labels", "--pcl=set.lst", "abc", "def"}, "",
                              testing::FaultEnvironment("malloc:412:1277:ENOMEM"));
  EXPECT_EQ(run.status, 0) << run.err;
}

// The fax compression is the only step that may fail without ending the set:
// the PDF then compresses the page itself, and no library's message reaches
// standard error. The first block of a band row's size after the page's 638
// rows is the compressor's copy of a row, the next libtiff's line.
TEST(BookCli, APageTheFaxCompressionCannotTakeIsCompressedByThePdfInSilence) {
  if (!testing::AllocationsInjectable()) {
    GTEST_SKIP() << "under AddressSanitizer its allocator serves every block; the plain build "
                    "runs this test";
  }
  const testing::ScopedTempDirectory directory;
  const BookRun run = RunBook({"--jobs=1", "--no-labels", "--pdf=set.pdf", "abc"}, "",
                              testing::FaultEnvironment("malloc:412:640:ENOMEM"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string images = testing::RunCommand("pdfimages -list set.pdf").output;
  EXPECT_NE(images.find("stencil  3296  2550  -       1   1  image"), std::string::npos) << images;
}

TEST(BookCli, RandomSeedsAreNewEachRun) {
  const testing::ScopedTempDirectory directory;
  ASSERT_EQ(RunBook({"--random=2", "--no-labels", "--pcl=a.lst"}).status, 0);
  ASSERT_EQ(RunBook({"--random=2", "--no-labels", "--pcl=b.lst"}).status, 0);
  EXPECT_NE(testing::ReadFileBytes("a.lst"), testing::ReadFileBytes("b.lst"));
}

TEST(BookCli, WrongInputIsNamedWithItsExitStatus) {
  const testing::ScopedTempDirectory directory;
  // What every wrong command line gets after the message itself.
  const auto usage_error = [](std::string message) {
    message.append("\nTry 'tamblo-book --help' for more information.\n");
    return message;
  };
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--pdf=x.pdf"},
       2,
       usage_error("tamblo-book: no seeds: give SEED arguments, --seeds=FILE or --random=N")},
      {{"abc"},
       2,
       usage_error("tamblo-book: no output: give --pcl=OUT, --pdf=OUT or --png=PATTERN")},
      {{"--frobnicate", "abc"}, 2, usage_error("tamblo-book: unrecognised option '--frobnicate'")},
      {{"abc", "--pdf"}, 2, usage_error("tamblo-book: option '--pdf' needs a value")},
      {{"--random=0", "--pdf=x.pdf"},
       2,
       usage_error("tamblo-book: invalid number of random seeds '0': give a whole number from 1 to "
                   "100000")},
      {{"--jobs=2x", "--pdf=x.pdf", "abc"},
       2,
       usage_error("tamblo-book: invalid number of jobs '2x': give a whole number from 1 to 1024")},
      {{"--order=random", "--pdf=x.pdf", "abc"},
       2,
       usage_error("tamblo-book: invalid page order 'random': give puzzles-first or interleaved")},
      {{"--paper=a5", "--pdf=x.pdf", "abc"},
       2,
       usage_error("tamblo-book: invalid paper 'a5': give letter or a4")},
      {{"--png=page.png", "abc"},
       2,
       usage_error(
           "tamblo-book: invalid PNG pattern 'page.png': it needs exactly one %d for the page "
           "number, as in maze-%03d.png")},
      {{"--png=%d-%d.png", "abc"},
       2,
       usage_error(
           "tamblo-book: invalid PNG pattern '%d-%d.png': it needs exactly one %d for the page "
           "number, as in maze-%03d.png")},
      {{"--png=%s.png", "abc"},
       2,
       usage_error(
           "tamblo-book: invalid PNG pattern '%s.png': it needs exactly one %d for the page "
           "number, as in maze-%03d.png")},
      {{"--seeds=absent.txt", "--pdf=x.pdf"},
       1,
       "tamblo-book: absent.txt: cannot read: No such file or directory\n"},
      {{"--seeds=.", "--pdf=x.pdf"}, 1, "tamblo-book: .: cannot read: Is a directory\n"},
      {{"--seeds=-", "--pdf=x.pdf"}, 1, "tamblo-book: standard input: holds no seed\n"},
      {{"--pcl=no/such/dir/x.lst", "abc"},
       1,
       "tamblo-book: no/such/dir/x.lst: cannot create: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown.append(argument).append(" ");
    SCOPED_TRACE(shown);
    const BookRun run = RunBook(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_FALSE(fs::exists("x.pdf"));
  }
}

}  // namespace
}  // namespace tamblo
