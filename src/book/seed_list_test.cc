#include "book/seed_list.h"

#include <gtest/gtest.h>

#include <set>

namespace tamblo {
namespace {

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
