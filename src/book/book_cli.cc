#include "book/book_cli.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_error.h"
#include "book/book_output.h"
#include "book/page_set.h"
#include "book/seed_list.h"
#include "image/ccitt_fax.h"
#include "image/paper.h"

namespace tamblo {
namespace {

constexpr int kMaxRandomSeeds = 100000;
constexpr int kMaxJobs = 1024;

constexpr std::string_view kUsage =
    "Usage: tamblo-book [OPTION]... SEED...\n"
    "Draw the maze of every SEED as tamblo prints it, with its answer and its plan\n"
    "if asked, and write the set as one PCL stream, one PDF or a PNG per page.\n"
    "A seed counts as tamblo's prompt takes it: its first 8 characters.\n"
    "\n"
    "Seeds:\n"
    "  -s, --seeds=FILE       read seeds from FILE, one a line (- for standard input)\n"
    "  -r, --random=N         add N new random seeds of 8 letters and digits\n"
    "\n"
    "Pages:\n"
    "  -a, --answers          add an answer page for every maze: the solution drawn\n"
    "                         over the same picture\n"
    "  -P, --plan             add a plan page for every maze: the maze from above,\n"
    "                         with its solution\n"
    "  -o, --order=ORDER      puzzles-first (all mazes, then all answers, then all\n"
    "                         plans; the default) or interleaved (each maze with\n"
    "                         its answer and plan)\n"
    "  -L, --no-labels        leave out the label above each picture; a maze page is\n"
    "                         then exactly tamblo's page\n"
    "\n"
    "Output (at least one):\n"
    "  -c, --pcl=OUT          write every page to OUT as one PCL stream for the printer\n"
    "  -d, --pdf=OUT          write every page to OUT as one PDF\n"
    "  -p, --png=PATTERN      write each page as a 1-bit PNG at 300 dpi, named by\n"
    "                         PATTERN with one %d for the page number (maze-%03d.png)\n"
    "  -Z, --paper=PAPER      the PDF's paper: letter (the default) or a4\n"
    "\n"
    "  -j, --jobs=N           draw N pages at a time (default: one per processor)\n"
    "  -h, --help             display this help and exit\n"
    "  -V, --version          output version information and exit\n"
    "\n"
    "Exit status: 0 if all went well, 1 if a file could not be read or written,\n"
    "2 if the command line is wrong.\n";

constexpr CommandLineProgram kProgram{"tamblo-book", kUsage};

struct Options {
  std::vector<std::string> seeds;
  std::optional<std::string> seed_file;
  int random = 0;
  SetLayout layout;
  std::optional<std::string> pcl;
  std::optional<std::string> pdf;
  std::optional<PngPattern> png;
  PaperSize paper = kLetterLandscape;
  int jobs = 0;  // 0: one per processor
  bool help = false;
  bool version = false;
};

// The signal that asked the set to stop (Ctrl-C, a hang-up, termination),
// 0 while none has. The set looks at it between pages and stops by throwing
// StopRequested, so that every output is removed on the way out.
volatile std::sig_atomic_t g_stop_signal = 0;
extern "C" void NoteStopSignal(int signal) { g_stop_signal = signal; }

struct StopRequested {};

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

class StopSignals {
 public:
  StopSignals() {
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t k = 0; k < kStopSignals.size(); ++k) {
      ::sigaction(kStopSignals[k], &action, &previous_[k]);
    }
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals() {
    for (std::size_t k = 0; k < kStopSignals.size(); ++k) {
      ::sigaction(kStopSignals[k], &previous_[k], nullptr);
    }
  }

 private:
  std::array<struct sigaction, kStopSignals.size()> previous_{};
};

int ParseCount(std::string_view text, int most, const std::string& what) {
  const std::optional<int> count = ParseWholeNumber(text, 1, most);
  if (!count) {
    throw UsageError("invalid " + what + " '" + std::string(text) +
                     "': give a whole number from 1 to " + std::to_string(most));
  }
  return *count;
}

PageOrder ParseOrder(std::string_view text) {
  if (text == "puzzles-first") return PageOrder::kPuzzlesFirst;
  if (text == "interleaved") return PageOrder::kInterleaved;
  throw UsageError("invalid page order '" + std::string(text) +
                   "': give puzzles-first or interleaved");
}

PaperSize ParsePaper(std::string_view text) {
  if (text == "letter") return kLetterLandscape;
  if (text == "a4") return kA4Landscape;
  throw UsageError("invalid paper '" + std::string(text) + "': give letter or a4");
}

PngPattern ParsePng(std::string_view text) {
  if (std::optional<PngPattern> pattern = PngPattern::Parse(text)) return *pattern;
  throw UsageError("invalid PNG pattern '" + std::string(text) +
                   "': it needs exactly one %d for the page number, as in maze-%03d.png");
}

Options ParseOptions(std::span<char*> arguments) {
  static const option kLongOptions[] = {
      {"seeds", required_argument, nullptr, 's'}, {"random", required_argument, nullptr, 'r'},
      {"answers", no_argument, nullptr, 'a'},     {"plan", no_argument, nullptr, 'P'},
      {"order", required_argument, nullptr, 'o'}, {"no-labels", no_argument, nullptr, 'L'},
      {"pcl", required_argument, nullptr, 'c'},   {"pdf", required_argument, nullptr, 'd'},
      {"png", required_argument, nullptr, 'p'},   {"paper", required_argument, nullptr, 'Z'},
      {"jobs", required_argument, nullptr, 'j'},
  };
  Options options;
  const ScannedLine line = ScanOptions(
      arguments, "s:r:aPo:Lc:d:p:Z:j:", kLongOptions, [&](int option, const char* value) {
        switch (option) {
          case 's':
            options.seed_file = value;
            break;
          case 'r':
            options.random = ParseCount(value, kMaxRandomSeeds, "number of random seeds");
            break;
          case 'a':
            options.layout.answers = true;
            break;
          case 'P':
            options.layout.plans = true;
            break;
          case 'o':
            options.layout.order = ParseOrder(value);
            break;
          case 'L':
            options.layout.labels = false;
            break;
          case 'c':
            options.pcl = value;
            break;
          case 'd':
            options.pdf = value;
            break;
          case 'p':
            options.png = ParsePng(value);
            break;
          case 'Z':
            options.paper = ParsePaper(value);
            break;
          case 'j':
            options.jobs = ParseCount(value, kMaxJobs, "number of jobs");
            break;
        }
      });
  options.help = line.help;
  options.version = line.version;
  for (const std::string& operand : line.operands) options.seeds.push_back(SeedOfLine(operand));
  if (options.help || options.version) return options;
  if (options.seeds.empty() && !options.seed_file && options.random == 0) {
    throw UsageError("no seeds: give SEED arguments, --seeds=FILE or --random=N");
  }
  if (!options.pcl && !options.pdf && !options.png) {
    throw UsageError("no output: give --pcl=OUT, --pdf=OUT or --png=PATTERN");
  }
  options.layout.bitmaps = options.pdf.has_value() || options.png.has_value();
  return options;
}

// "page 57 of 200, 93 pages/s" on one line of a terminal, once the set has
// taken a second; nothing before, and nothing off a terminal.
class Progress {
 public:
  Progress(std::ostream& err, int descriptor, std::size_t pages)
      : err_(err), shown_(::isatty(descriptor) == 1), pages_(pages) {}
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress() {
    if (started_) err_ << "\n" << std::flush;
  }

