// The words a sheet prints, in the reader's language: the kinds of page in
// the labels, the headings, Start and Finish, the name line's words, the
// index's headings, the levels' names. English is the default and is every word the book has
// always printed; each other language's words were chosen from the words
// its printed puzzle books use and are checked against a public dictionary
// of that language by the tests.
//
// Languages are named by their ISO 639-1 codes: en, fr, de, es, it, nl, pt,
// pl.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tamblo {

enum class Language : std::uint8_t {
  kEnglish,
  kFrench,
  kGerman,
  kSpanish,
  kItalian,
  kDutch,
  kPortuguese,
  kPolish,
};

struct SheetWords {
  std::string_view code;    // "en"
  std::string_view maze;    // a puzzle's label: "Maze 3 · seed abc"
  std::string_view answer;  // an answer's label
  std::string_view plan_maze;
  std::string_view plan_answer;
  std::string_view answers;       // the heading over answer sheets, and their name
  std::string_view plan_answers;  // the name of a sheet of plan answers
  std::string_view mazes;         // the name of a sheet of puzzles
  std::string_view plan_mazes;    // and of plans
  std::string_view seed;          // in a label, before the seed
  std::string_view start;
  std::string_view finish;
  std::string_view name;  // the name line's words
  std::string_view date;
  std::string_view range;  // between the first and last number of a sheet: "1 to 4"
  std::string_view page;   // "Page 3 of 12"'s first word, and its second
  std::string_view of;
  std::string_view index;  // the index page's heading and its columns
  std::string_view size;
  std::string_view view;
  std::string_view length;
  std::string_view turns;
  std::string_view dead_ends;
  std::string_view hidden;
  std::string_view plan;        // the view of a plan
  std::string_view difficulty;  // the index's column of the score
  std::string_view easy;        // the levels (sheet/maze_level.h), as a label names them
  std::string_view medium;
  std::string_view hard;
};

// Every language, English first.
std::span<const Language> Languages();

// The words of `language`.
const SheetWords& WordsOf(Language language);

// Every language's code in words, English first: "en, fr, de, es, it, nl,
// pt or pl".
std::string LanguageCodesInWords();

// The language of that code, or nothing.
std::optional<Language> LanguageNamed(std::string_view code);

}  // namespace tamblo
