#include "book/book_cli.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "book/book_output.h"
#include "book/book_page.h"
#include "book/page_set.h"
#include "book/seed_list.h"
#include "book/set_stop.h"
#include "cli/failure_report.h"
#include "common/paper.h"
#include "common/program_error.h"
#include "image/sheet_text.h"
#include "pcl/pcl_writer.h"
#include "raster/quad_renderer.h"
#include "sheet/index_sheet.h"
#include "sheet/set_requests.h"
#include "sheet/sheet_content.h"
#include "sheet/sheet_language.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_words.h"

namespace tamblo {
namespace {

constexpr int kMaxJobs = 1024;

constexpr std::string_view kUsage =
    "Usage: tamblo-book [OPTION]... SEED...\n"
    "Draw the maze of every SEED as tamblo prints it, with its answer and its plan\n"
    "if asked, and write the set as one PCL stream, one PDF or a PNG per page.\n"
    "A seed counts as tamblo's prompt takes it: its first 8 characters.\n"
    "\n"
    "Seeds (at most 100000 in all):\n"
    "  -s, --seeds=FILE       read seeds from FILE, one a line (- for standard input)\n"
    "  -r, --random=N         add N new random seeds of 8 letters and digits\n"
    "\n"
    "Mazes (hard, tamblo's own maze, unless asked; each option applies to the\n"
    "seeds after it, up to the next of its kind):\n"
    "      --level=LEVEL      easy (8x6 cells seen from 45 degrees, in 3D and as a\n"
    "                         plan), medium (16x12 from 40 degrees) or hard (32x24\n"
    "                         from 30 degrees, tamblo's)\n"
    "      --size=COLSxROWS   the maze's size in cells, from 4x3 to 64x48\n"
    "      --elevation=DEG    how steeply the maze is seen, 10 to 80 degrees\n"
    "      --puzzle=VIEW      3d (the picture), plan (the maze from above) or both\n"
    "\n"
    "Pages:\n"
    "  -a, --answers          add an answer page for every puzzle: the solution drawn\n"
    "                         over the same picture or plan\n"
    "  -P, --plan             add a plan page for every maze: the maze from above,\n"
    "                         with its solution\n"
    "  -o, --order=ORDER      puzzles-first (all mazes, then all answers, then all\n"
    "                         plans; the default) or interleaved (each maze with\n"
    "                         its answer and plan)\n"
    "  -L, --no-labels        leave out the label above each picture and Start and\n"
    "                         Finish\n"
    "      --title=TEXT       TEXT at the top of every puzzle page, and Answers over\n"
    "                         the answers\n"
    "      --name-line        a line for the name and the date under the title\n"
    "      --answers-per-page=N  1 (the default), 2, 4, 6 or 9 answers to a sheet,\n"
    "                         in the order of the puzzles\n"
    "      --answer-colour=COLOUR  the answer lines in COLOUR in the PDF and the PNG\n"
    "                         (red, blue, green, orange, purple, magenta, teal,\n"
    "                         brown, grey, black or #RRGGBB); PCL stays black\n"
    "      --instructions=TEXT  TEXT under the title of every puzzle page\n"
    "      --label=TEMPLATE   each puzzle's label from TEMPLATE, its fields {n}, {seed},\n"
    "                         {size}, {view} and {level} filled in ('Puzzle {n}');\n"
    "                         empty for none, keeping Start and Finish\n"
    "      --language=LANG    every word in LANG: en (the default), fr, de, es, it,\n"
    "                         nl, pt or pl\n"
    "      --page-numbers     each page's number at its foot\n"
    "      --index            add pages listing every maze with its seed, size, view\n"
    "                         and the figures of its difficulty\n"
    "      --puzzles-per-page=N  1 (the default), 2, 4 or 6 puzzles to a sheet, in\n"
    "                         the order of the seeds\n"
    "\n"
    "Layout:\n"
    "      --layout=LAYOUT    fit (the default: each page centred on its paper\n"
    "                         within margins of 0.4 in, as large as fits) or\n"
    "                         program (tamblo's own placement from the top left;\n"
    "                         a maze page without labels is then tamblo's page)\n"
    "  -Z, --paper=PAPER      letter (the default), a4, a5 or a size WxH in in or\n"
    "                         mm (6x9in, 210x210mm), each side 3 in to 11.7 in,\n"
    "                         for every output; PCL takes letter, a4 and a5\n"
    "      --bleed=LENGTH     the PDF's pages LENGTH larger on every side than\n"
    "                         the paper, its trim (0.125in, 3mm; at most 0.25in)\n"
    "      --orientation=O    landscape or portrait; by default landscape, and\n"
    "                         portrait for the plan of a maze taller than wide\n"
    "      --line-weight=N    the 3D pictures' lines N dots wide, 1 (the default,\n"
    "                         tamblo's) to 4\n"
    "\n"
    "Output (at least one; each appears once the whole set is done):\n"
    "  -c, --pcl=OUT          write every page to OUT as one PCL stream for the printer\n"
    "                         (- for standard output)\n"
    "  -d, --pdf=OUT          write every page to OUT as one PDF (- for standard output)\n"
    "  -p, --png=PATTERN      write each page as a 1-bit PNG at 300 dpi, named by\n"
    "                         PATTERN with one %d for the page number (maze-%03d.png)\n"
    "      --key=OUT          write the answers and plans to OUT instead, the puzzles\n"
    "                         to the other outputs; OUT's format by its name: .pdf,\n"
    "                         .lst or .pcl, or a PNG pattern with %d\n"
    "\n"
    "  -j, --jobs=N           draw N pages at a time (default and most: one per\n"
    "                         processor)\n"
    "  -S, --strict           take every warning as an error: draw nothing\n"
    "  -h, --help             display this help and exit\n"
    "  -V, --version          output version information and exit\n"
    "\n"
    "Exit status: 0 if all went well, 1 if a file could not be read or written,\n"
    "2 if the command line is wrong.\n";

constexpr CommandLineProgram kProgram{"tamblo-book", kUsage, "not enough memory for the set"};

// What the command line chose of the mazes: a level, and each of its parts
// on its own, which wins over the level's whatever their order.
struct MazeOptions {
  std::optional<MazeLevel> level;
  std::optional<MazeSize> size;
  std::optional<int> elevation;
  std::optional<PuzzleView> puzzles;
};

// Seeds given with the same maze options in force, one after the other:
// its SEED arguments, then the seed file's seeds if the file is given
// among them, then its random seeds.
struct SeedGroup {
  MazeOptions mazes;
  std::vector<ListedSeed> arguments;
  bool file = false;
  std::size_t random = 0;
};

struct Options {
  std::vector<SeedGroup> groups;  // in the order of the command line
  std::size_t arguments = 0;      // the SEED arguments in all
  std::optional<std::string> seed_file;
  std::size_t random = 0;                   // in all
  std::vector<std::string> random_options;  // as given, for messages
  // The maze options in force, and the last one given since the last seed.
  MazeOptions mazes_in_force;
  std::optional<std::string> maze_option_since_seed;
  SetLayout layout;
  SetLook look;
  std::optional<std::string> order_option;
  OutputNames outputs;
  std::optional<OutputNames> key;           // the answer key, one output
  std::string key_option;                   // as given, for messages
  PageOutputs made;                         // what is made of each page, for the outputs asked
  PageOutputs key_made;                     // and of each page of the key
  std::vector<std::string> layout_options;  // as given, for warnings: "--title=..."
  std::optional<std::string> paper_option;
  std::optional<Length> bleed;
  std::string answer_colour_option;  // as given, for warnings
  std::string bleed_option;          // as given, for messages
  bool index = false;
  int jobs = 0;  // 0: one per processor
  bool strict = false;
  bool help = false;
  bool version = false;
};

// Whether `value` is written as a whole number, whatever its size.
bool IsWrittenAsANumber(std::string_view value) {
  if (value.starts_with('-')) value.remove_prefix(1);
  return !value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos;
}

// A count in 1 to `most`; otherwise "--random needs a number, as in
// --random=30", with the range for a number outside it.
int ParseCount(std::string_view value, int most, std::string_view option, int example) {
  if (const std::optional<int> count = ParseWholeNumber(value, 1, most)) return *count;
  std::string message = std::string(option) + " needs a number";
  if (IsWrittenAsANumber(value)) message += " from 1 to " + std::to_string(most);
  throw ProgramError::Usage(message + ", as in " + std::string(option) + "=" +
                            std::to_string(example));
}

// One of the words `choices` names, in any case; otherwise "invalid WHAT
// 'TEXT': give A, B or C".
template <typename Value>
Value ParseWord(std::string_view text, std::string_view what,
                std::span<const std::pair<std::string_view, Value>> choices) {
  const std::string word = Lower(text);
  std::string listed;
  std::size_t k = 0;
  for (const auto& [name, value] : choices) {
    if (word == name) return value;
    listed += k == 0 ? "" : k + 1 == choices.size() ? " or " : ", ";
    listed += name;
    ++k;
  }
  throw ProgramError::Usage("invalid " + std::string(what) + " '" + std::string(text) + "': give " +
                            listed);
}

template <typename Value>
Value ParseWord(std::string_view text, std::string_view what,
                std::initializer_list<std::pair<std::string_view, Value>> choices) {
  return ParseWord<Value>(text, what, std::span(choices.begin(), choices.size()));
}

PageOrder ParseOrder(std::string_view text) {
  return ParseWord<PageOrder>(
      text, "page order",
      {{"puzzles-first", PageOrder::kPuzzlesFirst}, {"interleaved", PageOrder::kInterleaved}});
}

// A named paper, or a size within the bounds.
Paper ParsePaper(std::string_view text) {
  const std::string lower = Lower(text);
  if (const std::optional<Paper> named = PaperNamed(lower)) return *named;
  const std::optional<Paper> written = PaperWritten(lower);
  // A size that is a named paper is that paper, whichever way round.
  if (written && !NameOf(*written).empty()) return *PaperNamed(NameOf(*written));
  if (!written) {
    throw ProgramError::Usage("invalid paper '" + std::string(text) +
                              "': give letter, a4, a5 or a size WIDTHxHEIGHT in in or mm, as "
                              "in --paper=6x9in or --paper=210x210mm");
  }
  if (!IsPaperSize(*written)) {
    throw ProgramError::Usage("invalid paper '" + std::string(text) +
                              "': each side of the paper is 3 in to 11.7 in (76.2 mm to 297 mm)");
  }
  return *written;
}

// A colour by its name or as #RRGGBB.
InkColour ParseAnswerColour(std::string_view text) {
  const std::string lower = Lower(text);
  if (const std::optional<InkColour> colour = AnswerColourNamed(lower)) return *colour;
  std::string names;
  for (std::size_t k = 0; k < kAnswerColourNames.size(); ++k) {
    names += k == 0 ? "" : k + 1 == kAnswerColourNames.size() ? " or " : ", ";
    names += kAnswerColourNames[k].first;
  }
  throw ProgramError::Usage("invalid answer colour '" + std::string(text) + "': give " + names +
                            ", or #RRGGBB in hex digits, as in --answer-colour=#CC0000");
}

// The bleed of a book's pages: "0.125in" or "3mm", up to a quarter inch.
Length ParseBleed(std::string_view text) {
  constexpr Length kMostBleed = {LengthUnit::kInch, 250};
  const std::optional<Length> length = LengthWritten(Lower(text));
  if (!length) {
    throw ProgramError::Usage("invalid bleed '" + std::string(text) +
                              "': give a length in in or mm, as in --bleed=0.125in or --bleed=3mm");
  }
  if (PointsOf(*length) > PointsOf(kMostBleed)) {
    throw ProgramError::Usage("invalid bleed '" + std::string(text) +
                              "': a bleed is at most 0.25 in (6.35 mm)");
  }
  return *length;
}

BookLayout ParseLayout(std::string_view text) {
  return ParseWord<BookLayout>(text, "layout",
                               {{"fit", BookLayout::kFit}, {"program", BookLayout::kProgram}});
}

Orientation ParseOrientation(std::string_view text) {
  return ParseWord<Orientation>(
      text, "orientation",
      {{"landscape", Orientation::kLandscape}, {"portrait", Orientation::kPortrait}});
}

int ParsePuzzlesPerSheet(std::string_view text) {
  if (const std::optional<int> count = ParseWholeNumber(text, 1, 6)) {
    if (IsPuzzlesPerSheet(*count)) return *count;
  }
  throw ProgramError::Usage("invalid --puzzles-per-page '" + std::string(text) +
                            "': give 1, 2, 4 or 6, as in --puzzles-per-page=4");
}

int ParseAnswersPerSheet(std::string_view text) {
  if (const std::optional<int> count = ParseWholeNumber(text, 1, 9)) {
    if (IsAnswersPerSheet(*count)) return *count;
  }
  throw ProgramError::Usage("invalid --answers-per-page '" + std::string(text) +
                            "': give 1, 2, 4, 6 or 9, as in --answers-per-page=4");
}

int ParseLineWeight(std::string_view text) {
  if (const std::optional<int> weight = ParseWholeNumber(text, 1, kMaxLineWeight)) return *weight;
  throw ProgramError::Usage("invalid --line-weight '" + std::string(text) + "': give 1 to " +
                            std::to_string(kMaxLineWeight) + " dots, as in --line-weight=3");
}

// Whether `code` is a noncharacter, which Unicode keeps out of text
// interchange (U+FDD0 to U+FDEF, and the last two of every plane).
constexpr bool IsNoncharacter(char32_t code) {
  return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFEu) == 0xFFFEu;
}

// Whether `code` ends a line or a paragraph, as U+2028 and U+2029 do.
constexpr bool IsLineSeparator(char32_t code) { return code == 0x2028 || code == 0x2029; }

// Whether `code` is a space that prints nothing: Unicode's spaces and the
// invisible marks that stand for none.
constexpr bool IsBlank(char32_t code) {
  return code == 0x20 || code == 0xA0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200D) ||
         code == 0x202F || code == 0x205F || code == 0x2060 || code == 0x3000 || code == 0xFEFF;
}

