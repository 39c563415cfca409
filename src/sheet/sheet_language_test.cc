/*
 * Checks the word tables behind WordsOf from three sides: the lookup by code, the difference from
 * English, and the spelling. EveryWordOf flattens a SheetWords into a list, which the first test
 * searches for blanks and the last feeds to the hunspell program, one language at a time. The
 * spelling test needs that program and its dictionaries on the machine; the other two need only
 * the tables.
 */
#include "sheet/sheet_language.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_directory.h"

namespace tamblo {
namespace {

// The list is kept by hand and leaves out `code`, which is no printed word. A member added to
// SheetWords must be added here too, or the blank and spelling checks pass without looking at it.
std::vector<std::string_view> EveryWordOf(const SheetWords& w) {
  return {w.maze,       w.answer, w.plan_maze, w.plan_answer, w.answers, w.plan_answers, w.mazes,
          w.plan_mazes, w.seed,   w.start,     w.finish,      w.name,    w.date,         w.range,
          w.page,       w.of,     w.index,     w.size,        w.view,    w.length,       w.turns,
          w.dead_ends,  w.hidden, w.plan,      w.difficulty,  w.easy,    w.medium,       w.hard};
}

TEST(SheetLanguage, EveryLanguageByItsCodeEnglishFirst) {
  ASSERT_FALSE(Languages().empty());
  EXPECT_EQ(Languages().front(), Language::kEnglish);
  std::set<std::string_view> codes;
  for (const Language language : Languages()) {
    const SheetWords& words = WordsOf(language);
    // A round trip: the code read from the table must lead back to the same language, and an empty
    // optional compares unequal, so an unknown code fails here too.
    EXPECT_EQ(LanguageNamed(words.code), language) << words.code;
    // insert() reports false in `second` when the code is already in the set, so two languages
    // sharing one code fail.
    EXPECT_TRUE(codes.insert(words.code).second) << words.code;
    for (const std::string_view word : EveryWordOf(words)) EXPECT_FALSE(word.empty()) << words.code;
  }
  // The match must be exact: no empty code, other case, full name or lone first letter is
  // accepted.
  for (const char* unknown : {"", "EN", "english", "xx", "e"}) {
    EXPECT_FALSE(LanguageNamed(unknown).has_value()) << unknown;
  }
  // The book's own words, as it has always printed them.
  const SheetWords& english = WordsOf(Language::kEnglish);
  EXPECT_EQ(english.maze, "Maze");
  EXPECT_EQ(english.start, "Start");
  EXPECT_EQ(english.finish, "Finish");
  EXPECT_EQ(english.answers, "Answers");
}

TEST(SheetLanguage, OtherLanguagesPrintNoneOfTheEnglishWords) {
  const SheetWords& english = WordsOf(Language::kEnglish);
  // German and Polish are not in this list, so a word either shares with English passes unnoticed
  // here.
  for (const Language language : {Language::kFrench, Language::kSpanish, Language::kItalian,
                                  Language::kDutch, Language::kPortuguese}) {
    const SheetWords& words = WordsOf(language);
    for (const std::string_view word :
         {words.maze, words.answer, words.answers, words.start, words.finish, words.name}) {
      // Each word is held against all of these, not just its counterpart. `date` stands on the
      // English side only, so a language's own word for it is not compared.
      for (const std::string_view english_word :
           {english.maze, english.answer, english.answers, english.start, english.finish,
            english.name, english.date}) {
        EXPECT_NE(word, english_word) << words.code;
      }
    }
  }
}

// Every word of every language is a word of that language's dictionary
// (Debian's hunspell dictionaries, which scripts/bootstrap --test installs).
TEST(SheetLanguage, EveryWordIsInItsLanguagesDictionary) {
  if (testing::RunCommand("command -v hunspell").exit_code != 0) {
    GTEST_SKIP() << "hunspell is not installed (scripts/bootstrap --test installs it)";
  }
  const testing::ScopedTempDirectory directory;
  const std::pair<Language, const char*> dictionaries[] = {
      {Language::kEnglish, "en_US"},    {Language::kFrench, "fr_FR"},  {Language::kGerman, "de_DE"},
      {Language::kSpanish, "es_ES"},    {Language::kItalian, "it_IT"}, {Language::kDutch, "nl_NL"},
      {Language::kPortuguese, "pt_PT"}, {Language::kPolish, "pl_PL"}};
  for (const auto& [language, dictionary] : dictionaries) {
    {
      // The inner block closes the stream, which flushes the list to disk before hunspell reads
      // it. Opening it again truncates it, so no words carry over from the previous language.
      std::ofstream list("words.txt");
      for (const std::string_view phrase : EveryWordOf(WordsOf(language))) {
        // Splits a phrase at its spaces, so one of two words becomes two lines, each looked up
        // alone.
        std::istringstream words{std::string(phrase)};
        for (std::string word; words >> word;) list << word << '\n';
      }
    }
    // With -l hunspell prints only the words it does not know, so empty output means all were
    // found. The exit code is checked as well because a command that failed early could also print
    // nothing.
    const testing::CommandResult unknown = testing::RunCommand(
        std::string("LC_ALL=C.UTF-8 hunspell -i UTF-8 -d ") + dictionary + " -l < words.txt");
    EXPECT_EQ(unknown.exit_code, 0) << dictionary;
    EXPECT_EQ(unknown.output, "") << dictionary << " does not know these words";
  }
}

}  // namespace
}  // namespace tamblo
