/*
 * Runs the tamblo-view command line end to end and checks its exit status, its report, its
 * messages and the files it leaves or must not leave. Many tests build a small PCL stream from
 * kSetup and Block, store it with WriteFile and call RunView, which hands the arguments to
 * RunViewer inside this process and captures both output streams. Others go through the shell, to
 * get a real TAMBLO.LST or pages from tamblo-book, or to have pngcheck and pdfinfo judge the
 * results. Expected byte offsets count from the start of the stream; those in hand-built streams
 * rest on kSetup being 17 bytes long, so a change to it or to Block moves them.
 */
#include "viewer/viewer_cli.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/pcl_by_hand.h"
#include "support/program_run.h"
#include "support/temp_directory.h"
#include "viewer/pcl_reader.h"

namespace tamblo {
namespace {

using namespace std::string_literals;
using testing::Block;
using testing::kSetup;

// What one run gave back. The two streams are kept apart so that a test can require one of them to
// be empty while it checks the other.
struct Outcome {
  int exit_code;
  std::string out;
  std::string err;
};

// Takes the arguments by value because it adds to them and hands out writable pointers into them;
// the callers' tables of cases are const. RunViewer is called many times in one process, so no
// parsing state may survive from one call to the next.
Outcome RunView(std::vector<std::string> arguments) {
  // This has to come before the pointers are collected: inserting into the vector moves the
  // strings and would leave earlier pointers dangling.
  arguments.insert(arguments.begin(), "tamblo-view");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  std::ostringstream out;
  std::ostringstream err;
  const int exit_code = RunViewer(argv, out, err);
  return {exit_code, out.str(), err.str()};
}

// Replaces what the file held, which the loops that reuse one name rely on. The stream is a
// temporary, so it is flushed and closed before the function returns and the viewer sees the whole
// file. Binary mode and the string's own length keep zero bytes and line ends as given.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Written ::testing::Test in full because inside this namespace plain `testing` means
// tamblo::testing, where Block and the other helpers live.
class ViewerCliTest : public ::testing::Test {
 protected:
  // googletest builds a new fixture object for each test, so this lives as long as one test. The
  // tests use bare relative names and check that certain files do not exist, so leftovers from
  // another test would upset them.
  testing::ScopedTempDirectory directory_;
};

TEST_F(ViewerCliTest, HelpAndVersion) {
  const Outcome help = RunView({"--help"});
  EXPECT_EQ(help.exit_code, kExitDone);
  // rfind with position 0 can match only at the very start, so this asks whether the text begins
  // with the usage line.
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

// No input file is written here, so exit status kExitUsage also shows that the command line is
// judged before a file is opened: a failed open would give kExitFailed.
TEST_F(ViewerCliTest, AWrongCommandLineSaysWhatIsWrong) {
  const std::string try_help = "Try 'tamblo-view --help' for more information.\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The widths 0 and 3297 lie one step outside each end of the range 1 to 3296, the upper end
  // being the page's width in dots. 80px and 2x check that a number followed by other characters
  // is refused, not cut to its digits.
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
      {{"--png=p.png", "--page=0"}, "tamblo-view: invalid page number '0': pages count from 1\n"},
      {{"--png=p.png", "-n", "2x"}, "tamblo-view: invalid page number '2x': pages count from 1\n"},
      {{"--pdf=p.pdf", "--page=2"},
       "tamblo-view: --page picks the page for --png and --preview: give one of them too\n"},
      // An output's name says what it holds.
      {{"--preview=p.jpg"},
       "tamblo-view: 'p.jpg': .jpg is for JPEG files, but --preview writes PNG: end the name in "
       ".png, or give it no extension\n"},
      {{"-p", "page.PDF"},
       "tamblo-view: 'page.PDF': .pdf is for PDF files, but --png writes PNG: end the name in "
       ".png, or give it no extension\n"},
      {{"--pdf=maze.png"},
       "tamblo-view: 'maze.png': .png is for PNG files, but --pdf writes PDF: end the name in "
       ".pdf, or give it no extension\n"},
      {{"--png=maze.pcl"},
       "tamblo-view: 'maze.pcl': .pcl is for PCL files, but --png writes PNG: end the name in "
       ".png, or give it no extension\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const Outcome outcome = RunView(c.arguments);
    EXPECT_EQ(outcome.exit_code, kExitUsage);
    // Equality, not a search: one message and the hint, with nothing before, between or after
    // them.
    EXPECT_EQ(outcome.err, c.message + try_help);
    EXPECT_EQ(outcome.out, "");
  }
}

// With no arguments at all, both defaults are at work: the file name TAMBLO.LST and the report.
TEST_F(ViewerCliTest, ReportsOnTamblosFileByDefault) {
  // The report's figures follow from these two blocks. FF, 00, 01 and 80 hold 8 + 0 + 1 + 1 = 10
  // black dots. The first block covers columns 8 to 31 (three bytes of 8 dots from column 8) and
  // the second starts at column 0, hence columns 0 to 31. Rows 800 to 2014 are 2014 - 800 + 1 =
  // 1215. Byte 22 is kSetup's 17 bytes plus the 5 of the column command, which is where the row
  // command starts.
  const std::string stream =
      std::string(kSetup) + Block(8, 800, "\xFF\x00\x01"s) + Block(0, 2014, "\x80");
  WriteFile("TAMBLO.LST", stream);
  const Outcome outcome = RunView({});
  EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out,
            "file:          TAMBLO.LST\n"
            "size:          " +
                std::to_string(stream.size()) +
                " bytes\n"
                "pages:         1, 3296 x 2550 dots at 300 dpi, landscape (10.99 x 8.50 in)\n"
                "\n"
                "page 1:        " +
                std::to_string(stream.size()) +
                " bytes from byte 0\n"
                "tamblo stream: in tamblo's form, but not its picture: byte 22: row 800 where "
                "tamblo's picture has row 733\n"
                "raster rows:   2\n"
                "black dots:    10\n"
                "picture:       columns 0 to 31, rows 800 to 2014 (32 x 1215 dots)\n");
  EXPECT_EQ(outcome.err, "");
}

TEST_F(ViewerCliTest, ReportsEachPage) {
  // Rows 733 to 2014 make up the whole picture, so this page is reported as tamblo's own; the one
  // below stops at row 900 and has 900 - 733 + 1 = 168 raster rows.
  const std::string first = testing::TamblosRows(733, 2014);
  const std::string second = testing::TamblosRows(733, 900);
  // The literal is split before E because a hex escape takes in as many hex digits as follow, and
  // E is one. The form feed and ESC E between the pages are 3 bytes that count towards neither
  // page, which is why page 2 is expected at first.size() + 3.
  WriteFile("two.lst", first +
                           "\f\x1B"
                           "E" +
                           second);
  const Outcome outcome = RunView({"--info", "two.lst"});
  EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  for (const std::string& line :
       {"pages:         2, each 3296 x 2550 dots at 300 dpi, landscape (10.99 x 8.50 in)\n\n"
        "page 1:        " +
            std::to_string(first.size()) +
            " bytes from byte 0\n"
            "tamblo stream: yes\n",
        "page 2:        " + std::to_string(second.size()) + " bytes from byte " +
            std::to_string(first.size() + 3) + "\ntamblo stream: incomplete, " +
            WithThousands(second.size()) +
            " of 311,312 bytes, ends inside band 2, after row 900\n"
            "raster rows:   168\n"}) {
    EXPECT_NE(outcome.out.find(line), std::string::npos) << line << "\nin\n" << outcome.out;
  }
}

// --page picks the page for the PNG and the preview; the PDF has them all.
// Without --page, a file of several pages gets a word on the page shown.
TEST_F(ViewerCliTest, WritesThePageAskedForAndEveryPageToThePdf) {
  const std::string first = std::string(kSetup) + Block(0, 2014, "\x80");
  const std::string second = std::string(kSetup) + Block(8, 900, "\x01");
  WriteFile("second.lst", second);
  WriteFile("two.lst", first +
                           "\f\x1B"
                           "E" +
                           second);
  // The second page's content as a file of its own gives the reference pictures. This is an ASSERT
  // since the comparisons below mean nothing without them.
  ASSERT_EQ(RunView({"--png=alone.png", "--preview=alone-small.png", "second.lst"}).exit_code,
            kExitDone);
  const Outcome outcome =
      RunView({"--png=p2.png", "--preview=p2-small.png", "--page=2", "--pdf=two.pdf", "two.lst"});
  EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  // Whole files are compared, so the pictures may not depend on the input's name or on where in
  // the file the page stood.
  EXPECT_EQ(testing::ReadFileBytes("p2.png"), testing::ReadFileBytes("alone.png"));
  EXPECT_EQ(testing::ReadFileBytes("p2-small.png"), testing::ReadFileBytes("alone-small.png"));
  const Outcome first_page = RunView({"--png=p1.png", "two.lst"});
  EXPECT_EQ(first_page.exit_code, kExitDone);
  EXPECT_EQ(first_page.err,
            "tamblo-view: two.lst: page 1 of 2 written to p1.png; --page=N picks another\n");
  EXPECT_NE(testing::ReadFileBytes("p1.png"), testing::ReadFileBytes("p2.png"));
  EXPECT_EQ(RunView({"-p", "p1.png", "-s", "s1.png", "two.lst"}).err,
            "tamblo-view: two.lst: page 1 of 2 written to p1.png and s1.png; --page=N picks "
            "another\n");
  EXPECT_EQ(RunView({"--preview=s1.png", "two.lst"}).err,
            "tamblo-view: two.lst: page 1 of 2 written to s1.png; --page=N picks another\n");
  // A PDF alone brings no word on the page shown, as it leaves no page out.
  EXPECT_EQ(RunView({"--pdf=two.pdf", "two.lst"}).err, "");
  EXPECT_NE(testing::RunCommand("pdfinfo two.pdf").output.find("Pages:           2\n"),
            std::string::npos);

  // That page 3 does not exist is known only when the file has been read to its end, after the
  // outputs were created. The PDF does not depend on --page, yet it must not be left behind
  // either.
  const Outcome missing = RunView({"--png=p3.png", "--pdf=p.pdf", "-n", "3", "two.lst"});
  EXPECT_EQ(missing.exit_code, kExitFailed);
  EXPECT_EQ(missing.err, "tamblo-view: two.lst: there is no page 3: the file holds 2 pages\n");
  EXPECT_FALSE(std::filesystem::exists("p3.png"));
  EXPECT_FALSE(std::filesystem::exists("p.pdf"));
}

// What is not drawn is named once per kind; the picture is still written,
// and only --strict makes it a failure.
TEST_F(ViewerCliTest, WarnsOfContentNotDrawn) {
  const std::string setup(kSetup);
  struct Case {
    std::string stream;
    std::string warnings;
  };
  // Text at byte 17 is the first thing after kSetup, and "again" is of the same kind, so it adds
  // no second line. In the last case the vector graphics take bytes 17 to 27, the font command 28
  // to 32, and ESC*c9A starts at 33. ESC&k2G after it gets no line of its own.
  const std::vector<Case> cases = {
      {setup + Block(8, 900, "\x01"), ""},
      {setup + "Hello\r\n" + Block(8, 900, "\x01") + "again",
       "tamblo-view: in.lst: byte 17: text not drawn\n"},
      {setup + "\x1B%1BPD;\x1B%0A\x1B(s3B\x1B*c9A\x1B&k2G",
       "tamblo-view: in.lst: byte 17: HP-GL/2 vector graphics not drawn\n"
       "tamblo-view: in.lst: byte 28: fonts not drawn\n"
       "tamblo-view: in.lst: byte 33: commands not carried out (the first: ESC*c9A)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warnings);
    WriteFile("in.lst", c.stream);
    const Outcome lenient = RunView({"--png=out.png", "in.lst"});
    EXPECT_EQ(lenient.exit_code, kExitDone);
    EXPECT_EQ(lenient.err, c.warnings);
    EXPECT_TRUE(std::filesystem::exists("out.png"));
    const Outcome strict = RunView({"--strict", "--png=strict.png", "in.lst"});
    // --strict changes only the exit status: the warnings are the same and the picture is still
    // written.
    EXPECT_EQ(strict.exit_code, c.warnings.empty() ? kExitDone : kExitFailed);
    EXPECT_EQ(strict.err, c.warnings);
    EXPECT_TRUE(std::filesystem::exists("strict.png"));
  }
}

// The input is never overwritten, whatever name leads to it, and nothing
// is written once that is found.
TEST_F(ViewerCliTest, RefusesToWriteOverTheFileBeingRead) {
  const std::string stream = std::string(kSetup) + Block(8, 900, "\x01");
  WriteFile("same.lst", stream);
  // The link names end in .png and .pdf so that they pass the check on extensions, which would
  // otherwise end the run with kExitUsage before the files are compared.
  std::filesystem::create_symlink("same.lst", "link.png");
  std::filesystem::create_hard_link("same.lst", "hard.pdf");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The second case names the preview first, but the PNG is created first, so the refusal comes
  // before small.png. In the third the input is itself opened through the symbolic link, and
  // page.png is already under way when hard.pdf is refused, so it has to be dropped again.
  const std::vector<Case> cases = {
      {{"--png=same.lst", "same.lst"},
       "tamblo-view: same.lst: is the file being read: give the picture another name\n"},
      {{"--preview=small.png", "--png=link.png", "same.lst"},
       "tamblo-view: link.png: is the file being read: give the picture another name\n"},
      {{"--png=page.png", "--pdf=hard.pdf", "link.png"},
       "tamblo-view: hard.pdf: is the file being read: give the picture another name\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome outcome = RunView(c.arguments);
    EXPECT_EQ(outcome.exit_code, kExitFailed);
    EXPECT_EQ(outcome.err, c.message);
    // Compares content as well as messages: opening the input for writing would already have
    // emptied it.
    EXPECT_EQ(testing::ReadFileBytes("same.lst"), testing::Bytes(stream));
    EXPECT_FALSE(std::filesystem::exists("small.png"));
    EXPECT_FALSE(std::filesystem::exists("page.png"));
  }
}

// ESC E ahead of kSetup is enough to make the stream foreign at byte 0. That is a finding in the
// report and not an error, and a page without raster data is reported in words, as it has no
// columns or rows to give.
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
  // A directory can be opened for reading on Linux and fails only when it is read, so it takes
  // another path than a name that does not exist.
  std::filesystem::create_directory("folder.lst");
  const std::string setup(kSetup);
  WriteFile("text.lst", "Hello\n");
  // The 22 bytes kept are four commands of 5 bytes each and two of the three data bytes. The
  // transfer command therefore starts at 17 + 15 = 32, the offset the message gives.
  WriteFile("cut.lst", setup + Block(0, 9, "\x80\x80\x80").substr(0, 22));
  // The number starts at byte 20, and the reported byte 23 is the second point, where it stops
  // being a number.
  WriteFile("number.lst", setup + "\x1B*p1.5.X");
  // Row 2550 is the first one below the page. The message points to byte 35, the transfer command,
  // and not to the row command before it, so the position is checked when data is to be drawn
  // there.
  WriteFile("below.lst", setup + Block(0, 2550, "\x80"));
  WriteFile("empty.lst", "");
  // The digits take bytes 20 to 29, so byte 30 is the W that ends them. Only 1000 bytes follow,
  // yet the message is about the number and not a truncated transfer: the range is checked before
  // the count is used.
  WriteFile("count.lst", setup + "\x1B*b1000000011W" + std::string(1000, '\x01'));
  WriteFile("maze.pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  // The opening ESC%-12345X is 9 bytes long, so the @PJL line that names the language starts at
  // byte 9.
  WriteFile("job.prn", "\x1B%-12345X@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS-Adobe-3.0\n");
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
      {"maze.pdf", "tamblo-view: maze.pdf: byte 0: a PDF file, not PCL\n"},
      {"job.prn",
       "tamblo-view: job.prn: byte 9: @PJL ENTER LANGUAGE=POSTSCRIPT: the job is in PostScript, "
       "not PCL\n"},
      {"cut.lst",
       "tamblo-view: cut.lst: byte 32: truncated transfer: ESC*b3W announces 3 data bytes, the "
       "file ends after 2\n"},
      {"number.lst", "tamblo-view: number.lst: byte 23: malformed number \"1.5.\"\n"},
      {"count.lst",
       "tamblo-view: count.lst: byte 30: malformed number \"1000000011\": PCL values run from "
       "-32767 to 65535\n"},
      // Known at the first byte, with no need to read on (for ever).
      {"/dev/zero",
       "tamblo-view: /dev/zero: byte 0: not a PCL stream: it begins with byte 0x00, not with "
       "ESC\n"},
      {"below.lst",
       "tamblo-view: below.lst: byte 35: raster row 2550 lies outside the page (rows 0 to 2549)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Outcome outcome = RunView({"--png=out.png", c.file});
    EXPECT_EQ(outcome.exit_code, kExitFailed);
    EXPECT_EQ(outcome.err, c.message);
    EXPECT_EQ(outcome.out, "");
    EXPECT_FALSE(std::filesystem::exists("out.png"));
  }
}

// Gives the value options in both their forms, joined with = and as the next argument.
TEST_F(ViewerCliTest, WritesEveryPictureAskedFor) {
  WriteFile("maze.lst", std::string(kSetup) + Block(8, 100, "\xFF"));
  const Outcome outcome = RunView(
      {"--png=page.png", "--preview", "small.png", "-w", "330", "--pdf=page.pdf", "maze.lst"});
  EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out, "");  // no report unless asked for
  EXPECT_NE(testing::RunCommand("pngcheck page.png").output.find("(3296x2550, 1-bit grayscale"),
            std::string::npos);
  // The height follows from the width in the page's proportions: 330 x 2550 / 3296 is about 255.3,
  // hence 255.
  EXPECT_NE(testing::RunCommand("pngcheck small.png").output.find("(330x255, 8-bit grayscale"),
            std::string::npos);
  EXPECT_NE(testing::RunCommand("pdfinfo page.pdf").output.find("Title:           maze.lst\n"),
            std::string::npos);
}

// The input is good and the folder for the PNG does not exist. The PNG is created first, so its
// failure must stop both the PDF and the report.
TEST_F(ViewerCliTest, AFailedOutputEndsTheRun) {
  WriteFile("TAMBLO.LST", std::string(kSetup));
  const Outcome outcome = RunView({"--png=missing/page.png", "--pdf=page.pdf", "--info"});
  EXPECT_EQ(outcome.exit_code, kExitFailed);
  EXPECT_EQ(outcome.err,
            "tamblo-view: missing/page.png: cannot create: No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists("page.pdf"));
  EXPECT_EQ(outcome.out, "");
}

// An output's own extension in any case, no extension, or one that names no
// format are all names for what it holds.
TEST_F(ViewerCliTest, TakesANameThatDoesNotDenyWhatItHolds) {
  WriteFile("maze.lst", std::string(kSetup) + Block(8, 100, "\xFF"));
  const Outcome outcome =
      RunView({"--png=maze.PNG", "--preview=small", "--pdf=maze.Pdf", "maze.lst"});
  EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  EXPECT_EQ(RunView({"--png=maze.v2", "maze.lst"}).exit_code, kExitDone);
  for (const char* name : {"maze.PNG", "small", "maze.Pdf", "maze.v2"}) {
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  }
}

// A page costs what it holds: ten thousand empty pages (a byte of text and
// a form feed each) are read and reported on at once, not at a scan of the
// whole page bitmap each.
TEST_F(ViewerCliTest, EmptyPagesCostWhatTheyHold) {
  std::string stream =
      "\x1B"
      "E";
  // The reset takes bytes 0 and 1, so page N's single byte of text stands at byte 2N: page 2's at
  // byte 4, for instance. Page 1 counts the reset as well and holds 3 bytes. The last form feed
  // opens no further page, so the count stays at 10000.
  for (int page = 0; page < 10'000; ++page) stream += "x\f";
  WriteFile("empty.lst", stream);
  const auto start = std::chrono::steady_clock::now();
  // Asking for the last page makes the viewer keep the right one to the end of the file. The text
  // is not drawn, but without --strict that does not alter the exit status.
  const Outcome outcome = RunView({"--info", "--png=last.png", "--page=10000", "empty.lst"});
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  EXPECT_NE(outcome.out.find("pages:         10000, each"), std::string::npos);
  // Every page's report, in order, also where the report outgrew memory
  // (the first page holds the reset too).
  std::size_t at = outcome.out.find("\npage 1:        3 bytes from byte 0\n");
  ASSERT_NE(at, std::string::npos);
  for (int page = 2; page <= 10'000; ++page) {
    // The label starts with a newline so that it matches only at the start of a line.
    const std::string label = "\npage " + std::to_string(page) + ":";
    // Pads the label to the report's 15 columns; the + 1 makes up for the newline, which takes no
    // column. "page 2:" is 7 characters, so 8 spaces follow. Each search starts at the previous
    // match, which proves the order and saves going over the whole report for each page.
    at = outcome.out.find(label + std::string(15 - label.size() + 1, ' ') + "1 bytes from byte " +
                              std::to_string(2 * page) + "\n",
                          at);
    ASSERT_NE(at, std::string::npos) << page;
  }
  // Under a tenth of a second here, even under the sanitizers; a full scan
  // of each page took 20 s in the optimised build.
  EXPECT_LT(took.count(), 3.0);
}

// A page sent to a printer as a job, inside its job header and end: the
// header is read past to the page, which reads as the page it was.
TEST_F(ViewerCliTest, ReadsThePageInsideAPrinterJob) {
  const char* tamblo = std::getenv("TAMBLO_BINARY");
  if (tamblo == nullptr) GTEST_SKIP() << "TAMBLO_BINARY is set when run by ctest";
  // tamblo leaves its page in TAMBLO.LST, and what it prints is thrown away. The s suffix makes
  // the first literal a std::string; two plain literals and a pointer could not be joined with +.
  ASSERT_EQ(std::system(("echo abc | '"s + tamblo + "' >/dev/null").c_str()), 0);
  const std::vector<std::uint8_t> bytes = testing::ReadFileBytes("TAMBLO.LST");
  const std::string header =
      "\x1B%-12345X@PJL JOB NAME=\"maze\"\r\n@PJL SET RESOLUTION=300\r\n"
      "@PJL ENTER LANGUAGE=PCL\r\n\x1B"
      "E";
  // The page is closed by ESC E and the job's own end. None of that may count as a second page or
  // as bytes of the first: the report below expects one page of 311312 bytes, starting right after
  // the header with its ESC E.
  WriteFile("job.prn", header + std::string(bytes.begin(), bytes.end()) +
                           "\x1B"
                           "E\x1B%-12345X@PJL EOJ NAME=\"maze\"\r\n\x1B%-12345X");
  const Outcome job = RunView({"--info", "--png=job.png", "job.prn"});
  EXPECT_EQ(job.exit_code, kExitDone) << job.err;
  EXPECT_EQ(job.err, "");
  EXPECT_NE(job.out.find("pages:         1, "), std::string::npos) << job.out;
  EXPECT_NE(job.out.find("page 1:        311312 bytes from byte " + std::to_string(header.size()) +
                         "\ntamblo stream: yes\n"),
            std::string::npos)
      << job.out;
  ASSERT_EQ(RunView({"--png=page.png", "TAMBLO.LST"}).exit_code, kExitDone);
  EXPECT_EQ(testing::ReadFileBytes("job.png"), testing::ReadFileBytes("page.png"));
}

// tamblo-book's pages placed as the program places them are sent in
// tamblo's form, but only a puzzle without its label is a page that tamblo
// writes.
TEST_F(ViewerCliTest, TellsTheBooksPagesFromTamblosOwn) {
  const std::string book = TAMBLO_BOOK_BINARY;
  // The book's pages as the program places them: in its form, not its picture.
  ASSERT_EQ(
      testing::RunCommand("'" + book + "' --layout=program --answers --plan --pcl=set.lst abc")
          .exit_code,
      0);
  ASSERT_EQ(
      testing::RunCommand("'" + book + "' --layout=program -L --answers --plan --pcl=bare.lst abc")
          .exit_code,
      0);
  const std::string other = "tamblo stream: in tamblo's form, but not its picture: byte ";
  // Collects the "tamblo stream:" line of each page in page order, without its newline. The search
  // goes on from at + 1 so that it does not find the same line again.
  const auto verdicts = [](const std::string& report) {
    std::vector<std::string> found;
    for (std::size_t at = report.find("tamblo stream: "); at != std::string::npos;
         at = report.find("tamblo stream: ", at + 1)) {
      found.push_back(report.substr(at, report.find('\n', at) - at));
    }
    return found;
  };
  const std::vector<std::string> set = verdicts(RunView({"set.lst"}).out);
  ASSERT_EQ(set.size(), 3u);
  // With the label, even the puzzle page departs from tamblo's picture: its rows begin at 121 and
  // not at 733.
  for (const std::string& verdict : set) {
    EXPECT_EQ(verdict.rfind(other, 0), 0u) << verdict;
    EXPECT_NE(verdict.find(": row 121 where tamblo's picture has row 733"), std::string::npos)
        << verdict;
  }
  const std::vector<std::string> bare = verdicts(RunView({"bare.lst"}).out);
  // Has to stop the test when it fails, since the lines below index three entries.
  ASSERT_EQ(bare.size(), 3u);
  // The puzzle comes first, and without its label (-L) it is just what tamblo writes. The other
  // two pages still have only the form in common with it.
  EXPECT_EQ(bare[0], "tamblo stream: yes");
  EXPECT_EQ(bare[1].rfind(other, 0), 0u) << bare[1];
  EXPECT_EQ(bare[2].rfind(other, 0), 0u) << bare[2];
}

// The commands the README gives a new user, run as they are typed.
TEST_F(ViewerCliTest, ReadmeCommandsOnARealMaze) {
  const char* tamblo = std::getenv("TAMBLO_BINARY");
  if (tamblo == nullptr) GTEST_SKIP() << "TAMBLO_BINARY is set when run by ctest";
  const std::string view = TAMBLO_VIEW_BINARY;
  ASSERT_EQ(std::system(("echo abc | '"s + tamblo + "' >/dev/null").c_str()), 0);
  // Runs the built program, not RunViewer, so main and the shell take part. The first command
  // names no file and so reads TAMBLO.LST; the second reads standard input through "-", with an
  // option after the operand. Because of &&, a failure of the first is the exit status checked
  // below.
  const testing::CommandResult run = testing::RunCommand(
      "'" + view + "' --png=maze.png --preview=maze-small.png --pdf=maze.pdf 2>&1 && '" + view +
      "' < TAMBLO.LST - --info");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("file:          standard input\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("tamblo stream: yes\n"), std::string::npos) << run.output;
  EXPECT_EQ(testing::RunCommand("pngcheck -q maze.png maze-small.png").exit_code, 0);
  EXPECT_EQ(testing::RunCommand("pdfinfo maze.pdf >/dev/null").exit_code, 0);
}

// A real page, whole, joined to another, and cut short where a killed run
// leaves it: at the end of a band.
TEST_F(ViewerCliTest, TamblosPagesWholeJoinedAndCutShort) {
  const char* tamblo = std::getenv("TAMBLO_BINARY");
  if (tamblo == nullptr) GTEST_SKIP() << "TAMBLO_BINARY is set when run by ctest";
  ASSERT_EQ(std::system(("echo abc | '"s + tamblo + "' >/dev/null").c_str()), 0);
  const std::vector<std::uint8_t> bytes = testing::ReadFileBytes("TAMBLO.LST");
  const std::string page(bytes.begin(), bytes.end());
  // Band 3 starts at row 1276; its first row's commands begin with ESC*p.
  const std::size_t band_3 = page.rfind("\x1B*p", page.find("\x1B*p1276Y") - 1);
  ASSERT_NE(band_3, std::string::npos);
  WriteFile("cut.lst", page.substr(0, band_3));
  // The second page starts after the whole first one and the 3 bytes of form feed and ESC E:
  // 311312 + 3 = 311315, the offset expected below.
  WriteFile("joined.lst", page +
                              "\f\x1B"
                              "E" +
                              page.substr(0, band_3));
  const Outcome cut = RunView({"cut.lst"});
  EXPECT_NE(
      cut.out.find("tamblo stream: incomplete, 130,203 of 311,312 bytes, ends after band 2\n"),
      std::string::npos)
      << cut.out;
  // A page that was cut short is still a page: the run succeeds, and the PDF holds both.
  const Outcome joined = RunView({"--info", "--pdf=joined.pdf", "joined.lst"});
  EXPECT_EQ(joined.exit_code, kExitDone) << joined.err;
  EXPECT_NE(joined.out.find("page 1:        311312 bytes from byte 0\ntamblo stream: yes\n"),
            std::string::npos)
      << joined.out;
  EXPECT_NE(
      joined.out.find("page 2:        130203 bytes from byte 311315\n"
                      "tamblo stream: incomplete, 130,203 of 311,312 bytes, ends after band 2"),
      std::string::npos)
      << joined.out;
  EXPECT_NE(testing::RunCommand("pdfinfo joined.pdf").output.find("Pages:           2\n"),
            std::string::npos);
}

}  // namespace
}  // namespace tamblo