std::string CodePointText(char32_t code) {
  char text[12];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

// Whether `text` is words to print for `option`: UTF-8 text on one line,
// every character one that text may hold (no control character, no
// noncharacter); and whether it shows something.
bool IsShownText(std::string_view text, std::string_view option) {
  const std::string name(option);
  bool shows = false;
  for (std::size_t k = 0; k < text.size();) {
    const std::optional<Utf8Character> character = Utf8CharacterAt(text.substr(k));
    if (!character) throw ProgramError::Usage(name + " is not UTF-8 text: give the words in UTF-8");
    if (IsControlCharacter(character->code) || IsLineSeparator(character->code)) {
      throw ProgramError::Usage(name + " holds a control character: give words on one line");
    }
    if (IsNoncharacter(character->code)) {
      throw ProgramError::Usage(name + " holds " + CodePointText(character->code) +
                                ", which is no character: give words in UTF-8");
    }
    shows = shows || !IsBlank(character->code);
    k += character->length;
  }
  return shows;
}

// Words to print, with something to show.
std::string ParseWords(std::string_view text, std::string_view option, std::string_view example) {
  if (!IsShownText(text, option)) {
    throw ProgramError::Usage(std::string(option) + " needs words, as in " + std::string(option) +
                              "='" + std::string(example) + "'");
  }
  return std::string(text);
}

std::string ParseTitle(std::string_view text) {
  return ParseWords(text, "--title", "Mazes for class 3");
}

std::string ParseInstructions(std::string_view text) {
  return ParseWords(text, "--instructions", "Find the way from Start to Finish");
}

// A label's template: printable, every field one the label fills in.
std::string ParseLabel(std::string_view text) {
  // A template of no words is no label: it need show nothing.
  static_cast<void>(IsShownText(text, "--label"));
  if (const std::optional<std::string> field = UnknownLabelField(text)) {
    if (!field->ends_with('}')) {
      throw ProgramError::Usage("--label opens a field it never closes, '" + *field +
                                "': write a field as {n}, {seed}, {size}, {view} or {level}");
    }
    throw ProgramError::Usage("--label has the unknown field " + *field +
                              ": give {n}, {seed}, {size}, {view} or {level}");
  }
  return std::string(text);
}

Language ParseLanguage(std::string_view text) {
  if (const std::optional<Language> language = LanguageNamed(Lower(text))) return *language;
  throw ProgramError::Usage("invalid language '" + std::string(text) + "': give " +
                            LanguageCodesInWords());
}

// A file name for `option`: not empty, and not what getopt took from the
// next word when the option came without its value ("--pcl --pdf=x.pdf").
std::string ParseName(std::string_view value, std::string_view option, std::string_view example,
                      std::string_view dash) {
  const std::string as_in = std::string(option) + " needs a file name, as in " +
                            std::string(option) + "=" + std::string(example) + " (" +
                            std::string(dash) + ")";
  if (value.empty()) throw ProgramError::Usage(as_in);
  if (value.size() > 1 && value.front() == '-') {
    throw ProgramError::Usage(as_in + ": '" + std::string(value) +
                              "' is taken for an option; for a file of that name, write ./" +
                              std::string(value));
  }
  return std::string(value);
}

// An output's name, which may end in its format's extension or in none.
std::string ParseOutputName(std::string_view value, std::string_view option,
                            std::string_view example, std::string_view format,
                            std::string_view own_extension) {
  std::string name = ParseName(value, option, example, "- for standard output");
  RefuseMisnamedOutput(option, name, format, own_extension);
  return name;
}

MazeLevel ParseLevel(std::string_view text) {
  if (std::optional<MazeLevel> level = LevelNamed(Lower(text))) return *level;
  throw ProgramError::Usage("invalid level '" + std::string(text) + "': give easy, medium or hard");
}

// COLUMNSxROWS, as in 12x9. Numbers too large for any count are out of
// range all the same.
MazeSize ParseSize(std::string_view text) {
  constexpr int kLeast = std::numeric_limits<int>::min();
  constexpr int kMost = std::numeric_limits<int>::max();
  const std::size_t x = text.find_first_of("xX");
  const std::string_view columns_text = text.substr(0, x);
  const std::string_view rows_text =
      x == std::string_view::npos ? std::string_view() : text.substr(x + 1);
  if (!IsWrittenAsANumber(columns_text) || !IsWrittenAsANumber(rows_text)) {
    throw ProgramError::Usage(
        "invalid size '" + std::string(text) +
        "': give COLUMNSxROWS, two whole numbers joined by an x, as in --size=12x9");
  }
  const std::optional<int> columns = ParseWholeNumber(columns_text, kLeast, kMost);
  const std::optional<int> rows = ParseWholeNumber(rows_text, kLeast, kMost);
  if (columns && rows && IsMazeSize({*columns, *rows})) return {*columns, *rows};
  throw ProgramError::Usage("invalid size '" + std::string(text) + "': a maze has " +
                            std::to_string(kSmallestMazeSize.columns) + " to " +
                            std::to_string(kLargestMazeSize.columns) + " columns and " +
                            std::to_string(kSmallestMazeSize.rows) + " to " +
                            std::to_string(kLargestMazeSize.rows) + " rows");
}

int ParseElevation(std::string_view text) {
  if (std::optional<int> degrees = ParseWholeNumber(text, kLowestElevation, kHighestElevation)) {
    return *degrees;
  }
  throw ProgramError::Usage("invalid elevation '" + std::string(text) +
                            "': give whole degrees from " + std::to_string(kLowestElevation) +
                            " to " + std::to_string(kHighestElevation) + ", as in --elevation=45");
}

PuzzleView ParsePuzzle(std::string_view text) {
  if (std::optional<PuzzleView> puzzles = PuzzlesNamed(Lower(text))) return *puzzles;
  throw ProgramError::Usage("invalid puzzle '" + std::string(text) + "': give 3d, plan or both");
}

// The level's scene and puzzles, with each part given on its own in place
// of the level's.
SeedMaze ChooseMaze(const MazeOptions& mazes) {
  SeedMaze maze;
  if (mazes.level) maze = {mazes.level->scene, mazes.level->puzzles};
  if (mazes.size) maze.scene.size = *mazes.size;
  if (mazes.elevation) maze.scene.elevation = *mazes.elevation;
  if (mazes.puzzles) maze.puzzles = *mazes.puzzles;
  return maze;
}

// A maze option, which applies to the seeds after it: a seed given after
// it starts a group of its own.
void TakeMazeOption(Options& options, std::string_view option, const char* value) {
  if (!options.groups.empty()) {
    options.maze_option_since_seed = std::string(option) + "=" + value;
  }
}

// The group the next seed joins: the last, unless a maze option came since.
SeedGroup& GroupOfNextSeed(Options& options) {
  if (options.groups.empty() || options.maze_option_since_seed) {
    options.groups.push_back(
        {.mazes = options.mazes_in_force, .arguments = {}, .file = false, .random = 0});
    options.maze_option_since_seed.reset();
  }
  return options.groups.back();
}

// Every seed's maze, in the set's order of the seeds (CollectSeeds).
std::vector<SeedMaze> MazesOfSeeds(const Options& options,
                                   const std::vector<std::size_t>& seeds_of_group) {
  std::vector<SeedMaze> mazes;
  for (std::size_t g = 0; g < options.groups.size(); ++g) {
    mazes.insert(mazes.end(), seeds_of_group[g], ChooseMaze(options.groups[g].mazes));
  }
  return mazes;
}

PngPattern ParsePng(std::string_view text) {
  if (text.empty() || text == "-") {
    throw ProgramError::Usage(
        "--png needs a file name with one %d for the page number, as in "
        "--png=maze-%03d.png; PNG pages cannot go to standard output");
  }
  if (std::optional<PngPattern> pattern = PngPattern::Parse(text)) {
    RefuseMisnamedOutput("--png", text, "PNG", ".png");
    return *pattern;
  }
  throw ProgramError::Usage("invalid PNG pattern '" + std::string(text) +
                            "': it needs exactly one %d for the page number, as in maze-%03d.png");
}

// The answer key's output, of the format its name says.
OutputNames ParseKey(std::string_view value) {
  const std::string formats =
      ".pdf, .lst or .pcl, or a PNG pattern with one %d for the page number";
  if (value == "-") {
    throw ProgramError::Usage("--key cannot go to standard output: give a file name ending in " +
                              formats + ", as in --key=answers.pdf");
  }
  std::string name = ParseName(value, "--key", "answers.pdf", "ending in " + formats);
  const std::string extension = Lower(std::filesystem::path(name).extension().string());
  OutputNames key;
  if (extension == ".pdf") {
    key.pdf = std::move(name);
  } else if (extension == ".lst" || extension == ".pcl") {
    key.pcl = std::move(name);
  } else if (std::optional<PngPattern> pattern = PngPattern::Parse(name)) {
    RefuseMisnamedOutput("--key", name, "PNG", ".png");
    key.png = std::move(pattern);
  } else {
    throw ProgramError::Usage("--key=" + name + ": its format is told by its name: end it in " +
                              formats + ", as in --key=answers.pdf");
  }
  return key;
}

// The options without a letter of their own.
enum LongOnlyOption : int {
  kLevelOption = 1000,
  kSizeOption,
  kElevationOption,
  kPuzzleOption,
  kLayoutOption,
  kOrientationOption,
  kTitleOption,
  kNameLineOption,
  kAnswersPerPageOption,
  kLineWeightOption,
  kBleedOption,
  kAnswerColourOption,
  kInstructionsOption,
  kLabelOption,
  kLanguageOption,
  kPageNumbersOption,
  kIndexOption,
  kPuzzlesPerPageOption,
  kKeyOption,
};

// PCL feeds only the papers it names, and prints no bleed; tamblo's own
// placement needs a sheet as large as its page.
void RefusePaperTheOutputsCannotTake(const Options& options) {
  const Paper& paper = options.look.paper;
  const auto refuse_pcl = [&](const std::string& pcl_option) {
    if (!IsPclPaper(paper)) {
      throw ProgramError::Usage(*options.paper_option + " is no paper PCL names: give letter, a4 " +
                                "or a5 for " + pcl_option +
                                ", or write that paper to --pdf or --png alone");
    }
    if (options.bleed) {
      throw ProgramError::Usage(options.bleed_option +
                                " is for the PDF alone: a PCL printer prints on the paper "
                                "itself; write " +
                                pcl_option + " in a run without --bleed");
    }
  };
  if (options.outputs.pcl) refuse_pcl("--pcl");
  if (options.key && options.key->pcl) refuse_pcl(options.key_option);
  if (options.look.layout == BookLayout::kProgram && paper != Paper::kLetter &&
      paper != Paper::kA4) {
    throw ProgramError::Usage(*options.paper_option +
                              " is smaller than tamblo's page: --layout=program takes letter or "
                              "a4");
  }
}

Options ParseOptions(std::span<char*> arguments) {
  static const option kLongOptions[] = {
      {"seeds", required_argument, nullptr, 's'},
      {"random", required_argument, nullptr, 'r'},
      {"answers", no_argument, nullptr, 'a'},
      {"plan", no_argument, nullptr, 'P'},
      {"order", required_argument, nullptr, 'o'},
      {"no-labels", no_argument, nullptr, 'L'},
      {"pcl", required_argument, nullptr, 'c'},
      {"pdf", required_argument, nullptr, 'd'},
      {"png", required_argument, nullptr, 'p'},
      {"paper", required_argument, nullptr, 'Z'},
      {"jobs", required_argument, nullptr, 'j'},
      {"strict", no_argument, nullptr, 'S'},
      {"level", required_argument, nullptr, kLevelOption},
      {"size", required_argument, nullptr, kSizeOption},
      {"elevation", required_argument, nullptr, kElevationOption},
      {"puzzle", required_argument, nullptr, kPuzzleOption},
      {"layout", required_argument, nullptr, kLayoutOption},
      {"orientation", required_argument, nullptr, kOrientationOption},
      {"title", required_argument, nullptr, kTitleOption},
      {"name-line", no_argument, nullptr, kNameLineOption},
      {"answers-per-page", required_argument, nullptr, kAnswersPerPageOption},
      {"line-weight", required_argument, nullptr, kLineWeightOption},
      {"bleed", required_argument, nullptr, kBleedOption},
      {"answer-colour", required_argument, nullptr, kAnswerColourOption},
      {"instructions", required_argument, nullptr, kInstructionsOption},
      {"label", required_argument, nullptr, kLabelOption},
      {"language", required_argument, nullptr, kLanguageOption},
      {"page-numbers", no_argument, nullptr, kPageNumbersOption},
      {"index", no_argument, nullptr, kIndexOption},
      {"puzzles-per-page", required_argument, nullptr, kPuzzlesPerPageOption},
      {"key", required_argument, nullptr, kKeyOption},
  };
  Options options;
  MazeOptions& mazes = options.mazes_in_force;
  const ScannedLine line = ScanOptions(
      arguments, "s:r:aPo:Lc:d:p:Z:j:S", kLongOptions,
      [&](int option, const char* value) {
        switch (option) {
          case kOperand:
            GroupOfNextSeed(options).arguments.push_back(ListSeed(
                value, {.kind = SeedOrigin::Kind::kArgument, .number = ++options.arguments}));
            break;
          case kLevelOption:
            mazes.level = ParseLevel(value);
            TakeMazeOption(options, "--level", value);
            break;
          case kSizeOption:
            mazes.size = ParseSize(value);
            TakeMazeOption(options, "--size", value);
            break;
          case kElevationOption:
            mazes.elevation = ParseElevation(value);
            TakeMazeOption(options, "--elevation", value);
            break;
          case kPuzzleOption:
            mazes.puzzles = ParsePuzzle(value);
            TakeMazeOption(options, "--puzzle", value);
            break;
          case kLayoutOption:
            options.look.layout = ParseLayout(value);
            break;
          case kOrientationOption:
            options.look.orientation = ParseOrientation(value);
            options.layout_options.push_back("--orientation=" + std::string(value));
            break;
          case kTitleOption:
            options.look.title = ParseTitle(value);
            options.layout_options.push_back("--title");
            break;
          case kNameLineOption:
            options.look.name_line = true;
            options.layout_options.push_back("--name-line");
            break;
          case kAnswersPerPageOption:
            options.layout.answers_per_sheet = ParseAnswersPerSheet(value);
            if (options.layout.answers_per_sheet > 1) {
              options.layout_options.push_back("--answers-per-page=" + std::string(value));
            }
            break;
          case kAnswerColourOption:
            options.look.answer_colour = ParseAnswerColour(value);
            options.answer_colour_option = "--answer-colour=" + std::string(value);
            break;
          case kBleedOption:
            options.bleed = ParseBleed(value);
            options.bleed_option = "--bleed=" + std::string(value);
            break;
          case kLineWeightOption:
            options.look.line_weight = ParseLineWeight(value);
            break;
          case kInstructionsOption:
            options.look.instructions = ParseInstructions(value);
            options.layout_options.push_back("--instructions");
            break;
          case kLabelOption:
            options.look.label_template = ParseLabel(value);
            break;
          case kLanguageOption:
            options.look.language = ParseLanguage(value);
            break;
          case kPageNumbersOption:
            options.look.page_numbers = true;
            options.layout_options.push_back("--page-numbers");
            break;
          case kIndexOption:
            options.index = true;
            break;
          case kPuzzlesPerPageOption:
            options.layout.puzzles_per_sheet = ParsePuzzlesPerSheet(value);
            if (options.layout.puzzles_per_sheet > 1) {
              options.layout_options.push_back("--puzzles-per-page=" + std::string(value));
            }
            break;
          case kKeyOption:
            options.key = ParseKey(value);
            options.key_option = "--key=" + std::string(value);
            break;
          case 's':
            if (options.seed_file) {
              throw ProgramError::Usage("--seeds=" + *options.seed_file + " and --seeds=" + value +
                                        ": a set reads one seed file; join them into one");
            }
            options.seed_file = ParseName(value, "--seeds", "seeds.txt", "- for standard input");
            GroupOfNextSeed(options).file = true;
            break;
          case 'r': {
            const auto count = static_cast<std::size_t>(
                ParseCount(value, static_cast<int>(kMaxSeeds), "--random", 30));
            GroupOfNextSeed(options).random += count;
            options.random += count;
            options.random_options.push_back("--random=" + std::string(value));
            break;
          }
          case 'a':
            options.layout.answers = true;
            break;
          case 'P':
            options.layout.plans = true;
            break;
          case 'o':
            options.layout.order = ParseOrder(value);
            options.order_option = "--order=" + std::string(value);
            break;
          case 'L':
            options.layout.labels = false;
            break;
          case 'c':
            options.outputs.pcl = ParseOutputName(value, "--pcl", "set.lst", "PCL", ".lst or .pcl");
            break;
          case 'd':
            options.outputs.pdf = ParseOutputName(value, "--pdf", "set.pdf", "PDF", ".pdf");
            break;
          case 'p':
            options.outputs.png = ParsePng(value);
            break;
          case 'Z':
            options.look.paper = ParsePaper(value);
            options.paper_option = "--paper=" + std::string(value);
            break;
          case 'j':
            options.jobs = ParseCount(value, kMaxJobs, "--jobs", 4);
            break;
          case 'S':
            options.strict = true;
            break;
        }
      },
      /*operands_in_order=*/true);
  options.help = line.help;
  options.version = line.version;
  if (options.help || options.version) return options;
  if (options.groups.empty()) {
    throw ProgramError::Usage("no seeds: give SEED arguments, --seeds=FILE or --random=N");
  }
  if (options.maze_option_since_seed) {
    throw ProgramError::Usage(*options.maze_option_since_seed +
                              " comes after the last seed, so no maze has it: give it before "
                              "the seeds it is for");
  }
  if (!options.outputs.pcl && !options.outputs.pdf && !options.outputs.png) {
    if (options.key) {
      throw ProgramError::Usage(options.key_option +
                                " takes the answers alone: give --pcl=OUT, --pdf=OUT or "
                                "--png=PATTERN for the puzzles");
    }
    throw ProgramError::Usage("no output: give --pcl=OUT, --pdf=OUT or --png=PATTERN");
  }
  if (options.key && !options.layout.answers && !options.layout.plans) {
    throw ProgramError::Usage(options.key_option +
                              " needs --answers or --plan: without them the set has no answers "
                              "for it");
  }
  if (options.arguments + options.random > kMaxSeeds) {
    std::string randoms;
    for (const std::string& random : options.random_options) {
      randoms.append(randoms.empty() ? "" : ", ").append(random);
    }
    throw ProgramError::Usage("too many seeds: the SEED arguments (" +
                              std::to_string(options.arguments) + ") and " + randoms + " make " +
                              std::to_string(options.arguments + options.random) +
                              "; a set holds at most " + std::to_string(kMaxSeeds));
  }
  RefusePaperTheOutputsCannotTake(options);
  options.made = {.pcl = options.outputs.pcl.has_value(),
                  .dots = options.outputs.png.has_value(),
                  .pdf = options.outputs.pdf.has_value(),
                  .document = 0};
  if (options.key) {
    options.key_made = {.pcl = options.key->pcl.has_value(),
                        .dots = options.key->png.has_value(),
                        .pdf = options.key->pdf.has_value(),
                        .document = 1};
  }
  // Pages share sheets, and carry numbers, only when laid out for their
  // paper; the index, which is laid out so in every layout, has no number
  // either then, as the pages around it have none.
  if (options.look.layout == BookLayout::kProgram) {
    options.layout.answers_per_sheet = 1;
    options.layout.puzzles_per_sheet = 1;
    options.look.page_numbers = false;
  }
  if (options.look.layout == BookLayout::kFit && !options.look.title.empty() &&
      !TitleFits(options.look, SheetFace())) {
    throw ProgramError::Usage("--title is too long to print: " + WhatATitleMustFit());
  }
  if (options.look.layout == BookLayout::kFit && !options.look.instructions.empty() &&
      !InstructionsFit(options.look, SheetFace())) {
    throw ProgramError::Usage("--instructions are too long to print: " + WhatInstructionsMustFit());
  }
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

// "tamblo-book: " and `words`, then `text` written as text, on a line of its
// own, in one write: sets started together share standard error, and their
// lines must not run into each other.
void SayOnALine(std::ostream& err, std::string_view words, std::string_view text) {
  std::ostringstream line;
  line << kProgram.name << ": " << words;
  WriteAsText(line, text);
  line << "\n";
  err << line.str() << std::flush;
}

// Warnings on standard error, or with --strict the first of them as the
// error that ends the set before anything is drawn.
class Warnings {
 public:
  Warnings(bool strict, std::ostream& err) : strict_(strict), err_(err) {}

  void Warn(const std::string& message) {
    if (strict_) throw ProgramError::Warning(message + " (--strict)");
    SayOnALine(err_, "warning: ", message);
  }

 private:
  bool strict_;
  std::ostream& err_;
};

// What the options ask for that the chosen pages and outputs have no use for.
void WarnOfOptionsThatDoNothing(const Options& options, Warnings& warnings) {
  if (options.look.label_template && !options.layout.labels) {
    warnings.Warn("--label changes nothing with --no-labels");
  }
  // The kinds of page of every maze; whether a maze has more than one.
  std::vector<PageKind> kinds;
  bool several_kinds = false;
  for (const SeedGroup& group : options.groups) {
    const std::vector<PageKind> of_maze =
        PagesOfEachSeed(options.layout, ChooseMaze(group.mazes).puzzles);
    several_kinds = several_kinds || of_maze.size() > 1;
    kinds.insert(kinds.end(), of_maze.begin(), of_maze.end());
  }
  if (options.order_option && !several_kinds) {
    warnings.Warn(*options.order_option +
                  " changes nothing without --answers, --plan or --puzzle=both");
  }
  const bool key_pdf = options.key && options.key->pdf;
  const bool key_png = options.key && options.key->png;
  if (options.bleed && !options.outputs.pdf && !key_pdf) {
    warnings.Warn(options.bleed_option + " changes nothing without --pdf");
  }
  if (options.look.answer_colour && !options.outputs.pdf && !options.outputs.png && !key_pdf &&
      !key_png) {
    warnings.Warn(options.answer_colour_option +
                  " changes nothing without --pdf or --png: PCL prints in black");
  }
  if (options.look.answer_colour && !std::ranges::any_of(kinds, IsAnswerKind)) {
    warnings.Warn(options.answer_colour_option + " changes nothing without --answers or --plan");
  }
  if (options.look.layout == BookLayout::kProgram) {
    for (const std::string& option : options.layout_options) {
      warnings.Warn(option + " changes nothing with --layout=program");
    }
    if (options.paper_option && !options.outputs.pdf) {
      warnings.Warn(*options.paper_option + " changes nothing with --layout=program without --pdf");
    }
    return;
  }
  const bool answers = std::ranges::any_of(kinds, IsAnswerKind);
  if (options.layout.answers_per_sheet > 1 && !answers) {
    warnings.Warn("--answers-per-page=" + std::to_string(options.layout.answers_per_sheet) +
                  " changes nothing without --answers or --plan");
  }
}

// The pages of an earlier, longer set under the pattern, which this set
// does not replace.
void WarnOfEarlierPngPages(const std::string& option, const PngPattern& pattern, std::size_t pages,
                           Warnings& warnings) {
  const std::vector<std::string> left = EarlierPngPages(pattern, pages);
  if (left.empty()) return;
  const std::string named =
      left.size() == 1 ? left.front() + " is" : left.front() + " to " + left.back() + " are";
  warnings.Warn(option + ": " + named + " left from an earlier set, after " +
                std::to_string(pages) + (pages == 1 ? " page" : " pages") + " of this one");
}

// The set's seeds, group by group, and how many each group holds.
struct CollectedSeeds {
  std::vector<ListedSeed> seeds;
  std::vector<std::size_t> of_group;
};

CollectedSeeds CollectSeeds(const Options& options, SeedFile* seed_file) {
  CollectedSeeds collected;
  std::vector<ListedSeed>& seeds = collected.seeds;
  std::size_t random_drawn = 0;
  for (const SeedGroup& group : options.groups) {
    const std::size_t before = seeds.size();
    seeds.insert(seeds.end(), group.arguments.begin(), group.arguments.end());
    if (group.file && seed_file != nullptr) {
      std::vector<ListedSeed> read =
          seed_file->Read(kMaxSeeds - options.arguments - options.random);
      if (read.empty()) throw ProgramError::Format(seed_file->name(), "holds no seed");
      seeds.insert(seeds.end(), std::make_move_iterator(read.begin()),
                   std::make_move_iterator(read.end()));
    }
    std::vector<ListedSeed> drawn = RandomSeeds(group.random);
    for (ListedSeed& seed : drawn) seed.origin.number = ++random_drawn;
    seeds.insert(seeds.end(), std::make_move_iterator(drawn.begin()),
                 std::make_move_iterator(drawn.end()));
    collected.of_group.push_back(seeds.size() - before);
  }
  return collected;
}

std::vector<std::string> SeedTexts(const std::vector<ListedSeed>& seeds) {
  std::vector<std::string> texts;
  texts.reserve(seeds.size());
  for (const ListedSeed& seed : seeds) texts.push_back(seed.seed);
  return texts;
}

// More threads than processors gain nothing and only hold more pages.
int ThreadsFor(int jobs) {
  const int processors = AvailableProcessors();
  return jobs > 0 ? std::min(jobs, processors) : processors;
}

// The set's pages, then its index's, each numbered where asked.
std::vector<PageRequest> BookRequests(const Options& options, const std::vector<ListedSeed>& seeds,
                                      const std::vector<std::size_t>& seeds_of_group) {
  std::vector<PageRequest> requests = LayOutSet(
      SeedTexts(seeds), MazesOfSeeds(options, seeds_of_group), options.layout, options.look);
  if (options.index) {
    std::vector<PageRequest> index =
        IndexRequests(IndexEntriesOf(requests), options.look, BookIndexLinesPerSheet(options.look));
    requests.insert(requests.end(), std::make_move_iterator(index.begin()),
                    std::make_move_iterator(index.end()));
  }
  if (options.look.page_numbers) NumberEachDocument(requests, options.key.has_value());
  return requests;
}

void WriteSet(const Options& options, std::ostream& err, int err_descriptor) {
  Warnings warnings(options.strict, err);
  WarnOfOptionsThatDoNothing(options, warnings);
  std::optional<SeedFile> seed_file;
  std::optional<SeedFileShown> seed_file_shown;
  if (options.seed_file) {
    seed_file.emplace(*options.seed_file);
    seed_file_shown = SeedFileShown{seed_file->identity(), seed_file->option()};
  }
  SetOutputs outputs(options.outputs, options.key, options.key_option, seed_file_shown);
  const CollectedSeeds collected = CollectSeeds(options, seed_file ? &*seed_file : nullptr);
  const std::vector<ListedSeed>& seeds = collected.seeds;
  const std::string file_name = seed_file ? seed_file->name() : std::string();
  for (const std::vector<std::size_t>& group : SameMazes(seeds)) {
    warnings.Warn(SameMazeText(seeds, group, file_name));
  }
  const std::vector<PageRequest> requests = BookRequests(options, seeds, collected.of_group);
  // With a key, the answers and plans go there, the puzzles to the rest.
  std::vector<bool> in_key;
  std::vector<PageOutputs> made;
  for (const PageRequest& request : requests) {
    in_key.push_back(GoesToTheKey(request, options.key.has_value()));
    made.push_back(in_key.back() ? options.key_made : options.made);
  }
  const auto key_pages = static_cast<std::size_t>(std::ranges::count(in_key, true));
  if (options.outputs.png) {
    WarnOfEarlierPngPages("--png=" + options.outputs.png->text(), *options.outputs.png,
                          requests.size() - key_pages, warnings);
  }
  if (options.key && options.key->png) {
    WarnOfEarlierPngPages(options.key_option, *options.key->png, key_pages, warnings);
  }
  const auto waiting = [&err](const std::string& output) {
    SayOnALine(err, "waiting for another tamblo-book writing ", output);
  };
  const std::string title = options.look.title.empty()
                                ? "Mazes by tamblo-book (" + std::to_string(seeds.size()) + ")"
                                : options.look.title;
  const PointSize paper = SheetPoints({options.look.paper, Orientation::kLandscape});
  const std::string creator(kProgram.name);
  const std::optional<double> bleed =
      options.bleed ? std::optional(PointsOf(*options.bleed)) : std::nullopt;
  outputs.Claim(in_key, {.title = title, .paper = paper, .creator = creator, .bleed = bleed},
                {.title = "Answers: " + title, .paper = paper, .creator = creator, .bleed = bleed},
                waiting);
  Progress progress(err, err_descriptor, requests.size());
  DrawSet(
      requests, made, ThreadsFor(options.jobs),
      [&](std::size_t index, DrawnPage& page) { outputs.Finish(index, page); },
      [&](std::size_t index, DrawnPage& page) {
        ThrowIfStopped();
        outputs.Take(index, page);
        progress.Done(index + 1);
      });
  outputs.Commit();
}

}  // namespace

int RunBook(std::span<char*> arguments, std::ostream& out, std::ostream& err, int err_descriptor) {
  try {
    const Options options = ParseOptions(arguments);
    if (AnswerHelpOrVersion(kProgram, options.help, options.version, out)) return kExitDone;
    const StopSignals stop_signals;
    try {
      WriteSet(options, err, err_descriptor);
    } catch (...) {
      // A failure that a stop caused (a wait it interrupted) is the stop:
      // everything is removed by now, so end as the signal would have.
      if (StopSignal() != 0) EndByStopSignal();
      throw;
    }
    return kExitDone;
  } catch (...) {
    return ReportFailure(kProgram, std::current_exception(), err);
  }
}

}  // namespace tamblo
