#include "image/sheet_forms.h"

#include <optional>
#include <utility>

#include "image/sheet_text.h"

namespace tamblo {
namespace {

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

// A picture's dots in the PDF: a plan's as the boxes of its dots, any
// other's as an image.
void AddPictureToPdf(SheetPicture& picture, PdfParts& pdf) {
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

// The answer line's ink of the picture as a picture of its own, in the
// sheet's colour, and the picture's dots less it.
void SplitAnswerInk(SheetPicture& picture, std::optional<InkColour> colour, PdfParts& pdf) {
  PageBitmap& dots = *picture.dots;
  const PageBitmap& ink = *picture.answer_ink;
  for (std::int32_t y = 0; y < dots.height(); ++y) {
    const PageBitmap::Row row = dots.RowAt(y);
    const PageBitmap::ConstRow line = ink.RowAt(y);
    for (std::size_t k = 0; k < row.size(); ++k) {
      row[k] = static_cast<std::uint8_t>(row[k] & ~line[k]);
    }
  }
  const std::optional<DotBox> box = FindPictureBox(ink);
  if (!box) return;
  pdf.pictures.push_back({.dots = Cropped(ink, *box),
                          .size = {box->right - box->left + 1, box->bottom - box->top + 1},
                          .left = picture.box.left + box->left,
                          .top = picture.box.top + box->top,
                          .ccitt_g4 = {},
                          .name = {},
                          .same_as = {},
                          .white = false,
                          .colour = colour});
}

// The PDF's part of a picture, and its answer line's ink over it where the
// line has a colour of its own.
void AddToPdf(SheetPicture& picture, std::optional<InkColour> colour, PdfParts& pdf) {
  PdfParts ink;
  if (picture.answer_ink) SplitAnswerInk(picture, colour, ink);
  AddPictureToPdf(picture, pdf);
  for (PdfPicture& line : ink.pictures) pdf.pictures.push_back(std::move(line));
}

std::unique_ptr<PageBitmap> BlankDotsOf(const SheetContent& sheet) {
  const DotSize size =
      sheet.program_placement ? sheet.pictures.front().box.size() : SheetDots(sheet.sheet);
  return std::make_unique<PageBitmap>(size.width, size.height);
}

}  // namespace

std::unique_ptr<PageBitmap> SheetDotsOf(const SheetContent& sheet) {
  std::unique_ptr<PageBitmap> dots = BlankDotsOf(sheet);
  for (const SheetPicture& picture : sheet.pictures) {
    for (std::int32_t y = 0; y < picture.dots->height(); ++y) {
      dots->OrRow(picture.box.top + y, picture.box.left, picture.dots->RowAt(y));
    }
  }
  for (const SheetText& text : sheet.texts) LayText(SetText(text), *dots);
  return dots;
}

std::unique_ptr<PageBitmap> SheetAnswerInkOf(const SheetContent& sheet) {
  std::unique_ptr<PageBitmap> ink;
  for (const SheetPicture& picture : sheet.pictures) {
    if (!picture.answer_ink) continue;
    if (!ink) ink = BlankDotsOf(sheet);
    for (std::int32_t y = 0; y < picture.answer_ink->height(); ++y) {
      ink->OrRow(picture.box.top + y, picture.box.left, picture.answer_ink->RowAt(y));
    }
  }
  return ink;
}

PdfParts PdfPartsOf(SheetContent&& sheet) {
  PdfParts pdf;
  pdf.paper = SheetPoints(sheet.sheet);
  for (SheetPicture& picture : sheet.pictures) AddToPdf(picture, sheet.answer_colour, pdf);
  pdf.texts = std::move(sheet.texts);
  return pdf;
}

void ShowPictureAgain(PdfParts& puzzle, PdfParts& answer, const std::string& name) {
  if (puzzle.pictures.size() != 1 || answer.pictures.size() != 1) return;
  PdfPicture& shown = puzzle.pictures.front();
  PdfPicture& drawn = answer.pictures.front();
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
  answer.pictures = std::move(pictures);
}

}  // namespace tamblo
