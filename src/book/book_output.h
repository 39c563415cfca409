// The outputs of a set, each written page by page as the pages come, under a
// temporary name in its directory, and put under the name asked for only
// when complete (image/image_file.h): a failed or interrupted set leaves no
// half file there.
//
//   - PCL: one stream, the pages one after the other, each page the program's
//     own stream and every page after the first preceded by a form feed and
//     a printer reset (0C 1B 45), which end the page before it; nothing
//     follows the last page, so a set of one page is the program's file.
//   - PDF: one document, a page for each page, named in its outline by the
//     page's label, through image/page_image.h.
//   - PNG: one 1-bit file for each page, its name made from a pattern that
//     holds one %d (with an optional 0 flag and width, "maze-%03d.png") for
//     the page's number in the set, from 1; "%%" stands for a "%".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "book/book_page.h"
#include "image/image_file.h"
#include "image/page_image.h"

namespace tamblo {

class PclSetFile {
 public:
  explicit PclSetFile(const std::string& path) : file_(path) {}
  void Add(const DrawnPage& page);
  void Finish() { file_.Commit(); }

 private:
  ImageFile file_;
  bool first_ = true;
};

class PngPattern {
 public:
  // Nothing when `pattern` does not hold exactly one %d of that form.
  static std::optional<PngPattern> Parse(std::string_view pattern);
  std::string NameOf(int number) const;

 private:
  std::string before_;
  std::string after_;
  bool zero_padded_ = false;
  int width_ = 0;
};

void WritePagePngFile(const DrawnPage& page, const std::string& path);

}  // namespace tamblo
