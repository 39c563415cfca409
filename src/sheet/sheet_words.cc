#include "sheet/sheet_words.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "sheet/maze_level.h"

namespace tamblo {
namespace {

constexpr double kLabelLeft = 150.0;
constexpr double kLabelBaseline = 110.0;  // within the box

std::string_view KindName(PageKind kind, const SheetWords& words) {
  switch (kind) {
    case PageKind::kPuzzle:
      return words.maze;
    case PageKind::kAnswer:
      return words.answer;
    case PageKind::kPlanPuzzle:
      return words.plan_maze;
    case PageKind::kPlan:
      return words.plan_answer;
  }
  return words.maze;
}

std::string SizeText(MazeSize size) {
  return std::to_string(size.columns) + " x " + std::to_string(size.rows);
}

std::string ElevationText(int elevation) { return std::to_string(elevation) + "\u00B0"; }

// The level whose maze this is: its size, and for a perspective picture its
// view too.
std::string_view LevelWord(PageKind kind, const SceneChoice& choice, const SheetWords& words) {
  const std::array<std::string_view, 3> names = {words.easy, words.medium, words.hard};
  const std::span<const MazeLevel> levels = MazeLevels();
  for (std::size_t k = 0; k < levels.size() && k < names.size(); ++k) {
    const SceneChoice& scene = levels[k].scene;
    if (scene.size == choice.size && (IsPlanKind(kind) || scene.elevation == choice.elevation)) {
      return names[k];
    }
  }
  return {};
}

constexpr std::array<std::string_view, 5> kLabelFields = {"{n}", "{seed}", "{size}", "{view}",
                                                          "{level}"};

// The field that starts at `text`'s "{": up to its "}", or the rest of the
// text when it is never closed.
std::string_view FieldAt(std::string_view text) {
  const std::size_t end = text.find('}');
  return end == std::string_view::npos ? text : text.substr(0, end + 1);
}

// A byte outside printable ASCII as \xNN.
void AppendHexByte(std::string& text, unsigned char byte) {
  constexpr const char* kHex = "0123456789ABCDEF";
  text += "\\x";
  text += kHex[byte >> 4];
  text += kHex[byte & 15];
}

bool IsPrintable(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; }

// The length of the UTF-8 character that `text` starts with, 1 for a byte
// that starts none.
std::size_t CharacterLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return std::min(length, text.size());
}

// Appends `word` to the lines, after a space on the last line where it fits
// there, else on lines of its own, broken between characters where it is
// wider than a line.
void AddWord(std::string_view word, double width, double size, const SheetFont& font,
             std::vector<std::string>& lines) {
  if (!lines.empty() && !lines.back().empty()) {
    const std::string joined = lines.back() + " " + std::string(word);
    if (font.Advance(joined, size) <= width) {
      lines.back() = joined;
      return;
    }
  }
  if (lines.empty() || !lines.back().empty()) lines.emplace_back();
  while (!word.empty()) {
    const std::size_t length = CharacterLength(word);
    const std::string longer = lines.back() + std::string(word.substr(0, length));
    if (!lines.back().empty() && font.Advance(longer, size) > width) {
      lines.emplace_back();
      continue;
    }
    lines.back() = longer;
    word.remove_prefix(length);
  }
}

// The title's words, split at its spaces.
std::vector<std::string_view> WordsOf(std::string_view title) {
  std::vector<std::string_view> words;
  while (!title.empty()) {
    const std::size_t space = title.find(' ');
    if (space != 0) words.push_back(title.substr(0, space));
    if (space == std::string_view::npos) break;
    title.remove_prefix(space + 1);
  }
  return words;
}

bool HasWordWiderThan(std::string_view title, double width, double size, const SheetFont& font) {
  for (const std::string_view word : WordsOf(title)) {
    if (font.Advance(std::string(word), size) > width) return true;
  }
  return false;
}

std::vector<std::string> WrapAt(std::string_view title, double width, double size,
                                const SheetFont& font) {
  std::vector<std::string> lines;
  for (const std::string_view word : WordsOf(title)) AddWord(word, width, size, font, lines);
  return lines;
}

}  // namespace

// The label's box ends above the marks' room.
static_assert(kLabelTop + kLabelRows <= kDoorRoom.top);

std::string QuotedSeed(std::string_view seed) {
  std::string quoted = "\"";
  for (const char c : seed) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (!IsPrintable(byte)) {
      AppendHexByte(quoted, byte);
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string ShownSeed(std::string_view seed) {
  std::string shown;
  for (const char c : seed) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsPrintable(byte)) {
      shown += c;
    } else {
      AppendHexByte(shown, byte);
    }
  }
  // Quotes only where the seed's ends could not be seen without them.
  if (seed.empty() || seed.find(' ') != std::string_view::npos) return "\"" + shown + "\"";
  return shown;
}

