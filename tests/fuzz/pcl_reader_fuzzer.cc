// Fuzz target: the viewer's PCL reader, fed any stream.
//
// Any input must either read to its end or stop with a format error at a
// byte of the input. Pages follow one another without gaps or overlaps, and
// a page the reader finds in tamblo's form, up to a whole row, must be
// exactly what tamblo's own PCL writer sends for the page read from it. The
// dots and the picture box the reader counts as it draws are those of the
// bitmap, which holds nothing of the pages before (checked on the first
// pages: a full count is a scan of the whole page).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "support/written_page.h"
#include "viewer/pcl_reader.h"
#include "viewer/viewer_error.h"

namespace {

constexpr int kPagesCounted = 8;

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> stream(data, size);
  try {
    tamblo::SpanSource source(stream);
    tamblo::PclPageReader reader(source);
    std::uint64_t previous_end = 0;
    for (const tamblo::PclPage* page; (page = reader.NextPage()) != nullptr;) {
      Check(page->first_byte >= previous_end && page->first_byte <= page->end_byte);
      Check(page->end_byte <= size && page->raster_rows >= 0);
      previous_end = page->end_byte;
      if (page->number <= kPagesCounted) {
        Check(page->black_dots == tamblo::CountBlackDots(page->bitmap));
        Check(page->picture == tamblo::FindPictureBox(page->bitmap));
      }
      const tamblo::TambloForm& form = page->form;
      Check((form.verdict == tamblo::TambloForm::Verdict::kYes) == form.detail.empty());
      if (form.verdict != tamblo::TambloForm::Verdict::kNo && form.ends_between_rows) {
        const std::vector<std::uint8_t> written = tamblo::testing::WrittenByTamblo(page->bitmap);
        const auto first = stream.begin() + static_cast<std::ptrdiff_t>(page->first_byte);
        const auto end = stream.begin() + static_cast<std::ptrdiff_t>(page->end_byte);
        Check(std::equal(written.begin(), written.end(), first, end));
      }
    }
    Check(reader.offset() == size);
  } catch (const tamblo::ViewerError& error) {
    Check(error.kind() == tamblo::ViewerError::Kind::kFormat);
    Check(error.offset() && *error.offset() <= size);
  }
  return 0;
}
