#include "sheet/sheet_content.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "raster/dot_boxes.h"
#include "sheet/index_sheet.h"
#include "sheet/sheet_words.h"

namespace tamblo {
namespace {

// A line of words above a picture, and the size it is set in.
struct Line {
  std::string text;
  double size;
};

std::int32_t LineHeight(double size, const SheetFont& font) {
  const FontLine face = font.LineAt(size);
  return static_cast<std::int32_t>(std::ceil(face.ascent + face.descent + 0.25 * size));
}

std::vector<std::int32_t> HeightsOf(const std::vector<Line>& lines, const SheetFont& font) {
  std::vector<std::int32_t> heights;
  for (const Line& line : lines) heights.push_back(LineHeight(line.size, font));
  return heights;
}

// The line's words centred in its box, across and down; words wider than
// the box are set smaller, to its width.
SheetText CentredIn(const DotRect& box, const Line& line, const SheetFont& font) {
  double size = line.size;
  double advance = font.Advance(line.text, size);
  if (advance > box.width) {
    size = std::floor(size * box.width / advance);
    advance = font.Advance(line.text, size);
  }
  const FontLine face = font.LineAt(size);
  return {.text = line.text,
          .left = std::round(box.left + (box.width - advance) / 2.0),
          .baseline =
              std::round(box.top + (box.height - (face.ascent + face.descent)) / 2.0 + face.ascent),
          .size = size};
}

const SheetWords& WordsOfPage(const PageRequest& request) { return WordsOf(request.look.language); }

// The label a page prints: a puzzle's from the look's template where it has
// one (empty for none), every other page's its own.
std::string PrintedLabel(const PageRequest& request, const SeedCell& cell) {
  const std::optional<std::string>& label_template = request.look.label_template;
  if (label_template && !IsAnswerKind(request.kind)) {
    return FilledLabel(*label_template, request.kind, cell.number, cell.seed, request.scene,
                       WordsOfPage(request));
  }
  return LabelText(request.kind, cell.number, cell.seed, request.scene, WordsOfPage(request));
}

// What names the page in an output's outline: the label it prints, or
// where it prints none, the label it would have had.
std::string NameOfPage(const PageRequest& request, const SeedCell& cell) {
  std::string label = PrintedLabel(request, cell);
  if (!label.empty()) return label;
  return LabelText(request.kind, cell.number, cell.seed, request.scene, WordsOfPage(request));
}

// The lines at the top of every puzzle sheet in `area`: the title (in as
// many lines as it takes, at most kTitleLines of them), the instructions
// (likewise, at the size of a page's words), the name line.
std::vector<Line> PuzzleHeadLines(const PageRequest& request, const DotRect& area,
                                  const SheetFont& font) {
  const SetLook& look = request.look;
  std::vector<Line> lines;
  if (!look.title.empty()) {
    const TitleLines title = WrapTitle(look.title, area.width, font);
    const std::size_t count = std::min(title.lines.size(), static_cast<std::size_t>(kTitleLines));
    // A title of one line keeps the height of a line at the title's size,
    // and is set to its width where it must be, to the size WrapTitle gives.
    const double size = count == 1 ? kTitleDots : title.size;
    for (std::size_t k = 0; k < count; ++k) lines.push_back({title.lines[k], size});
  }
  if (!look.instructions.empty()) {
    const TitleLines instructions = WrapInstructions(look.instructions, area.width, font);
    const std::size_t count =
        std::min(instructions.lines.size(), static_cast<std::size_t>(kTitleLines));
    for (std::size_t k = 0; k < count; ++k) lines.push_back({instructions.lines[k], kTextDots});
  }
  if (look.name_line) lines.push_back({NameLineText(WordsOfPage(request), font), kTextDots});
  return lines;
}

// The lines above a puzzle's picture in `area`: the sheet's, then the label.
std::vector<Line> PuzzleLines(const PageRequest& request, const std::string& label,
                              const DotRect& area, const SheetFont& font) {
  std::vector<Line> lines = PuzzleHeadLines(request, area, font);
  if (request.label && !label.empty()) lines.push_back({label, kTextDots});
  return lines;
}

// The lines above an answer: "Answers" where the set has a title, and the
// label of a page of one answer.
std::vector<Line> AnswerLines(const PageRequest& request, const std::string& label) {
  std::vector<Line> lines;
  if (!request.look.title.empty()) {
    lines.push_back({std::string(WordsOfPage(request).answers), kTitleDots});
  }
  if (request.label && !label.empty()) lines.push_back({label, kTextDots});
  return lines;
}

DotSize InkSize(std::string_view word, const SheetFont& font, double size) {
  const TextInk ink = font.InkOf(std::string(word), size);
  return {ink.width, ink.height};
}

// The words beside the marks grow smaller with them, but no smaller than
// stays legible on paper (28 dots, 6.7 points).
double DoorWordDots(int mark_share) {
  constexpr double kLeastDoorWordDots = 28.0;
  if (mark_share >= kFullMarkShare) return kTextDots;
  return std::max(std::round(kTextDots * mark_share / kFullMarkShare), kLeastDoorWordDots);
}

DoorWordSizes WordSizes(const PageRequest& request, const SheetFont& font,
                        int mark_share = kFullMarkShare) {
  if (!request.doors) return {};
  const SheetWords& words = WordsOfPage(request);
  const double size = DoorWordDots(mark_share);
  return {InkSize(words.start, font, size), InkSize(words.finish, font, size)};
}

PictureChoice ChoiceOf(const PageRequest& request) {
  PictureChoice choice = PictureOfKind(request.kind, request.scene, request.doors);
  choice.line_weight = request.look.line_weight;
  return choice;
}

// The sheet less its margins, and less the look's inset within them.
DotRect InsetArea(const Sheet& sheet, const SetLook& look) {
  const DotRect printable = PrintableArea(sheet);
  return {printable.left + look.inset, printable.top + look.inset, printable.width - 2 * look.inset,
          printable.height - 2 * look.inset};
}

// A page's number is set as small as a caption.
constexpr double kFootDots = kCaptionDots;

// The narrowest area the look lays a page in: on the sheet it asks for,
// else on the paper upright, as a tall maze's plan is laid out.
DotRect NarrowestArea(const SetLook& look) {
  return InsetArea({look.paper, look.orientation.value_or(Orientation::kPortrait)}, look);
}

// Copies each finished band into a picture's dots.
class Capture final : public BandPass {
 public:
  explicit Capture(PageBitmap& dots) : dots_(dots) {}

