// A laid-out sheet (sheet/sheet_content.h) in the forms the image files
// take: all dots, for a PNG and for the PCL page, and the parts of a PDF
// page, for which every word stays text, a plan becomes vectors (black boxes
// that fill exactly its dots) and a perspective picture a 1-bit image. An
// answer line with a colour of its own is a 1-bit image of its dots painted
// in that colour, and the picture's black dots are the others.
//
// The dots of a sheet are its pictures' dots where they lie, and over them
// its words set as dots in the sheet's face (image/sheet_text.h): the
// program's placement makes a page of its picture's size (3296 x 2550),
// every other sheet a bitmap of the whole paper.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/page_image.h"
#include "raster/dot_boxes.h"
#include "raster/page_bitmap.h"
#include "sheet/sheet_content.h"

namespace tamblo {

// A picture of a PDF page: its dots, until they are compressed in group 4
// (then only the size is kept), and where it lies. An answer drawn with its
// puzzle shows the puzzle's picture again (`same_as` its `name`, so the
// document holds it once) and, over it, what the answer line whitens and
// blackens (image/page_image.h, SheetImage).
struct PdfPicture {
  std::unique_ptr<PageBitmap> dots;
  DotSize size;
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::vector<std::uint8_t> ccitt_g4{};
  std::string name{};
  std::string same_as{};
  bool white = false;
  std::optional<InkColour> colour{};  // painted in this instead of black
};

// What a PDF page shows.
struct PdfParts {
  PointSize paper{};
  std::vector<PdfPicture> pictures;
  std::vector<DotBox> boxes;
  std::vector<SheetText> texts;
};

// The sheet as dots: its pictures, and its words over them.
std::unique_ptr<PageBitmap> SheetDotsOf(const SheetContent& sheet);

// The answer lines' own ink of the sheet's pictures (SheetPicture's
// answer_ink), placed as SheetDotsOf places the pictures; null where the
// sheet has none.
std::unique_ptr<PageBitmap> SheetAnswerInkOf(const SheetContent& sheet);

// The sheet as a PDF page's parts; its pictures' dots move into them.
PdfParts PdfPartsOf(SheetContent&& sheet);

// The answer's picture in the PDF as its puzzle's, shown again as `name`,
// with what the answer line changes over it: a few KB where the picture is a
// hundred. Nothing changes unless each page has exactly one picture.
void ShowPictureAgain(PdfParts& puzzle, PdfParts& answer, const std::string& name);

}  // namespace tamblo
