// tamblo-book run as a user runs it: the outputs it leaves, and every wrong
// command line and unusable file with its message and exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "sheet/index_sheet.h"
#include "sheet/maze_level.h"
#include "sheet/sheet_language.h"
#include "support/known_good.h"
#include "support/known_scenes.h"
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
// kept, standard output goes where `output` (shell words) sends it, dropped
// unless asked.
BookRun RunBook(const std::vector<std::string>& arguments, const std::string& input = "",
                const std::vector<std::string>& environment = {},
                const std::string& output = ">/dev/null") {
  std::ofstream("stdin.txt", std::ios::binary) << input;
  std::string command = "env";
  for (const std::string& variable : environment) command.append(" ").append(Quoted(variable));
  command.append(" ").append(Quoted(TAMBLO_BOOK_BINARY));
  for (const std::string& argument : arguments) command.append(" ").append(Quoted(argument));
  command.append(" <stdin.txt 2>stderr.txt ").append(output);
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

// Everything under the current directory but the runs' own standard input
// and error: each name with what it is, a link's target or a file's bytes
// (by their hash, so that a difference shows briefly).
std::map<std::string, std::string> Tree() {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    const std::string name = entry.path().lexically_normal().string();
    if (name == "stdin.txt" || name == "stderr.txt") continue;
    if (entry.is_symlink()) {
      tree[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      tree[name] = testing::Sha256Of(testing::ReadFileBytes(entry.path()));
    } else {
      tree[name] = entry.is_directory() ? "directory" : "other";
    }
  }
  return tree;
}

// Where a usage error's message goes before the pointer to --help.
std::string UsageError(std::string message) {
  message.append("\nTry 'tamblo-book --help' for more information.\n");
  return message;
}

// tamblo-book started on its own, its standard input `input` and its
// standard error kept in "stderr.txt"; ended by a signal or its own end.
class StartedBook {
 public:
  // `output` is standard output's descriptor, the test's own for -1.
  StartedBook(const std::vector<std::string>& arguments, int input, int output = -1) {
    std::vector<std::string> words = {TAMBLO_BOOK_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    pid_ = ::fork();
    if (pid_ == 0) {
      const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err < 0 || ::dup2(err, STDERR_FILENO) < 0 || ::dup2(input, STDIN_FILENO) < 0 ||
          (output >= 0 && ::dup2(output, STDOUT_FILENO) < 0)) {
        ::_exit(126);
      }
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  StartedBook(const StartedBook&) = delete;
  StartedBook& operator=(const StartedBook&) = delete;
  ~StartedBook() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }

  // How it ended: its exit code, or 128 + the signal that ended it; -1 if
  // it has not ended within `seconds`.
  int End(int seconds) {
    for (int waited = 0; waited < seconds * 100; ++waited) {
      int status = 0;
      struct rusage usage {};
      if (::wait4(pid_, &status, WNOHANG, &usage) == pid_) {
        ended_ = true;
        peak_memory_kib_ = usage.ru_maxrss;
        return testing::ExitCodeOf(status);
      }
      ::usleep(10000);
    }
    return -1;
  }

  // Whether it is still running.
  bool Running() const {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

  // The most memory it held, once it has ended.
  long peak_memory_kib() const { return peak_memory_kib_; }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  long peak_memory_kib_ = 0;
};

// A page's label as the PDF's outline names it: cairo writes it as UTF-16
// in hexadecimal for its middle dot.
std::string OutlineTitle(std::u16string_view label) {
  std::string title = "<FEFF";
  for (const char16_t unit : label) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(unit));
    title.append(hex);
  }
  return title.append(">");
}

// Which of `labels` name a page in the outline of the PDF `name`, in the
// order the PDF holds them.
std::vector<std::u16string> OutlineTitlesIn(const std::string& name,
                                            const std::vector<std::u16string>& labels) {
  const std::vector<std::uint8_t> bytes = testing::ReadFileBytes(name);
  const std::string text(bytes.begin(), bytes.end());
  std::vector<std::pair<std::size_t, std::u16string>> found;
  for (const std::u16string& label : labels) {
    const std::size_t at = text.find(OutlineTitle(label));
    if (at != std::string::npos) found.emplace_back(at, label);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::u16string> titles;
  for (const auto& [at, title] : found) titles.push_back(title);
  return titles;
}

// A word of a PDF page as pdftotext -bbox finds it, in points from the
// page's top left.
struct PdfWord {
  std::string text;
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// The words of each page of the PDF `name`.
std::vector<std::vector<PdfWord>> WordsOfPages(const std::string& name) {
  std::istringstream xml(testing::RunCommand("pdftotext -bbox " + name + " -").output);
  std::vector<std::vector<PdfWord>> pages;
  for (std::string line; std::getline(xml, line);) {
    if (line.find("<page ") != std::string::npos) pages.emplace_back();
    const std::size_t at = line.find("<word ");
    const std::size_t text = line.find('>', at);
    const std::size_t end = line.find("</word>");
    if (at == std::string::npos || text == std::string::npos || end == std::string::npos ||
        pages.empty()) {
      continue;
    }
    PdfWord word;
    if (std::sscanf(line.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                    &word.left, &word.top, &word.right, &word.bottom) != 4) {
      continue;
    }
    word.text = line.substr(text + 1, end - text - 1);
    pages.back().push_back(std::move(word));
  }
  return pages;
}

// The lines of a page read row by row, left to right: the words of one
// height joined by spaces, a line ending where a wide gap follows (two
// captions side by side are two lines), each with where it starts.
std::vector<PdfWord> LinesOf(std::vector<PdfWord> words) {
  std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
    return std::lround(a.top) != std::lround(b.top) ? a.top < b.top : a.left < b.left;
  });
  constexpr double kWideGap = 20;  // points; a space is under 6
  std::vector<PdfWord> lines;
  for (const PdfWord& word : words) {
    if (!lines.empty() && std::abs(lines.back().top - word.top) < 0.5 &&
        word.left - lines.back().right < kWideGap) {
      lines.back().text.append(" ").append(word.text);
      lines.back().right = word.right;
    } else {
      lines.push_back(word);
    }
  }
  return lines;
}

// The labels and captions among a page's lines: "Maze 1 · seed abc".
std::vector<PdfWord> LabelsOf(const std::vector<PdfWord>& words) {
  std::vector<PdfWord> labels;
  for (const PdfWord& line : LinesOf(words)) {
    for (const char* kind : {"Maze ", "Answer ", "Plan maze ", "Plan answer "}) {
      if (line.text.starts_with(kind)) labels.push_back(line);
    }
  }
  return labels;
}

// The labels of every page, page by page, each without its seed when asked
// ("Maze 1 · 8 x 6"), for seeds drawn at random.
std::vector<std::string> LabelTexts(const std::string& pdf, bool without_seed = false) {
  std::vector<std::string> texts;
  for (const std::vector<PdfWord>& page : WordsOfPages(pdf)) {
    for (const PdfWord& label : LabelsOf(page)) {
      std::string text = label.text;
      const std::size_t seed = text.find(" \u00B7 seed ");
      if (without_seed && seed != std::string::npos) {
        const std::size_t next = text.find(" \u00B7 ", seed + 1);
        text.erase(seed, next == std::string::npos ? std::string::npos : next - seed);
      }
      texts.push_back(text);
    }
  }
  return texts;
}

std::size_t CountOf(const std::vector<PdfWord>& words, const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; }));
}

TEST(BookCli, OneSeedWithoutLabelsIsTheProgramsFile) {
  const testing::ScopedTempDirectory directory;
  ASSERT_EQ(RunBook({"--layout=program", "--no-labels", "--pcl=set.lst", "Maze1234"}).status, 0);
  EXPECT_EQ(testing::Sha256Of(testing::ReadFileBytes("set.lst")),
            testing::KnownGood("Maze1234", "TAMBLO.LST").sha256);
  // Nothing else is written: no scratch file, no temporary file.
  EXPECT_EQ(Names(), (std::vector<std::string>{"set.lst", "stderr.txt", "stdin.txt"}));
}

TEST(BookCli, OneSeedWithoutLabelsOfAnotherSizeOrElevationIsThePipelinesPage) {
  const testing::ScopedTempDirectory directory;
  for (const testing::KnownScene& known : testing::kKnownScenes) {
    SCOPED_TRACE(known.option);
    ASSERT_EQ(
        RunBook({"--layout=program", "--no-labels", known.option, "--pcl=set.lst", known.seed})
            .status,
        0);
    EXPECT_EQ(testing::Sha256Of(testing::ReadFileBytes("set.lst")), known.sha256);
  }
}

TEST(BookCli, SizeElevationAndPuzzlesGiveEveryPuzzleWithItsAnswer) {
  const testing::ScopedTempDirectory directory;
  const std::vector<std::string> set = {"--size=12x9", "--elevation=55", "--puzzle=both",
                                        "--answers", "abc"};
  std::vector<std::string> pdf = set;
  pdf.push_back("--pdf=set.pdf");
  ASSERT_EQ(RunBook(pdf).status, 0);
  // A plan is seen from straight above: its label names no elevation.
  const std::u16string of_abc = u" 1 \u00B7 seed abc \u00B7 12 x 9";
  const std::u16string seen_from = u" \u00B7 55\u00B0";
  const std::vector<std::u16string> labels = {u"Maze" + of_abc + seen_from, u"Plan maze" + of_abc,
                                              u"Answer" + of_abc + seen_from,
                                              u"Plan answer" + of_abc};
  EXPECT_EQ(OutlineTitlesIn("set.pdf", labels), labels);
  EXPECT_NE(testing::RunCommand("pdfinfo set.pdf").output.find("Pages:           4\n"),
            std::string::npos);
  // The same pages whatever the number of threads.
  std::vector<std::string> one = set;
  one.insert(one.end(), {"--jobs=1", "--pcl=one.lst"});
  std::vector<std::string> many = set;
  many.insert(many.end(), {"--jobs=4", "--pcl=many.lst"});
  ASSERT_EQ(RunBook(one).status, 0);
  ASSERT_EQ(RunBook(many).status, 0);
  EXPECT_EQ(testing::ReadFileBytes("one.lst"), testing::ReadFileBytes("many.lst"));
}

TEST(BookCli, ALevelChoosesSizeElevationAndPuzzlesUnlessTheyAreGiven) {
  const testing::ScopedTempDirectory directory;
  const std::vector<std::u16string> labels = {
      u"Maze 1 \u00B7 seed abc \u00B7 8 x 6 \u00B7 45\u00B0",
      u"Plan maze 1 \u00B7 seed abc \u00B7 8 x 6",
      u"Maze 1 \u00B7 seed abc \u00B7 8 x 6 \u00B7 60\u00B0",
      u"Maze 1 \u00B7 seed abc \u00B7 10 x 5 \u00B7 40\u00B0", u"Maze 1 \u00B7 seed abc"};
  const auto titles = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--pdf=set.pdf", "abc"});
    EXPECT_EQ(RunBook(arguments).status, 0);
    return OutlineTitlesIn("set.pdf", labels);
  };
  EXPECT_EQ(titles({"--level=easy"}), (std::vector<std::u16string>{labels[0], labels[1]}));
  EXPECT_EQ(titles({"--elevation=60", "--level=easy", "--puzzle=3d"}),
            (std::vector<std::u16string>{labels[2]}));
  EXPECT_EQ(titles({"--level=medium", "--size=10x5"}), (std::vector<std::u16string>{labels[3]}));
  EXPECT_EQ(titles({"--level=hard"}), (std::vector<std::u16string>{labels[4]}));
}

