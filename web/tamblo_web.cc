// The browser's one way into the page library: a seed line and the page's
// choices in, the page's PCL stream and its dots out, as the program and the
// book draw them; the book's sets the same way. Everything browser-specific
// stays here and in the page's script; the picture is the library's own,
// byte for byte.
//
// tamblo_web.d.ts beside this file states the interface as JavaScript sees
// it. Results are views straight into WebAssembly memory, valid until the
// next call: the caller copies what it keeps before asking again.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/paper.h"
#include "common/run_error.h"
#include "maze/random_generator.h"
#include "page/seed_text.h"
#include "pcl/pcl_writer.h"
#include "sheet/maze_level.h"
#include "sheet/picture_page.h"
#include "sheet/set_layout.h"
#include "sheet/set_requests.h"
#include "sheet/sheet_content.h"
#include "sheet/sheet_language.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_words.h"

namespace tamblo {
namespace {

using emscripten::val;

// The page's dots: every column of a band row, and the rows 0 to the
// program's PageMaxY (page/page_scene.h), 8.5 inches at 300 dpi, whatever
// the maze's size and view.
constexpr std::int32_t kDotsAcross = kLastPageColumn + 1;
constexpr std::int32_t kDotsDown = 2550;

// How a page is asked for: one plain object, bound field by field, the
// maze's size and view as plain numbers.
struct PageOptions {
  std::string seed;     // as the program takes it: TakeSeed's bytes
  bool answer = false;  // the solution's line, over the picture or the plan
  bool plan = false;    // the maze from straight above instead of the picture:
                        // with the answer, the book's plan page
  bool doors = false;   // Start's and Finish's arrows, as a labelled book page has them
  int columns = kProgramMazeSize.columns;
  int rows = kProgramMazeSize.rows;
  int elevation = kProgramElevation;
};

// How a set is asked for: the book's choices of a set without labels.
struct SetOptions {
  int columns = kProgramMazeSize.columns;
  int rows = kProgramMazeSize.rows;
  int elevation = kProgramElevation;
  std::string puzzles = "3d";  // "3d", "plan" or "both"
  bool answers = false;
  bool plans = false;
  bool interleaved = false;
};

template <typename Options>
SceneChoice SceneOfOptions(const Options& options) {
  return {.size = {options.columns, options.rows}, .elevation = options.elevation};
}

// Where a word goes beside its mark (sheet/door_marks.h): the corner and the
// sides of it the word's box lies on.
struct WordPlace {
  int column = 0;
  int row = 0;
  bool left = false;
  bool above = false;
};

// The page's dots as they leave each band, rows of RowBytes bytes, the most
// significant bit the leftmost dot, a set bit black: the first `rows` rows.
class DotsCapture final : public BandPass {
 public:
  DotsCapture(std::vector<std::uint8_t>& dots, std::int32_t rows) : dots_(dots), rows_(rows) {
    dots_.assign(static_cast<std::size_t>(rows) * RowBytes, 0);
  }

  void Paint(BandBuffer& band) override {
    const std::int32_t last = std::min<std::int32_t>(band.BandEnd(), rows_ - 1);
    for (std::int32_t y = band.BandStart(); y <= last; ++y) {
      const auto row = band.RowOfPage(y);
      std::copy(row.begin(), row.end(), dots_.begin() + y * RowBytes);
    }
  }

