#include "book/book_page.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "book/picture_page.h"
#include "book/set_layout.h"
#include "image/dot_boxes.h"
#include "image/sheet_text.h"
#include "page/pipeline.h"
#include "page/sheet_layout.h"
#include "pcl/pcl_writer.h"

namespace tamblo {
namespace {

constexpr double kTitleDots = 100.0;   // 24 points
constexpr double kCaptionDots = 48.0;  // under 12 points, for the cells of a sheet

// A sheet's rows go to the band from the margin on, a whole byte in.
static_assert(kSheetMarginDots % 8 == 0);

// A line of words above a picture, and the size it is set in.
struct Line {
  std::string text;
  double size;
};

std::int32_t LineHeight(double size) {
  const FontLine face = LineOfFace(size);
  return static_cast<std::int32_t>(std::ceil(face.ascent + face.descent + 0.25 * size));
}

std::vector<std::int32_t> HeightsOf(const std::vector<Line>& lines) {
  std::vector<std::int32_t> heights;
  for (const Line& line : lines) heights.push_back(LineHeight(line.size));
  return heights;
}

// The line's words centred in its box, across and down; words wider than
// the box are set smaller, to its width.
SheetText CentredIn(const DotRect& box, const Line& line) {
  double size = line.size;
  double advance = TextAdvance(line.text, size);
  if (advance > box.width) {
    size = std::floor(size * box.width / advance);
    advance = TextAdvance(line.text, size);
  }
  const FontLine face = LineOfFace(size);
  return {.text = line.text,
          .left = std::round(box.left + (box.width - advance) / 2.0),
          .baseline =
              std::round(box.top + (box.height - (face.ascent + face.descent)) / 2.0 + face.ascent),
          .size = size};
}

// The lines above a puzzle's picture: the title, the name line, the label.
std::vector<Line> PuzzleLines(const PageRequest& request, const std::string& label) {
  const SetLook& look = request.look;
  std::vector<Line> lines;
  if (!look.title.empty()) lines.push_back({look.title, kTitleDots});
  if (look.name_line) lines.push_back({kNameLine, kTextDots});
  if (request.label) lines.push_back({label, kTextDots});
  return lines;
}

// The lines above an answer: "Answers" where the set has a title, and the
// label of a page of one answer.
std::vector<Line> AnswerLines(const PageRequest& request, const std::string& label) {
  std::vector<Line> lines;
  if (!request.look.title.empty()) lines.push_back({kAnswersTitle, kTitleDots});
  if (request.label && !label.empty()) lines.push_back({label, kTextDots});
  return lines;
}

DotSize InkSize(const char* word) {
  const PageText::Ink ink = PageText::InkOf(word);
  return {ink.width, ink.height};
}

DoorWordSizes WordSizes(bool labels) {
  if (!labels) return {};
  return {InkSize(kStartWord), InkSize(kFinishWord)};
}

PictureChoice ChoiceOf(const PageRequest& request) {
  return PictureOfKind(request.kind, request.scene, request.label);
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

// The program page's words over the picture, after its dots were taken.
class ProgramPass final : public BandPass {
 public:
  PageBitmap* picture = nullptr;
  std::span<const PageText> words;

  void Paint(BandBuffer& band) override {
    if (picture != nullptr) Capture(*picture).Paint(band);
    for (const PageText& word : words) word.Paint(band);
  }
};

// The rows of a sheet's dots from its margin on, into each band.
class SheetRows final : public BandPass {
 public:
  explicit SheetRows(const PageBitmap& sheet) : sheet_(sheet) {}

  void Paint(BandBuffer& band) override {
    constexpr auto kFirstByte = static_cast<std::size_t>(kSheetMarginDots / 8);
    for (std::int32_t y = band.BandStart(); y <= band.BandEnd(); ++y) {
      const PageBitmap::ConstRow row = sheet_.RowAt(y);
      const std::size_t count = std::min(row.size() - kFirstByte, std::size_t{RowBytes});
      std::copy_n(row.begin() + static_cast<std::ptrdiff_t>(kFirstByte), count,
                  band.RowOfPage(y).begin());
    }
  }

 private:
  const PageBitmap& sheet_;
};

// A picture drawn for its place on a sheet.
struct PlacedPicture {
  std::unique_ptr<PageBitmap> dots;
  DotRect box;
  bool plan = false;
};

// Where the picture's black dots lie on the sheet: its box, less what it
// holds room for and left blank (the answer's line on a puzzle).
DotRect InkOf(const PlacedPicture& picture) {
  const std::optional<DotBox> ink = FindPictureBox(*picture.dots);
  if (!ink) return picture.box;
  return {picture.box.left + ink->left, picture.box.top + ink->top, ink->right - ink->left + 1,
          ink->bottom - ink->top + 1};
}

std::unique_ptr<PageBitmap> DotsOf(const PicturePage& picture, bool answer) {
  auto dots = std::make_unique<PageBitmap>(picture.size().width, picture.size().height);
  Capture capture(*dots);
  picture.Paint(answer, capture);
  return dots;
}

// Start's and Finish's words beside a picture placed at `box`.
void AddDoorWords(const PicturePage& picture, const DotRect& box, std::vector<SheetText>& texts) {
  for (const auto& [word, mark] : {std::pair{kStartWord, picture.doors().start},
                                   std::pair{kFinishWord, picture.doors().finish}}) {
    const PageText::Ink ink = PageText::InkOf(word);
    const PageDot corner = WordTopLeft(mark, ink.width, ink.height);
    texts.push_back({.text = word,
                     .left = static_cast<double>(box.left + corner.column - ink.left),
                     .baseline = static_cast<double>(box.top + corner.row - ink.top),
                     .size = kTextDots});
  }
}

// The PDF's part of a picture: a plan as the boxes of its dots, any other
// as its dots.
void AddToPdf(PlacedPicture& picture, PdfParts& pdf) {
  if (picture.plan) {
    for (DotBox box : BoxesOfDots(*picture.dots)) {
      box.left += picture.box.left;
      box.right += picture.box.left;
      box.top += picture.box.top;
      box.bottom += picture.box.top;
      pdf.boxes.push_back(box);
    }
    return;
  }
  pdf.pictures.push_back({.dots = std::move(picture.dots),
                          .size = picture.box.size(),
                          .left = picture.box.left,
                          .top = picture.box.top,
                          .ccitt_g4 = {}});
}

// Moves the words and the pictures together so that their ink is centred
// in `area`: a line's box reaches higher than its letters, and what a
// sheet's cells hold need not fill them.
void CentreInk(const DotRect& area, std::vector<SheetText>& texts,
               std::vector<PlacedPicture>& pictures) {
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
  for (const SheetText& text : texts) {
    const TextInk ink = InkOfText(text.text, text.size);
    take({static_cast<std::int32_t>(text.left) + ink.left,
          static_cast<std::int32_t>(text.baseline) + ink.top, ink.width, ink.height});
  }
  for (const PlacedPicture& picture : pictures) take(InkOf(picture));
  if (right < left) return;
  const std::int32_t across = (area.left + area.right() - left - right) / 2;
  const std::int32_t down = (area.top + area.bottom() - top - bottom) / 2;
  for (SheetText& text : texts) {
    text.left += across;
    text.baseline += down;
  }
  for (PlacedPicture& picture : pictures) {
    picture.box.left += across;
    picture.box.top += down;
  }
}

// A page laid out on its sheet, from its pictures and its words.
void ComposeSheet(const Sheet& sheet, std::vector<PlacedPicture>& pictures,
                  std::vector<SheetText> texts, const PageOutputs& outputs, DrawnPage& page) {
  if (outputs.pcl || outputs.dots) {
    const DotSize size = SheetDots(sheet);
    auto dots = std::make_unique<PageBitmap>(size.width, size.height);
    for (const PlacedPicture& picture : pictures) {
      for (std::int32_t y = 0; y < picture.dots->height(); ++y) {
        dots->OrRow(picture.box.top + y, picture.box.left, picture.dots->RowAt(y));
      }
    }
    for (const SheetText& text : texts) LayText(SetText(text), *dots);
    if (outputs.pcl) {
      SheetRows rows(*dots);
      BandBuffer band;
      MemorySink sink;
      PaintSheetPage(band, sheet, static_cast<std::int16_t>(size.height - 1),
                     {.column = kSheetMarginDots - SheetOriginColumn(sheet), .row = 0}, sink, rows);
      page.pcl = sink.bytes();
    }
    if (outputs.dots) page.dots = std::move(dots);
  }
  if (outputs.pdf) {
    page.pdf.paper = SheetPoints(sheet);
    for (PlacedPicture& picture : pictures) AddToPdf(picture, page.pdf);
    page.pdf.texts = std::move(texts);
  }
}

// A page of one picture laid out for its paper.
DrawnPage DrawFitPage(const PageRequest& request, const PicturePage& picture) {
  const SeedCell& cell = request.cells.front();
  DrawnPage page;
  page.title = LabelText(request.kind, cell.number, cell.seed, request.scene);
  const Sheet sheet = SheetFor(request.kind, request.scene, request.look);
  const std::vector<Line> lines = IsAnswerKind(request.kind) ? AnswerLines(request, page.title)
                                                             : PuzzleLines(request, page.title);
  const std::vector<std::int32_t> heights = HeightsOf(lines);
  const BlockPlacement block = PlaceBlock(PrintableArea(sheet), heights, picture.size());
  std::vector<SheetText> texts;
  for (std::size_t k = 0; k < lines.size(); ++k)
    texts.push_back(CentredIn(block.lines[k], lines[k]));
  if (request.label) AddDoorWords(picture, block.picture, texts);
  std::vector<PlacedPicture> pictures;
  pictures.push_back({DotsOf(picture, IsAnswerKind(request.kind)), block.picture, picture.plan()});
  CentreInk(PrintableArea(sheet), texts, pictures);
  ComposeSheet(sheet, pictures, std::move(texts), request.outputs, page);
  return page;
}

// The room every page of one picture leaves it: what the puzzle's lines
// leave, so that a puzzle and its answer are the same size.
DotSize RoomOfOnePicture(const PageRequest& request) {
  const std::vector<Line> lines = PuzzleLines(request, "Maze");
  return PictureRoom(PrintableArea(SheetFor(request.kind, request.scene, request.look)),
                     HeightsOf(lines));
}

std::string SheetTitle(const PageRequest& request) {
  const std::string kind = IsPlanKind(request.kind) ? "Plan answers " : "Answers ";
  return kind + std::to_string(request.cells.front().number) + " to " +
         std::to_string(request.cells.back().number);
}

// An answer sheet: its answers in the cells of a grid, each with its
// caption.
DrawnPage DrawAnswerSheet(const PageRequest& request) {
  DrawnPage page;
  page.title = SheetTitle(request);
  const Sheet sheet = SheetFor(request.kind, request.scene, request.look);
  const DotRect area = PrintableArea(sheet);
  const std::vector<Line> lines = AnswerLines(request, "");
  const std::vector<std::int32_t> heights = HeightsOf(lines);
  const BlockPlacement block = PlaceBlock(area, heights, PictureRoom(area, heights));
  std::vector<SheetText> texts;
  for (std::size_t k = 0; k < lines.size(); ++k)
    texts.push_back(CentredIn(block.lines[k], lines[k]));

  const std::int32_t caption_height = request.label ? LineHeight(kCaptionDots) : 0;
  const CellGrid grid =
      AnswerGrid(block.picture, request.per_sheet, caption_height,
                 request.shape == DotSize{} ? AnswerShape(request) : request.shape);
  std::vector<PlacedPicture> pictures;
  for (std::size_t k = 0; k < request.cells.size(); ++k) {
    const SeedCell& cell = request.cells[k];
    std::vector<Line> caption;
    if (request.label) {
      caption.push_back(
          {LabelText(request.kind, cell.number, cell.seed, request.scene), kCaptionDots});
    }
    const std::vector<std::int32_t> caption_heights = HeightsOf(caption);
    const PicturePage picture(cell.seed, ChoiceOf(request),
                              PictureRoom(grid.cells[k], caption_heights),
                              WordSizes(request.label));
    const BlockPlacement in_cell = PlaceBlock(grid.cells[k], caption_heights, picture.size());
    if (request.label) {
      texts.push_back(CentredIn(in_cell.lines.front(), caption.front()));
      AddDoorWords(picture, in_cell.picture, texts);
    }
    pictures.push_back({DotsOf(picture, true), in_cell.picture, picture.plan()});
  }
  CentreInk(area, texts, pictures);
  ComposeSheet(sheet, pictures, std::move(texts), request.outputs, page);
  return page;
}

// A page as the program places it.
DrawnPage DrawProgramPage(const PageRequest& request, const PicturePage& picture) {
  const SeedCell& cell = request.cells.front();
  const bool answer = IsAnswerKind(request.kind);
  DrawnPage page;
  page.title = LabelText(request.kind, cell.number, cell.seed, request.scene);
  std::vector<PageText> words;
  if (request.label) {
    words.push_back(DoorWord(kStartWord, picture.doors().start));
    words.push_back(DoorWord(kFinishWord, picture.doors().finish));
    words.push_back(PageLabel(page.title));
  }
  std::unique_ptr<PageBitmap> dots;
  if (request.outputs.dots || request.outputs.pdf) dots = std::make_unique<PageBitmap>();
  ProgramPass pass;
  pass.picture = dots.get();
  pass.words = words;
  if (request.outputs.pcl) {
    page.pcl = picture.Draw(answer, &pass);
  } else {
    picture.Paint(answer, pass);
  }
  if (request.outputs.dots) {
    // The PDF takes the dots without the words, which it sets as text.
    page.dots = request.outputs.pdf ? std::make_unique<PageBitmap>(*dots) : std::move(dots);
    for (const PageText& word : words) LayText(word.dots(), *page.dots);
  }
  if (request.outputs.pdf) {
    page.pdf.paper = SheetPoints({request.look.paper, Orientation::kLandscape});
    PlacedPicture placed{std::move(dots), DotRect{0, 0, kPageWidth, kPageHeight}, picture.plan()};
    AddToPdf(placed, page.pdf);
    for (const PageText& word : words) page.pdf.texts.push_back(word.text());
  }
  return page;
}

bool IsOnePicture(const PageRequest& request) { return request.per_sheet == 1; }

std::unique_ptr<PicturePage> PictureFor(const PageRequest& request) {
  const SeedCell& cell = request.cells.front();
  const PictureChoice choice = ChoiceOf(request);
  if (request.look.layout == BookLayout::kProgram) {
    return std::make_unique<PicturePage>(cell.seed, choice);
  }
  return std::make_unique<PicturePage>(cell.seed, choice, RoomOfOnePicture(request),
                                       WordSizes(request.label));
}

DrawnPage DrawWithPicture(const PageRequest& request, const PicturePage& picture) {
  return request.look.layout == BookLayout::kProgram ? DrawProgramPage(request, picture)
                                                     : DrawFitPage(request, picture);
}

// The dots of `dots` within `box` as a bitmap of their own. REQUIRES: the
// box lies on the bitmap.
std::unique_ptr<PageBitmap> Cropped(const PageBitmap& dots, const DotBox& box) {
  auto cropped = std::make_unique<PageBitmap>(box.right - box.left + 1, box.bottom - box.top + 1);
  for (std::int32_t y = box.top; y <= box.bottom; ++y) {
    cropped->OrRow(y - box.top, -box.left, dots.RowAt(y));
  }
  return cropped;
}

// The dots black in `from` and white in `to`, as a picture placed where the
// changed dots lie within `at`; nothing where none changed.
std::optional<PdfPicture> Changed(const PageBitmap& from, const PageBitmap& to,
                                  const PdfPicture& at, bool white) {
  PageBitmap changed(from.width(), from.height());
  for (std::int32_t y = 0; y < from.height(); ++y) {
    const PageBitmap::ConstRow a = from.RowAt(y);
    const PageBitmap::ConstRow b = to.RowAt(y);
    const PageBitmap::Row out = changed.RowAt(y);
    for (std::size_t k = 0; k < out.size(); ++k) out[k] = static_cast<std::uint8_t>(a[k] & ~b[k]);
  }
  const std::optional<DotBox> box = FindPictureBox(changed);
  if (!box) return std::nullopt;
  PdfPicture picture{.dots = Cropped(changed, *box),
                     .size = {box->right - box->left + 1, box->bottom - box->top + 1},
                     .left = at.left + box->left,
                     .top = at.top + box->top,
                     .ccitt_g4 = {},
                     .name = {},
                     .same_as = {},
                     .white = white};
  return picture;
}

// The answer's picture in the PDF as its puzzle's, shown again, with what
// the answer line changes over it: a few KB where the picture is a hundred.
void ShowPuzzleAgain(DrawnPage& puzzle, DrawnPage& answer, const std::string& name) {
  if (puzzle.pdf.pictures.size() != 1 || answer.pdf.pictures.size() != 1) return;
  PdfPicture& shown = puzzle.pdf.pictures.front();
  PdfPicture& drawn = answer.pdf.pictures.front();
  shown.name = name;
  std::vector<PdfPicture> pictures;
  pictures.push_back({.dots = nullptr,
                      .size = drawn.size,
                      .left = drawn.left,
                      .top = drawn.top,
                      .ccitt_g4 = {},
                      .name = {},
                      .same_as = name,
                      .white = false});
  if (std::optional<PdfPicture> whitened = Changed(*shown.dots, *drawn.dots, drawn, true)) {
    pictures.push_back(std::move(*whitened));
  }
  if (std::optional<PdfPicture> blackened = Changed(*drawn.dots, *shown.dots, drawn, false)) {
    pictures.push_back(std::move(*blackened));
  }
  answer.pdf.pictures = std::move(pictures);
}

// Whether two pages show one picture of one seed, with and without its
// answer.
bool ShareAPicture(const PageRequest& a, const PageRequest& b) {
  return IsOnePicture(a) && IsOnePicture(b) && a.cells.front().seed == b.cells.front().seed &&
         IsPlanKind(a.kind) == IsPlanKind(b.kind) && a.look.layout == b.look.layout;
}

}  // namespace

Sheet SheetFor(PageKind kind, const SceneChoice& scene, const SetLook& look) {
  if (look.layout == BookLayout::kProgram) return {look.paper, Orientation::kLandscape};
  if (look.orientation) return {look.paper, *look.orientation};
  const bool tall = IsPlanKind(kind) && scene.size.rows > scene.size.columns;
  return {look.paper, tall ? Orientation::kPortrait : Orientation::kLandscape};
}

DotSize AnswerShape(const PageRequest& request) {
  const MazeSize size = request.scene.size;
  if (IsPlanKind(request.kind)) return {2 * size.columns + 1, 2 * size.rows + 1};
  const PicturePage picture("", ChoiceOf(request), {3000, 3000}, WordSizes(request.label));
  return picture.size();
}

DrawnPage DrawBookPage(const PageRequest& request) {
  if (!IsOnePicture(request)) return DrawAnswerSheet(request);
  return DrawWithPicture(request, *PictureFor(request));
}

std::vector<DrawnPage> DrawBookPages(const std::vector<const PageRequest*>& requests) {
  std::vector<DrawnPage> pages;
  std::unique_ptr<PicturePage> shared;
  std::size_t shared_by = 0;  // the page the shared picture was made for
  for (std::size_t k = 0; k < requests.size(); ++k) {
    const PageRequest& request = *requests[k];
    if (!IsOnePicture(request)) {
      pages.push_back(DrawAnswerSheet(request));
      continue;
    }
    const bool shares = shared != nullptr && ShareAPicture(*requests[shared_by], request);
    if (!shares) {
      shared = PictureFor(request);
      shared->KeepMesh();
      shared_by = k;
    }
    pages.push_back(DrawWithPicture(request, *shared));
    const PageRequest& first = *requests[shared_by];
    if (shares && request.outputs.pdf && IsAnswerKind(request.kind) && !IsAnswerKind(first.kind) &&
        !IsPlanKind(request.kind)) {
      ShowPuzzleAgain(pages[shared_by], pages.back(),
                      "maze " + std::to_string(first.cells.front().number));
    }
  }
  return pages;
}

}  // namespace tamblo