std::string LabelText(PageKind kind, int number, std::string_view seed, const SceneChoice& choice,
                      const SheetWords& words) {
  std::string text = std::string(KindName(kind, words)) + " " + std::to_string(number) +
                     " \u00B7 " + std::string(words.seed) + " " + ShownSeed(seed);
  if (choice.size != kProgramMazeSize) text += " \u00B7 " + SizeText(choice.size);
  if (!IsPlanKind(kind) && choice.elevation != kProgramElevation) {
    text += " \u00B7 " + ElevationText(choice.elevation);
  }
  return text;
}

std::optional<std::string> UnknownLabelField(std::string_view label_template) {
  for (std::size_t at = label_template.find('{'); at != std::string_view::npos;
       at = label_template.find('{', at + 1)) {
    const std::string_view field = FieldAt(label_template.substr(at));
    if (std::find(kLabelFields.begin(), kLabelFields.end(), field) == kLabelFields.end())
      return std::string(field);
  }
  return std::nullopt;
}

std::string FilledLabel(std::string_view label_template, PageKind kind, int number,
                        std::string_view seed, const SceneChoice& choice, const SheetWords& words) {
  std::string text;
  while (!label_template.empty()) {
    const std::size_t at = label_template.find('{');
    text += label_template.substr(0, at);
    if (at == std::string_view::npos) break;
    const std::string_view field = FieldAt(label_template.substr(at));
    if (field == "{n}") {
      text += std::to_string(number);
    } else if (field == "{seed}") {
      text += ShownSeed(seed);
    } else if (field == "{size}") {
      text += SizeText(choice.size);
    } else if (field == "{view}") {
      text += IsPlanKind(kind) ? std::string(words.plan) : ElevationText(choice.elevation);
    } else if (field == "{level}") {
      text += LevelWord(kind, choice, words);
    } else {
      text += field;
    }
    label_template.remove_prefix(at + field.size());
  }
  return text;
}

std::string NameLineText(const SheetWords& words, const SheetFont& font) {
  // The blank runs from the end of the name's word to the next word, the
  // spaces around it included.
  // A face whose underscore takes no room gets a blank of the most
  // underscores a line could need.
  constexpr std::size_t kMostUnderscores = 200;
  std::string blank = "_";
  while (font.Advance(" " + blank + "  ", kTextDots) < kNameBlankDots &&
         blank.size() < kMostUnderscores) {
    blank += '_';
  }
  return std::string(words.name) + " " + blank + "  " + std::string(words.date) + " " + blank;
}

std::string PageNumberText(const SheetWords& words, int page, int pages) {
  return std::string(words.page) + " " + std::to_string(page) + " " + std::string(words.of) + " " +
         std::to_string(pages);
}

SheetText ProgramLabel(const std::string& text) {
  return {
      .text = text, .left = kLabelLeft, .baseline = kLabelTop + kLabelBaseline, .size = kTextDots};
}

SheetText WordWithInkAt(const std::string& word, PageDot corner, const SheetFont& font,
                        double size) {
  const TextInk ink = font.InkOf(word, size);
  return {.text = word,
          .left = static_cast<double>(corner.column - ink.left),
          .baseline = static_cast<double>(corner.row - ink.top),
          .size = size};
}

SheetText WordAtMark(const std::string& word, const DoorMark& mark, const SheetFont& font,
                     double size) {
  const TextInk ink = font.InkOf(word, size);
  return WordWithInkAt(word, WordTopLeft(mark, ink.width, ink.height), font, size);
}

TitleLines WrapTitle(std::string_view title, double width, const SheetFont& font) {
  // A title that fits one line, at its size or smaller to the line's width
  // but no smaller than the least, is that line, as it was given.
  const std::string whole(title);
  const double advance = font.Advance(whole, kTitleDots);
  if (advance <= width) return {.lines = {whole}, .size = kTitleDots, .fits = true};
  const double one_line = std::floor(kTitleDots * width / advance);
  if (one_line >= kTitleLeastDots) return {.lines = {whole}, .size = one_line, .fits = true};
  TitleLines wrapped;
  for (double size = kTitleDots; size >= kTitleLeastDots; size -= kTitleStepDots) {
    // A word is broken only where even the least size cannot hold it.
    if (size - kTitleStepDots >= kTitleLeastDots && HasWordWiderThan(title, width, size, font)) {
      continue;
    }
    wrapped = {.lines = WrapAt(title, width, size, font), .size = size, .fits = true};
    if (wrapped.lines.size() <= static_cast<std::size_t>(kTitleLines)) return wrapped;
  }
  wrapped.fits = false;
  return wrapped;
}

TitleLines WrapInstructions(std::string_view text, double width, const SheetFont& font) {
  TitleLines wrapped = {.lines = WrapAt(text, width, kTextDots, font), .size = kTextDots};
  wrapped.fits = wrapped.lines.size() <= static_cast<std::size_t>(kTitleLines);
  return wrapped;
}

}  // namespace tamblo