  void Done(std::size_t done) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    const auto elapsed = now - start_;
    if (elapsed < std::chrono::seconds(1)) return;
    // A few times a second is enough to read, and the last page always.
    if (done < pages_ && now - shown_at_ < std::chrono::milliseconds(100)) return;
    shown_at_ = now;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    started_ = true;
    err_ << "\r" << kProgram.name << ": page " << done << " of " << pages_ << ", "
         << static_cast<long>(static_cast<double>(done) / seconds) << " pages/s   " << std::flush;
  }

 private:
  std::ostream& err_;
  bool shown_;
  std::size_t pages_;
  bool started_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point shown_at_;
};

std::vector<std::string> CollectSeeds(const Options& options) {
  std::vector<std::string> seeds = options.seeds;
  if (options.seed_file) {
    const std::vector<std::string> read = ReadSeedFile(*options.seed_file);
    if (read.empty()) {
      throw BookError((*options.seed_file == "-" ? "standard input" : *options.seed_file) +
                      ": holds no seed");
    }
    seeds.insert(seeds.end(), read.begin(), read.end());
  }
  const std::vector<std::string> drawn = RandomSeeds(static_cast<std::size_t>(options.random));
  seeds.insert(seeds.end(), drawn.begin(), drawn.end());
  return seeds;
}

void WriteSet(const Options& options, std::ostream& err, int err_descriptor) {
  const std::vector<std::string> seeds = CollectSeeds(options);
  const std::vector<PageRequest> requests = LayOutSet(seeds, options.layout);
  // Every output is opened before the first page is drawn, so a name that
  // cannot be written stops the set at once.
  std::optional<PclSetFile> pcl;
  if (options.pcl) pcl.emplace(*options.pcl);
  std::optional<PdfDocument> pdf;
  if (options.pdf) {
    std::string title = "Mazes by tamblo-book (";
    title.append(std::to_string(seeds.size())).append(")");
    pdf.emplace(*options.pdf, title, options.paper, std::string(kProgram.name));
  }
  Progress progress(err, err_descriptor, requests.size());
  const int jobs = options.jobs > 0 ? options.jobs : AvailableProcessors();
  // What concerns one page alone is done on the thread that drew it: its
  // PNG is compressed and written, its dots compressed for the PDF. The
  // set's streams then take the pages in order.
  const PageStep finish = [&](std::size_t index, DrawnPage& page) {
    if (options.png) WritePagePngFile(page, options.png->NameOf(static_cast<int>(index + 1)));
    if (options.pdf) page.ccitt_g4 = CompressCcittG4(*page.dots);
  };
  DrawSet(requests, jobs, finish, [&](std::size_t index, DrawnPage& page) {
    if (g_stop_signal != 0) throw StopRequested{};
    if (pcl) pcl->Add(page);
    if (pdf) pdf->AddPage(*page.dots, page.title, std::move(page.ccitt_g4));
    progress.Done(index + 1);
  });
  if (pcl) pcl->Finish();
  if (pdf) pdf->Finish();
}

}  // namespace

int RunBook(std::span<char*> arguments, std::ostream& out, std::ostream& err, int err_descriptor) {
  try {
    const Options options = ParseOptions(arguments);
    if (AnswerHelpOrVersion(kProgram, options.help, options.version, out)) return kExitDone;
    const StopSignals stop_signals;
    WriteSet(options, err, err_descriptor);
    return kExitDone;
  } catch (const StopRequested&) {
    // Everything is removed: end as the signal would have ended the set.
    const int signal = g_stop_signal;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return 128 + signal;
  } catch (...) {
    return ReportSetFailure(kProgram, std::current_exception(), err);
  }
}

}  // namespace tamblo
