#include "viewer/foreign_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/pcl_by_hand.h"

namespace tamblo {
namespace {

using namespace std::string_literals;

TEST(ForeignFormatTest, KnowsAFormatByItsFirstBytesAlone) {
  struct Case {
    std::string head;
    std::optional<std::string_view> format;
  };
  const std::vector<Case> cases = {
      {"%PDF-2.0", "PDF"},
      {"%!PS-Adobe-3.0 EPSF-3.0", "PostScript"},
      {"\x04%!", "PostScript"},
      {"\xC5\xD0\xD3\xC6", "PostScript"},
      {"' HP-PCL XL;1;1", "PCL XL"},
      {"( HP-PCL XL;2;0", "PCL XL"},
      {") HP-PCL XL;3;0", "PCL XL"},
      {"\x89PNG\r\n\x1A\n", "PNG"},
      // Close is not enough: each signature is whole or it is none.
      {"%PDF", std::nullopt},
      {"\x89PNG\r\n", std::nullopt},
      {") HP-PCL", std::nullopt},
      {"%", std::nullopt},
      {"\x1B%-12345X", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.head));
    EXPECT_EQ(ForeignFormatOf(testing::Bytes(c.head)), c.format);
  }
}

TEST(ForeignFormatTest, ReadsTheLanguageAJobLineEnters) {
  struct Case {
    std::string line;
    std::optional<std::string> language;
  };
  const std::vector<Case> cases = {
      {"@PJL ENTER LANGUAGE=PCL\r\n", "PCL"},
      {"@PJL ENTER LANGUAGE = POSTSCRIPT\n", "POSTSCRIPT"},
      {"@PJL\tenter \t Language\t=\tpclXL \r\n", "PCLXL"},
      {"@PJL ENTER LANGUAGE=PDF", "PDF"},
      {"@PJL ENTER LANGUAGE=\xC3\xA9", std::nullopt},
      {"@PJL ENTER LANGUAGE=\n", std::nullopt},
      {"@PJLENTER LANGUAGE=PCL\n", std::nullopt},
      {"@PJL ENTERLANGUAGE=PCL\n", std::nullopt},
      {"@pjl ENTER LANGUAGE=PCL\n", std::nullopt},
      {"@PJL COMMENT ENTER LANGUAGE=PCL\n", std::nullopt},
      {"@PJL SET LANGUAGE=POSTSCRIPT\n", std::nullopt},
      {"@PJL\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.line));
    EXPECT_EQ(LanguageEntered(c.line), c.language);
  }
  EXPECT_EQ(FormatOfLanguage("POSTSCRIPT"), "PostScript");
  EXPECT_EQ(FormatOfLanguage("PCLXL"), "PCL XL");
  EXPECT_EQ(FormatOfLanguage("PDF"), "PDF");
  EXPECT_EQ(FormatOfLanguage("ZJS"), "ZJS");
}

}  // namespace
}  // namespace tamblo