TEST(BookCli, WrongSizesElevationsLevelsAndPuzzlesAreNamed) {
  const testing::ScopedTempDirectory directory;
  const std::string in_form =
      "': give COLUMNSxROWS, two whole numbers joined by an x, as in --size=12x9";
  const std::string in_range = "': a maze has 4 to 64 columns and 3 to 48 rows";
  const std::string degrees = "': give whole degrees from 10 to 80, as in --elevation=45";
  const struct {
    std::string option;
    std::string message;
  } cases[] = {
      {"--size=3x3", "invalid size '3x3" + in_range},
      {"--size=65x48", "invalid size '65x48" + in_range},
      {"--size=64x49", "invalid size '64x49" + in_range},
      {"--size=0x0", "invalid size '0x0" + in_range},
      {"--size=12 x 9", "invalid size '12 x 9" + in_form},
      {"--size=12", "invalid size '12" + in_form},
      {"--size=12x9x2", "invalid size '12x9x2" + in_form},
      {"--size=", "invalid size '" + in_form},
      // Past any count, but numbers all the same.
      {"--size=99999999999999999999x24", "invalid size '99999999999999999999x24" + in_range},
      {"--size=12x-99999999999999999999", "invalid size '12x-99999999999999999999" + in_range},
      {"--elevation=99999999999999999999", "invalid elevation '99999999999999999999" + degrees},
      // What a terminal would take for a command is shown, not sent.
      {"--size=\x1B[2J", "invalid size '\\x1B[2J" + in_form},
      {"--level=\xC2\x9B"
       "31m\x07",
       "invalid level '\\xC2\\x9B31m\\x07': give easy, medium or hard"},
      {"--puzzle=\xFF"
       "d\xC3\xA9",
       "invalid puzzle '\\xFFd\xC3\xA9': give 3d, plan or both"},
      {"--elevation=81", "invalid elevation '81" + degrees},
      {"--elevation=9", "invalid elevation '9" + degrees},
      {"--elevation=-5", "invalid elevation '-5" + degrees},
      {"--elevation=30.5", "invalid elevation '30.5" + degrees},
      {"--level=simple", "invalid level 'simple': give easy, medium or hard"},
      {"--puzzle=2d", "invalid puzzle '2d': give 3d, plan or both"},
  };
  for (const auto& [option, message] : cases) {
    SCOPED_TRACE(option);
    const BookRun run = RunBook({option, "--pdf=x.pdf", "abc"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "tamblo-book: " + message + "\nTry 'tamblo-book --help' for more information.\n");
    EXPECT_FALSE(fs::exists("x.pdf"));
  }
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
      RunBook({"--answers", "--paper=A4", "--pdf=set.pdf", "--png=page-%03d.png", "--seeds=-"},
              "abc\r\nMaze1234\n\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string info = testing::RunCommand("pdfinfo set.pdf").output;
  EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       841.89 x 595.276 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Creator:         tamblo-book\n"), std::string::npos) << info;
  // Each page named in the outline by its label.
  const std::string title = OutlineTitle(u"Answer 2 \u00B7 seed Maze1234");
  const std::vector<std::uint8_t> bytes = testing::ReadFileBytes("set.pdf");
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(title), std::string::npos) << title;
  for (const char* name : {"page-001.png", "page-002.png", "page-003.png", "page-004.png"}) {
    EXPECT_EQ(std::system(("pngcheck -q " + std::string(name) + " >/dev/null").c_str()), 0) << name;
  }
  EXPECT_FALSE(fs::exists("page-005.png"));
}

// How far the black dots of a P4 file (pdftoppm -mono) keep from its sides:
// left, top, right, bottom.
std::array<int, 4> MarginsOfPbm(const std::string& name) {
  const std::vector<std::uint8_t> bytes = testing::ReadFileBytes(name);
  std::istringstream header(std::string(bytes.begin(), bytes.begin() + 32));
  std::string magic;
  int width = 0;
  int height = 0;
  header >> magic >> width >> height;
  const auto data = static_cast<std::size_t>(header.tellg()) + 1;
  const int row_bytes = (width + 7) / 8;
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t byte = bytes[data + static_cast<std::size_t>(y * row_bytes + x / 8)];
      if ((byte & (0x80 >> (x % 8))) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return {left, top, width - 1 - right, height - 1 - bottom};
}

// The class set of the README: 20 mazes on A4 with a title, a name line, the
// answers four to a sheet and the plans. Every page centred within margins
// of 0.4 in, as poppler prints it; every word text; the whole at most 5 MB.
TEST(BookCli, AClassSetIsCentredOnItsPaperSearchableAndSmall) {
  const testing::ScopedTempDirectory directory;
  std::vector<std::string> arguments = {"--paper=a4",           "--title=Mazes for class 3",
                                        "--name-line",          "--answers",
                                        "--answers-per-page=4", "--plan",
                                        "--pdf=class.pdf"};
  for (int seed = 1; seed <= 20; ++seed) arguments.push_back("class" + std::to_string(seed));
  const BookRun run = RunBook(arguments);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_LE(fs::file_size("class.pdf"), 5'000'000u);
  const std::string info = testing::RunCommand("pdfinfo class.pdf").output;
  EXPECT_NE(info.find("Pages:           30\n"), std::string::npos) << info;
  const std::string text = testing::RunCommand("pdftotext class.pdf -").output;
  for (const char* words :
       {"Mazes for class 3", "Name ____", "Date ____", "Maze 3 \u00B7 seed class3", "Answers",
        "Answer 20 \u00B7 seed class20", "Plan answer 7 \u00B7 seed class7", "Start", "Finish"}) {
    EXPECT_NE(text.find(words), std::string::npos) << words;
  }
  const std::string fonts = testing::RunCommand("pdffonts class.pdf").output;
  EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
  // At 75 dpi a dot of the picture is a quarter of a pixel: 0.4 in is 30.
  ASSERT_EQ(testing::RunCommand("pdftoppm -r 75 -mono class.pdf page").exit_code, 0);
  for (int page = 1; page <= 30; ++page) {
    SCOPED_TRACE(page);
    char name[32];
    std::snprintf(name, sizeof name, "page-%02d.pbm", page);
    const auto [left, top, right, bottom] = MarginsOfPbm(name);
    for (const int side : {left, top, right, bottom}) EXPECT_GE(side, 29);
    EXPECT_LE(std::abs(left - right), 2);
    EXPECT_LE(std::abs(top - bottom), 2);
  }
}

// The dots of a PNG as greys, 0 black and 255 white.
std::vector<std::uint8_t> GreysOfPng(const std::string& name) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, name.c_str()) == 0) return {};
  image.format = PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> grey(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr) == 0) return {};
  return grey;
}
// An answer in the PDF is its puzzle's picture, held once, with what the
// answer line changes laid over it: printed, it is the answer page's dots.
TEST(BookCli, AnAnswerInThePdfIsItsPuzzlesPictureWithTheLineOverIt) {
  const testing::ScopedTempDirectory directory;
  ASSERT_EQ(
      RunBook({"--no-labels", "--answers", "--pdf=set.pdf", "--png=p%d.png", "abc", "def"}).status,
      0);
  const std::string images = testing::RunCommand("pdfimages -list set.pdf | tail -n +3").output;
  std::istringstream listing(images);
  std::map<std::string, std::string> object_of_page;  // the first image of each page
  for (std::string line; std::getline(listing, line);) {
    std::istringstream fields(line);
    std::string page, number, type, width, height, colour, components, bits, encoding, interp,
        object;
    fields >> page >> number >> type >> width >> height >> colour >> components >> bits >>
        encoding >> interp >> object;
    object_of_page.try_emplace(page, object);
  }
  EXPECT_EQ(object_of_page["1"], object_of_page["3"]) << images;
  EXPECT_EQ(object_of_page["2"], object_of_page["4"]) << images;
  EXPECT_NE(object_of_page["1"], object_of_page["2"]) << images;
  // Printed by poppler's cairo renderer, which lays images on whole dots
  // (its own renderer, pdftoppm, stretches some by a dot across their
  // width): a line left out or laid wrong changes tens of thousands.
  ASSERT_EQ(testing::RunCommand("pdftocairo -r 300 -png -antialias none -f 3 -l 4 set.pdf page")
                .exit_code,
            0);
  for (const int page : {3, 4}) {
    SCOPED_TRACE(page);
    const std::vector<std::uint8_t> printed = GreysOfPng("page-" + std::to_string(page) + ".png");
    const std::vector<std::uint8_t> drawn = GreysOfPng("p" + std::to_string(page) + ".png");
    ASSERT_EQ(printed.size(), drawn.size());
    std::size_t differ = 0;
    for (std::size_t k = 0; k < printed.size(); ++k) {
      differ += (printed[k] < 128) != (drawn[k] < 128) ? 1u : 0u;
    }
    EXPECT_LT(differ, 100u);
  }
}

// The black dots of a PNG page.
std::size_t BlackDotsOfPng(const std::string& name) {
  const std::vector<std::uint8_t> greys = GreysOfPng(name);
  return static_cast<std::size_t>(
      std::count_if(greys.begin(), greys.end(), [](std::uint8_t grey) { return grey < 128; }));
}

// Weight 1 is the program's page; a wider pen inks the lines that much
// wider, the 3D picture's and not the plan's solid walls.
TEST(BookCli, ALineWeightWidensThePicturesLinesAndOneIsTheProgramsPage) {
  const testing::ScopedTempDirectory directory;
  ASSERT_EQ(RunBook({"--layout=program", "--no-labels", "--line-weight=1", "--pcl=one.lst",
                     "--png=one%d.png", "Maze1234"})
                .status,
            0);
  EXPECT_EQ(testing::Sha256Of(testing::ReadFileBytes("one.lst")),
            testing::KnownGood("Maze1234", "TAMBLO.LST").sha256);
  ASSERT_EQ(RunBook({"--layout=program", "--no-labels", "--line-weight=3", "--png=three%d.png",
                     "Maze1234"})
                .status,
            0);
  const std::size_t one = BlackDotsOfPng("one1.png");
  const std::size_t three = BlackDotsOfPng("three1.png");
  ASSERT_GT(one, 0u);
  EXPECT_GE(static_cast<double>(three), 1.8 * static_cast<double>(one)) << one << " " << three;
  // On a sheet of several answers too, each picture drawn for its cell.
  for (const char* weight : {"--line-weight=1", "--line-weight=4"}) {
    ASSERT_EQ(
        RunBook({weight, "--answers", "--answers-per-page=4", "--png=w%d.png", "a", "b"}).status,
        0);
    fs::rename("w3.png", std::string(weight).substr(14) + ".png");
  }
  EXPECT_GE(static_cast<double>(BlackDotsOfPng("4.png")),
            1.8 * static_cast<double>(BlackDotsOfPng("1.png")));
}

