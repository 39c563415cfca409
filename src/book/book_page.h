// The pages of a set in the book's outputs: each puzzle, answer or plan page
// of one seed, or an answer sheet of several, laid out by the sheet library
// (sheet/sheet_content.h) and made into what each output takes, from start to
// end in memory with nothing shared between two jobs, so that pages can be
// drawn on any thread in any order and come out the same.
//
// The words are set in the book's face (image/sheet_text.h). The PCL page
// is written by the PCL writer from the sheet's dots (pcl/pcl_writer.h), the
// program's placement as the program writes its page, so that without
// labels a puzzle page is, byte for byte, the page the program's pipeline
// draws for the seed with the chosen scene constants, and for the program's
// choice the page the program writes; the PNG takes the same dots, the PDF
// the sheet's parts (image/sheet_forms.h).
//
// A puzzle and its answer of the same picture may be drawn as one job
// (DrawBookPages): the mesh is then painted once and the answer drawn over a
// copy of it, and in the PDF the answer shows its puzzle's picture again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/sheet_forms.h"
#include "raster/page_bitmap.h"
#include "sheet/sheet_content.h"

namespace tamblo {

// What is made of a page: its PCL stream, its dots (for a PNG), its parts
// for a PDF.
struct PageOutputs {
  bool pcl = true;
  bool dots = false;
  bool pdf = false;
  // Which of the set's PDFs the page goes to: a picture is shown again only
  // in the document that holds it.
  int document = 0;
};

struct DrawnPage {
  std::string title;                 // what the label says, or names the sheet
  std::vector<std::uint8_t> pcl;     // the page's PCL stream, when asked
  std::unique_ptr<PageBitmap> dots;  // the whole page as dots, when asked
  // The answer lines' own dots of the page and their colour, with the dots,
  // where the set asks for an answer colour: the PNG prints them in it.
  std::unique_ptr<PageBitmap> answer_ink;
  std::optional<InkColour> answer_colour;
  PdfParts pdf;  // when asked
};

// The request's sheet laid out in the book's face. REQUIRES: as LayOutSheet.
SheetContent LayOutBookSheet(const PageRequest& request);

// The proportions of an answer of the request's scene and kind in the book's
// face (sheet/sheet_content.h, AnswerShape).
PictureShape BookAnswerShape(const PageRequest& request);

// How many mazes an index sheet of `look` lists in the book's face
// (sheet/index_sheet.h).
int BookIndexLinesPerSheet(const SetLook& look);

// REQUIRES: as LayOutSheet.
DrawnPage DrawBookPage(const PageRequest& request, const PageOutputs& outputs);

// Several pages as one job: a puzzle and its answer of the same seed and
// the same picture share its mesh. Each page comes out as DrawBookPage
// would draw it, with what every page's outputs, or each's (one for each
// request), ask.
std::vector<DrawnPage> DrawBookPages(const std::vector<const PageRequest*>& requests,
                                     const PageOutputs& outputs);
std::vector<DrawnPage> DrawBookPages(const std::vector<const PageRequest*>& requests,
                                     const std::vector<PageOutputs>& outputs);

}  // namespace tamblo
