#include "sheet/sheet_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "raster/dot_boxes.h"
#include "sheet/sheet_words.h"
#include "support/fixed_font.h"

namespace tamblo {
namespace {

const testing::FixedFont kFont{2};

// A small maze, so that its pictures are quick to draw at any size.
constexpr SceneChoice kSmall = {.size = {8, 6}, .elevation = 45};

PageRequest Request(PageKind kind, const std::vector<std::string>& seeds, const SetLook& look = {},
                    int per_sheet = 1, int first = 1) {
  PageRequest request;
  request.kind = kind;
  for (const std::string& seed : seeds) {
    request.cells.push_back(
        {.number = first + static_cast<int>(request.cells.size()), .seed = seed});
  }
  request.per_sheet = per_sheet;
  request.scene = kSmall;
  request.look = look;
  return request;
}

SetLook ClassLook(Paper paper = Paper::kLetter) {
  SetLook look;
  look.paper = paper;
  look.title = "Mazes for class 3";
  look.name_line = true;
  return look;
}

DotRect InkOfText(const SheetText& text) {
  const TextInk ink = kFont.InkOf(text.text, text.size);
  return {static_cast<std::int32_t>(text.left) + ink.left,
          static_cast<std::int32_t>(text.baseline) + ink.top, ink.width, ink.height};
}

// The black dots of a picture, where they lie on the sheet.
std::optional<DotRect> InkOfPicture(const SheetPicture& picture) {
  const std::optional<DotBox> box = FindPictureBox(*picture.dots);
  if (!box) return std::nullopt;
  return DotRect{picture.box.left + box->left, picture.box.top + box->top,
                 box->right - box->left + 1, box->bottom - box->top + 1};
}

// The box of every text's ink and every picture's black dots.
DotRect InkOfSheet(const SheetContent& content) {
  std::optional<DotRect> all;
  const auto take = [&](const DotRect& box) {
    if (!all) {
      all = box;
      return;
    }
    const std::int32_t left = std::min(all->left, box.left);
    const std::int32_t top = std::min(all->top, box.top);
    const std::int32_t right = std::max(all->right(), box.right());
    const std::int32_t bottom = std::max(all->bottom(), box.bottom());
    all = DotRect{left, top, right - left + 1, bottom - top + 1};
  };
  for (const SheetText& text : content.texts) take(InkOfText(text));
  for (const SheetPicture& picture : content.pictures) {
    if (const std::optional<DotRect> ink = InkOfPicture(picture)) take(*ink);
  }
  EXPECT_TRUE(all.has_value());
  return all.value_or(DotRect{});
}

std::vector<std::string> WordsOf(const SheetContent& content) {
  std::vector<std::string> words;
  for (const SheetText& text : content.texts) words.push_back(text.text);
  return words;
}

TEST(FitSheet, CentresItsInkWithinThePrintableAreaLessTheInset) {
  struct Case {
    PageKind kind;
    Paper paper;
    std::optional<Orientation> orientation;
    std::int32_t inset;
    int per_sheet;
  } const cases[] = {
      {PageKind::kPuzzle, Paper::kLetter, {}, 0, 1},
      {PageKind::kAnswer, Paper::kA4, Orientation::kPortrait, 25, 1},
      {PageKind::kPlanPuzzle, Paper::kA4, {}, 7, 1},
      {PageKind::kPlan, Paper::kLetter, {}, 40, 4},
      {PageKind::kAnswer, Paper::kLetter, Orientation::kPortrait, 0, 2},
  };
  const std::vector<std::string> seeds = {"abc", "def", "ghi", "jkl"};
  for (const Case& c : cases) {
    SetLook look = ClassLook(c.paper);
    look.orientation = c.orientation;
    look.inset = c.inset;
    const PageRequest request =
        Request(c.kind, {seeds.begin(), seeds.begin() + c.per_sheet}, look, c.per_sheet);
    SCOPED_TRACE(LabelText(c.kind, c.per_sheet, "", kSmall) + " inset " + std::to_string(c.inset));
    const SheetContent content = LayOutSheet(request, kFont);
    EXPECT_EQ(content.sheet, SheetFor(c.kind, kSmall, look));
    EXPECT_FALSE(content.program_placement);
    ASSERT_EQ(content.pictures.size(), static_cast<std::size_t>(c.per_sheet));
    for (const SheetPicture& picture : content.pictures) {
      EXPECT_EQ(picture.box.size(), (DotSize{picture.dots->width(), picture.dots->height()}));
      EXPECT_EQ(picture.plan, IsPlanKind(c.kind));
    }
    const DotRect printable = PrintableArea(content.sheet);
    const DotRect ink = InkOfSheet(content);
    const std::int32_t left = ink.left - printable.left;
    const std::int32_t right = printable.right() - ink.right();
    const std::int32_t top = ink.top - printable.top;
    const std::int32_t bottom = printable.bottom() - ink.bottom();
    for (const std::int32_t side : {left, right, top, bottom}) EXPECT_GE(side, c.inset);
    EXPECT_LE(std::abs(left - right), 1);
    EXPECT_LE(std::abs(top - bottom), 1);
    // As large as the area allows, across or down, but for the room kept
    // for Start's and Finish's words beside the picture.
    EXPECT_LT(std::min(std::min(left, right), std::min(top, bottom)), c.inset + 250);
  }
}

TEST(FitSheet, SetsItsLinesInOrderAboveThePictureAndStartAndFinishAfter) {
  const std::string label = LabelText(PageKind::kPuzzle, 1, "abc", kSmall);
  const std::string answer = LabelText(PageKind::kAnswer, 1, "abc", kSmall);
  const std::string title = "Mazes for class 3";
  const std::string kNameLine = NameLineText(tamblo::WordsOf(Language::kEnglish), kFont);
  struct Case {
    PageKind kind;
    bool title;
    bool name_line;
    bool label;
    bool doors;
    std::vector<std::string> words;
  } const cases[] = {
      {PageKind::kPuzzle,
       true,
       true,
       true,
       true,
       {title, kNameLine, label, kStartWord, kFinishWord}},
      {PageKind::kPuzzle, false, true, true, false, {kNameLine, label}},
      // The label and the doors each without the other.
      {PageKind::kPuzzle, true, false, false, true, {title, kStartWord, kFinishWord}},
      {PageKind::kPuzzle, false, false, true, false, {label}},
      {PageKind::kPuzzle, false, false, false, false, {}},
      // An answer has no name line, and "Answers" in place of the title.
      {PageKind::kAnswer, true, true, true, false, {kAnswersTitle, answer}},
      {PageKind::kAnswer, false, true, false, true, {kStartWord, kFinishWord}},
  };
  for (const Case& c : cases) {
    SetLook look;
    if (c.title) look.title = title;
    look.name_line = c.name_line;
    PageRequest request = Request(c.kind, {"abc"}, look);
    request.label = c.label;
    request.doors = c.doors;
    const SheetContent content = LayOutSheet(request, kFont);
    SCOPED_TRACE(::testing::Message() << content.title << " title " << c.title << " name line "
                                    << c.name_line << " label " << c.label << " doors " << c.doors);
    EXPECT_EQ(content.title, IsAnswerKind(c.kind) ? answer : label);
    ASSERT_EQ(WordsOf(content), c.words);
    ASSERT_EQ(content.pictures.size(), 1u);
    const DotRect& picture = content.pictures.front().box;
    const std::size_t lines = c.words.size() - (c.doors ? 2 : 0);
    for (std::size_t k = 0; k < lines; ++k) {
      const SheetText& text = content.texts[k];
      const bool heading = c.title && k == 0;
      EXPECT_EQ(text.size, heading ? kTitleDots : kTextDots) << text.text;
      // Above the picture, each below the one before, all centred on it.
      EXPECT_LT(InkOfText(text).bottom(), picture.top) << text.text;
      if (k > 0) {
        EXPECT_GT(InkOfText(text).top, content.texts[k - 1].baseline) << text.text;
      }
      const double centre = text.left + kFont.Advance(text.text, text.size) / 2;
      EXPECT_NEAR(centre, picture.left + picture.width / 2.0, 1.5) << text.text;
    }
  }
}

// The look's words: its language in every word of a page, sheet and
// program page; the instructions under the title; a puzzle's label from a
// template (none when empty, the doors kept) while its answer keeps its own;
// the page's number at its foot.
TEST(FitSheet, PrintsTheLooksWordsInItsLanguage) {
  SetLook look = ClassLook();
  look.language = Language::kSpanish;
  look.instructions = "Encuentra el camino";
  look.page_numbers = true;
  const std::string name_line = NameLineText(tamblo::WordsOf(Language::kSpanish), kFont);
  const std::string foot = "P\u00E1gina 2 de 9";
  struct Case {
    PageKind kind;
    std::optional<std::string> label_template;
    int per_sheet;
    BookLayout layout;
    std::vector<std::string> words;
  } const cases[] = {
      {PageKind::kPuzzle,
       std::nullopt,
       1,
       BookLayout::kFit,
       {"Mazes for class 3", "Encuentra el camino", name_line,
        "Laberinto 3 \u00B7 semilla abc \u00B7 8 x 6 \u00B7 45\u00B0", "Salida", "Llegada", foot}},
      {PageKind::kPlanPuzzle,
       "Laberinto {n} ({level}, {view})",
       1,
       BookLayout::kFit,
       {"Mazes for class 3", "Encuentra el camino", name_line, "Laberinto 3 (f\u00E1cil, plano)",
        "Salida", "Llegada", foot}},
      {PageKind::kPuzzle,
       "",
       1,
       BookLayout::kFit,
       {"Mazes for class 3", "Encuentra el camino", name_line, "Salida", "Llegada", foot}},
      {PageKind::kAnswer,
       "",
       1,
       BookLayout::kFit,
       {"Soluciones", "Soluci\u00F3n 3 \u00B7 semilla abc \u00B7 8 x 6 \u00B7 45\u00B0", "Salida",
        "Llegada", foot}},
      {PageKind::kPlan,
       "{n}",
       2,
       BookLayout::kFit,
       {"Soluciones", "Soluci\u00F3n del plano 3 \u00B7 semilla abc \u00B7 8 x 6", "Salida",
        "Llegada", foot}},
      // As the program places its page: no title, instructions or foot.
      {PageKind::kPuzzle,
       "N\u00BA {n}",
       1,
       BookLayout::kProgram,
       {"Salida", "Llegada", "N\u00BA 3"}},
  };
  for (const Case& c : cases) {
    look.label_template = c.label_template;
    look.layout = c.layout;
    PageRequest request = Request(c.kind, {"abc"}, look, c.per_sheet, 3);
    request.page_number = 2;
    request.pages = 9;
    const SheetContent content = LayOutSheet(request, kFont);
    SCOPED_TRACE(c.words.at(c.words.size() - 3));
    EXPECT_EQ(WordsOf(content), c.words);
  }
  // The foot at the bottom of the area, below everything else, and a puzzle
  // without a label the size of its answer, which has one.
  look.layout = BookLayout::kFit;
  const SheetContent puzzle = LayOutSheet(Request(PageKind::kPuzzle, {"abc"}, look), kFont);
  look.label_template.reset();
  const SheetContent answer = LayOutSheet(Request(PageKind::kAnswer, {"abc"}, look), kFont);
  EXPECT_EQ(puzzle.pictures.front().box.size(), answer.pictures.front().box.size());
}

TEST(FitSheet, PutsThePagesNumberAtItsFootBelowTheBlock) {
  SetLook look = ClassLook(Paper::kA4);
  look.page_numbers = true;
  for (const int per_sheet : {1, 4}) {
    PageRequest request = Request(per_sheet == 1 ? PageKind::kPuzzle : PageKind::kAnswer,
                                  {"a", "b", "c"}, look, per_sheet);
    if (per_sheet == 1) request.cells.resize(1);
    request.page_number = 12;
    request.pages = 30;
    const SheetContent content = LayOutSheet(request, kFont);
    ASSERT_FALSE(content.texts.empty());
    const SheetText& foot = content.texts.back();
    EXPECT_EQ(foot.text, "Page 12 of 30");
    const DotRect area = PrintableArea(content.sheet);
    const DotRect ink = InkOfText(foot);
    EXPECT_LE(ink.bottom(), area.bottom());
    EXPECT_GT(ink.bottom(), area.bottom() - 60);
    EXPECT_NEAR(ink.left + ink.width / 2.0, area.left + area.width / 2.0, 2.0);
    for (const SheetPicture& picture : content.pictures) {
      EXPECT_LT(picture.box.bottom(), ink.top);
    }
    for (std::size_t k = 0; k + 1 < content.texts.size(); ++k) {
      EXPECT_LT(InkOfText(content.texts[k]).bottom(), ink.top) << content.texts[k].text;
    }
  }
}

TEST(FitSheet, SetsATitleTooWideForThePaperSmallerToItsWidth) {
  SetLook look;
  look.title = std::string(80, 'W');  // 4000 dots at the title's size
  const SheetContent content = LayOutSheet(Request(PageKind::kPuzzle, {"abc"}, look), kFont);
  ASSERT_FALSE(content.texts.empty());
  const SheetText& title = content.texts.front();
  EXPECT_EQ(title.text, look.title);
  EXPECT_LT(title.size, kTitleDots);
  EXPECT_GT(title.size, kTitleDots / 2);
  EXPECT_LE(kFont.Advance(title.text, title.size), PrintableArea(content.sheet).width);
  EXPECT_GE(title.left, PrintableArea(content.sheet).left);
}

// Instructions longer than a line are broken between their words into
// lines at the size of a page's words, up to three of them; more do not fit.
TEST(FitSheet, BreaksLongInstructionsIntoLinesUnderTheTitle) {
  std::string words;
  while (words.size() < 160) words += "Find the way " + std::to_string(words.size()) + " ";
  words.pop_back();
  SetLook look;
  look.title = "T";
  look.instructions = words;  // 160 characters, 5120 dots at 64
  EXPECT_TRUE(InstructionsFit(look, kFont));
  const SheetContent content = LayOutSheet(Request(PageKind::kPuzzle, {"abc"}, look), kFont);
  const DotRect area = PrintableArea(content.sheet);
  // The title, then the instructions' lines until the label.
  std::string joined;
  std::size_t lines = 0;
  for (std::size_t k = 1; k < content.texts.size() && !content.texts[k].text.starts_with("Maze");
       ++k) {
    const SheetText& line = content.texts[k];
    EXPECT_EQ(line.size, kTextDots) << line.text;
    EXPECT_GE(InkOfText(line).left, area.left) << line.text;
    EXPECT_LE(InkOfText(line).right(), area.right()) << line.text;
    joined += (joined.empty() ? "" : " ") + line.text;
    ++lines;
  }
  EXPECT_EQ(joined, words);
  EXPECT_EQ(lines, 2u);  // 3060 dots a line on letter
  look.instructions = words + " " + words + " " + words;
  EXPECT_FALSE(InstructionsFit(look, kFont));
}

TEST(AnswerSheet, ReadsRowByRowEachCaptionOverItsAnswer) {
  const std::vector<std::string> seeds = {"abc", "def", "ghi", "jkl"};
  const PageRequest request = Request(PageKind::kPlan, seeds, ClassLook(), 4, 5);
  const SheetContent sheet = LayOutSheet(request, kFont);
  EXPECT_EQ(sheet.title, "Plan answers 5 to 8");
  ASSERT_EQ(sheet.pictures.size(), 4u);
  // The heading, then each answer's caption with its Start and Finish.
  ASSERT_EQ(sheet.texts.size(), 1u + 4 * 3);
  EXPECT_EQ(sheet.texts.front().text, kAnswersTitle);
  for (std::size_t k = 0; k < 4; ++k) {
    const SheetText& caption = sheet.texts[1 + 3 * k];
    const DotRect& picture = sheet.pictures[k].box;
    EXPECT_EQ(caption.text, LabelText(PageKind::kPlan, static_cast<int>(5 + k), seeds[k], kSmall));
    EXPECT_EQ(caption.size, kCaptionDots);
    EXPECT_EQ(sheet.texts[2 + 3 * k].text, kStartWord);
    EXPECT_EQ(sheet.texts[3 + 3 * k].text, kFinishWord);
    EXPECT_LT(InkOfText(caption).bottom(), picture.top) << k;
    EXPECT_GT(InkOfText(caption).top, sheet.texts.front().baseline) << k;
    const double centre = caption.left + kFont.Advance(caption.text, caption.size) / 2;
    EXPECT_NEAR(centre, picture.left + picture.width / 2.0, 1.5) << k;
  }
  // A plan this shape fills four cells best two by two: left to right,
  // then the next row.
  const auto box = [&](std::size_t k) { return sheet.pictures[k].box; };
  EXPECT_GT(box(1).left, box(0).right());
  EXPECT_EQ(box(1).top, box(0).top);
  EXPECT_GT(box(2).top, box(0).bottom());
  EXPECT_EQ(box(2).left, box(0).left);
  EXPECT_GT(box(3).left, box(2).right());
  EXPECT_EQ(box(3).top, box(2).top);

  // Without labels the answers have no captions, and the same cells.
  PageRequest bare = request;
  bare.label = false;
  bare.doors = false;
  const SheetContent unlabelled = LayOutSheet(bare, kFont);
  EXPECT_EQ(WordsOf(unlabelled), std::vector<std::string>{kAnswersTitle});
  ASSERT_EQ(unlabelled.pictures.size(), 4u);
  EXPECT_GT(unlabelled.pictures[1].box.left, unlabelled.pictures[0].box.right());
  EXPECT_GT(unlabelled.pictures[2].box.top, unlabelled.pictures[0].box.bottom());

  // The last sheet of a set, with fewer answers than it is laid out for,
  // draws them the size of every other sheet's, and keeps its heading and
  // its first cell where they are (within a dot or two: the pictures' own
  // ink differs from seed to seed).
  const SheetContent last =
      LayOutSheet(Request(PageKind::kPlan, {"mno"}, ClassLook(), 4, 9), kFont);
  EXPECT_EQ(last.title, "Plan answers 9 to 9");
  ASSERT_EQ(last.pictures.size(), 1u);
  EXPECT_EQ(last.pictures.front().box.size(), box(0).size());
  EXPECT_NEAR(last.pictures.front().box.left, box(0).left, 3);
  EXPECT_NEAR(last.pictures.front().box.top, box(0).top, 3);
  EXPECT_EQ(last.texts.front().text, sheet.texts.front().text);
  EXPECT_NEAR(last.texts.front().left, sheet.texts.front().left, 3);
  EXPECT_NEAR(last.texts.front().baseline, sheet.texts.front().baseline, 3);
}

// Nine plan answers of 16 x 12 to an A4 sheet: Start and Finish and their
// words grow smaller with each picture, so each is as large as its cell
// allows, at least 2 in across; a sheet of one answer keeps a page's marks.
TEST(AnswerSheet, ShrinksTheMarksAndTheirWordsWithItsPictures) {
  SetLook look;
  look.paper = Paper::kA4;
  look.title = "T";
  PageRequest nine =
      Request(PageKind::kPlan, {"a", "b", "c", "d", "e", "f", "g", "h", "i"}, look, 9);
  nine.scene = {.size = {16, 12}, .elevation = 40};
  const SheetContent sheet = LayOutSheet(nine, kFont);
  ASSERT_EQ(sheet.pictures.size(), 9u);
  for (const SheetPicture& picture : sheet.pictures) EXPECT_GE(picture.box.width, 600);
  double least_word = kTextDots;
  for (const SheetText& text : sheet.texts) {
    if (text.text == kStartWord || text.text == kFinishWord) {
      least_word = std::min(least_word, text.size);
    }
  }
  EXPECT_LT(least_word, kTextDots);
  EXPECT_GE(least_word, 28.0);
  PageRequest one = nine;
  one.cells.resize(1);
  one.per_sheet = 1;
  for (const SheetText& text : LayOutSheet(one, kFont).texts) {
    if (text.text == kStartWord || text.text == kFinishWord) {
      EXPECT_EQ(text.size, kTextDots);
    }
  }
}

// A worksheet of several puzzles: the top of a puzzle page, then each
// puzzle with its caption and its Start and Finish, row by row, and no
// answer's line.
TEST(PuzzleSheet, HasAPuzzlePagesTopThenEachPuzzleWithItsCaption) {
  const std::vector<std::string> seeds = {"abc", "def", "ghi", "jkl", "mno", "pqr"};
  for (const PageKind kind : {PageKind::kPlanPuzzle, PageKind::kPuzzle}) {
    SCOPED_TRACE(LabelText(kind, 1, ""));
    const PageRequest request = Request(kind, seeds, ClassLook(), 6, 3);
    const SheetContent sheet = LayOutSheet(request, kFont);
    EXPECT_EQ(sheet.title, IsPlanKind(kind) ? "Plan mazes 3 to 8" : "Mazes 3 to 8");
    ASSERT_EQ(sheet.pictures.size(), 6u);
    ASSERT_EQ(sheet.texts.size(), 2u + 6 * 3);
    EXPECT_EQ(sheet.texts[0].text, ClassLook().title);
    EXPECT_EQ(sheet.texts[1].text, NameLineText(WordsOf(Language::kEnglish), kFont));
    EXPECT_EQ(sheet.texts[0].size, kTitleDots);
    for (std::size_t k = 0; k < 6; ++k) {
      const SheetText& caption = sheet.texts[2 + 3 * k];
      EXPECT_EQ(caption.text, LabelText(kind, static_cast<int>(3 + k), seeds[k], kSmall));
      EXPECT_EQ(sheet.texts[3 + 3 * k].text, kStartWord);
      EXPECT_EQ(sheet.texts[4 + 3 * k].text, kFinishWord);
      EXPECT_LT(InkOfText(caption).bottom(), sheet.pictures[k].box.top) << k;
      EXPECT_GT(InkOfText(caption).top, sheet.texts[1].baseline) << k;
      // Read row by row: each picture after the one before, on its row or
      // lower.
      if (k == 0) continue;
      const DotRect& before = sheet.pictures[k - 1].box;
      const DotRect& box = sheet.pictures[k].box;
      EXPECT_TRUE((box.top == before.top && box.left > before.right()) || box.top > before.bottom())
          << k;
    }
    const DotRect ink = InkOfSheet(sheet);
    const DotRect area = PrintableArea(sheet.sheet);
    EXPECT_GE(ink.left, area.left);
    EXPECT_GE(ink.top, area.top);
    EXPECT_LE(ink.right(), area.right());
    EXPECT_LE(ink.bottom(), area.bottom());

    // Its answers on a sheet of as many, without the lines of either top,
    // are the same pictures with the answer's line.
    SetLook plain;
    const PageKind answer = IsPlanKind(kind) ? PageKind::kPlan : PageKind::kAnswer;
    const SheetContent puzzles = LayOutSheet(Request(kind, seeds, plain, 6), kFont);
    const SheetContent answers = LayOutSheet(Request(answer, seeds, plain, 6), kFont);
    ASSERT_EQ(answers.pictures.size(), puzzles.pictures.size());
    for (std::size_t k = 0; k < 6; ++k) {
      EXPECT_EQ(puzzles.pictures[k].box, answers.pictures[k].box) << k;
      const auto puzzle_dots = puzzles.pictures[k].dots->Bytes();
      EXPECT_FALSE(std::ranges::equal(puzzle_dots, answers.pictures[k].dots->Bytes())) << k;
    }
  }
}

TEST(MarkSize, IsThePagesAtTheFullShareAndSmallerByTheShare) {
  EXPECT_EQ(MarkSizeAt(kFullMarkShare), MarkSize{});
  EXPECT_EQ(MarkSizeAt(5000), MarkSize{});
  const MarkSize half = MarkSizeAt(500);
  EXPECT_EQ(half.arrow, kDoorArrowDots / 2);
  EXPECT_EQ(half.stroke % 2, 1);
  EXPECT_EQ(MarkSizeAt(0), MarkSizeAt(kLeastMarkShare));
  EXPECT_LT(MarkSizeAt(kLeastMarkShare).arrow, half.arrow);
}

TEST(SheetFor, IsLandscapeButForATallPlanOrWhatTheLookAsks) {
  struct Case {
    PageKind kind;
    MazeSize size;
    BookLayout layout;
    std::optional<Orientation> asked;
    Orientation orientation;
  } const cases[] = {
      {PageKind::kPuzzle, {8, 6}, BookLayout::kFit, {}, Orientation::kLandscape},
      {PageKind::kPlanPuzzle, {8, 6}, BookLayout::kFit, {}, Orientation::kLandscape},
      {PageKind::kPlanPuzzle, {8, 8}, BookLayout::kFit, {}, Orientation::kLandscape},
      {PageKind::kPlanPuzzle, {8, 9}, BookLayout::kFit, {}, Orientation::kPortrait},
      {PageKind::kPlan, {10, 20}, BookLayout::kFit, {}, Orientation::kPortrait},
      // The perspective picture of a tall maze is still wide.
      {PageKind::kAnswer, {10, 20}, BookLayout::kFit, {}, Orientation::kLandscape},
      {PageKind::kPlan,
       {10, 20},
       BookLayout::kFit,
       Orientation::kLandscape,
       Orientation::kLandscape},
      {PageKind::kPuzzle, {8, 6}, BookLayout::kFit, Orientation::kPortrait, Orientation::kPortrait},
      // The program's placement is the program's landscape page.
      {PageKind::kPlan, {10, 20}, BookLayout::kProgram, {}, Orientation::kLandscape},
      {PageKind::kPuzzle,
       {8, 6},
       BookLayout::kProgram,
       Orientation::kPortrait,
       Orientation::kLandscape},
  };
  for (const Case& c : cases) {
    for (const Paper paper : {Paper::kLetter, Paper::kA4}) {
      SetLook look;
      look.layout = c.layout;
      look.paper = paper;
      look.orientation = c.asked;
      const SceneChoice scene = {.size = c.size};
      EXPECT_EQ(SheetFor(c.kind, scene, look), (Sheet{paper, c.orientation}))
          << LabelText(c.kind, 1, "", scene)
          << (c.layout == BookLayout::kProgram ? " program" : "");
    }
  }
}

// A page in the program's placement, with or without its words.
PageRequest ProgramRequest(PageKind kind, bool label, bool doors) {
  SetLook look = ClassLook();
  look.layout = BookLayout::kProgram;
  look.orientation = Orientation::kPortrait;  // not the program's
  PageRequest request = Request(kind, {"abc"}, look);
  request.cells.front().number = 3;
  request.label = label;
  request.doors = doors;
  return request;
}

TEST(ProgramPage, IsOnePictureOfThePagesSizeWithTheWordsAsked) {
  for (const PageKind kind : {PageKind::kPuzzle, PageKind::kPlan}) {
    const std::string label = LabelText(kind, 3, "abc", kSmall);
    SCOPED_TRACE(label);
    std::optional<PageBitmap> bare;
    for (const bool label_on : {false, true}) {
      for (const bool doors : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "label " << label_on << " doors " << doors);
        const SheetContent page = LayOutSheet(ProgramRequest(kind, label_on, doors), kFont);
        EXPECT_TRUE(page.program_placement);
        EXPECT_EQ(page.sheet, (Sheet{Paper::kLetter, Orientation::kLandscape}));
        EXPECT_EQ(page.title, label);
        ASSERT_EQ(page.pictures.size(), 1u);
        const SheetPicture& picture = page.pictures.front();
        EXPECT_EQ(picture.box, (DotRect{0, 0, kPageWidth, kPageHeight}));
        EXPECT_EQ(picture.dots->width(), kPageWidth);
        EXPECT_EQ(picture.dots->height(), kPageHeight);
        EXPECT_EQ(picture.plan, IsPlanKind(kind));
        // No title nor name line: the label in the top margin, the words
        // of the doors at their marks.
        std::vector<std::string> words;
        if (doors) words = {kStartWord, kFinishWord};
        if (label_on) words.push_back(label);
        ASSERT_EQ(WordsOf(page), words);
        if (label_on) {
          const SheetText& text = page.texts.back();
          const SheetText expected = ProgramLabel(label);
          EXPECT_EQ(text.left, expected.left);
          EXPECT_EQ(text.baseline, expected.baseline);
          EXPECT_EQ(text.size, expected.size);
        }
        // The label is words only; the doors add their arrows, black on
        // the picture's white.
        if (!bare) bare.emplace(*picture.dots);
        if (!doors) {
          EXPECT_TRUE(*picture.dots == *bare);
          continue;
        }
        std::int64_t added = 0;
        for (std::int32_t y = 0; y < kPageHeight; ++y) {
          const PageBitmap::ConstRow with = picture.dots->RowAt(y);
          const PageBitmap::ConstRow without = bare->RowAt(y);
          for (std::size_t k = 0; k < with.size(); ++k) {
            ASSERT_EQ(with[k] & without[k], without[k]) << "row " << y;
            added += std::popcount(static_cast<unsigned>(with[k] ^ without[k]));
          }
        }
        EXPECT_GT(added, 1000);
      }
    }
  }
}

void ExpectSameSheet(const SheetContent& a, const SheetContent& b) {
  EXPECT_EQ(a.sheet, b.sheet);
  EXPECT_EQ(a.program_placement, b.program_placement);
  EXPECT_EQ(a.title, b.title);
  ASSERT_EQ(a.texts.size(), b.texts.size());
  for (std::size_t k = 0; k < a.texts.size(); ++k) {
    EXPECT_EQ(a.texts[k].text, b.texts[k].text);
    EXPECT_EQ(a.texts[k].left, b.texts[k].left) << a.texts[k].text;
    EXPECT_EQ(a.texts[k].baseline, b.texts[k].baseline) << a.texts[k].text;
    EXPECT_EQ(a.texts[k].size, b.texts[k].size) << a.texts[k].text;
  }
  ASSERT_EQ(a.pictures.size(), b.pictures.size());
  for (std::size_t k = 0; k < a.pictures.size(); ++k) {
    EXPECT_EQ(a.pictures[k].box, b.pictures[k].box) << k;
    EXPECT_EQ(a.pictures[k].plan, b.pictures[k].plan) << k;
    EXPECT_TRUE(*a.pictures[k].dots == *b.pictures[k].dots) << k;
  }
}

TEST(LayOutSheets, LaysOutAPuzzleAndItsAnswerTogetherAsEachAlone) {
  for (const BookLayout layout : {BookLayout::kFit, BookLayout::kProgram}) {
    for (const bool plan : {false, true}) {
      SetLook look = ClassLook();
      look.layout = layout;
      const PageRequest puzzle =
          Request(plan ? PageKind::kPlanPuzzle : PageKind::kPuzzle, {"abc"}, look);
      const PageRequest answer = Request(plan ? PageKind::kPlan : PageKind::kAnswer, {"abc"}, look);
      SCOPED_TRACE(::testing::Message() << LabelText(answer.kind, 1, "abc")
                                      << (layout == BookLayout::kProgram ? " program" : " fit"));
      const std::vector<SheetContent> together = LayOutSheets({&puzzle, &answer}, kFont);
      ASSERT_EQ(together.size(), 2u);
      ExpectSameSheet(together[0], LayOutSheet(puzzle, kFont));
      ExpectSameSheet(together[1], LayOutSheet(answer, kFont));
      // The perspective answer is its puzzle's picture with the line over
      // it, for an output that can show a picture again; the plan's answer
      // is drawn on its own grid.
      EXPECT_EQ(together[0].answer_over, std::nullopt);
      EXPECT_EQ(together[1].answer_over, plan ? std::nullopt : std::optional<std::size_t>(0));
    }
  }
}

TEST(LayOutSheets, SharesNoPictureBetweenPagesOfDifferentMazes) {
  const SetLook look = ClassLook();
  const PageRequest puzzle = Request(PageKind::kPuzzle, {"abc"}, look);
  // The same seed seen another way, marked otherwise or in other room is
  // another picture.
  PageRequest steeper = Request(PageKind::kAnswer, {"abc"}, look);
  steeper.scene.elevation = 60;
  PageRequest unmarked = Request(PageKind::kAnswer, {"abc"}, look);
  unmarked.doors = false;
  PageRequest titled = Request(PageKind::kAnswer, {"abc"}, look);
  titled.look.title = "Another title";
  titled.look.name_line = !look.name_line;
  for (const PageRequest* answer : {&steeper, &unmarked, &titled}) {
    const std::vector<SheetContent> pair = LayOutSheets({&puzzle, answer}, kFont);
    ASSERT_EQ(pair.size(), 2u);
    ExpectSameSheet(pair[1], LayOutSheet(*answer, kFont));
    EXPECT_EQ(pair[1].answer_over, std::nullopt);
  }
  const PageRequest other = Request(PageKind::kAnswer, {"abd"}, look);
  const PageRequest sheet = Request(PageKind::kAnswer, {"abc", "abd"}, look, 2);
  const std::vector<SheetContent> together = LayOutSheets({&puzzle, &other, &sheet}, kFont);
  ASSERT_EQ(together.size(), 3u);
  ExpectSameSheet(together[1], LayOutSheet(other, kFont));
  ExpectSameSheet(together[2], LayOutSheet(sheet, kFont));
  for (const SheetContent& content : together) EXPECT_EQ(content.answer_over, std::nullopt);
}

}  // namespace
}  // namespace tamblo