// The pixels of a PNG as red, green and blue, three bytes each.
std::vector<std::uint8_t> ColoursOfPng(const std::string& name) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, name.c_str()) == 0) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return {};
  return rgb;
}

// The pixels that are plainly red, those of a red hue (a line's edges
// blended with the paper or the walls), and those that are neither black,
// white nor a grey between them.
struct Colours {
  std::size_t red = 0;
  std::size_t reddish = 0;
  std::size_t coloured = 0;
};
Colours ColoursIn(const std::vector<std::uint8_t>& rgb) {
  Colours colours;
  for (std::size_t k = 0; k + 2 < rgb.size(); k += 3) {
    const int r = rgb[k], g = rgb[k + 1], b = rgb[k + 2];
    if (std::max({std::abs(r - g), std::abs(g - b), std::abs(r - b)}) > 40) ++colours.coloured;
    if (r > 200 && g < 80 && b < 80) ++colours.red;
    if (r > g + 40 && r > b + 40) ++colours.reddish;
  }
  return colours;
}

// The answer line in its colour, in the PDF as poppler prints it and in
// the PNG; the puzzle and everything else in black; the PCL as it was.
TEST(BookCli, AnAnswerColourPrintsTheLineInItAndNothingElse) {
  const testing::ScopedTempDirectory directory;
  for (const char* puzzle : {"--puzzle=3d", "--puzzle=plan"}) {
    SCOPED_TRACE(puzzle);
    const BookRun run = RunBook({puzzle, "--answer-colour=red", "--answers", "--pdf=red.pdf",
                                 "--png=red%d.png", "--pcl=red.lst", "abc"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(RunBook({puzzle, "--answers", "--pcl=black.lst", "abc"}).status, 0);
    EXPECT_EQ(testing::ReadFileBytes("red.lst"), testing::ReadFileBytes("black.lst"));
    ASSERT_EQ(testing::RunCommand("pdftoppm -r 100 -png red.pdf page").exit_code, 0);
    EXPECT_EQ(ColoursIn(ColoursOfPng("page-1.png")).coloured, 0u);
    EXPECT_EQ(ColoursIn(ColoursOfPng("red1.png")).coloured, 0u);
    // The line is a few thousand pixels at 100 dpi, and more at 300.
    const Colours printed = ColoursIn(ColoursOfPng("page-2.png"));
    EXPECT_GT(printed.red, 2000u);
    EXPECT_EQ(printed.coloured, printed.reddish);
    EXPECT_GT(ColoursIn(ColoursOfPng("red2.png")).red, 20000u);
  }
}

// A book's trim size is the PDF's page, its bleed around it with the boxes
// named, the margins kept from the trim; PCL feeds A5 by its own name.
TEST(BookCli, ABooksPaperIsItsTrimWithTheBleedAround) {
  const testing::ScopedTempDirectory directory;
  ASSERT_EQ(RunBook({"--paper=6x9in", "--pdf=trim.pdf", "abc"}).status, 0);
  const std::string trim = testing::RunCommand("pdfinfo -box trim.pdf").output;
  EXPECT_NE(trim.find("Page size:       432 x 648 pts\n"), std::string::npos) << trim;
  const BookRun bled = RunBook(
      {"--paper=6x9in", "--bleed=0.125in", "--answers", "--title=T", "--pdf=bleed.pdf", "abc"});
  ASSERT_EQ(bled.status, 0) << bled.err;
  // pdfinfo's columns, one space apart.
  std::string boxes;
  for (const char c : testing::RunCommand("pdfinfo -box -l 2 bleed.pdf").output) {
    if (c != ' ' || boxes.empty() || boxes.back() != ' ') boxes.push_back(c);
  }
  for (const char* box :
       {"Page 1 MediaBox: 0.00 0.00 450.00 666.00\n", "Page 1 BleedBox: 0.00 0.00 450.00 666.00\n",
        "Page 1 TrimBox: 9.00 9.00 441.00 657.00\n", "Page 2 TrimBox: 9.00 9.00 441.00 657.00\n"}) {
    EXPECT_NE(boxes.find(box), std::string::npos) << box << "\n" << boxes;
  }
  EXPECT_NE(testing::RunCommand("pdftotext bleed.pdf -").output.find("Answer 1"),
            std::string::npos);
  // At 72 dpi a point is a pixel: 0.4 in from the trim is 28.8 more than 9.
  ASSERT_EQ(testing::RunCommand("pdftoppm -r 72 -mono bleed.pdf page").exit_code, 0);
  for (const char* page : {"page-1.pbm", "page-2.pbm"}) {
    SCOPED_TRACE(page);
    const auto [left, top, right, bottom] = MarginsOfPbm(page);
    for (const int side : {left, top, right, bottom}) EXPECT_GE(side, 9 + 28);
    EXPECT_LE(std::abs(left - right), 2);
  }
  ASSERT_EQ(RunBook({"--paper=A5", "--pcl=a5.lst", "abc"}).status, 0);
  const std::vector<std::uint8_t> pcl = testing::ReadFileBytes("a5.lst");
  EXPECT_NE(std::string(pcl.begin(), pcl.end()).find("\x1B&l25A\x1B&l1O"), std::string::npos);
}

// A plan is vectors, a page in some KB; the letter page's PCL feeds letter.
TEST(BookCli, APlanPageIsSmallAndThePclFeedsItsPaper) {
  const testing::ScopedTempDirectory directory;
  ASSERT_EQ(RunBook({"--puzzle=plan", "--pdf=plan.pdf", "--pcl=plan.lst", "abc"}).status, 0);
  EXPECT_LE(fs::file_size("plan.pdf"), 60'000u);
  const std::string images = testing::RunCommand("pdfimages -list plan.pdf").output;
  EXPECT_EQ(images.find("stencil"), std::string::npos) << images;
  const std::vector<std::uint8_t> stream = testing::ReadFileBytes("plan.lst");
  EXPECT_TRUE(testing::TextOf(stream).starts_with("\x1B&l2A\x1B&l1O\x1B&l0E\x1B*t300R"));
  ASSERT_EQ(
      RunBook({"--puzzle=plan", "--size=10x20", "--paper=A4", "--pcl=tall.lst", "abc"}).status, 0);
  const std::vector<std::uint8_t> tall = testing::ReadFileBytes("tall.lst");
  EXPECT_TRUE(testing::TextOf(tall).starts_with("\x1B&l26A\x1B&l0O\x1B&l0E"));
}

// A set that fails leaves no file under any name, whichever output fails
// and wherever, and what the user's own link leads to keeps its bytes: the
// PNGs cannot be written (a directory missing, before any page is drawn, or
// in the middle of the pages), or the PDF fails once every PNG is written.
TEST(BookCli, AFailedSetLeavesEveryNameAsItWas) {
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const std::vector<std::string> seeds = {"a", "b", "c", "d", "e", "f"};
  for (const Case& c : {
           Case{{"--pdf=set.pdf", "--png=missing/p-%d.png"},
                "tamblo-book: missing/p-1.png: cannot create: No such file or directory\n"},
           Case{{"--pcl=mine.lst", "--png=d%d/x.png"},
                "tamblo-book: d4/x.png: cannot create: No such file or directory\n"},
           Case{{"--pcl=mine.lst", "--png=p%d.png", "--pdf=/dev/full"},
                "tamblo-book: /dev/full: cannot write: No space left on device\n"},
       }) {
    SCOPED_TRACE(c.err);
    const testing::ScopedTempDirectory directory;
    for (const char* present : {"d1", "d2", "d3", "d5", "d6", "keep"})
      fs::create_directory(present);
    std::ofstream("keep/old.lst") << "old";
    fs::create_symlink("keep/old.lst", "mine.lst");
    const std::map<std::string, std::string> before = Tree();
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), seeds.begin(), seeds.end());
    const BookRun run = RunBook(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(Tree(), before);
  }
}

// Outputs claimed by a set are removed whenever it is stopped, and what the
// user's own link leads to keeps its bytes.
TEST(BookCli, AnInterruptedSetLeavesEveryNameAsItWas) {
  const testing::ScopedTempDirectory directory;
  fs::create_directory("keep");
  std::ofstream("keep/old.lst") << "old";
  fs::create_symlink("keep/old.lst", "set.lst");
  const std::map<std::string, std::string> before = Tree();
  // A set far too long to finish, stopped by Ctrl-C once it has begun.
  const int no_input = ::open("/dev/null", O_RDONLY);
  StartedBook book(
      {"--random=3000", "--answers", "--pdf=set.pdf", "--pcl=set.lst", "--png=p%d.png", "--jobs=2"},
      no_input);
  ::close(no_input);
  ::sleep(2);
  ::kill(book.pid(), SIGINT);
  EXPECT_EQ(book.End(60), 128 + SIGINT);
  EXPECT_EQ(Tree(), before);
}

// A page that cannot be drawn ends the set with what failed and tamblo's
// own number and place for it, and leaves no output: here the band rows,
// refused at the first row of the first page, in the middle, and at the
// first row of the second page once the first is done.
// Several puzzles to a sheet: row by row, each with its label, Start and
// Finish; the title and the name line at the top of every puzzle sheet.
TEST(BookCli, PuzzlesShareSheetsRowByRowEachWithItsLabelAndMarks) {
  const testing::ScopedTempDirectory directory;
  std::vector<std::string> plans = {"--puzzle=plan", "--puzzles-per-page=4", "--pdf=plans.pdf"};
  for (int seed = 1; seed <= 8; ++seed) plans.push_back("s" + std::to_string(seed));
  BookRun run = RunBook(plans);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(testing::RunCommand("pdfinfo plans.pdf").output.find("Pages:           2\n"),
            std::string::npos);
  const std::vector<std::vector<PdfWord>> sheets = WordsOfPages("plans.pdf");
  ASSERT_EQ(sheets.size(), 2u);
  for (std::size_t sheet = 0; sheet < 2; ++sheet) {
    SCOPED_TRACE(sheet);
    const std::vector<PdfWord> labels = LabelsOf(sheets[sheet]);
    ASSERT_EQ(labels.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
      const std::string number = std::to_string(sheet * 4 + k + 1);
      EXPECT_EQ(labels[k].text, "Plan maze " + number + " \u00B7 seed s" + number);
    }
    // Two by two: the second beside the first, the third below them.
    EXPECT_NEAR(labels[1].top, labels[0].top, 0.5);
    EXPECT_GT(labels[1].left, labels[0].right);
    EXPECT_GT(labels[2].top, labels[0].top + 100);
    EXPECT_EQ(CountOf(sheets[sheet], "Start"), 4u);
    EXPECT_EQ(CountOf(sheets[sheet], "Finish"), 4u);
  }

  std::vector<std::string> class_set = {
      "--paper=a4", "--title=Mazes for class 3", "--name-line",    "--puzzles-per-page=6",
      "--answers",  "--answers-per-page=6",      "--pdf=class.pdf"};
  for (int seed = 1; seed <= 7; ++seed) class_set.push_back("c" + std::to_string(seed));
  run = RunBook(class_set);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::vector<PdfWord>> pages = WordsOfPages("class.pdf");
  ASSERT_EQ(pages.size(), 4u);
  const std::vector<std::size_t> counts = {6, 1, 6, 1};
  for (std::size_t page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    const std::vector<PdfWord> lines = LinesOf(pages[page]);
    const std::vector<PdfWord> labels = LabelsOf(pages[page]);
    ASSERT_EQ(labels.size(), counts[page]);
    const std::string kind = page < 2 ? "Maze " : "Answer ";
    for (std::size_t k = 0; k < labels.size(); ++k) {
      const std::size_t number = (page % 2) * 6 + k + 1;
      EXPECT_TRUE(labels[k].text.starts_with(kind + std::to_string(number) + " \u00B7 seed c"))
          << labels[k].text;
    }
    EXPECT_EQ(CountOf(pages[page], "Start"), counts[page]);
    // A puzzle sheet opens as a puzzle page does, an answer sheet with its
    // heading; both above every caption.
    if (page < 2) {
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[0].text, "Mazes for class 3");
      EXPECT_TRUE(lines[1].text.starts_with("Name _")) << lines[1].text;
      EXPECT_NE(lines[1].text.find("_ Date _"), std::string::npos) << lines[1].text;
    } else {
      EXPECT_EQ(lines[0].text, "Answers");
    }
    EXPECT_LT(lines[page < 2 ? 1 : 0].top, labels.front().top);
  }
}

// Each maze option applies to the seeds after it, until it is given again;
// the set is numbered through.
TEST(BookCli, MazeOptionsApplyToTheSeedsAfterThem) {
  const testing::ScopedTempDirectory directory;
  BookRun run = RunBook({"--size=8x6", "a", "b", "--size=16x12", "c", "--pdf=mix.pdf"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(LabelTexts("mix.pdf"),
            (std::vector<std::string>{"Maze 1 \u00B7 seed a \u00B7 8 x 6",
                                      "Maze 2 \u00B7 seed b \u00B7 8 x 6",
                                      "Maze 3 \u00B7 seed c \u00B7 16 x 12"}));

  // A graded book in one run: the puzzles of each level in turn, then the
  // answers likewise, numbered 1 to 30 through the levels.
  run = RunBook({"--level=easy", "--random=10", "--level=medium", "--random=10", "--level=hard",
                 "--random=10", "--answers", "--pdf=book.pdf"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> graded;
  const auto add = [&](const std::string& kind, int first, int last, const std::string& of) {
    for (int n = first; n <= last; ++n) graded.push_back(kind + " " + std::to_string(n) + of);
  };
  const std::string easy = " \u00B7 8 x 6 \u00B7 45\u00B0";
  const std::string medium = " \u00B7 16 x 12 \u00B7 40\u00B0";
  add("Maze", 1, 10, easy);
  add("Plan maze", 1, 10, " \u00B7 8 x 6");
  add("Maze", 11, 20, medium);
  add("Maze", 21, 30, "");
  add("Answer", 1, 10, easy);
  add("Plan answer", 1, 10, " \u00B7 8 x 6");
  add("Answer", 11, 20, medium);
  add("Answer", 21, 30, "");
  EXPECT_EQ(LabelTexts("book.pdf", true), graded);

  // The seeds between two maze options are one group: the seed file's
  // after the arguments, as in a set of one group, and the groups in turn.
  run = RunBook(
      {"--level=easy", "--puzzle=3d", "e", "--seeds=-", "--puzzle=plan", "x", "--pdf=groups.pdf"},
      "f1\nf2\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(LabelTexts("groups.pdf", true),
            (std::vector<std::string>{"Maze 1" + easy, "Maze 2" + easy, "Maze 3" + easy,
                                      "Plan maze 4 \u00B7 8 x 6"}));
  EXPECT_EQ(LabelTexts("groups.pdf")[1], "Maze 2 \u00B7 seed f1" + easy);
}

// With a key, the answers and plans go there and the puzzles to the other
// outputs: the two are the set without a key, cut in two.
TEST(BookCli, AKeyTakesTheAnswersAndPlansAndTheOtherOutputsThePuzzles) {
  const testing::ScopedTempDirectory directory;
  const std::vector<std::string> set = {"--puzzle=both", "--answers", "a", "b"};
  const auto run = [&](std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    const BookRun book = RunBook(arguments);
    EXPECT_EQ(book.status, 0) << book.err;
  };
  run(set, {"--pcl=all.lst"});
  run(set, {"--pcl=puzzles.lst", "--key=key.lst"});
  run({"--puzzle=both", "a", "b"}, {"--pcl=alone.lst"});
  const std::vector<std::uint8_t> puzzles = testing::ReadFileBytes("puzzles.lst");
  EXPECT_EQ(puzzles, testing::ReadFileBytes("alone.lst"));
  std::vector<std::uint8_t> joined = puzzles;
  for (const char c : std::string("\x0C\x1B"
                                  "E")) {
    joined.push_back(static_cast<std::uint8_t>(c));
  }
  const std::vector<std::uint8_t> key = testing::ReadFileBytes("key.lst");
  joined.insert(joined.end(), key.begin(), key.end());
  EXPECT_EQ(joined, testing::ReadFileBytes("all.lst"));

  run(set, {"--pdf=set.pdf", "--key=key.pdf"});
  EXPECT_EQ(LabelTexts("set.pdf"),
            (std::vector<std::string>{"Maze 1 \u00B7 seed a", "Maze 2 \u00B7 seed b",
                                      "Plan maze 1 \u00B7 seed a", "Plan maze 2 \u00B7 seed b"}));
  EXPECT_EQ(
      LabelTexts("key.pdf"),
      (std::vector<std::string>{"Answer 1 \u00B7 seed a", "Answer 2 \u00B7 seed b",
                                "Plan answer 1 \u00B7 seed a", "Plan answer 2 \u00B7 seed b"}));
  // A key of PNGs numbers its own pages; the plans go there with --plan.
  run({"--plan", "--order=interleaved", "a", "b"}, {"--pdf=i.pdf", "--key=k-%d.png"});
  EXPECT_EQ(LabelTexts("i.pdf"),
            (std::vector<std::string>{"Maze 1 \u00B7 seed a", "Maze 2 \u00B7 seed b"}));
  for (const char* name : {"k-1.png", "k-2.png"}) {
    EXPECT_EQ(std::system(("pngcheck -q " + std::string(name) + " >/dev/null").c_str()), 0) << name;
  }
  EXPECT_FALSE(fs::exists("k-3.png"));
}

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
    const BookRun run =
        RunBook({"--jobs=1", "--layout=program", "--no-labels", "--pcl=set.lst", "abc", "def"}, "",
                testing::FaultEnvironment(rule));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "tamblo-book: not enough memory for the band rows (run-time error 203 at "
              "0004:0007)\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"stderr.txt", "stdin.txt"}));
  }
  // Both pages take exactly those rows: a refusal past them is never met.
  const BookRun run =
      RunBook({"--jobs=1", "--layout=program", "--no-labels", "--pcl=set.lst", "abc", "def"}, "",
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
  const BookRun run =
      RunBook({"--jobs=1", "--layout=program", "--no-labels", "--pdf=set.pdf", "abc"}, "",
              testing::FaultEnvironment("malloc:412:640:ENOMEM"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string images = testing::RunCommand("pdfimages -list set.pdf").output;
  EXPECT_NE(images.find("stencil  3296  2550  -       1   1  image"), std::string::npos) << images;
}

// A thread the system will not make (a limit on processes or memory) leaves
// the set to the threads it made; with none at all the set ends with the
// system's reason and leaves no output.
TEST(BookCli, AThreadTheSystemWillNotMakeMeansFewerThreadsOrAMessage) {
  const testing::ScopedTempDirectory directory;
  const std::vector<std::string> set = {"--jobs=3", "--no-labels", "--pcl=set.lst", "a", "b", "c"};
  const BookRun none = RunBook(set, "", testing::FaultEnvironment("thread:-:1:EAGAIN"));
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err,
            "tamblo-book: cannot start a thread to draw the pages: Resource temporarily "
            "unavailable\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"stderr.txt", "stdin.txt"}));
  const BookRun fewer = RunBook(set, "", testing::FaultEnvironment("thread:-:2:EAGAIN"));
  EXPECT_EQ(fewer.status, 0) << fewer.err;
  const std::vector<std::uint8_t> drawn = testing::ReadFileBytes("set.lst");
  ASSERT_EQ(RunBook({"--jobs=1", "--no-labels", "--pcl=one.lst", "a", "b", "c"}).status, 0);
  EXPECT_EQ(drawn, testing::ReadFileBytes("one.lst"));
}

// However little memory the process may take, a set draws or ends with a
// message and exit status 1, its temporary files removed: never a signal,
// wherever the lack strikes (the face of the labels, the threads, the pages
// in flight, the outputs).
TEST(BookCli, AMemoryLimitEndsTheSetWithAMessageOrNotAtAll) {
  if (!testing::AllocationsInjectable()) {
    GTEST_SKIP() << "under AddressSanitizer its shadow memory takes any such limit; the plain "
                    "build runs this test";
  }
  const testing::ScopedTempDirectory directory;
  const std::string book = Quoted(TAMBLO_BOOK_BINARY);
  const auto within = [&](int megabytes, const std::string& words) {
    return testing::RunCommand("(ulimit -v " + std::to_string(megabytes * 1024) + "; " + book +
                               " " + words + ") 2>&1 >/dev/null; echo $?")
        .output;
  };
  // Below what the system's loader needs to map the program and its
  // libraries, the program never starts: the limits begin where it does.
  int least = 10;
  while (least < 100 && within(least, "--version") != "0\n") ++least;
  for (const std::string set :
       {"--pcl=o.lst abc", "--size=64x48 --answers --plan --pdf=o.pdf a b",
        "--size=64x48 --answers --answers-per-page=9 --title=Hello --png=p%d.png a b c"}) {
    for (int megabytes = least; megabytes <= least + 80; megabytes += 10) {
      SCOPED_TRACE(set + " within " + std::to_string(megabytes) + " MB");
      const std::string said = within(megabytes, set);
      EXPECT_TRUE(said == "0\n" || (said.starts_with("tamblo-book: ") && said.ends_with("\n1\n")))
          << said;
      for (const std::string& name : Names()) {
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name << " left behind";
      }
    }
  }
}

// A file-size limit (ulimit -f) is an output that cannot be written: the set
// ends naming it, with nothing left under any name, never by SIGXFSZ.
TEST(BookCli, AFileSizeLimitEndsTheSetNamingTheOutput) {
  const testing::ScopedTempDirectory directory;
  const std::string book = Quoted(TAMBLO_BOOK_BINARY) + " --random=10 ";
  for (const std::string output : {"--pdf=set.pdf", "--pcl=set.lst", "--png=p%d.png"}) {
    SCOPED_TRACE(output);
    const std::string said =
        testing::RunCommand("(ulimit -f 100; " + book + output + ") 2>&1; echo $?").output;
    const std::string name = output == "--pdf=set.pdf"   ? "set.pdf"
                             : output == "--pcl=set.lst" ? "set.lst"
                                                         : "p";
    EXPECT_TRUE(said.starts_with("tamblo-book: " + name)) << said;
    EXPECT_TRUE(said.ends_with(": cannot write: File too large\n1\n")) << said;
    EXPECT_EQ(Names(), (std::vector<std::string>{})) << said;
  }
}

// What tamblo-book has written to "stderr.txt" so far (nothing before the
// child has made it).
std::string ErrorsSoFar() {
  std::ostringstream err;
  err << std::ifstream("stderr.txt").rdbuf();
  return err.str();
}

// Waits until `book` has written `text` to standard error, or has ended;
// whether it has written it. A book that neither writes it nor ends within
// minutes fails the test rather than hanging it.
bool WaitForError(const StartedBook& book, const std::string& text) {
  for (int waited = 0; waited < 30000 && book.Running(); ++waited) {
    if (ErrorsSoFar().find(text) != std::string::npos) return true;
    ::usleep(10000);
  }
  return ErrorsSoFar().find(text) != std::string::npos;
}

// A set takes its turn on its outputs' directory as tamblo's runs do: while
// another set of the user's holds the lock beside the outputs, it says so
// and waits, having made nothing, then writes once the other is done; a stop
// ends the wait with nothing left.
TEST(BookCli, ASetWaitsForAnotherWritingItsOutputs) {
  const testing::ScopedTempDirectory directory;
  fs::create_directory("out");
  std::ofstream("out/same.pdf") << "the earlier set";
  const std::string lock = "out/.tamblo-book." + std::to_string(::geteuid()) + ".lock";
  // The PCL stream is the first output named in that directory.
  const std::string waiting = "tamblo-book: waiting for another tamblo-book writing out/same.lst\n";
  for (const bool stopped : {true, false}) {
    SCOPED_TRACE(stopped ? "stopped while it waits" : "waits its turn");
    fs::remove("stderr.txt");  // what the last book said is not this one's
    const int other = ::open(lock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    const int no_input = ::open("/dev/null", O_RDONLY);
    StartedBook book({"--pdf=out/same.pdf", "--pcl=out/same.lst", "--png=p%d.png", "abc"},
                     no_input);
    ::close(no_input);
    ASSERT_TRUE(WaitForError(book, waiting)) << ErrorsSoFar();
    EXPECT_TRUE(book.Running());
    // Nothing made while it waits: only the lock and the earlier set.
    std::vector<std::string> in_out;
    for (const auto& entry : fs::directory_iterator("out")) in_out.push_back(entry.path());
    std::sort(in_out.begin(), in_out.end());
    EXPECT_EQ(in_out, (std::vector<std::string>{lock, "out/same.pdf"}));
    if (stopped) {
      ::kill(book.pid(), SIGINT);
      EXPECT_EQ(book.End(60), 128 + SIGINT);
      EXPECT_EQ(ErrorsSoFar(), waiting);
      EXPECT_EQ(testing::TextOf(testing::ReadFileBytes("out/same.pdf")), "the earlier set");
    } else {
      // The other set ends as a set does: its lock file erased, then let go.
      ASSERT_EQ(::unlink(lock.c_str()), 0);
      ::close(other);
      EXPECT_EQ(book.End(120), 0) << ErrorsSoFar();
      EXPECT_EQ(ErrorsSoFar(), waiting);
      EXPECT_TRUE(fs::exists("out/same.lst"));
      EXPECT_FALSE(fs::exists(lock));
    }
    if (stopped) ::close(other);
    ::unlink(lock.c_str());
  }
}

// A lock file that cannot be made (a directory under its name) ends the set
// naming it, before anything is made.
TEST(BookCli, ALockThatCannotBeTakenEndsTheSetNamingIt) {
  const testing::ScopedTempDirectory directory;
  const std::string lock = ".tamblo-book." + std::to_string(::geteuid()) + ".lock";
  fs::create_directory(lock);
  const BookRun run = RunBook({"--pdf=set.pdf", "abc"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tamblo-book: " + lock + ": cannot lock: Permission denied\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{lock, "stderr.txt", "stdin.txt"}));
}

// Sets started together on the same outputs leave a PDF and a PCL stream of
// one set, whichever it is.
TEST(BookCli, SetsWritingTheSameOutputsAtOnceLeaveThemAllOfOneSet) {
  const testing::ScopedTempDirectory directory;
  constexpr int kSets = 6;
  std::vector<std::unique_ptr<StartedBook>> books;
  for (int k = 0; k < kSets; ++k) {
    const int no_input = ::open("/dev/null", O_RDONLY);
    books.push_back(std::make_unique<StartedBook>(
        std::vector<std::string>{"--jobs=2", "--no-labels", "--layout=program", "--pdf=same.pdf",
                                 "--pcl=same.lst", std::string("s").append(std::to_string(k)), "t"},
        no_input));
    ::close(no_input);
  }
  for (const std::unique_ptr<StartedBook>& book : books) EXPECT_EQ(book->End(300), 0);
  const std::vector<std::uint8_t> pcl = testing::ReadFileBytes("same.lst");
  int from = -1;
  for (int k = 0; k < kSets && from < 0; ++k) {
    const std::string seed = std::string("s").append(std::to_string(k));
    ASSERT_EQ(
        RunBook({"--no-labels", "--layout=program", "--pdf=one.pdf", "--pcl=one.lst", seed, "t"})
            .status,
        0);
    if (testing::ReadFileBytes("one.lst") == pcl) from = k;
  }
  ASSERT_GE(from, 0) << "the PCL stream is of no one set";
  // The PDF of that very set: its pictures are the set's (the document's
  // date aside, which differs between runs).
  const std::string images_of_set = testing::RunCommand("pdfimages -list same.pdf").output;
  EXPECT_EQ(images_of_set, testing::RunCommand("pdfimages -list one.pdf").output);
  EXPECT_EQ(testing::RunCommand("pdftoppm -r 20 -gray same.pdf | sha256sum").output,
            testing::RunCommand("pdftoppm -r 20 -gray one.pdf | sha256sum").output);
}

// A PNG set over a longer one replaces its own pages and names the earlier
// set's pages it leaves; with --strict it draws nothing.
TEST(BookCli, APngSetNamesTheEarlierPagesItLeaves) {
  const testing::ScopedTempDirectory directory;
  ASSERT_EQ(RunBook({"--png=p%02d.png", "a", "b", "c", "d", "e", "f"}).status, 0);
  const std::vector<std::uint8_t> sixth = testing::ReadFileBytes("p06.png");
  const BookRun run = RunBook({"--png=p%02d.png", "x", "y"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "tamblo-book: warning: --png=p%02d.png: p03.png to p06.png are left from an earlier "
            "set, after 2 pages of this one\n");
  EXPECT_EQ(testing::ReadFileBytes("p06.png"), sixth);
  const BookRun strict = RunBook({"--strict", "--png=p%02d.png", "x", "y", "z", "w", "v"});
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.err,
            "tamblo-book: --png=p%02d.png: p06.png is left from an earlier set, after 5 pages of "
            "this one (--strict)\n");
  EXPECT_EQ(RunBook({"--png=p%02d.png", "a", "b", "c", "d", "e", "f", "g"}).err, "");
}

TEST(BookCli, RandomSeedsAreNewEachRun) {
  const testing::ScopedTempDirectory directory;
  ASSERT_EQ(RunBook({"--random=2", "--no-labels", "--pcl=a.lst"}).status, 0);
  ASSERT_EQ(RunBook({"--random=2", "--no-labels", "--pcl=b.lst"}).status, 0);
  EXPECT_NE(testing::ReadFileBytes("a.lst"), testing::ReadFileBytes("b.lst"));
}

// A word of a PDF page as poppler finds it, and where: in points from the
// page's top left.
struct PdfPage {
  double width = 0;
  double height = 0;
  std::vector<PdfWord> words;
};

double AttributeOf(const std::string& line, const std::string& name) {
  const std::size_t at = line.find(name + "=\"");
  return at == std::string::npos ? -1 : std::stod(line.substr(at + name.size() + 2));
}

// Every page of the PDF `name` with its words, by pdftotext -bbox.
std::vector<PdfPage> PdfPagesOf(const std::string& name) {
  const std::string listing = testing::RunCommand("pdftotext -bbox " + name + " -").output;
  std::vector<PdfPage> pages;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("<page ") != std::string::npos) {
      pages.push_back({AttributeOf(line, "width"), AttributeOf(line, "height"), {}});
    } else if (const std::size_t at = line.find("<word ");
               at != std::string::npos && !pages.empty()) {
      const std::size_t begin = line.find('>', at) + 1;
      const std::size_t end = line.find("</word>", begin);
      pages.back().words.push_back({line.substr(begin, end - begin), AttributeOf(line, "xMin"),
                                    AttributeOf(line, "yMin"), AttributeOf(line, "xMax"),
                                    AttributeOf(line, "yMax")});
    }
  }
  return pages;
}

// The words of a page's line that holds `word`, left to right, joined by
// spaces; empty when no word of the page is `word`.
std::string LineOf(const PdfPage& page, const std::string& word) {
  const auto found = std::ranges::find(page.words, word, &PdfWord::text);
  if (found == page.words.end()) return {};
  std::vector<PdfWord> line;
  for (const PdfWord& other : page.words) {
    if (std::abs(other.bottom - found->bottom) < 2) line.push_back(other);
  }
  std::ranges::sort(line, {}, &PdfWord::left);
  std::string text;
  for (const PdfWord& other : line) text += (text.empty() ? "" : " ") + other.text;
  return text;
}

const PdfWord* WordIn(const PdfPage& page, const std::string& text) {
  const auto found = std::ranges::find(page.words, text, &PdfWord::text);
  return found == page.words.end() ? nullptr : &*found;
}

// A worksheet for pupils: the instructions under the title, the label from
// a template without the seed, blanks of at least 2 in to write on; an
// empty template leaves the label out but keeps Start and Finish.
TEST(BookCli, AWorksheetPrintsItsInstructionsAndItsLabelAndNotTheSeed) {
  const testing::ScopedTempDirectory directory;
  for (const std::string label : {"Puzzle {n}", ""}) {
    SCOPED_TRACE(label);
    const BookRun run = RunBook(
        {"--title=Mazes for class 3", "--instructions=Find the way out, then colour it.",
         "--name-line", "--label=" + label, "--answers", "--pdf=sheet.pdf", "qzx7k", "wv3pj"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<PdfPage> pages = PdfPagesOf("sheet.pdf");
    ASSERT_EQ(pages.size(), 4u);
    for (int k = 0; k < 2; ++k) {
      const PdfPage& puzzle = pages[static_cast<std::size_t>(k)];
      EXPECT_EQ(LineOf(puzzle, "Find"), "Find the way out, then colour it.");
      EXPECT_EQ(LineOf(puzzle, "Puzzle"), label.empty() ? "" : "Puzzle " + std::to_string(k + 1));
      EXPECT_EQ(LineOf(puzzle, "Maze"), "");
      EXPECT_NE(WordIn(puzzle, "Start"), nullptr);
      EXPECT_NE(WordIn(puzzle, "Finish"), nullptr);
      for (const PdfWord& word : puzzle.words) {
        EXPECT_EQ(word.text.find("qzx7k"), std::string::npos);
        EXPECT_EQ(word.text.find("wv3pj"), std::string::npos);
        EXPECT_NE(word.text, "seed");
      }
      const PdfWord* name = WordIn(puzzle, "Name");
      const PdfWord* date = WordIn(puzzle, "Date");
      ASSERT_TRUE(name != nullptr && date != nullptr);
      EXPECT_GE(date->left - name->right, 144.0);  // 2 in
    }
    // The answers keep the seed, for whoever checks them.
    EXPECT_EQ(LineOf(pages[3], "Answer"), "Answer 2 \u00B7 seed wv3pj");
  }
}

// In another language no word of the book is English, on any kind of page.
TEST(BookCli, AnotherLanguagePrintsNoneOfTheEnglishWords) {
  const testing::ScopedTempDirectory directory;
  const BookRun run = RunBook({"--language=ES", "--title=Laberintos", "--name-line", "--answers",
                               "--answers-per-page=2", "--plan", "--puzzle=both", "--size=8x6",
                               "--page-numbers", "--index", "--pdf=es.pdf", "abc", "xyz", "qrs"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> words;
  for (const PdfPage& page : PdfPagesOf("es.pdf")) {
    for (const PdfWord& word : page.words) words.insert(word.text);
  }
  for (const char* english : {"Start", "Finish", "Name", "Date", "Answers", "Answer", "Maze",
                              "Plan", "plan", "seed", "Page", "of", "Index", "Size", "View"}) {
    EXPECT_FALSE(words.contains(english)) << english;
  }
  for (const char* spanish : {"Salida", "Llegada", "Nombre", "Fecha", "Soluciones", "Laberinto",
                              "semilla", "P\u00E1gina", "\u00CDndice"}) {
    EXPECT_TRUE(words.contains(spanish)) << spanish;
  }
}

// Every page's number at its foot, below everything else on it, centred,
// on every kind of page and paper.
TEST(BookCli, EveryPageHasItsNumberAtItsFoot) {
  const testing::ScopedTempDirectory directory;
  for (const std::string paper : {"letter", "a4"}) {
    SCOPED_TRACE(paper);
    const BookRun run = RunBook({"--paper=" + paper, "--page-numbers", "--title=T", "--puzzle=both",
                                 "--answers", "--answers-per-page=4", "--plan", "--size=10x14",
                                 "--index", "--pdf=n.pdf", "a", "b", "c", "d", "e"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<PdfPage> pages = PdfPagesOf("n.pdf");
    // 10 puzzles, 2 sheets of answers and 2 of plan answers, the index.
    ASSERT_EQ(pages.size(), 15u);
    const std::string count = std::to_string(pages.size());
    for (std::size_t k = 0; k < pages.size(); ++k) {
      SCOPED_TRACE(k + 1);
      const PdfPage& page = pages[k];
      const std::string foot = "Page " + std::to_string(k + 1) + " of " + count;
      ASSERT_EQ(LineOf(page, "Page"), foot);
      const PdfWord& first = *WordIn(page, "Page");
      for (const PdfWord& word : page.words) {
        if (std::abs(word.bottom - first.bottom) < 2) continue;
        EXPECT_LT(word.bottom, first.top) << word.text;
      }
      // Within the margin of 0.4 in, and no more than a line above it.
      EXPECT_LE(first.bottom, page.height - 28.8);
      EXPECT_GT(first.bottom, page.height - 28.8 - 20);
      const PdfWord& last = *std::ranges::max_element(page.words, {}, [&](const PdfWord& word) {
        return std::abs(word.bottom - first.bottom) < 2 ? word.right : 0.0;
      });
      EXPECT_NEAR((first.left + last.right) / 2, page.width / 2, 2.0);
    }
  }
  // An answer key printed apart counts its own pages, as the puzzles do.
  const BookRun keyed =
      RunBook({"--page-numbers", "--answers", "--key=key.pdf", "--pdf=p.pdf", "a", "b", "c"});
  ASSERT_EQ(keyed.status, 0) << keyed.err;
  for (const std::string file : {"p.pdf", "key.pdf"}) {
    const std::vector<PdfPage> pages = PdfPagesOf(file);
    ASSERT_EQ(pages.size(), 3u) << file;
    for (std::size_t k = 0; k < pages.size(); ++k) {
      EXPECT_EQ(LineOf(pages[k], "Page"), "Page " + std::to_string(k + 1) + " of 3") << file;
    }
  }
}

// The index names every maze, in order, with its seed, size, view and the
// figures the sheet library measures for it, on as many pages as it takes.
TEST(BookCli, TheIndexNamesEverySeedWithItsFigures) {
  const testing::ScopedTempDirectory directory;
  std::vector<std::string> arguments = {"--level=easy", "--index", "--pdf=index.pdf"};
  std::vector<std::string> seeds;
  for (int k = 1; k <= 60; ++k) seeds.push_back("ix" + std::to_string(k));
  arguments.insert(arguments.end(), seeds.begin(), seeds.end());
  const BookRun run = RunBook(arguments);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<PdfPage> pages = PdfPagesOf("index.pdf");
  // Each seed's 3D puzzle and its plan, then the index.
  ASSERT_GT(pages.size(), 2 * seeds.size() + 1);
  const std::span<const PdfPage> index = std::span(pages).subspan(2 * seeds.size());
  const MazeLevel easy = *LevelNamed("easy");
  std::size_t page = 0;
  for (std::size_t k = 0; k < seeds.size(); ++k) {
    SCOPED_TRACE(seeds[k]);
    while (page < index.size() && WordIn(index[page], seeds[k]) == nullptr) ++page;
    ASSERT_LT(page, index.size());
    const IndexEntry entry = {static_cast<int>(k + 1), seeds[k], easy.scene, easy.puzzles};
    const std::vector<std::string> cells =
        IndexLine(entry, FiguresOf(seeds[k], easy.scene), WordsOf(Language::kEnglish));
    std::string line;
    for (const std::string& cell : cells) line += (line.empty() ? "" : " ") + cell;
    EXPECT_EQ(LineOf(index[page], seeds[k]), line);
  }
  EXPECT_EQ(LineOf(index.front(), "Length"),
            "Maze Seed Size View Length Turns Dead ends Hidden Difficulty");
}

// Every wrong command line and unusable seed file gets its message and exit
// status, and nothing is written.
// 800 characters of words, as a title no sheet prints legibly.
std::string LongTitle() {
  std::string title;
  while (title.size() < 800) title += "Mazes for class " + std::to_string(title.size()) + " ";
  return title.substr(0, 800);
}

TEST(BookCli, WrongInputIsNamedWithItsExitStatus) {
  const testing::ScopedTempDirectory directory;
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--pdf=x.pdf"},
       2,
       UsageError("tamblo-book: no seeds: give SEED arguments, --seeds=FILE or --random=N")},
      {{"abc"},
       2,
       UsageError("tamblo-book: no output: give --pcl=OUT, --pdf=OUT or --png=PATTERN")},
      {{"--frobnicate", "abc"}, 2, UsageError("tamblo-book: unrecognised option '--frobnicate'")},
      {{"abc", "--pdf"}, 2, UsageError("tamblo-book: option '--pdf' needs a value")},
      // The option after --random taken for its value, as getopt does.
      {{"--random", "--pdf=x.pdf"},
       2,
       UsageError("tamblo-book: --random needs a number, as in --random=30")},
      {{"--random=0", "--pdf=x.pdf"},
       2,
       UsageError("tamblo-book: --random needs a number from 1 to 100000, as in --random=30")},
      {{"--random=99999999999", "--pdf=x.pdf"},
       2,
       UsageError("tamblo-book: --random needs a number from 1 to 100000, as in --random=30")},
      {{"--random=99999", "--pdf=x.pdf", "a", "b"},
       2,
       UsageError("tamblo-book: too many seeds: the SEED arguments (2) and --random=99999 make "
                  "100001; a set holds at most 100000")},
      {{"--jobs=2x", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --jobs needs a number, as in --jobs=4")},
      {{"--jobs=1025", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --jobs needs a number from 1 to 1024, as in --jobs=4")},
      {{"--order=random", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: invalid page order 'random': give puzzles-first or interleaved")},
      {{"--paper=a3", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: invalid paper 'a3': give letter, a4, a5 or a size WIDTHxHEIGHT in "
                  "in or mm, as in --paper=6x9in or --paper=210x210mm")},
      {{"--paper=6x9", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: invalid paper '6x9': give letter, a4, a5 or a size WIDTHxHEIGHT in "
                  "in or mm, as in --paper=6x9in or --paper=210x210mm")},
      {{"--paper=297x420mm", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: invalid paper '297x420mm': each side of the paper is 3 in to 11.7 "
                  "in (76.2 mm to 297 mm)")},
      {{"--paper=6x9in", "--pcl=x.lst", "abc"},
       2,
       UsageError("tamblo-book: --paper=6x9in is no paper PCL names: give letter, a4 or a5 for "
                  "--pcl, or write that paper to --pdf or --png alone")},
      {{"--bleed=3mm", "--pdf=x.pdf", "--pcl=x.lst", "abc"},
       2,
       UsageError("tamblo-book: --bleed=3mm is for the PDF alone: a PCL printer prints on the "
                  "paper itself; write --pcl in a run without --bleed")},
      {{"--bleed=0.5in", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: invalid bleed '0.5in': a bleed is at most 0.25 in (6.35 mm)")},
      {{"--answer-colour=rainbow", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: invalid answer colour 'rainbow': give red, blue, green, orange, "
                  "purple, magenta, teal, brown, grey or black, or #RRGGBB in hex digits, as in "
                  "--answer-colour=#CC0000")},
      {{"--answer-colour=#12345", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: invalid answer colour '#12345': give red, blue, green, orange, "
                  "purple, magenta, teal, brown, grey or black, or #RRGGBB in hex digits, as in "
                  "--answer-colour=#CC0000")},
      {{"--bleed=3", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: invalid bleed '3': give a length in in or mm, as in "
                  "--bleed=0.125in or --bleed=3mm")},
      {{"--layout=program", "--paper=a5", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --paper=a5 is smaller than tamblo's page: --layout=program takes "
                  "letter or a4")},
      {{"--line-weight=5", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: invalid --line-weight '5': give 1 to 4 dots, as in "
                  "--line-weight=3")},
      {{"--line-weight=thick", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: invalid --line-weight 'thick': give 1 to 4 dots, as in "
                  "--line-weight=3")},
      {{"--layout=tamblo", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: invalid layout 'tamblo': give fit or program")},
      {{"--orientation=upright", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: invalid orientation 'upright': give landscape or portrait")},
      {{"--answers-per-page=3", "--answers", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: invalid --answers-per-page '3': give 1, 2, 4, 6 or 9, as in "
                  "--answers-per-page=4")},
      {{"--puzzles-per-page=3", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: invalid --puzzles-per-page '3': give 1, 2, 4 or 6, as in "
                  "--puzzles-per-page=4")},
      {{"--puzzles-per-page=9", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: invalid --puzzles-per-page '9': give 1, 2, 4 or 6, as in "
                  "--puzzles-per-page=4")},
      // A maze option applies to the seeds after it: after the last, to none.
      {{"--size=8x6", "a", "b", "--size=16x12", "--pdf=x.pdf"},
       2,
       UsageError("tamblo-book: --size=16x12 comes after the last seed, so no maze has it: give "
                  "it before the seeds it is for")},
      {{"--random=2", "--pdf=x.pdf", "--level=easy"},
       2,
       UsageError("tamblo-book: --level=easy comes after the last seed, so no maze has it: give "
                  "it before the seeds it is for")},
      {{"--seeds=a.txt", "--puzzle=plan", "--elevation=50", "--pdf=x.pdf"},
       2,
       UsageError("tamblo-book: --elevation=50 comes after the last seed, so no maze has it: "
                  "give it before the seeds it is for")},
      {{"--seeds=a.txt", "--seeds=b.txt", "--pdf=x.pdf"},
       2,
       UsageError("tamblo-book: --seeds=a.txt and --seeds=b.txt: a set reads one seed file; join "
                  "them into one")},
      {{"--random=99999", "--pdf=x.pdf", "a", "--random=2"},
       2,
       UsageError("tamblo-book: too many seeds: the SEED arguments (1) and --random=99999, "
                  "--random=2 make 100002; a set holds at most 100000")},
      // The key takes the answers, and says its format by its name.
      {{"--answers", "--key=key.pdf", "abc"},
       2,
       UsageError("tamblo-book: --key=key.pdf takes the answers alone: give --pcl=OUT, "
                  "--pdf=OUT or --png=PATTERN for the puzzles")},
      {{"--key=key.pdf", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --key=key.pdf needs --answers or --plan: without them the set "
                  "has no answers for it")},
      {{"--answers", "--key=key.txt", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --key=key.txt: its format is told by its name: end it in .pdf, "
                  ".lst or .pcl, or a PNG pattern with one %d for the page number, as in "
                  "--key=answers.pdf")},
      {{"--answers", "--key=key-%d.jpg", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: 'key-%d.jpg': .jpg is for JPEG files, but --key writes PNG: end "
                  "the name in .png, or give it no extension")},
      {{"--answers", "--key=-", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --key cannot go to standard output: give a file name ending in "
                  ".pdf, .lst or .pcl, or a PNG pattern with one %d for the page number, as in "
                  "--key=answers.pdf")},
      {{"--title=", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --title needs words, as in --title='Mazes for class 3'")},
      {{"--title=Class\xE9", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --title is not UTF-8 text: give the words in UTF-8")},
      {{"--title=Class\t3", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --title holds a control character: give words on one line")},
      // Past what three lines of the least size hold on the narrowest sheet.
      {{"--title=" + LongTitle(), "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --title is too long to print: it must fit 3 lines of 15-point "
                  "letters across the sheet; give fewer words")},
      {{"--title=Class\xC2\x85"
        "3",
        "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --title holds a control character: give words on one line")},
      {{"--title=Class\xE2\x80\xA8"
        "3",
        "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --title holds a control character: give words on one line")},
      {{"--title=Class \xEF\xB7\x90", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --title holds U+FDD0, which is no character: give words in "
                  "UTF-8")},
      {{"--title=\xEF\xBF\xBE"
        "Class",
        "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --title holds U+FFFE, which is no character: give words in "
                  "UTF-8")},
      {{"--title=\xF4\x8F\xBF\xBF", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --title holds U+10FFFF, which is no character: give words in "
                  "UTF-8")},
      {{"--title=  \xC2\xA0\xE3\x80\x80", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --title needs words, as in --title='Mazes for class 3'")},
      {{"--pcl=", "abc"},
       2,
       UsageError("tamblo-book: --pcl needs a file name, as in --pcl=set.lst (- for standard "
                  "output)")},
      {{"--pdf", "--png=p%d.png", "abc"},
       2,
       UsageError("tamblo-book: --pdf needs a file name, as in --pdf=set.pdf (- for standard "
                  "output): '--png=p%d.png' is taken for an option; for a file of that name, "
                  "write ./--png=p%d.png")},
      {{"--seeds=", "--pdf=x.pdf"},
       2,
       UsageError("tamblo-book: --seeds needs a file name, as in --seeds=seeds.txt (- for "
                  "standard input)")},
      {{"--png=-", "abc"},
       2,
       UsageError("tamblo-book: --png needs a file name with one %d for the page number, as in "
                  "--png=maze-%03d.png; PNG pages cannot go to standard output")},
      // An output's name says what it holds.
      {{"--pdf=maze.png", "abc"},
       2,
       UsageError("tamblo-book: 'maze.png': .png is for PNG files, but --pdf writes PDF: end the "
                  "name in .pdf, or give it no extension")},
      {{"--png=maze-%d.PDF", "abc"},
       2,
       UsageError("tamblo-book: 'maze-%d.PDF': .pdf is for PDF files, but --png writes PNG: end "
                  "the name in .png, or give it no extension")},
      {{"--pcl=set.pdf", "abc"},
       2,
       UsageError("tamblo-book: 'set.pdf': .pdf is for PDF files, but --pcl writes PCL: end the "
                  "name in .lst or .pcl, or give it no extension")},
      {{"--png=page.png", "abc"},
       2,
       UsageError("tamblo-book: invalid PNG pattern 'page.png': it needs exactly one %d for the "
                  "page number, as in maze-%03d.png")},
      {{"--png=%d-%d.png", "abc"},
       2,
       UsageError("tamblo-book: invalid PNG pattern '%d-%d.png': it needs exactly one %d for "
                  "the page number, as in maze-%03d.png")},
      {{"--png=%s.png", "abc"},
       2,
       UsageError("tamblo-book: invalid PNG pattern '%s.png': it needs exactly one %d for the "
                  "page number, as in maze-%03d.png")},
      {{"--seeds=absent.txt", "--pdf=x.pdf"},
       1,
       "tamblo-book: absent.txt: cannot read: No such file or directory\n"},
      {{"--seeds=.", "--pdf=x.pdf"}, 1, "tamblo-book: .: cannot read: Is a directory\n"},
      {{"--seeds=-", "--pdf=x.pdf"}, 1, "tamblo-book: standard input: holds no seed\n"},
      {{"--pcl=no/such/dir/x.lst", "abc"},
       1,
       "tamblo-book: no/such/dir/x.lst: cannot create: No such file or directory\n"},
      {{"--language=xx", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: invalid language 'xx': give en, fr, de, es, it, nl, pt or pl")},
      {{"--label=Puzzle {n} {colour}", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --label has the unknown field {colour}: give {n}, {seed}, "
                  "{size}, {view} or {level}")},
      {{"--label=Puzzle {n", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --label opens a field it never closes, '{n': write a field as "
                  "{n}, {seed}, {size}, {view} or {level}")},
      {{"--label=a\tb", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --label holds a control character: give words on one line")},
      {{"--instructions= ", "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --instructions needs words, as in --instructions='Find the way "
                  "from Start to Finish'")},
      {{"--instructions=" + LongTitle(), "--pdf=x.pdf", "abc"},
       2,
       UsageError("tamblo-book: --instructions are too long to print: they must fit 3 lines of "
                  "15-point letters across the sheet; give fewer words")},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown.append(argument).append(" ");
    SCOPED_TRACE(shown);
    const BookRun run = RunBook(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(Tree().empty());
  }
}

// Two outputs that are one file, through any link, and an output that is
// the seed file being read, are refused before anything is drawn, naming
// both options; nothing is written and the seed file keeps its bytes.
TEST(BookCli, TwoOutputsForOneFileAreRefusedNamingBoth) {
  const testing::ScopedTempDirectory directory;
  fs::create_directories("sub");
  fs::create_symlink("sub", "alias");
  fs::create_directories("d1");
  fs::create_symlink("d1", "d2");
  std::ofstream("s.txt") << "abc\n";
  fs::create_hard_link("s.txt", "hard.txt");
  fs::create_hard_link("s.txt", "hard.lst");
  fs::create_symlink("s.txt", "s1.txt");
  const std::map<std::string, std::string> before = Tree();
  const auto one_file = [](const std::string& one, const std::string& other) {
    return UsageError("tamblo-book: " + one + " and " + other +
                      " name one file: give each output a name of its own");
  };
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  for (const Case& c : {
           Case{{"--pcl=same", "--pdf=same", "abc"}, one_file("--pcl=same", "--pdf=same")},
           Case{{"--pcl=sub/x", "--pdf=alias/x", "abc"}, one_file("--pcl=sub/x", "--pdf=alias/x")},
           Case{{"--pcl=s.txt", "--pdf=hard.txt", "abc"},
                one_file("--pcl=s.txt", "--pdf=hard.txt")},
           Case{{"--pcl=-", "--pdf=-", "abc"}, one_file("--pcl=-", "--pdf=-")},
           Case{{"--png=p%d", "--pdf=p1", "abc"}, one_file("--pdf=p1", "--png=p%d (page 1)")},
           Case{{"--png=d%d/x.png", "a", "b"},
                one_file("--png=d%d/x.png (page 1)", "--png=d%d/x.png (page 2)")},
           // The answer key is one more output, under the same rules.
           Case{{"--pdf=sub/k.pdf", "--key=alias/k.pdf", "--answers", "abc"},
                one_file("--pdf=sub/k.pdf", "--key=alias/k.pdf")},
           Case{{"--pcl=s.txt", "--key=hard.lst", "--plan", "abc"},
                one_file("--pcl=s.txt", "--key=hard.lst")},
           Case{{"--png=p%d.png", "--key=p%d.png", "--answers", "abc"},
                one_file("--png=p%d.png (page 1)", "--key=p%d.png (page 1)")},
           Case{{"--png=p%d.lst", "--key=p2.lst", "--answers", "a", "b"},
                one_file("--key=p2.lst", "--png=p%d.lst (page 2)")},
           Case{{"--seeds=s.txt", "--pdf=x.pdf", "--answers", "--key=hard.lst"},
                UsageError("tamblo-book: --key=hard.lst names the seed file being read "
                           "(--seeds=s.txt): give the output another name")},
           Case{{"--seeds=s.txt", "--pcl=s.txt"},
                UsageError("tamblo-book: --pcl=s.txt names the seed file being read "
                           "(--seeds=s.txt): give the output another name")},
           Case{{"--seeds=s.txt", "--png=s%d.txt", "--answers"},
                UsageError("tamblo-book: --png=s%d.txt (page 1) names the seed file being read "
                           "(--seeds=s.txt): give the output another name")},
           // Standard input is stdin.txt here.
           Case{{"--seeds=-", "--pdf=./stdin.txt"},
                UsageError("tamblo-book: --pdf=./stdin.txt names the seed file being read "
                           "(--seeds=-): give the output another name")},
       }) {
    SCOPED_TRACE(c.err);
    const BookRun run = RunBook(c.arguments, "xyz\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(testing::TextOf(testing::ReadFileBytes("stdin.txt")), "xyz\n");
  }
}

// "-" is standard output for the PCL stream and the PDF, here a pipe: the
// pages come through it as they are drawn, not once the set is done.
TEST(BookCli, StandardOutputTakesThePclOrThePdfAsThePagesCome) {
  const testing::ScopedTempDirectory directory;
  BookRun run =
      RunBook({"--layout=program", "--no-labels", "--pcl=-", "Maze1234"}, "", {}, "| cat >out.lst");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing::Sha256Of(testing::ReadFileBytes("out.lst")),
            testing::KnownGood("Maze1234", "TAMBLO.LST").sha256);
  run = RunBook({"--pdf=-", "abc", "def"}, "", {}, "| cat >out.pdf");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string info = testing::RunCommand("pdfinfo out.pdf").output;
  EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;

  // Sixteen pages on one thread take a second or more: the first comes long
  // before.
  std::vector<std::string> arguments = {"--no-labels", "--jobs=1"};
  for (int seed = 1; seed <= 16; ++seed) arguments.push_back("seed" + std::to_string(seed));
  arguments.push_back("--pcl=set.lst");
  ASSERT_EQ(RunBook(arguments).status, 0);
  arguments.back() = "--pcl=-";
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const int no_input = ::open("/dev/null", O_RDONLY);
  StartedBook book(arguments, no_input, pipe_ends[1]);
  ::close(no_input);
  ::close(pipe_ends[1]);
  std::string stream;
  char chunk[65536];
  ssize_t got = ::read(pipe_ends[0], chunk, sizeof chunk);
  EXPECT_GT(got, 0);
  EXPECT_TRUE(book.Running()) << "nothing came before the set was done";
  for (; got > 0; got = ::read(pipe_ends[0], chunk, sizeof chunk)) {
    stream.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  EXPECT_EQ(book.End(120), 0);
  EXPECT_EQ(testing::Sha256Of(std::vector<std::uint8_t>(stream.begin(), stream.end())),
            testing::Sha256Of(testing::ReadFileBytes("set.lst")));

  // A reader that goes away ends the set as it ends any program in a pipe,
  // by SIGPIPE, and nothing it began is left.
  for (const char* made : {"set.lst", "out.lst", "out.pdf"}) fs::remove(made);
  const std::string command = "(" + Quoted(TAMBLO_BOOK_BINARY) +
                              " --pcl=- --png=p%d.png a b c d; echo $? >status.txt) | head -c 1 "
                              ">/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string status;
  std::ifstream("status.txt") >> status;
  EXPECT_EQ(status, std::to_string(128 + SIGPIPE));
  fs::remove("status.txt");
  EXPECT_TRUE(Tree().empty());
}

// Seeds that give one maze are named with where each came from, and so is
// an option that changes nothing; the set is drawn all the same, unless
// --strict makes the warning the error that ends it before anything is
// drawn.
TEST(BookCli, MistakesThatDrawAnywayAreNamedAndStrictRefusesThem) {
  const testing::ScopedTempDirectory directory;
  std::ofstream("s.txt") << "x\nMaze12345\n\nabc\n";
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> messages;
  };
  for (const Case& c : {
           Case{{"Maze1234", "abc", "--seeds=s.txt"},
                {"\"Maze1234\" (argument 1) and \"Maze12345\" (line 2 of s.txt) are one maze, "
                 "seed \"Maze1234\": only a seed's first 8 characters count",
                 "\"abc\" (argument 2) and \"abc\" (line 4 of s.txt) are one maze, seed \"abc\""}},
           Case{{"--order=Interleaved", "abc"},
                {"--order=Interleaved changes nothing without --answers, --plan or --puzzle=both"}},
           Case{{"--order=interleaved", "--puzzle=plan", "abc"},
                {"--order=interleaved changes nothing without --answers, --plan or --puzzle=both"}},
           Case{{"--answers-per-page=4", "abc"},
                {"--answers-per-page=4 changes nothing without --answers or --plan"}},
           Case{{"--layout=program", "--title=Class 3", "--name-line", "--orientation=portrait",
                 "--answers-per-page=2", "--paper=A4", "--answers", "abc"},
                {"--title changes nothing with --layout=program",
                 "--name-line changes nothing with --layout=program",
                 "--orientation=portrait changes nothing with --layout=program",
                 "--answers-per-page=2 changes nothing with --layout=program",
                 "--paper=A4 changes nothing with --layout=program without --pdf"}},
       }) {
    SCOPED_TRACE(c.messages.front());
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--pcl=set.lst");
    BookRun run = RunBook(arguments);
    std::string warnings;
    for (const std::string& message : c.messages) {
      warnings.append("tamblo-book: warning: ").append(message).append("\n");
    }
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, warnings);
    EXPECT_TRUE(fs::exists("set.lst"));
    fs::remove("set.lst");
    arguments.push_back("--strict");
    run = RunBook(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tamblo-book: " + c.messages.front() + " (--strict)\n");
    EXPECT_FALSE(fs::exists("set.lst"));
  }
}

// A seed file is read only as far as the bounds of a set: a line too long
// or a seed too many ends the reading there, with the line, also from a
// source without end; nothing is written.
TEST(BookCli, ASeedFileIsReadOnlyAsFarAsTheBounds) {
  const testing::ScopedTempDirectory directory;
  std::string many;
  for (int k = 0; k < 100001; ++k) many.append("a\n");
  std::ofstream("many.txt") << many;
  // A book that read without end would exhaust the machine: a limit ends it
  // (not under AddressSanitizer, whose shadow memory takes any such limit).
  const std::string limit = testing::AllocationsInjectable() ? "ulimit -v 4000000; " : "";
  const std::string book = Quoted(TAMBLO_BOOK_BINARY) + " --pcl=x.lst ";
  struct Case {
    std::string command;
    std::string err;
  };
  for (const Case& c : {
           Case{book + "--seeds=/dev/zero",
                "tamblo-book: /dev/zero: line 1 is longer than 1024 bytes: a seed file holds "
                "one seed a line\n"},
           Case{book + "--seeds=many.txt",
                "tamblo-book: many.txt: line 100001 is one seed too many: a set holds at most "
                "100000 seeds\n"},
           Case{book + "--seeds=many.txt --random=5 a",
                "tamblo-book: many.txt: line 99995 is one seed too many: a set holds at most "
                "100000 seeds\n"},
           Case{"yes abc | " + book + "--seeds=-",
                "tamblo-book: standard input: line 100001 is one seed too many: a set holds at "
                "most 100000 seeds\n"},
       }) {
    SCOPED_TRACE(c.command);
    // What the book says, then its exit status.
    const std::string said =
        testing::RunCommand("(" + limit + c.command + ") 2>&1; echo $?").output;
    EXPECT_EQ(said, c.err + "1\n");
    EXPECT_FALSE(fs::exists("x.lst"));
  }
}

// A stop while the seeds are read, from a pipe that stays open or from a
// named pipe that no one writes yet, ends the set at once by that signal,
// with nothing written and nothing said; on a terminal, Ctrl-C does so in
// the middle of the typing.
TEST(BookCli, AStopEndsTheReadingOfSeedsAtOnce) {
  const testing::ScopedTempDirectory directory;
  ASSERT_EQ(::mkfifo("seeds.fifo", 0600), 0);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const bool named : {false, true}) {
      SCOPED_TRACE(std::string(named ? "named pipe, " : "pipe, ") + strsignal(signal));
      int pipe_ends[2];
      ASSERT_EQ(::pipe(pipe_ends), 0);
      ASSERT_EQ(::write(pipe_ends[1], "abc\n", 4), 4);
      StartedBook book({named ? "--seeds=seeds.fifo" : "--seeds=-", "--pcl=set.lst"}, pipe_ends[0]);
      ::usleep(300000);
      ::kill(book.pid(), signal);
      EXPECT_EQ(book.End(10), 128 + signal);
      ::close(pipe_ends[0]);
      ::close(pipe_ends[1]);
      EXPECT_EQ(testing::TextOf(testing::ReadFileBytes("stderr.txt")), "");
      EXPECT_EQ(Names(), (std::vector<std::string>{"seeds.fifo", "stderr.txt"}));
    }
  }
  int keyboard = -1;
  int terminal = -1;
  ASSERT_EQ(::openpty(&keyboard, &terminal, nullptr, nullptr, nullptr), 0);
  const std::string binary = TAMBLO_BOOK_BINARY;
  const pid_t book = ::fork();
  ASSERT_GE(book, 0);
  if (book == 0) {
    ::close(keyboard);
    if (::login_tty(terminal) != 0) ::_exit(126);
    ::execl(binary.c_str(), binary.c_str(), "--seeds=-", "--pcl=set.lst",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(terminal);
  ASSERT_EQ(::write(keyboard, "abc\nde", 6), 6);
  ::usleep(300000);
  ASSERT_EQ(::write(keyboard, "\x03", 1), 1);  // Ctrl-C
  int status = 0;
  for (int waited = 0; waited < 1000 && ::waitpid(book, &status, WNOHANG) == 0; ++waited) {
    ::usleep(10000);
  }
  if (::waitpid(book, &status, WNOHANG) == 0) {
    ::kill(book, SIGKILL);
    ::waitpid(book, &status, 0);
    ADD_FAILURE() << "Ctrl-C did not end the reading";
  }
  ::close(keyboard);
  EXPECT_EQ(testing::ExitCodeOf(status), 128 + SIGINT);
  EXPECT_FALSE(fs::exists("set.lst"));
}

// Threads beyond the processors gain nothing: however many jobs are asked
// for, the pages in flight, and so the memory, stay those of one thread per
// processor.
TEST(BookCli, ManyJobsTakeNoMoreMemoryThanOnePerProcessor) {
  const testing::ScopedTempDirectory directory;
  const auto peak_memory = [](const std::string& jobs) {
    const int no_input = ::open("/dev/null", O_RDONLY);
    StartedBook book({"--random=150", "--no-labels", "--pcl=set.lst", jobs}, no_input);
    ::close(no_input);
    EXPECT_EQ(book.End(300), 0);
    return book.peak_memory_kib();
  };
  const long one_per_processor =
      peak_memory("--jobs=" + std::to_string(std::thread::hardware_concurrency()));
  const long most = peak_memory("--jobs=1024");
  EXPECT_LT(static_cast<double>(most), 1.5 * static_cast<double>(one_per_processor))
      << most << " KiB with 1024 jobs, " << one_per_processor << " KiB with one per processor";
}

}  // namespace
}  // namespace tamblo
