#include "image/sheet_forms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/sheet_text.h"
#include "sheet/sheet_words.h"

namespace tamblo {
namespace {

constexpr SceneChoice kSmall = {.size = {8, 6}, .elevation = 45};

PageRequest Request(PageKind kind, const std::vector<std::string>& seeds, BookLayout layout,
                    int per_sheet = 1) {
  PageRequest request;
  request.kind = kind;
  for (const std::string& seed : seeds) {
    request.cells.push_back({.number = static_cast<int>(request.cells.size()) + 1, .seed = seed});
  }
  request.per_sheet = per_sheet;
  request.scene = kSmall;
  request.look.layout = layout;
  request.look.title = "Mazes for class 3";
  request.look.name_line = true;
  // Pictures a third of the paper across, quick to draw and to look at.
  request.look.inset = 800;
  return request;
}

// A bitmap of scattered dots and runs, different for each `seed`.
std::unique_ptr<PageBitmap> Scattered(std::int32_t width, std::int32_t height, std::uint32_t seed) {
  auto dots = std::make_unique<PageBitmap>(width, height);
  std::uint32_t state = seed;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      if ((state >> 28) < 5) dots->SetBlack(x, y);
    }
  }
  return dots;
}

// What a sheet's dots must be: each black dot of each picture where its box
// puts it, and each word as the sheet's face sets it.
PageBitmap Expected(const SheetContent& sheet, DotSize size) {
  PageBitmap dots(size.width, size.height);
  for (const SheetPicture& picture : sheet.pictures) {
    for (std::int32_t y = 0; y < picture.dots->height(); ++y) {
      for (std::int32_t x = 0; x < picture.dots->width(); ++x) {
        if (picture.dots->IsBlack(x, y)) dots.SetBlack(picture.box.left + x, picture.box.top + y);
      }
    }
  }
  for (const SheetText& text : sheet.texts) LayText(SetText(text), dots);
  return dots;
}

TEST(SheetDotsOf, LaysThePicturesWhereTheirBoxesAreAndTheWordsOverThem) {
  // Pictures on no whole byte, and a word half over one of them.
  SheetContent made;
  made.sheet = {Paper::kA4, Orientation::kPortrait};
  made.pictures.push_back({Scattered(45, 30, 1), DotRect{503, 211, 45, 30}, false});
  made.pictures.push_back({Scattered(17, 60, 2), DotRect{1001, 3000, 17, 60}, true});
  made.texts = {{.text = kStartWord, .left = 520, .baseline = 230, .size = kTextDots},
                {.text = "Maze 1 \u00B7 seed abc", .left = 150, .baseline = 400, .size = 64}};
  const std::unique_ptr<PageBitmap> dots = SheetDotsOf(made);
  EXPECT_TRUE(*dots == Expected(made, SheetDots(made.sheet)));

  // A sheet laid out in the face is its whole paper.
  const SheetContent fit =
      LayOutSheet(Request(PageKind::kPlan, {"abc", "def"}, BookLayout::kFit, 2), SheetFace());
  ASSERT_EQ(fit.pictures.size(), 2u);
  EXPECT_TRUE(*SheetDotsOf(fit) == Expected(fit, SheetDots(fit.sheet)));

  // The program's placement is its picture's page, the words over it.
  const SheetContent program =
      LayOutSheet(Request(PageKind::kAnswer, {"abc"}, BookLayout::kProgram), SheetFace());
  ASSERT_EQ(program.pictures.size(), 1u);
  PageBitmap page = *program.pictures.front().dots;
  ASSERT_EQ(page.width(), kPageWidth);
  ASSERT_EQ(page.height(), kPageHeight);
  ASSERT_EQ(program.texts.size(), 3u);
  for (const SheetText& text : program.texts) LayText(SetText(text), page);
  EXPECT_TRUE(*SheetDotsOf(program) == page);
}