 private:
  std::vector<std::uint8_t>& dots_;
  std::int32_t rows_;
};

// The page's sheet: its picture laid out for the paper as the book lays out
// its pages, on a landscape sheet of letter or A4, within the sheet's
// margins and as large as fits there, with its label and Start and Finish.
struct SheetOptions {
  std::string seed;
  bool answer = false;
  bool plan = false;
  bool doors = false;
  int columns = kProgramMazeSize.columns;
  int rows = kProgramMazeSize.rows;
  int elevation = kProgramElevation;
  std::string paper;  // as kPaperNames names it
};

// The last page, sheet or set drawn, which the views handed out point into.
std::vector<std::uint8_t> page_pcl;
std::vector<std::uint8_t> page_dots;
std::vector<std::uint8_t> set_pcl;
std::vector<std::uint8_t> taken_seed;

val BytesView(const std::vector<std::uint8_t>& bytes) {
  return val(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

val Failure(const std::string& message) {
  val result = val::object();
  result.set("error", message);
  return result;
}

// A run-time error in the words tamblo-book says it in.
val RunFailure(const RunError& failure) {
  return Failure(std::string(RunErrorDescription(failure).text()));
}

// A set is held whole in the page's memory until it is saved: at most this
// many pages (a page of the largest maze takes up to a megabyte or so), and
// the book's words for the memory running out all the same.
constexpr std::size_t kMostSetPages = 400;
constexpr const char* kNoMemoryForTheSet = "not enough memory for the set";

std::string TooManyPages(std::size_t pages) {
  return "a set drawn here holds at most " + std::to_string(kMostSetPages) + " pages, not " +
         std::to_string(pages) + ": draw it in parts, or with tamblo-book";
}

// The book's limits in words, for the page's messages and the module's own:
// "4 to 64 columns and 3 to 48 rows", "whole degrees from 10 to 80".
std::string SizeLimits() {
  return std::to_string(kSmallestMazeSize.columns) + " to " +
         std::to_string(kLargestMazeSize.columns) + " columns and " +
         std::to_string(kSmallestMazeSize.rows) + " to " + std::to_string(kLargestMazeSize.rows) +
         " rows";
}

std::string ElevationLimits() {
  return "whole degrees from " + std::to_string(kLowestElevation) + " to " +
         std::to_string(kHighestElevation);
}

// What a page says of a size or view outside the book's limits; the page's
// own controls say it better before they ask.
std::string OutsideTheLimits() {
  return "a maze has " + SizeLimits() + ", seen from " + std::to_string(kLowestElevation) + " to " +
         std::to_string(kHighestElevation) + " degrees up";
}

// "a, b or c"
std::string Listed(const std::vector<std::string>& items) {
  std::string listed;
  for (std::size_t k = 0; k < items.size(); ++k) {
    listed += k == 0 ? "" : k + 1 == items.size() ? " or " : ", ";
    listed += items[k];
  }
  return listed;
}

// "letter, a4 or a5"
std::string PaperNames() {
  std::vector<std::string> names;
  for (const auto& entry : kPaperNames) names.emplace_back(entry.first);
  return Listed(names);
}

val SizeObject(MazeSize size) {
  val object = val::object();
  object.set("columns", size.columns);
  object.set("rows", size.rows);
  return object;
}

val WordPlaceObject(const DoorMark& mark) {
  val place = val::object();
  place.set("column", mark.word_corner.column);
  place.set("row", mark.word_corner.row);
  place.set("left", mark.word_left);
  place.set("above", mark.word_above);
  return place;
}

// The seed `line` gives by the program's rules: its bytes as typed, the
// line edited as the console edits it, then its first kSeedLength
// characters. `cut` tells that characters were left off.
val TakeSeed(const std::string& line) {
  const std::string edited = EditedLine(line);
  const std::string_view seed = CountedSeed(edited);
  taken_seed.assign(seed.begin(), seed.end());
  val result = val::object();
  result.set("seed", BytesView(taken_seed));
  result.set("cut", seed.size() < edited.size());
  return result;
}

// The page's size in dots and their size on paper: the page's dots are its
// PNG's and its canvases', whatever the maze's size and view.
val PageSize() {
  val size = val::object();
  size.set("width", kDotsAcross);
  size.set("height", kDotsDown);
  size.set("dotsPerInch", kSheetDotsPerInch);
  return size;
}

// The papers a sheet is printed on, in the book's order, each in landscape:
// its name, its whole dots and its size in points of 1/72 in.
val Papers() {
  val papers = val::array();
  for (const auto& [name, paper] : kPaperNames) {
    const Sheet sheet{paper, Orientation::kLandscape};
    val dots = val::object();
    dots.set("width", SheetDots(sheet).width);
    dots.set("height", SheetDots(sheet).height);
    val points = val::object();
    points.set("width", SheetPoints(sheet).width);
    points.set("height", SheetPoints(sheet).height);
    val entry = val::object();
    entry.set("name", std::string(name));
    entry.set("dots", dots);
    entry.set("points", points);
    papers.call<void>("push", entry);
  }
  return papers;
}

// The sizes, views and levels a page may choose, as the book offers them.
val MazeChoices() {
  val levels = val::array();
  for (const MazeLevel& level : MazeLevels()) {
    val entry = SizeObject(level.scene.size);
    entry.set("name", std::string(level.name));
    entry.set("elevation", level.scene.elevation);
    entry.set("puzzles", std::string(NameOf(level.puzzles)));
    levels.call<void>("push", entry);
  }
  val choices = val::object();
  choices.set("smallest", SizeObject(kSmallestMazeSize));
  choices.set("largest", SizeObject(kLargestMazeSize));
  choices.set("lowestElevation", kLowestElevation);
  choices.set("highestElevation", kHighestElevation);
  choices.set("sizeLimits", SizeLimits());
  choices.set("elevationLimits", ElevationLimits());
  val program = SizeObject(kProgramMazeSize);
  program.set("elevation", kProgramElevation);
  choices.set("program", program);
  choices.set("levels", levels);
  return choices;
}

// The page of `options`: {pcl, dots, width, height, rowBytes, words}, or
// {error} with the run-time error in words when the arithmetic fails (no
// seed does), or what is wrong with a size or view the book does not draw.
val DrawPageView(const PageOptions& options) {
  const SceneChoice scene = SceneOfOptions(options);
  if (!IsSceneChoice(scene)) return Failure(OutsideTheLimits());
  std::optional<PicturePage> picture;
  try {
    picture.emplace(options.seed, PictureChoice{.plan = options.plan,
                                                .answer = options.answer,
                                                .scene = scene,
                                                .doors = options.doors});
    DotsCapture capture(page_dots, kDotsDown);
    page_pcl = picture->Draw(&capture);
  } catch (const RunError& failure) {
    return RunFailure(failure);
  }
  val words = val::object();
  words.set("start", WordPlaceObject(picture->doors().start));
  words.set("finish", WordPlaceObject(picture->doors().finish));
  val result = val::object();
  result.set("pcl", BytesView(page_pcl));
  result.set("dots", BytesView(page_dots));
  result.set("width", kDotsAcross);
  result.set("height", kDotsDown);
  result.set("rowBytes", static_cast<int>(RowBytes));
  result.set("words", words);
  return result;
}

// The top-left dot of a word `width` x `height` dots at `place`, as the book
// places its words.
val PlaceWord(const WordPlace& place, int width, int height) {
  DoorMark mark;
  mark.word_corner = {static_cast<std::int16_t>(place.column),
                      static_cast<std::int16_t>(place.row)};
  mark.word_left = place.left;
  mark.word_above = place.above;
  const PageDot corner = WordTopLeft(mark, width, height);
  val result = val::object();
  result.set("column", corner.column);
  result.set("row", corner.row);
  return result;
}

// The book's set of `seeds` without labels, as one PCL stream: {pcl} or
// {error}.
val DrawSetView(const val& seeds, const SetOptions& options) {
  const std::optional<PuzzleView> puzzles = PuzzlesNamed(options.puzzles);
  if (!puzzles) return Failure("the puzzles are 3d, plan or both, not " + options.puzzles);
  const SetLayout layout = {
      .scene = SceneOfOptions(options),
      .puzzles = *puzzles,
      .answers = options.answers,
      .plans = options.plans,
      .order = options.interleaved ? PageOrder::kInterleaved : PageOrder::kPuzzlesFirst,
      .labels = false};
  if (!IsSceneChoice(layout.scene)) return Failure(OutsideTheLimits());
  const std::vector<std::string> texts = emscripten::vecFromJSArray<std::string>(seeds);
  const std::vector<SetPage> pages = SetPages(texts.size(), layout);
  if (pages.size() > kMostSetPages) return Failure(TooManyPages(pages.size()));
  set_pcl.clear();
  try {
    for (const SetPage& page : pages) {
      if (!set_pcl.empty())
        set_pcl.insert(set_pcl.end(), PclPageBreak().begin(), PclPageBreak().end());
      const std::vector<std::uint8_t> pcl =
          DrawPicturePage(texts[page.seed], PictureOfKind(page.kind, layout.scene, false));
      set_pcl.insert(set_pcl.end(), pcl.begin(), pcl.end());
    }
  } catch (const RunError& failure) {
    return RunFailure(failure);
  } catch (const std::bad_alloc&) {
    set_pcl = {};
    return Failure(kNoMemoryForTheSet);
  }
  val result = val::object();
  result.set("pcl", BytesView(set_pcl));
  return result;
}

template <typename Options>
PageKind KindOf(const Options& options) {
  if (options.plan) return options.answer ? PageKind::kPlan : PageKind::kPlanPuzzle;
  return options.answer ? PageKind::kAnswer : PageKind::kPuzzle;
}

// The seed as the book's messages quote it, every byte unambiguous.
std::string QuoteSeed(const std::string& seed) { return QuotedSeed(seed); }

// The label of the page of `options` on the screen: its text as tamblo-book
// labels the page in a set of that seed alone, and its place in the top
// margin, {text, left, baseline, size} in page dots.
val PageLabel(const PageOptions& options) {
  const SheetText label =
      ProgramLabel(LabelText(KindOf(options), 1, options.seed, SceneOfOptions(options)));
  val result = val::object();
  result.set("text", label.text);
  result.set("left", label.left);
  result.set("baseline", label.baseline);
  result.set("size", label.size);
  return result;
}

// The words beside Start's and Finish's arrows, and the size the page sets
// them in, in dots: the page measures them in its own face.
val DoorWords() {
  val words = val::object();
  words.set("start", std::string(kStartWord));
  words.set("finish", std::string(kFinishWord));
  words.set("size", kTextDots);
  return words;
}

// The sheet's face as the page measures it: an object of the page's with
// line(size) -> {ascent, descent}, advance(text, size) -> number and
// ink(text, size) -> {left, top, width, height} (sheet_font.h's measures, in
// dots), called as the layout asks. The page measures the same face it sets
// the words in, so that they take the room the layout gave them.
class PageFace final : public SheetFont {
 public:
  explicit PageFace(val face) : face_(std::move(face)) {}

  FontLine LineAt(double size) const override {
    const val line = face_.call<val>("line", size);
    return {line["ascent"].as<double>(), line["descent"].as<double>()};
  }
  double Advance(const std::string& text, double size) const override {
    return face_.call<double>("advance", text, size);
  }
  TextInk InkOf(const std::string& text, double size) const override {
    const val ink = face_.call<val>("ink", text, size);
    return {.left = ink["left"].as<std::int32_t>(),
            .top = ink["top"].as<std::int32_t>(),
            .width = std::max(1, ink["width"].as<std::int32_t>()),
            .height = std::max(1, ink["height"].as<std::int32_t>())};
  }

 private:
  val face_;
};

// The sheets laid out last, which the views handed out point into.
std::vector<SheetContent> laid_sheets;

// A laid-out sheet as the page draws it: {sheetWidth, sheetHeight, points
// (its paper's size in points of 1/72 in), pictures: [{dots, width, height, rowBytes, left, top}],
// texts: [{text, left, baseline, size}]}, every length in sheet dots from its top left.
val SheetObject(const SheetContent& content) {
  val pictures = val::array();
  for (const SheetPicture& picture : content.pictures) {
    const PageBitmap& dots = *picture.dots;
    val entry = val::object();
    entry.set("dots", val(emscripten::typed_memory_view(dots.Bytes().size(), dots.Bytes().data())));
    entry.set("width", dots.width());
    entry.set("height", dots.height());
    entry.set("rowBytes", static_cast<int>(dots.row_bytes()));
    entry.set("left", picture.box.left);
    entry.set("top", picture.box.top);
    pictures.call<void>("push", entry);
  }
  val texts = val::array();
  for (const SheetText& text : content.texts) {
    val entry = val::object();
    entry.set("text", text.text);
    entry.set("left", text.left);
    entry.set("baseline", text.baseline);
    entry.set("size", text.size);
    texts.call<void>("push", entry);
  }
  const DotSize sheet = SheetDots(content.sheet);
  val points = val::object();
  points.set("width", SheetPoints(content.sheet).width);
  points.set("height", SheetPoints(content.sheet).height);
  val result = val::object();
  result.set("sheetWidth", sheet.width);
  result.set("sheetHeight", sheet.height);
  result.set("points", points);
  result.set("pictures", pictures);
  result.set("texts", texts);
  return result;
}

// The page of `options` laid out on its sheet as the book lays out a page of
// one picture, its label and Start's and Finish's words with it where
// `label` and the options' doors ask, in the page's face: what the screen
// shows, for the print, the PNG and the PDF.
val LayOutPageSheet(const SheetOptions& options, bool label, val face) {
  const SceneChoice scene = SceneOfOptions(options);
  if (!IsSceneChoice(scene)) return Failure(OutsideTheLimits());
  const std::optional<Paper> paper = PaperNamed(options.paper);
  if (!paper) return Failure("the paper is " + PaperNames() + ", not " + options.paper);
  const PageRequest request = {.kind = KindOf(options),
                               .cells = {{.number = 1, .seed = options.seed}},
                               .scene = scene,
                               .label = label,
                               .doors = options.doors,
                               .look = {.paper = *paper, .orientation = Orientation::kLandscape}};
  const PageFace font(std::move(face));
  try {
    laid_sheets.clear();
    laid_sheets.push_back(LayOutSheet(request, font));
  } catch (const RunError& failure) {
    return RunFailure(failure);
  }
  return SheetObject(laid_sheets.front());
}

// How the book's set of sheets is asked for: tamblo-book's choices of a set
// of one maze, with its labels, laid out to fit the paper, by the names its
// command line gives them.
struct BookOptions {
  std::string level;  // --level; none when empty: the columns, rows and elevation
  int columns = kProgramMazeSize.columns;
  int rows = kProgramMazeSize.rows;
  int elevation = kProgramElevation;
  std::string puzzles = "3d";  // --puzzle, which wins over the level's
  bool answers = false;
  bool plans = false;
  bool interleaved = false;
  int answers_per_sheet = 1;
  int puzzles_per_sheet = 1;
  std::string title;         // none when empty
  std::string instructions;  // none when empty
  bool name_line = false;
  bool page_numbers = false;
  std::string language = "en";
  bool key = false;  // the answers and plans in a document of their own
  std::string paper;
};

// Past any grid a sheet is laid out in.
constexpr int kMostPerSheet = 16;

// The counts of pictures a sheet may hold, by the rule `holds`.
std::vector<int> SheetCounts(bool (*holds)(int)) {
  std::vector<int> counts;
  for (int count = 1; count <= kMostPerSheet; ++count) {
    if (holds(count)) counts.push_back(count);
  }
  return counts;
}

// "1, 2, 4 or 6"
std::string CountsInWords(bool (*holds)(int)) {
  std::vector<std::string> counts;
  for (const int count : SheetCounts(holds)) counts.push_back(std::to_string(count));
  return Listed(counts);
}

val CountsOf(bool (*holds)(int)) {
  val counts = val::array();
  for (const int count : SheetCounts(holds)) counts.call<void>("push", count);
  return counts;
}

// "easy, medium or hard"
std::string LevelNames() {
  std::vector<std::string> names;
  for (const MazeLevel& level : MazeLevels()) names.emplace_back(level.name);
  return Listed(names);
}

// What a set may choose beyond its maze, as the sheet library holds it:
// {answersPerSheet, puzzlesPerSheet, languages (their codes, English
// first)}.
val BookChoices() {
  val languages = val::array();
  for (const Language language : Languages()) {
    languages.call<void>("push", std::string(WordsOf(language).code));
  }
  val choices = val::object();
  choices.set("answersPerSheet", CountsOf(&IsAnswersPerSheet));
  choices.set("puzzlesPerSheet", CountsOf(&IsPuzzlesPerSheet));
  choices.set("languages", languages);
  return choices;
}

// A choice of the set's, or what is wrong with it in the page's words.
template <typename Value>
using Checked = std::variant<Value, std::string>;

// The set's maze as tamblo-book chooses it from its options: the level's
// size and view, or the size and view given, and the puzzles named, which
// win over the level's (the page offers the level's first).
Checked<SeedMaze> BookMaze(const BookOptions& options) {
  SeedMaze maze{.scene = SceneOfOptions(options)};
  if (!options.level.empty()) {
    const std::optional<MazeLevel> level = LevelNamed(options.level);
    if (!level) return "the level is " + LevelNames() + ", not " + options.level;
    maze.scene = level->scene;
  }
  if (!IsSceneChoice(maze.scene)) return OutsideTheLimits();
  const std::optional<PuzzleView> puzzles = PuzzlesNamed(options.puzzles);
  if (!puzzles) return "the puzzles are 3d, plan or both, not " + options.puzzles;
  maze.puzzles = *puzzles;
  return maze;
}

// Which pages the set holds and how many share a sheet.
Checked<SetLayout> BookLayoutOf(const BookOptions& options, const SeedMaze& maze) {
  if (!IsAnswersPerSheet(options.answers_per_sheet)) {
    return "a sheet holds " + CountsInWords(&IsAnswersPerSheet) + " answers, not " +
           std::to_string(options.answers_per_sheet);
  }
  if (!IsPuzzlesPerSheet(options.puzzles_per_sheet)) {
    return "a sheet holds " + CountsInWords(&IsPuzzlesPerSheet) + " puzzles, not " +
           std::to_string(options.puzzles_per_sheet);
  }
  if (options.key && !options.answers && !options.plans) {
    return std::string(
        "the answer key apart needs the answers or the plans: without them the set has no "
        "answers for it");
  }
  return SetLayout{
      .scene = maze.scene,
      .puzzles = maze.puzzles,
      .answers = options.answers,
      .plans = options.plans,
      .order = options.interleaved ? PageOrder::kInterleaved : PageOrder::kPuzzlesFirst,
      .labels = true,
      .answers_per_sheet = options.answers_per_sheet,
      .puzzles_per_sheet = options.puzzles_per_sheet};
}

// How every sheet looks, its words checked against the paper as
// tamblo-book checks them, in the page's face.
Checked<SetLook> BookLook(const BookOptions& options, const SheetFont& font) {
  const std::optional<Paper> paper = PaperNamed(options.paper);
  if (!paper) return "the paper is " + PaperNames() + ", not " + options.paper;
  const std::optional<Language> language = LanguageNamed(options.language);
  if (!language) return "the language is " + LanguageCodesInWords() + ", not " + options.language;
  const SetLook look = {.paper = *paper,
                        .title = options.title,
                        .name_line = options.name_line,
                        .language = *language,
                        .instructions = options.instructions,
                        .page_numbers = options.page_numbers};
  if (!look.title.empty() && !TitleFits(look, font)) {
    return "the title is too long to print: " + WhatATitleMustFit();
  }
  if (!look.instructions.empty() && !InstructionsFit(look, font)) {
    return "the instructions are too long to print: " + WhatInstructionsMustFit();
  }
  return look;
}

// The sheets of the book's set last planned, laid out one at a time.
std::vector<PageRequest> book_requests;

// The book's set of `seeds` as tamblo-book lays it out for the same
// choices: {sheets, inKey}, the count of its sheets and for each whether
// it goes to the answer key, or {error} for a choice the book refuses or
// a set past what the page holds, before any is drawn.
val PlanBookSet(const val& seeds, const BookOptions& options, val face) {
  const Checked<SeedMaze> maze = BookMaze(options);
  if (const auto* failure = std::get_if<std::string>(&maze)) return Failure(*failure);
  const Checked<SetLayout> layout = BookLayoutOf(options, std::get<SeedMaze>(maze));
  if (const auto* failure = std::get_if<std::string>(&layout)) return Failure(*failure);
  const PageFace font(std::move(face));
  const Checked<SetLook> look = BookLook(options, font);
  if (const auto* failure = std::get_if<std::string>(&look)) return Failure(*failure);
  const std::vector<std::string> texts = emscripten::vecFromJSArray<std::string>(seeds);
  const std::vector<SetPage> pages = SetPages(texts.size(), std::get<SetLayout>(layout));
  if (pages.size() > kMostSetPages) return Failure(TooManyPages(pages.size()));
  book_requests.clear();
  std::vector<bool> in_key;
  try {
    const SetLayout& set = std::get<SetLayout>(layout);
    book_requests =
        SetRequests(texts, std::vector<SeedMaze>(texts.size(), {set.scene, set.puzzles}), set,
                    std::get<SetLook>(look), font);
    for (const PageRequest& request : book_requests) {
      in_key.push_back(GoesToTheKey(request, options.key));
    }
    if (options.page_numbers) NumberEachDocument(book_requests, options.key);
  } catch (const RunError& failure) {
    return RunFailure(failure);
  } catch (const std::bad_alloc&) {
    book_requests = {};
    return Failure(kNoMemoryForTheSet);
  }
  val flags = val::array();
  for (const bool flag : in_key) flags.call<void>("push", flag);
  val result = val::object();
  result.set("sheets", static_cast<int>(book_requests.size()));
  result.set("inKey", flags);
  return result;
}

// The sheet at `index` of the set last planned, laid out in the page's face
// as SheetObject gives it, with its paper's size in points: {sheetWidth,
// sheetHeight, points, pictures, texts}, or {error}.
val BookSheet(int index, val face) {
  if (index < 0 || static_cast<std::size_t>(index) >= book_requests.size()) {
    return Failure("the set has no sheet " + std::to_string(index + 1));
  }
  const PageFace font(std::move(face));
  try {
    laid_sheets.clear();
    laid_sheets.push_back(LayOutSheet(book_requests[static_cast<std::size_t>(index)], font));
  } catch (const RunError& failure) {
    return RunFailure(failure);
  } catch (const std::bad_alloc&) {
    laid_sheets.clear();
    laid_sheets.shrink_to_fit();
    return Failure(kNoMemoryForTheSet);
  }
  return SheetObject(laid_sheets.front());
}

}  // namespace
}  // namespace tamblo

EMSCRIPTEN_BINDINGS(tamblo) {
  using tamblo::PageOptions;
  using tamblo::SetOptions;
  using tamblo::WordPlace;
  emscripten::value_object<PageOptions>("PageOptions")
      .field("seed", &PageOptions::seed)
      .field("answer", &PageOptions::answer)
      .field("plan", &PageOptions::plan)
      .field("doors", &PageOptions::doors)
      .field("columns", &PageOptions::columns)
      .field("rows", &PageOptions::rows)
      .field("elevation", &PageOptions::elevation);
  emscripten::value_object<SetOptions>("SetOptions")
      .field("columns", &SetOptions::columns)
      .field("rows", &SetOptions::rows)
      .field("elevation", &SetOptions::elevation)
      .field("puzzles", &SetOptions::puzzles)
      .field("answers", &SetOptions::answers)
      .field("plans", &SetOptions::plans)
      .field("interleaved", &SetOptions::interleaved);
  emscripten::value_object<WordPlace>("WordPlace")
      .field("column", &WordPlace::column)
      .field("row", &WordPlace::row)
      .field("left", &WordPlace::left)
      .field("above", &WordPlace::above);
  emscripten::function("takeSeed", &tamblo::TakeSeed);
  emscripten::function("mazeChoices", &tamblo::MazeChoices);
  emscripten::function("drawPage", &tamblo::DrawPageView);
  emscripten::function("wordTopLeft", &tamblo::PlaceWord);
  emscripten::function("drawSet", &tamblo::DrawSetView);
  using tamblo::SheetOptions;
  emscripten::value_object<SheetOptions>("SheetOptions")
      .field("seed", &SheetOptions::seed)
      .field("answer", &SheetOptions::answer)
      .field("plan", &SheetOptions::plan)
      .field("doors", &SheetOptions::doors)
      .field("columns", &SheetOptions::columns)
      .field("rows", &SheetOptions::rows)
      .field("elevation", &SheetOptions::elevation)
      .field("paper", &SheetOptions::paper);
  emscripten::function("layOutSheet", &tamblo::LayOutPageSheet);
  using tamblo::BookOptions;
  emscripten::value_object<BookOptions>("BookOptions")
      .field("level", &BookOptions::level)
      .field("columns", &BookOptions::columns)
      .field("rows", &BookOptions::rows)
      .field("elevation", &BookOptions::elevation)
      .field("puzzles", &BookOptions::puzzles)
      .field("answers", &BookOptions::answers)
      .field("plans", &BookOptions::plans)
      .field("interleaved", &BookOptions::interleaved)
      .field("answersPerSheet", &BookOptions::answers_per_sheet)
      .field("puzzlesPerSheet", &BookOptions::puzzles_per_sheet)
      .field("title", &BookOptions::title)
      .field("instructions", &BookOptions::instructions)
      .field("nameLine", &BookOptions::name_line)
      .field("pageNumbers", &BookOptions::page_numbers)
      .field("language", &BookOptions::language)
      .field("key", &BookOptions::key)
      .field("paper", &BookOptions::paper);
  emscripten::function("bookChoices", &tamblo::BookChoices);
  emscripten::function("planBookSet", &tamblo::PlanBookSet);
  emscripten::function("bookSheet", &tamblo::BookSheet);
  emscripten::function("pageSize", &tamblo::PageSize);
  emscripten::function("papers", &tamblo::Papers);
  emscripten::function("quotedSeed", &tamblo::QuoteSeed);
  emscripten::function("pageLabel", &tamblo::PageLabel);
  emscripten::function("doorWords", &tamblo::DoorWords);
  emscripten::constant("seedLength", tamblo::kSeedLength);
  emscripten::constant("seedAlphabet", std::string(tamblo::kSeedAlphabet));
  emscripten::constant("setPageLimit", static_cast<int>(tamblo::kMostSetPages));
}
