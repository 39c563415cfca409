#include "book/seed_list.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/program_error.h"

namespace tamblo {
namespace {

// The seeds of `text` as a file named "s.txt" gives them, fed in pieces of
// `piece` bytes; with each seed its line number.
std::vector<std::pair<std::string, std::size_t>> SeedsOf(std::string_view text, std::size_t piece,
                                                         std::size_t room = kMaxSeeds) {
  SeedLines lines("s.txt", room);
  // substr cuts the last piece to what is left, so `piece` need not divide the text; it must not
  // be 0, or the loop would never advance.
  for (std::size_t at = 0; at < text.size(); at += piece) lines.Take(text.substr(at, piece));
  std::vector<std::pair<std::string, std::size_t>> seeds;
  for (const ListedSeed& seed : lines.Finish()) {
    EXPECT_EQ(seed.origin.kind, SeedOrigin::Kind::kLine);
    seeds.emplace_back(seed.seed, seed.origin.number);
  }
  return seeds;
}

// Lines end in LF, CR or CRLF, mixed as they may be; a byte-order mark
// that opens the file is no part of the first seed, nor one later on.
TEST(SeedLines, TakesEveryNonEmptyLineWithItsNumberInPiecesOfAnySize) {
  using Seeds = std::vector<std::pair<std::string, std::size_t>>;
  for (const std::size_t piece : {1u, 2u, 3u, 7u, 1000u}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(SeedsOf("abc\r\n\nMaze12345678\n  \nlast", piece),
              (Seeds{{"abc", 1}, {"Maze1234", 3}, {"  ", 4}, {"last", 5}}));
    EXPECT_TRUE(SeedsOf("\n\r\n", piece).empty());
    EXPECT_EQ(SeedsOf("abc\rdef\r\rghi\r", piece), (Seeds{{"abc", 1}, {"def", 2}, {"ghi", 4}}));
    EXPECT_EQ(SeedsOf("a\r\nb\rc\nd\n\re", piece),
              (Seeds{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 6}}));
    EXPECT_EQ(SeedsOf("\xEF\xBB\xBF"
                      "abc\r\n\xEF\xBB\xBF"
                      "d\n",
                      piece),
              (Seeds{{"abc", 1},
                     {"\xEF\xBB\xBF"
                      "d",
                      2}}));
    EXPECT_TRUE(SeedsOf("\xEF\xBB\xBF", piece).empty());
    // The start of a mark and no more is the seed's own.
    EXPECT_EQ(SeedsOf("\xEF\xBBz\n", piece), (Seeds{{"\xEF\xBBz", 1}}));
    EXPECT_EQ(SeedsOf("\xEF", piece), (Seeds{{"\xEF", 1}}));
  }
}

// A line as long as the bound is a seed, one byte more ends the reading at
// that line, however the bytes come; so does a seed beyond the room.
TEST(SeedLines, EndsTheReadingAtALineTooLongOrASeedTooMany) {
  const std::string longest(kMaxSeedLineBytes, 'x');
  for (const char* end : {"\n", "\r", "\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(end));
    EXPECT_EQ(SeedsOf("a\n" + longest + end + "b", 100).size(), 3u);
    EXPECT_EQ(SeedsOf("\xEF\xBB\xBF" + longest + end, 1).size(), 1u);
  }
  struct Case {
    std::string text;
    std::size_t room;
    std::string message;
  };
  for (const Case& c : {
           Case{"a\n\n" + longest + "x\nb\n", kMaxSeeds,
                "s.txt: line 3 is longer than 1024 bytes: a seed file holds one seed a line"},
           Case{"a\r" + longest + "x\r\n", kMaxSeeds,
                "s.txt: line 2 is longer than 1024 bytes: a seed file holds one seed a line"},
           Case{std::string(1 << 20, '\0'), kMaxSeeds,
                "s.txt: line 1 is longer than 1024 bytes: a seed file holds one seed a line"},
           Case{"a\n\nb\nc\n", 2,
                "s.txt: line 4 is one seed too many: a set holds at most 100000 seeds"},
       }) {
    for (const std::size_t piece : {1u, 5u, 1u << 20}) {
      try {
        SeedsOf(c.text, piece, c.room);
        ADD_FAILURE() << "no error for " << c.message;
      } catch (const ProgramError& error) {
        EXPECT_EQ(error.what(), c.message) << "pieces of " << piece;
      }
    }
  }
}

TEST(RandomSeeds, AreEightUnambiguousCharactersAndDiffer) {
  const std::vector<ListedSeed> seeds = RandomSeeds(500);
  ASSERT_EQ(seeds.size(), 500u);
  std::set<char> used;
  std::set<std::string> different;
  for (const ListedSeed& seed : seeds) {
    ASSERT_EQ(seed.seed.size(), 8u);
    for (const char c : seed.seed) {
      EXPECT_NE(kSeedAlphabet.find(c), std::string_view::npos) << c;
      used.insert(c);
    }
    different.insert(seed.seed);
  }
  EXPECT_EQ(seeds[499].origin.kind, SeedOrigin::Kind::kRandom);
  EXPECT_EQ(seeds[499].origin.number, 500u);
  for (const char ambiguous : std::string("0O1lI")) EXPECT_EQ(used.count(ambiguous), 0u);
  // 4000 draws from 57 characters reach every one of them.
  EXPECT_EQ(used.size(), kSeedAlphabet.size());
  // There are 57^8, about 1.1e14, possible seeds, so among 500 even draws a repeat has a chance
  // near one in a billion.
  EXPECT_EQ(different.size(), seeds.size());
}

// Seeds that are one maze are found in groups, in the set's order, and
// named with where each came from.
TEST(SameMazes, GroupsTheSeedsOfOneMazeAndNamesThem) {
  const std::vector<ListedSeed> seeds = {
      ListSeed("Maze12345", {.kind = SeedOrigin::Kind::kArgument, .number = 1}),
      ListSeed("abc", {.kind = SeedOrigin::Kind::kArgument, .number = 2}),
      ListSeed("abc", {.kind = SeedOrigin::Kind::kLine, .number = 4}),
      ListSeed("Maze1234xyz", {.kind = SeedOrigin::Kind::kLine, .number = 7}),
      ListSeed("other", {.kind = SeedOrigin::Kind::kLine, .number = 8}),
      ListSeed(std::string(50, 'y'), {.kind = SeedOrigin::Kind::kLine, .number = 9}),
      ListSeed("Maze1234", {.kind = SeedOrigin::Kind::kRandom, .number = 1}),
      ListSeed("yyyyyyyy", {.kind = SeedOrigin::Kind::kLine, .number = 10}),
  };
  const std::vector<std::vector<std::size_t>> groups = SameMazes(seeds);
  // Index 4, "other", has no partner and so is in no group. This is an ASSERT because the lines
  // below index groups[0] to groups[2].
  ASSERT_EQ(groups, (std::vector<std::vector<std::size_t>>{{0, 3, 6}, {1, 2}, {5, 7}}));
  EXPECT_EQ(SameMazeText(seeds, groups[0], "s.txt"),
            "\"Maze12345\" (argument 1), \"Maze1234xyz\" (line 7 of s.txt) and \"Maze1234\" "
            "(random seed 1) are one maze, seed \"Maze1234\": only a seed's first 8 characters "
            "count");
  // Both texts are the whole seed, so the closing remark about 8 characters is left out.
  EXPECT_EQ(SameMazeText(seeds, groups[1], "standard input"),
            "\"abc\" (argument 2) and \"abc\" (line 4 of standard input) are one maze, seed "
            "\"abc\"");
  // Of the 50 bytes given, kShownBytes (40) are shown, with the dots after the closing quote.
  EXPECT_EQ(SameMazeText(seeds, groups[2], "s.txt"),
            "\"" + std::string(40, 'y') +
                "\"... (line 9 of s.txt) and \"yyyyyyyy\" (line 10 of "
                "s.txt) are one maze, seed \"yyyyyyyy\": only a seed's first 8 characters count");
  EXPECT_TRUE(SameMazes({seeds[1], seeds[4]}).empty());
}

}  // namespace
}  // namespace tamblo
