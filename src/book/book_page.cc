#include "book/book_page.h"

#include <algorithm>
#include <optional>

#include "book/picture_page.h"

namespace tamblo {
namespace {

// What a book page lays over its picture: the label, then the copy of the
// finished band into the page's dots.
class BookPass final : public BandPass {
 public:
  const PageLabel* label = nullptr;
  PageBitmap* dots = nullptr;

  void Paint(BandBuffer& band) override {
    if (label != nullptr) label->Paint(band);
    if (dots != nullptr) Capture(band);
  }

 private:
  void Capture(const BandBuffer& band) {
    const std::int32_t last = std::min<std::int32_t>(band.BandEnd(), kPageHeight - 1);
    for (std::int32_t y = std::max<std::int32_t>(band.BandStart(), 0); y <= last; ++y) {
      const BandBuffer::ConstRow row = band.RowOfPage(y);
      std::copy(row.begin(), row.end(), dots->RowAt(y).begin());
    }
  }
};

PictureChoice PictureOf(PageKind kind) {
  return {.plan = kind == PageKind::kPlan, .answer = kind != PageKind::kPuzzle};
}

}  // namespace

DrawnPage DrawBookPage(const PageRequest& request) {
  DrawnPage page;
  page.title = LabelText(request.kind, request.number, request.seed);
  BookPass pass;
  std::optional<PageLabel> label;
  if (request.label) {
    label.emplace(page.title);
    pass.label = &*label;
  }
  if (request.bitmap) {
    page.dots = std::make_unique<PageBitmap>();
    pass.dots = page.dots.get();
  }
  page.pcl = DrawPicturePage(request.seed, PictureOf(request.kind), &pass);
  return page;
}

}  // namespace tamblo