TEST(PdfPartsOf, MakesAPlanBoxesThatFillItsDotsAndKeepsEveryWordAsText) {
  SheetContent made;
  made.sheet = {Paper::kLetter, Orientation::kLandscape};
  made.pictures.push_back({Scattered(61, 40, 3), DotRect{503, 211, 61, 40}, true});
  made.pictures.push_back({Scattered(50, 20, 4), DotRect{1207, 999, 50, 20}, false});
  made.pictures.push_back({Scattered(9, 33, 5), DotRect{2001, 1500, 9, 33}, true});
  made.texts = {{.text = kAnswersTitle, .left = 700.0, .baseline = 180.0, .size = kTitleDots},
                {.text = kFinishWord, .left = 900.0, .baseline = 1300.0, .size = kTextDots}};
  const std::vector<SheetText> texts = made.texts;
  const PageBitmap perspective = *made.pictures[1].dots;
  // The plans' dots where they lie on the sheet.
  SheetContent plans;
  plans.sheet = made.sheet;
  for (const std::size_t k : {0u, 2u}) {
    plans.pictures.push_back(
        {std::make_unique<PageBitmap>(*made.pictures[k].dots), made.pictures[k].box, true});
  }
  const DotSize size = SheetDots(made.sheet);
  const PageBitmap plan_dots = Expected(plans, size);

  const PdfParts pdf = PdfPartsOf(std::move(made));
  EXPECT_EQ(pdf.paper.width, SheetPoints(plans.sheet).width);
  EXPECT_EQ(pdf.paper.height, SheetPoints(plans.sheet).height);
  // The perspective picture as its dots, where it lies.
  ASSERT_EQ(pdf.pictures.size(), 1u);
  const PdfPicture& picture = pdf.pictures.front();
  ASSERT_NE(picture.dots, nullptr);
  EXPECT_TRUE(*picture.dots == perspective);
  EXPECT_EQ(picture.size, (DotSize{50, 20}));
  EXPECT_EQ(picture.left, 1207);
  EXPECT_EQ(picture.top, 999);
  EXPECT_TRUE(picture.name.empty());
  EXPECT_TRUE(picture.same_as.empty());
  // The plans as boxes that cover their dots and no other.
  PageBitmap filled(size.width, size.height);
  for (const DotBox& box : pdf.boxes) {
    for (std::int32_t y = box.top; y <= box.bottom; ++y) {
      for (std::int32_t x = box.left; x <= box.right; ++x) filled.SetBlack(x, y);
    }
  }
  EXPECT_TRUE(filled == plan_dots);
  ASSERT_EQ(pdf.texts.size(), texts.size());
  for (std::size_t k = 0; k < texts.size(); ++k) {
    EXPECT_EQ(pdf.texts[k].text, texts[k].text);
    EXPECT_EQ(pdf.texts[k].left, texts[k].left);
    EXPECT_EQ(pdf.texts[k].baseline, texts[k].baseline);
    EXPECT_EQ(pdf.texts[k].size, texts[k].size);
  }
}

// Checks that `answer`, once ShowPictureAgain has made it the picture
// `name` shown again with changes over it, shows `drawn` at `at`: the
// puzzle's `shown`, less the white change, and the black change over it,
// each change just where the dots differ.
void ExpectShowsAgain(const PdfParts& answer, const std::string& name, const PageBitmap& shown,
                      const PageBitmap& drawn, const DotRect& at) {
  ASSERT_FALSE(answer.pictures.empty());
  const PdfPicture& again = answer.pictures.front();
  EXPECT_EQ(again.same_as, name);
  EXPECT_EQ(again.dots, nullptr);
  EXPECT_EQ(again.size, at.size());
  EXPECT_EQ(again.left, at.left);
  EXPECT_EQ(again.top, at.top);
  // Each change's dots on the picture: [0] white, [1] black.
  PageBitmap changes[2] = {PageBitmap(at.width, at.height), PageBitmap(at.width, at.height)};
  int counts[2] = {0, 0};
  for (std::size_t k = 1; k < answer.pictures.size(); ++k) {
    const PdfPicture& change = answer.pictures[k];
    ASSERT_NE(change.dots, nullptr);
    EXPECT_TRUE(change.same_as.empty());
    ++counts[change.white ? 0 : 1];
    // Just the box of the changed dots, within the picture.
    EXPECT_EQ(change.size, (DotSize{change.dots->width(), change.dots->height()}));
    EXPECT_EQ(FindPictureBox(*change.dots),
              (DotBox{0, 0, change.size.width - 1, change.size.height - 1}));
    ASSERT_GE(change.left, at.left);
    ASSERT_GE(change.top, at.top);
    ASSERT_LE(change.left + change.size.width, at.left + at.width);
    ASSERT_LE(change.top + change.size.height, at.top + at.height);
    for (std::int32_t y = 0; y < change.size.height; ++y) {
      for (std::int32_t x = 0; x < change.size.width; ++x) {
        if (change.dots->IsBlack(x, y)) {
          changes[change.white ? 0 : 1].SetBlack(change.left - at.left + x,
                                                 change.top - at.top + y);
        }
      }
    }
  }
  EXPECT_LE(counts[0], 1);
  EXPECT_LE(counts[1], 1);
  for (std::int32_t y = 0; y < at.height; ++y) {
    for (std::int32_t x = 0; x < at.width; ++x) {
      const bool was = shown.IsBlack(x, y);
      const bool is = drawn.IsBlack(x, y);
      ASSERT_EQ(changes[0].IsBlack(x, y), was && !is) << x << ", " << y;
      ASSERT_EQ(changes[1].IsBlack(x, y), !was && is) << x << ", " << y;
    }
  }
}

