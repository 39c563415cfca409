/*
 * Adds a margin of bleed around the pages of a PDF held in memory and writes the result to a
 * stream the caller has opened. Each page gets a larger media box, a trim box marking its old
 * size, and a shift put before its content.
 */
#include "image/pdf_bleed.h"

#include <cstdio>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>

namespace tamblo {
namespace {

// A number as a PDF content stream writes it: plain decimals, no exponent.
std::string PdfNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

}  // namespace

void WritePdfWithBleed(const unsigned char* document, std::size_t size, double bleed,
                       const std::string& name, std::FILE* output) {
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  pdf.processMemoryFile(name.c_str(), reinterpret_cast<const char*>(document), size);
  // The page's content moved by the bleed, so that the trim keeps it.
  const std::string shift = "1 0 0 1 " + PdfNumber(bleed) + " " + PdfNumber(bleed) + " cm\n";
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    const QPDFObjectHandle::Rectangle media = page.getMediaBox().getArrayAsRectangle();
    // With a bleed of 9, a 612 x 792 page becomes 630 x 810, and its trim box runs from 9, 9 to
    // 621, 801.
    const QPDFObjectHandle::Rectangle whole(0.0, 0.0, media.urx - media.llx + 2 * bleed,
                                            media.ury - media.lly + 2 * bleed);
    const QPDFObjectHandle::Rectangle trim(bleed, bleed, whole.urx - bleed, whole.ury - bleed);
    // The true puts the shift before the page's own operators; appended, it would move nothing.
    page.addPageContents(QPDFObjectHandle::newStream(&pdf, shift), true);
    QPDFObjectHandle object = page.getObjectHandle();
    object.replaceKey("/MediaBox", QPDFObjectHandle::newFromRectangle(whole));
    object.replaceKey("/BleedBox", QPDFObjectHandle::newFromRectangle(whole));
    object.replaceKey("/TrimBox", QPDFObjectHandle::newFromRectangle(trim));
  }
  QPDFWriter writer(pdf);
  // The false leaves closing output to the caller.
  writer.setOutputFile(name.c_str(), output, false);
  writer.setDeterministicID(true);
  writer.write();
}

}  // namespace tamblo
