#include "common/paper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace tamblo {
namespace {

TEST(Paper, NamedPapersAndSizesWrittenWithTheirUnit) {
  struct Case {
    std::string_view text;
    std::optional<Paper> paper;
  };
  const Case cases[] = {
      {"6x9in", Paper{LengthUnit::kInch, 6000, 9000}},
      {"8.5x8.5in", Paper{LengthUnit::kInch, 8500, 8500}},
      {"210x210mm", Paper{LengthUnit::kMillimetre, 210000, 210000}},
      {"5.125x7.75in", Paper{LengthUnit::kInch, 5125, 7750}},
      {"6x9", std::nullopt},
      {"6inx9in", std::nullopt},
      {"x9in", std::nullopt},
      {"6x9cm", std::nullopt},
      {"6.x9in", Paper{LengthUnit::kInch, 6000, 9000}},
      {"6.1234x9in", std::nullopt},
      {"6..1x9in", std::nullopt},
      {"-6x9in", std::nullopt},
      {"99999999999x9in", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PaperWritten(c.text), c.paper) << c.text;
  EXPECT_EQ(PaperNamed("a5"), Paper::kA5);
  EXPECT_EQ(PaperNamed("A5"), std::nullopt);
  EXPECT_EQ(NameOf(*PaperWritten("297x210mm")), "a4");
  EXPECT_EQ(NameOf(*PaperWritten("6x9in")), "");
}

TEST(Paper, SizesInDotsAndPointsAndTheirBounds) {
  const Paper six_by_nine = *PaperWritten("6x9in");
  EXPECT_EQ(SheetPoints({six_by_nine, Orientation::kPortrait}).width, 432.0);
  EXPECT_EQ(SheetPoints({six_by_nine, Orientation::kPortrait}).height, 648.0);
  EXPECT_EQ(SheetDots({Paper::kA5, Orientation::kPortrait}), (DotSize{1748, 2480}));
  EXPECT_EQ(PointsOf(*LengthWritten("0.125in")), 9.0);
  EXPECT_NEAR(PointsOf(*LengthWritten("3mm")), 8.504, 0.001);
  EXPECT_EQ(LengthWritten("3"), std::nullopt);
  // 3 in to 11.7 in a side: A4 and letter fit either way round, A3 does not.
  for (const std::string_view fits : {"3x3in", "11.7x11.7in", "76.2x297mm"}) {
    EXPECT_TRUE(IsPaperSize(*PaperWritten(fits))) << fits;
  }
  for (const std::string_view does_not : {"2.99x9in", "6x11.8in", "297x420mm", "0x0mm"}) {
    EXPECT_FALSE(IsPaperSize(*PaperWritten(does_not))) << does_not;
  }
  // A size keeps the way round it was given; a named paper turns as asked.
  EXPECT_EQ(GivenOrientation(six_by_nine), Orientation::kPortrait);
  EXPECT_EQ(GivenOrientation(*PaperWritten("9x6in")), Orientation::kLandscape);
  EXPECT_EQ(GivenOrientation(*PaperWritten("8.5x8.5in")), std::nullopt);
  EXPECT_EQ(GivenOrientation(Paper::kA5), std::nullopt);
}

}  // namespace
}  // namespace tamblo