  void Paint(BandBuffer& band) override {
    const std::int32_t last = std::min<std::int32_t>(band.BandEnd(), dots_.height() - 1);
    for (std::int32_t y = std::max<std::int32_t>(band.BandStart(), 0); y <= last; ++y) {
      const BandBuffer::ConstRow row = band.RowOfPage(y);
      const PageBitmap::Row out = dots_.RowAt(y);
      std::copy_n(row.begin(), std::min(row.size(), out.size()), out.begin());
    }
  }

 private:
  PageBitmap& dots_;
};

std::unique_ptr<PageBitmap> DotsOf(const PicturePage& picture, bool answer) {
  auto dots = std::make_unique<PageBitmap>(picture.size().width, picture.size().height);
  Capture capture(*dots);
  picture.Paint(answer, capture);
  return dots;
}

// The answer line's own dots in an answer's picture, where the look asks
// for its colour: what the line paints black and the picture still shows
// black, the marks over it left as they are.
SheetPicture Placed(const PageRequest& request, const PicturePage& picture, bool answer,
                    const DotRect& box, SheetContent& content) {
  SheetPicture placed{DotsOf(picture, answer), box, picture.plan()};
  if (!answer || !request.look.answer_colour) return placed;
  auto ink = std::make_unique<PageBitmap>(picture.size().width, picture.size().height);
  Capture capture(*ink);
  picture.PaintAnswerInk(capture);
  for (std::int32_t y = 0; y < ink->height(); ++y) {
    const PageBitmap::Row row = ink->RowAt(y);
    const PageBitmap::ConstRow shown = placed.dots->RowAt(y);
    for (std::size_t k = 0; k < row.size(); ++k) row[k] &= shown[k];
  }
  placed.answer_ink = std::move(ink);
  content.answer_colour = request.look.answer_colour;
  return placed;
}

// Where the picture's black dots lie on the sheet: its box, less what it
// holds room for and left blank (the answer's line on a puzzle).
DotRect InkOf(const SheetPicture& picture) {
  const std::optional<DotBox> ink = FindPictureBox(*picture.dots);
  if (!ink) return picture.box;
  return {picture.box.left + ink->left, picture.box.top + ink->top, ink->right - ink->left + 1,
          ink->bottom - ink->top + 1};
}

// Start's and Finish's words beside a picture placed at `box`.
void AddDoorWords(const PicturePage& picture, const DotRect& box, const SheetWords& words,
                  const SheetFont& font, std::vector<SheetText>& texts,
                  int mark_share = kFullMarkShare) {
  for (const auto& [word, mark] : {std::pair{words.start, picture.doors().start},
                                   std::pair{words.finish, picture.doors().finish}}) {
    SheetText text = WordAtMark(std::string(word), mark, font, DoorWordDots(mark_share));
    text.left += box.left;
    text.baseline += box.top;
    texts.push_back(std::move(text));
  }
}

// Moves the words and the pictures together so that their ink is centred
// in `area`: a line's box reaches higher than its letters, and what a
// sheet's cells hold need not fill them.
//
// `also` counts as ink besides the sheet's own: what the cells a last sheet
// leaves empty would hold, so that it keeps its heading and its cells where
// the full sheets of its grid have them.
void CentreInk(const DotRect& area, const SheetFont& font, SheetContent& content,
               std::span<const DotRect> also = {}) {
  std::int32_t left = area.right();
  std::int32_t top = area.bottom();
  std::int32_t right = area.left;
  std::int32_t bottom = area.top;
  const auto take = [&](const DotRect& box) {
    left = std::min(left, box.left);
    top = std::min(top, box.top);
    right = std::max(right, box.right());
    bottom = std::max(bottom, box.bottom());
  };
  for (const SheetText& text : content.texts) {
    const TextInk ink = font.InkOf(text.text, text.size);
    take({static_cast<std::int32_t>(text.left) + ink.left,
          static_cast<std::int32_t>(text.baseline) + ink.top, ink.width, ink.height});
  }
  for (const SheetPicture& picture : content.pictures) take(InkOf(picture));
  for (const DotRect& box : also) take(box);
  if (right < left) return;
  const std::int32_t across = (area.left + area.right() - left - right) / 2;
  const std::int32_t down = (area.top + area.bottom() - top - bottom) / 2;
  for (SheetText& text : content.texts) {
    text.left += across;
    text.baseline += down;
  }
  for (SheetPicture& picture : content.pictures) {
    picture.box.left += across;
    picture.box.top += down;
  }
}

// A page of one picture laid out for its paper.
SheetContent LayOutFitPage(const PageRequest& request, const PicturePage& picture,
                           const SheetFont& font) {
  const SeedCell& cell = request.cells.front();
  SheetContent content;
  const std::string label = PrintedLabel(request, cell);
  content.title = NameOfPage(request, cell);
  content.sheet = SheetFor(request.kind, request.scene, request.look);
  const DotRect area = BodyArea(content.sheet, request.look, font);
  const std::vector<Line> lines = IsAnswerKind(request.kind)
                                      ? AnswerLines(request, label)
                                      : PuzzleLines(request, label, area, font);
  const BlockPlacement block = PlaceBlock(area, HeightsOf(lines, font), picture.size());
  for (std::size_t k = 0; k < lines.size(); ++k)
    content.texts.push_back(CentredIn(block.lines[k], lines[k], font));
  if (request.doors)
    AddDoorWords(picture, block.picture, WordsOfPage(request), font, content.texts);
  content.pictures.push_back(
      Placed(request, picture, IsAnswerKind(request.kind), block.picture, content));
  CentreInk(area, font, content);
  AddPageNumber(request, font, content);
  return content;
}

// The room every page of one picture leaves it: what the puzzle's lines
// leave, so that a puzzle and its answer are the same size.
DotSize RoomOfOnePicture(const PageRequest& request, const SheetFont& font) {
  // Room for a label on every page, whether a puzzle prints one or not.
  const DotRect area =
      BodyArea(SheetFor(request.kind, request.scene, request.look), request.look, font);
  return PictureRoom(area, HeightsOf(PuzzleLines(request, "Maze", area, font), font));
}

// The share of a page's marks a picture drawn for `room` takes: the room's
// share of the sheet's printable area (`full_room`), on its tighter side,
// so that the marks take as much of a cell as they take of a page.
int MarkShareOf(DotSize room, DotSize full_room) {
  if (full_room.width <= 0 || full_room.height <= 0) return kFullMarkShare;
  const std::int64_t across = std::int64_t{room.width} * kFullMarkShare / full_room.width;
  const std::int64_t down = std::int64_t{room.height} * kFullMarkShare / full_room.height;
  return static_cast<int>(std::min<std::int64_t>({across, down, kFullMarkShare}));
}

std::string SheetTitle(const PageRequest& request) {
  const SheetWords& words = WordsOfPage(request);
  const bool answers = IsAnswerKind(request.kind);
  const std::string_view kind = IsPlanKind(request.kind)
                                    ? (answers ? words.plan_answers : words.plan_mazes)
                                    : (answers ? words.answers : words.mazes);
  return std::string(kind) + " " + std::to_string(request.cells.front().number) + " " +
         std::string(words.range) + " " + std::to_string(request.cells.back().number);
}

// The ink of one cell's words and picture.
struct CellInk {
  DotRect box{};
  bool inked = false;
};

// The ink of the texts from `first_text` on and of the last picture.
CellInk InkSince(const SheetContent& content, std::size_t first_text, const SheetFont& font) {
  DotRect ink = InkOf(content.pictures.back());
  const auto take = [&](const DotRect& box) {
    const std::int32_t right = std::max(ink.right(), box.right());
    const std::int32_t bottom = std::max(ink.bottom(), box.bottom());
    ink.left = std::min(ink.left, box.left);
    ink.top = std::min(ink.top, box.top);
    ink.width = right - ink.left + 1;
    ink.height = bottom - ink.top + 1;
  };
  for (std::size_t k = first_text; k < content.texts.size(); ++k) {
    const SheetText& text = content.texts[k];
    const TextInk word = font.InkOf(text.text, text.size);
    take({static_cast<std::int32_t>(text.left) + word.left,
          static_cast<std::int32_t>(text.baseline) + word.top, word.width, word.height});
  }
  return {ink, true};
}

// What the cells a sheet leaves empty would hold: the first cell's ink, as
// it lies in its cell, in each of them.
std::vector<DotRect> InkOfEmptyCells(const CellGrid& grid, std::size_t filled,
                                     const CellInk& first) {
  std::vector<DotRect> boxes;
  if (!first.inked || grid.cells.empty()) return boxes;
  const DotRect& home = grid.cells.front();
  for (std::size_t k = filled; k < grid.cells.size(); ++k) {
    boxes.push_back({grid.cells[k].left + first.box.left - home.left,
                     grid.cells[k].top + first.box.top - home.top, first.box.width,
                     first.box.height});
  }
  return boxes;
}

// A sheet of several pictures, puzzles or answers: each in a cell of a
// grid with its caption, below the lines a page of one of them has at its
// top.
SheetContent LayOutSheetOfSeveral(const PageRequest& request, const SheetFont& font) {
  SheetContent content;
  content.title = SheetTitle(request);
  content.sheet = SheetFor(request.kind, request.scene, request.look);
  const DotRect area = BodyArea(content.sheet, request.look, font);
  const bool answers = IsAnswerKind(request.kind);
  const std::vector<Line> lines =
      answers ? AnswerLines(request, "") : PuzzleHeadLines(request, area, font);
  const std::vector<std::int32_t> heights = HeightsOf(lines, font);
  const BlockPlacement block = PlaceBlock(area, heights, PictureRoom(area, heights));
  for (std::size_t k = 0; k < lines.size(); ++k)
    content.texts.push_back(CentredIn(block.lines[k], lines[k], font));

  const std::int32_t caption_height = request.label ? LineHeight(kCaptionDots, font) : 0;
  const CellGrid grid =
      AnswerGrid(block.picture, request.per_sheet, caption_height,
                 request.shape == PictureShape{} ? AnswerShape(request, font) : request.shape);
  const DotSize full_room = area.size();
  // Where the first cell's caption, picture and words lie.
  CellInk first_cell_ink;
  for (std::size_t k = 0; k < request.cells.size(); ++k) {
    const SeedCell& cell = request.cells[k];
    const std::size_t texts_before = content.texts.size();
    std::vector<Line> caption;
    if (request.label) {
      caption.push_back({PrintedLabel(request, cell), kCaptionDots});
    }
    const std::vector<std::int32_t> caption_heights = HeightsOf(caption, font);
    const DotSize room = PictureRoom(grid.cells[k], caption_heights);
    PictureChoice choice = ChoiceOf(request);
    choice.mark_share = MarkShareOf(room, full_room);
    const PicturePage picture(cell.seed, choice, room, WordSizes(request, font, choice.mark_share));
    const BlockPlacement in_cell = PlaceBlock(grid.cells[k], caption_heights, picture.size());
    if (request.label)
      content.texts.push_back(CentredIn(in_cell.lines.front(), caption.front(), font));
    if (request.doors) {
      AddDoorWords(picture, in_cell.picture, WordsOfPage(request), font, content.texts,
                   choice.mark_share);
    }
    content.pictures.push_back(Placed(request, picture, answers, in_cell.picture, content));
    if (k == 0) first_cell_ink = InkSince(content, texts_before, font);
  }
  CentreInk(area, font, content, InkOfEmptyCells(grid, request.cells.size(), first_cell_ink));
  AddPageNumber(request, font, content);
  return content;
}

// A page as the program places it.
SheetContent LayOutProgramPage(const PageRequest& request, const PicturePage& picture,
                               const SheetFont& font) {
  const SeedCell& cell = request.cells.front();
  SheetContent content;
  content.sheet = {request.look.paper, Orientation::kLandscape};
  content.program_placement = true;
  content.title = NameOfPage(request, cell);
  content.pictures.push_back(Placed(request, picture, IsAnswerKind(request.kind),
                                    DotRect{0, 0, picture.size().width, picture.size().height},
                                    content));
  if (request.doors) {
    const SheetWords& words = WordsOfPage(request);
    content.texts.push_back(WordAtMark(std::string(words.start), picture.doors().start, font));
    content.texts.push_back(WordAtMark(std::string(words.finish), picture.doors().finish, font));
  }
  const std::string label = PrintedLabel(request, cell);
  if (request.label && !label.empty()) content.texts.push_back(ProgramLabel(label));
  return content;
}

bool IsOnePicture(const PageRequest& request) { return request.per_sheet == 1; }

std::unique_ptr<PicturePage> PictureFor(const PageRequest& request, const SheetFont& font) {
  const SeedCell& cell = request.cells.front();
  const PictureChoice choice = ChoiceOf(request);
  if (request.look.layout == BookLayout::kProgram) {
    return std::make_unique<PicturePage>(cell.seed, choice);
  }
  return std::make_unique<PicturePage>(cell.seed, choice, RoomOfOnePicture(request, font),
                                       WordSizes(request, font));
}

SheetContent LayOutWithPicture(const PageRequest& request, const PicturePage& picture,
                               const SheetFont& font) {
  return request.look.layout == BookLayout::kProgram ? LayOutProgramPage(request, picture, font)
                                                     : LayOutFitPage(request, picture, font);
}

// Whether two pages show one picture of one seed, with and without its
// answer: the same maze seen the same way, with the same marks, in the same
// room.
bool ShareAPicture(const PageRequest& a, const PageRequest& b) {
  return IsOnePicture(a) && IsOnePicture(b) && a.cells.front().seed == b.cells.front().seed &&
         IsPlanKind(a.kind) == IsPlanKind(b.kind) && a.scene == b.scene && a.doors == b.doors &&
         a.label == b.label && a.look == b.look;
}

}  // namespace

void NumberPages(std::span<PageRequest* const> pages) {
  for (std::size_t k = 0; k < pages.size(); ++k) {
    pages[k]->page_number = static_cast<int>(k + 1);
    pages[k]->pages = static_cast<int>(pages.size());
  }
}

DotRect BodyArea(const Sheet& sheet, const SetLook& look, const SheetFont& font) {
  DotRect area = InsetArea(sheet, look);
  if (look.page_numbers) area.height -= LineHeight(kFootDots, font) + kBlockGapDots;
  return area;
}

void AddPageNumber(const PageRequest& request, const SheetFont& font, SheetContent& content) {
  if (!request.look.page_numbers || request.page_number <= 0 || content.program_placement) return;
  const DotRect area = InsetArea(content.sheet, request.look);
  const std::int32_t height = LineHeight(kFootDots, font);
  const DotRect foot = {area.left, area.bottom() - height + 1, area.width, height};
  content.texts.push_back(CentredIn(
      foot, {PageNumberText(WordsOfPage(request), request.page_number, request.pages), kFootDots},
      font));
}

bool TitleFits(const SetLook& look, const SheetFont& font) {
  return WrapTitle(look.title, NarrowestArea(look).width, font).fits;
}

bool InstructionsFit(const SetLook& look, const SheetFont& font) {
  return WrapInstructions(look.instructions, NarrowestArea(look).width, font).fits;
}

namespace {

// "3 lines of 15-point letters", for letters `size` dots high.
std::string LinesOfLetters(const char* pronoun, double size) {
  return std::string(pronoun) + " must fit " + std::to_string(kTitleLines) + " lines of " +
         std::to_string(static_cast<int>(size * 72 / kSheetDotsPerInch)) +
         "-point letters across the sheet; give fewer words";
}

}  // namespace

std::string WhatATitleMustFit() { return LinesOfLetters("it", kTitleLeastDots); }
std::string WhatInstructionsMustFit() { return LinesOfLetters("they", kTextDots); }

Sheet SheetFor(PageKind kind, const SceneChoice& scene, const SetLook& look) {
  if (look.layout == BookLayout::kProgram) return {look.paper, Orientation::kLandscape};
  if (look.orientation) return {look.paper, *look.orientation};
  if (const std::optional<Orientation> given = GivenOrientation(look.paper)) {
    return {look.paper, *given};
  }
  const bool tall = IsPlanKind(kind) && scene.size.rows > scene.size.columns;
  return {look.paper, tall ? Orientation::kPortrait : Orientation::kLandscape};
}

PictureShape AnswerShape(const PageRequest& request, const SheetFont& font) {
  // The maze's proportions where it is large and its marks take little of
  // the picture; the marks' room where the maze is as small as it gets, a
  // dot or two: their room beside the maze only grows as the maze shrinks,
  // since the arrows keep their length while the doors they start from move
  // toward the maze's middle.
  constexpr DotSize kLargeRoom = {3000, 3000};
  constexpr DotSize kLeastRoom = {1, 1};
  const DoorWordSizes words = WordSizes(request, font);
  const PicturePage large("", ChoiceOf(request), kLargeRoom, words);
  const PicturePage least("", ChoiceOf(request), kLeastRoom, words);
  const DotSize size = large.size();
  const DotSize marks = large.MarksRoom();
  return {.maze = {std::max(size.width - marks.width, 1), std::max(size.height - marks.height, 1)},
          .marks = least.MarksRoom()};
}

SheetContent LayOutSheet(const PageRequest& request, const SheetFont& font) {
  if (!request.index.empty()) return LayOutIndexSheet(request, font);
  if (!IsOnePicture(request)) return LayOutSheetOfSeveral(request, font);
  return LayOutWithPicture(request, *PictureFor(request, font), font);
}

std::vector<SheetContent> LayOutSheets(const std::vector<const PageRequest*>& requests,
                                       const SheetFont& font) {
  std::vector<SheetContent> sheets;
  std::unique_ptr<PicturePage> shared;
  std::size_t shared_by = 0;  // the sheet the shared picture was made for
  for (std::size_t k = 0; k < requests.size(); ++k) {
    const PageRequest& request = *requests[k];
    if (!request.index.empty()) {
      sheets.push_back(LayOutIndexSheet(request, font));
      continue;
    }
    if (!IsOnePicture(request)) {
      sheets.push_back(LayOutSheetOfSeveral(request, font));
      continue;
    }
    const bool shares = shared != nullptr && ShareAPicture(*requests[shared_by], request);
    if (!shares) {
      shared = PictureFor(request, font);
      shared->KeepMesh();
      shared_by = k;
    }
    sheets.push_back(LayOutWithPicture(request, *shared, font));
    const PageRequest& first = *requests[shared_by];
    if (shares && IsAnswerKind(request.kind) && !IsAnswerKind(first.kind) &&
        !IsPlanKind(request.kind)) {
      sheets.back().answer_over = shared_by;
    }
  }
  return sheets;
}

}  // namespace tamblo
