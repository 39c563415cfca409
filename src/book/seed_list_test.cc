#include "book/seed_list.h"

#include <gtest/gtest.h>

#include <set>

namespace tamblo {
namespace {

TEST(SeedOfLine, FollowsTheProgramsLineRules) {
  struct Case {
    std::string line;
    std::string seed;
  };
  for (const Case& c : {
           Case{"abc", "abc"},
           Case{"Maze12345678", "Maze1234"},  // the first 8 characters count
           Case{"a\tb\x01"
                "c",
                "abc"},               // control bytes dropped
           Case{"abx\bc", "abc"},     // backspace rubs out
           Case{"abc\x7F\x7F", "a"},  // so does DEL
           Case{"ab\rcd", "ab"},      // the line ends at CR
           Case{" a b", " a b"},      // spaces are characters
           Case{"caf\xC3\xA9!", "caf\xC3\xA9!"},
       }) {
    EXPECT_EQ(SeedOfLine(c.line), c.seed) << c.line;
  }
}

TEST(SeedsOfText, TakesEveryNonEmptyLine) {
  EXPECT_EQ(SeedsOfText("abc\r\n\nMaze1234\n  \nlast"),
            (std::vector<std::string>{"abc", "Maze1234", "  ", "last"}));
  EXPECT_TRUE(SeedsOfText("\n\r\n").empty());
}

TEST(RandomSeeds, AreEightUnambiguousCharactersAndDiffer) {
  const std::vector<std::string> seeds = RandomSeeds(500);
  ASSERT_EQ(seeds.size(), 500u);
  std::set<char> used;
  for (const std::string& seed : seeds) {
    ASSERT_EQ(seed.size(), 8u);
    for (const char c : seed) {
      EXPECT_NE(kSeedAlphabet.find(c), std::string_view::npos) << c;
      used.insert(c);
    }
  }
  for (const char ambiguous : std::string("0O1lI")) EXPECT_EQ(used.count(ambiguous), 0u);
  // 4000 draws from 57 characters reach every one of them.
  EXPECT_EQ(used.size(), kSeedAlphabet.size());
  EXPECT_EQ(std::set<std::string>(seeds.begin(), seeds.end()).size(), seeds.size());
}

}  // namespace
}  // namespace tamblo
