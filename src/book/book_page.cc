#include "book/book_page.h"

#include <algorithm>
#include <optional>
#include <span>

#include "book/picture_page.h"

namespace tamblo {
namespace {

// What a book page lays over its picture: Start's and Finish's words, the
// label, then the copy of the finished band into the page's dots.
class BookPass final : public BandPass {
 public:
  std::span<const PageText> words;
  const PageLabel* label = nullptr;
  PageBitmap* dots = nullptr;

  void Paint(BandBuffer& band) override {
    for (const PageText& word : words) word.Paint(band);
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

}  // namespace

DrawnPage DrawBookPage(const PageRequest& request) {
  DrawnPage page;
  page.title = LabelText(request.kind, request.number, request.seed, request.scene);
  // A labelled page has Start and Finish too.
  const PicturePage picture(request.seed,
                            PictureOfKind(request.kind, request.scene, request.label));
  BookPass pass;
  std::vector<PageText> words;
  std::optional<PageLabel> label;
  if (request.label) {
    words.push_back(DoorWord(kStartWord, picture.doors().start));
    words.push_back(DoorWord(kFinishWord, picture.doors().finish));
    pass.words = words;
    label.emplace(page.title);
    pass.label = &*label;
  }
  if (request.bitmap) {
    page.dots = std::make_unique<PageBitmap>();
    pass.dots = page.dots.get();
  }
  page.pcl = picture.Draw(&pass);
  return page;
}

}  // namespace tamblo
