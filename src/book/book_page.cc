/*
 * Turns page requests into drawn pages: a request is laid out in the book's face, then made into
 * the outputs asked for. Single pages and batches share one making step, which takes over the
 * laid-out sheet. Only a batch links an answer's PDF parts to its puzzle's picture.
 */
#include "book/book_page.h"

#include <utility>

#include "common/byte_sink.h"
#include "image/sheet_text.h"
#include "pcl/pcl_writer.h"
#include "sheet/index_sheet.h"
#include "sheet/sheet_layout.h"

namespace tamblo {
namespace {

// A sheet's rows go to the PCL page from the margin on, a whole byte in.
static_assert(kSheetMarginDots % 8 == 0);

std::vector<std::uint8_t> PclOf(const SheetContent& sheet, const PageBitmap& dots) {
  MemorySink sink;
  if (sheet.program_placement) {
    WriteProgramPage(sink, dots);
  } else {
    WriteSheetPage(sink, sheet.sheet, dots, kSheetMarginDots);
  }
  return sink.bytes();
}

DrawnPage Made(SheetContent&& sheet, const PageOutputs& outputs) {
  DrawnPage page;
  page.title = sheet.title;
  // One bitmap serves both outputs, and a page for the PDF alone skips drawing it.
  if (outputs.pcl || outputs.dots) {
    std::unique_ptr<PageBitmap> dots = SheetDotsOf(sheet);
    // Must come before the bitmap is moved into the page below.
    if (outputs.pcl) page.pcl = PclOf(sheet, *dots);
    if (outputs.dots) {
      page.dots = std::move(dots);
      page.answer_ink = SheetAnswerInkOf(sheet);
      if (page.answer_ink) page.answer_colour = sheet.answer_colour;
    }
  }
  // Comes last because it gives the sheet away, while the steps above still read it.
  if (outputs.pdf) page.pdf = PdfPartsOf(std::move(sheet));
  return page;
}

}  // namespace

SheetContent LayOutBookSheet(const PageRequest& request) {
  return LayOutSheet(request, SheetFace());
}

PictureShape BookAnswerShape(const PageRequest& request) {
  return AnswerShape(request, SheetFace());
}

int BookIndexLinesPerSheet(const SetLook& look) { return IndexLinesPerSheet(look, SheetFace()); }

DrawnPage DrawBookPage(const PageRequest& request, const PageOutputs& outputs) {
  return Made(LayOutBookSheet(request), outputs);
}

std::vector<DrawnPage> DrawBookPages(const std::vector<const PageRequest*>& requests,
                                     const PageOutputs& outputs) {
  return DrawBookPages(requests, std::vector<PageOutputs>(requests.size(), outputs));
}

std::vector<DrawnPage> DrawBookPages(const std::vector<const PageRequest*>& requests,
                                     const std::vector<PageOutputs>& outputs) {
  std::vector<SheetContent> sheets = LayOutSheets(requests, SheetFace());
  std::vector<DrawnPage> pages;
  for (std::size_t k = 0; k < sheets.size(); ++k) {
    // Read before the sheet is moved from on the next line.
    const std::optional<std::size_t> answer_over = sheets[k].answer_over;
    pages.push_back(Made(std::move(sheets[k]), outputs[k]));
    // With the puzzle in document 0 and its answer in document 1, the answer keeps its own
    // picture.
    const bool in_one_pdf = answer_over && outputs[k].pdf && outputs[*answer_over].pdf &&
                            outputs[k].document == outputs[*answer_over].document;
    if (in_one_pdf) {
      // Indexes pages made so far, so a puzzle must precede its answer in the requests.
      const std::size_t puzzle = *answer_over;
      // The name comes from the puzzle's first cell: number 3 gives "maze 3".
      ShowPictureAgain(pages[puzzle].pdf, pages.back().pdf,
                       "maze " + std::to_string(requests[puzzle]->cells.front().number));
    }
  }
  return pages;
}

}  // namespace tamblo
