// The words a sheet prints, and where the program's placement puts them: the
// label, so that puzzles, answers and plans can be matched and any maze
// printed again, the words Start and Finish beside their arrows
// (sheet/door_marks.h), the headings and the name line. Every program that
// lays out sheets (the book, the browser's page) takes its words from here,
// so they read the same everywhere.
//
// Every word is in the sheet's language (sheet/sheet_language.h), English
// unless asked. Label texts: "Maze 3 · seed abc", "Answer 3 · ...", "Plan maze 3 · ...",
// "Plan answer 3 · ...", and after the seed the size where it is not the
// program's, and for a perspective picture the elevation where it is not
// the program's (a plan is seen from straight above, whatever the set's
// view): "Maze 3 · seed abc · 12 x 9 · 60°". The seed appears as typed: in
// quotes only where they are needed to show where it begins and ends (an
// empty seed, a seed with a space), every printable ASCII character as
// itself, and every other byte as \xNN, which the README tells how to type.
//
// A label may be made from a template instead, for sheets that pupils get
// (no seed on them, or "Puzzle 3"): the template's text with each field in
// braces filled in, {n} the maze's number, {seed} its seed as shown, {size}
// its size ("12 x 9"), {view} how it is seen ("40°", or the language's word
// for a plan), {level} the name of the level whose maze it is (easy, medium,
// hard in the sheet's language; nothing for a maze of no level's size and
// view). A lone "}" is itself; "{" opens a field.
//
// The name line leaves blanks of at least kNameBlankDots (2 in) after the
// name's word and after the date's, long enough to write a name on.
//
// In the program's placement the label's box is page rows kLabelTop to
// kLabelTop + kLabelRows - 1, well above the program's picture (no maze
// reaches row 700 there); a word's ink is placed at its mark.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/door_marks.h"
#include "sheet/picture_page.h"
#include "sheet/sheet_font.h"
#include "sheet/sheet_language.h"

namespace tamblo {

// "abc" -> "abc", "a b" -> "\"a b\"", "" -> "\"\"", "a\xE9" -> "a\\xE9".
std::string ShownSeed(std::string_view seed);
// The seed as messages quote it, every byte unambiguous: "abc" ->
// "\"abc\"", "a\"\xE9" -> "\"a\\\"\\xE9\"".
std::string QuotedSeed(std::string_view seed);
// "Answer 3 · seed abc · 12 x 9 · 60°" (the dot is U+00B7 and the degree
// sign U+00B0, in UTF-8).
std::string LabelText(PageKind kind, int number, std::string_view seed,
                      const SceneChoice& choice = {},
                      const SheetWords& words = WordsOf(Language::kEnglish));

// The first field of `label_template` that is none of the five, as written
// ("{colour}"), or the rest of the template from a "{" that is never
// closed; nothing when every field is known.
std::optional<std::string> UnknownLabelField(std::string_view label_template);

// The template filled in for that page. A field that is unknown is left as
// written. REQUIRES: !UnknownLabelField(label_template), for a label that
// says what was meant.
std::string FilledLabel(std::string_view label_template, PageKind kind, int number,
                        std::string_view seed, const SceneChoice& choice, const SheetWords& words);

// The English words, as a sheet without a language of its own prints them.
inline constexpr const char* kStartWord = "Start";
inline constexpr const char* kFinishWord = "Finish";
// "Answers" over answer sheets when the set has a title.
inline constexpr const char* kAnswersTitle = "Answers";

inline constexpr std::int32_t kNameBlankDots = 600;

// "Name ____  Date ____", each blank of underscores as long as
// kNameBlankDots at least when set at kTextDots in `font`.
std::string NameLineText(const SheetWords& words, const SheetFont& font);

// "Page 3 of 12", at the foot of a page.
std::string PageNumberText(const SheetWords& words, int page, int pages);

// The sizes words are set in: a page's words about 15 points at 300 dpi, a
// title 24 points, a caption in a cell of a sheet under 12.
inline constexpr double kTextDots = 64.0;
inline constexpr double kTitleDots = 100.0;
inline constexpr double kCaptionDots = 48.0;

// A title takes at most kTitleLines lines, set at kTitleDots, or smaller to
// keep within those lines, but never below kTitleLeastDots, the size of a
// page's other words.
inline constexpr int kTitleLines = 3;
inline constexpr double kTitleLeastDots = kTextDots;

// A title's words broken into lines no wider than `width` dots. A title
// that one line holds at kTitleDots, or at the size that sets it to the
// line's width (kTitleDots times the width over its width, to a whole dot)
// where that is no less than kTitleLeastDots, is that line, as given.
// Another is wrapped at the greatest size from kTitleDots down to
// kTitleLeastDots (by steps of kTitleStepDots) at which it takes at most
// kTitleLines lines and no word is wider than a line, each line as many
// whole words as fit. Only at the least size is a word wider than a line
// broken between its characters. A title that takes more lines even at the
// least size `fits` not; its lines are then those of the least size, every
// one of them.
inline constexpr double kTitleStepDots = 4.0;
struct TitleLines {
  std::vector<std::string> lines;
  double size = kTitleDots;
  bool fits = true;
};
TitleLines WrapTitle(std::string_view title, double width, const SheetFont& font);

// A line of instructions under the title broken likewise, at kTextDots
// alone: as many whole words to a line as fit, a word wider than a line
// broken between its characters; they fit in at most kTitleLines lines.
TitleLines WrapInstructions(std::string_view text, double width, const SheetFont& font);

inline constexpr std::int32_t kLabelTop = 60;
inline constexpr std::int32_t kLabelRows = 160;

// The label of a page in the program's placement, in its box in the top
// margin.
SheetText ProgramLabel(const std::string& text);

// A word at `size` (kTextDots unless given) with its ink's top-left corner
// at `corner`.
SheetText WordWithInkAt(const std::string& word, PageDot corner, const SheetFont& font,
                        double size = kTextDots);

// A mark's word at `size`, beside its arrow, its ink placed as the mark says.
SheetText WordAtMark(const std::string& word, const DoorMark& mark, const SheetFont& font,
                     double size = kTextDots);

}  // namespace tamblo