TEST(ShowPictureAgain, ShowsThePuzzlesPictureAndOnlyWhatTheAnswerChanges) {
  const PageRequest puzzle = Request(PageKind::kPuzzle, {"abc"}, BookLayout::kFit);
  const PageRequest answer = Request(PageKind::kAnswer, {"abc"}, BookLayout::kFit);
  std::vector<SheetContent> sheets = LayOutSheets({&puzzle, &answer}, SheetFace());
  ASSERT_EQ(sheets.size(), 2u);
  ASSERT_EQ(sheets[1].answer_over, std::optional<std::size_t>(0));
  const PageBitmap shown = *sheets[0].pictures.front().dots;
  const PageBitmap drawn = *sheets[1].pictures.front().dots;
  const DotRect at = sheets[1].pictures.front().box;
  // The answer's page has no name line: its picture lies elsewhere.
  EXPECT_NE(at.top, sheets[0].pictures.front().box.top);
  PdfParts puzzle_pdf = PdfPartsOf(std::move(sheets[0]));
  PdfParts answer_pdf = PdfPartsOf(std::move(sheets[1]));
  ShowPictureAgain(puzzle_pdf, answer_pdf, "P1");
  ASSERT_EQ(puzzle_pdf.pictures.size(), 1u);
  EXPECT_EQ(puzzle_pdf.pictures.front().name, "P1");
  ASSERT_NE(puzzle_pdf.pictures.front().dots, nullptr);
  EXPECT_TRUE(*puzzle_pdf.pictures.front().dots == shown);
  // The line whitens its margin and blackens its middle.
  ASSERT_EQ(answer_pdf.pictures.size(), 3u);
  ExpectShowsAgain(answer_pdf, "P1", shown, drawn, at);
}

// Parts of one picture of `dots` at `at`.
PdfParts PartsOf(const PageBitmap& dots, const DotRect& at) {
  PdfParts parts;
  parts.pictures.push_back({.dots = std::make_unique<PageBitmap>(dots),
                            .size = at.size(),
                            .left = at.left,
                            .top = at.top});
  return parts;
}

TEST(ShowPictureAgain, AddsOnlyTheChangesThereAreAndLeavesSheetsOfSeveralPictures) {
  const std::unique_ptr<PageBitmap> shown = Scattered(70, 50, 6);
  const DotRect at = {333, 444, 70, 50};
  // The same dots: the picture again, nothing over it.
  {
    PdfParts puzzle = PartsOf(*shown, {10, 20, 70, 50});
    PdfParts answer = PartsOf(*shown, at);
    ShowPictureAgain(puzzle, answer, "same");
    EXPECT_EQ(answer.pictures.size(), 1u);
    ExpectShowsAgain(answer, "same", *shown, *shown, at);
  }
  // Only black added, in a corner: one black picture of just those dots.
  {
    PageBitmap drawn = *shown;
    for (std::int32_t y = 40; y < 50; ++y) {
      for (std::int32_t x = 60; x < 70; ++x) drawn.SetBlack(x, y);
    }
    PdfParts puzzle = PartsOf(*shown, at);
    PdfParts answer = PartsOf(drawn, at);
    ShowPictureAgain(puzzle, answer, "black");
    ASSERT_EQ(answer.pictures.size(), 2u);
    EXPECT_FALSE(answer.pictures[1].white);
    EXPECT_GE(answer.pictures[1].left, at.left + 60);
    EXPECT_GE(answer.pictures[1].top, at.top + 40);
    ExpectShowsAgain(answer, "black", *shown, drawn, at);
  }
  // A sheet of two pictures is left as it is.
  {
    PdfParts puzzle = PartsOf(*shown, at);
    PdfParts answers = PartsOf(*shown, at);
    answers.pictures.push_back(std::move(PartsOf(*shown, {500, 600, 70, 50}).pictures.front()));
    ShowPictureAgain(puzzle, answers, "two");
    EXPECT_TRUE(puzzle.pictures.front().name.empty());
    ASSERT_EQ(answers.pictures.size(), 2u);
    for (const PdfPicture& picture : answers.pictures) {
      EXPECT_TRUE(picture.same_as.empty());
      ASSERT_NE(picture.dots, nullptr);
      EXPECT_TRUE(*picture.dots == *shown);
    }
  }
}

}  // namespace
}  // namespace tamblo
