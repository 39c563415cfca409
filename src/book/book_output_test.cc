#include "book/book_output.h"

#include <gtest/gtest.h>

namespace tamblo {
namespace {

TEST(PngPattern, TakesOneDecimalConversion) {
  struct Case {
    const char* pattern;
    int number;
    const char* name;  // nullptr: refused
  };
  for (const Case c : {
           Case{"maze-%03d.png", 7, "maze-007.png"},
           Case{"maze-%03d.png", 1234, "maze-1234.png"},
           Case{"%d.png", 12, "12.png"},
           Case{"p%4d", 5, "p   5"},
           Case{"100%%-%d.png", 2, "100%-2.png"},
           Case{"dir/%02d/x.png", 3, "dir/03/x.png"},
           Case{"maze.png", 1, nullptr},
           Case{"%d-%d.png", 1, nullptr},
           Case{"%s.png", 1, nullptr},
           Case{"%x.png", 1, nullptr},
           Case{"%-3d.png", 1, nullptr},
           Case{"%0999999999d", 1, nullptr},
           Case{"trailing%", 1, nullptr},
           Case{"%%d", 1, nullptr},
       }) {
    const std::optional<PngPattern> pattern = PngPattern::Parse(c.pattern);
    if (c.name == nullptr) {
      EXPECT_FALSE(pattern.has_value()) << c.pattern;
    } else {
      ASSERT_TRUE(pattern.has_value()) << c.pattern;
      EXPECT_EQ(pattern->NameOf(c.number), c.name);
    }
  }
}

}  // namespace
}  // namespace tamblo
