#include "page/seed_text.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(EditedLine, IsTheWholeLineTheSeedIsCutFrom) {
  EXPECT_EQ(EditedLine("Maze12345678\x7F\rmore"), "Maze1234567");
  EXPECT_EQ(EditedLine("\x01\x02"), "");
}

TEST(LineEditor, EchoesWhatItKeepsAndStopsAtTheLimit) {
  LineEditor editor;
  std::string echo;
  EXPECT_FALSE(editor.Take('a', echo));
  EXPECT_FALSE(editor.Take(0x01, echo));  // ignored, no echo
  EXPECT_FALSE(editor.Take(0x08, echo));
  EXPECT_FALSE(editor.Take(0x08, echo));  // nothing left to rub out, no echo
  EXPECT_EQ(echo, "a\b \b");
  echo.clear();
  for (std::size_t k = 0; k < LineEditor::kLineLimit + 10; ++k) editor.Take('x', echo);
  EXPECT_EQ(editor.line(), std::string(LineEditor::kLineLimit, 'x'));
  EXPECT_EQ(echo, editor.line()) << "typing beyond the limit shows nothing";
  echo.clear();
  EXPECT_TRUE(editor.Take('\r', echo));
  EXPECT_EQ(echo, "\r\n");
  EXPECT_EQ(editor.TakeLine(), std::string(LineEditor::kLineLimit, 'x'));
}

}  // namespace
}  // namespace tamblo
