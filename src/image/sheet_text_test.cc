#include "image/sheet_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "image/page_image.h"
#include "raster/dot_boxes.h"
#include "sheet/sheet_words.h"
#include "support/program_run.h"
#include "support/temp_directory.h"

namespace tamblo {
namespace {

// The box of a P4 file's black dots, as pdftoppm -mono writes it.
std::optional<DotBox> BoxOfPbm(const std::string& path) {
  const std::vector<std::uint8_t> bytes = testing::ReadFileBytes(path);
  std::istringstream header(std::string(bytes.begin(), bytes.end()).substr(0, 32));
  std::string magic;
  std::int32_t width = 0;
  std::int32_t height = 0;
  header >> magic >> width >> height;
  PageBitmap page(width, height);
  const auto data = bytes.begin() + static_cast<std::ptrdiff_t>(header.tellg()) + 1;
  for (std::int32_t y = 0; y < height; ++y) {
    page.OrRow(y, 0,
               std::span(data + std::ptrdiff_t{y} * page.row_bytes(),
                         static_cast<std::size_t>(page.row_bytes())));
  }
  return FindPictureBox(page);
}

TEST(SheetText, InkLiesWhereTheTextIsPut) {
  const SheetText text{.text = "Maze 3 \u00B7 seed abc", .left = 300, .baseline = 500, .size = 64};
  const TextDots dots = SetText(text);
  PageBitmap sheet(3300, 2550);
  LayText(dots, sheet);
  const std::optional<DotBox> box = FindPictureBox(sheet);
  ASSERT_TRUE(box.has_value());
  // "M" starts at the origin, and no letter of these words reaches below
  // the baseline; "b" and "d" reach highest, about 0.76 em in DejaVu Sans.
  EXPECT_NEAR(box->left, 300, 8);
  EXPECT_NEAR(box->bottom, 499, 2);
  EXPECT_NEAR(box->bottom - box->top + 1, 0.76 * 64, 3);
  EXPECT_NEAR(box->right - 300, TextAdvance(text.text, 64), 8);
  // The line of the face holds every glyph.
  const FontLine line = LineOfFace(64);
  EXPECT_GT(line.ascent, 0.73 * 64);
  EXPECT_GT(line.descent, 0.1 * 64);
  // Where the ink would fall off the sheet it is dropped.
  PageBitmap small(320, 480);
  LayText(dots, small);
  ASSERT_TRUE(FindPictureBox(small).has_value());
  EXPECT_EQ(FindPictureBox(small)->right, 319);
}

TEST(SheetText, TakesTheRoomThePdfsTextTakes) {
  testing::ScopedTempDirectory directory;
  const std::vector<SheetText> texts = {
      {.text = "Name ________  Date ________", .left = 400, .baseline = 700, .size = 64},
      {.text = "Answers", .left = 1200, .baseline = 300, .size = 100},
      {.text = "Answer 12 \u00B7 seed \"a b\"", .left = 150, .baseline = 2000, .size = 48}};
  for (const SheetText& text : texts) {
    SCOPED_TRACE(text.text);
    SheetPage page{
        .paper = {792.0, 612.0}, .images = {}, .boxes = {}, .lines = {}, .texts = {text}};
    {
      PdfDocument document("text.pdf", "text", page.paper, "test");
      document.AddSheet(page, "text");
      document.Finish();
    }
    ASSERT_EQ(testing::RunCommand("pdftoppm -r 300 -mono text.pdf text").exit_code, 0);
    const std::optional<DotBox> printed = BoxOfPbm("text-1.pbm");
    PageBitmap sheet(3300, 2550);
    LayText(SetText(text), sheet);
    const std::optional<DotBox> set = FindPictureBox(sheet);
    ASSERT_TRUE(printed.has_value() && set.has_value());
    EXPECT_LE(std::abs(printed->left - set->left), 2);
    EXPECT_LE(std::abs(printed->right - set->right), 2);
    EXPECT_LE(std::abs(printed->top - set->top), 2);
    EXPECT_LE(std::abs(printed->bottom - set->bottom), 2);
  }
}

// The face's words where the layout puts them: a mark's word with its ink at
// its corner, the program's label within its box and nowhere else.
TEST(SheetFace, SetsPlacedWordsWhereTheyWerePlaced) {
  const TextInk ink = SheetFace().InkOf(kFinishWord, kTextDots);
  // Six letters 64 dots high: wider than tall, and a cap height of some 47.
  EXPECT_GT(ink.width, 3 * ink.height);
  EXPECT_GT(ink.height, 40);
  EXPECT_LT(ink.height, 64);
  PageBitmap page;
  LayText(SetText(WordWithInkAt(kFinishWord, {1000, 700}, SheetFace())), page);
  const std::optional<DotBox> box = FindPictureBox(page);
  ASSERT_TRUE(box.has_value());
  // The ink fills its box to within the rounding of its extents.
  EXPECT_NEAR(box->left, 1000, 1);
  EXPECT_NEAR(box->top, 700, 1);
  EXPECT_NEAR(box->right, 1000 + ink.width - 1, 2);
  EXPECT_NEAR(box->bottom, 700 + ink.height - 1, 2);

  const auto black_dots = [](const std::string& text) {
    PageBitmap label_page;
    LayText(SetText(ProgramLabel(text)), label_page);
    const std::optional<DotBox> label_box = FindPictureBox(label_page);
    EXPECT_TRUE(label_box.has_value());
    if (!label_box) return std::int64_t{0};
    EXPECT_GE(label_box->top, kLabelTop);
    EXPECT_LT(label_box->bottom, kLabelTop + kLabelRows);
    std::int64_t black = 0;
    for (std::int32_t y = label_box->top; y <= label_box->bottom; ++y)
      for (std::int32_t x = label_box->left; x <= label_box->right; ++x)
        black += label_page.IsBlack(x, y) ? 1 : 0;
    return black;
  };
  // A line of some twenty glyphs 64 dots high: thousands of dots, far from
  // a filled box; a longer text covers more.
  const std::int64_t black = black_dots(LabelText(PageKind::kAnswer, 3, "abc"));
  EXPECT_GT(black, 5000);
  EXPECT_LT(black, 3296 * kLabelRows / 4);
  EXPECT_GT(black_dots(LabelText(PageKind::kAnswer, 3, "abcdefgh")), black);
}

}  // namespace
}  // namespace tamblo
