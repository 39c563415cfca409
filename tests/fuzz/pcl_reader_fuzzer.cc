// Fuzz target: the viewer's PCL reader, fed any stream.
//
// Any input must either read to its end or stop with a format error at a
// byte of the input. Pages follow one another without gaps or overlaps, and
// a page the reader finds in tamblo's form, up to a whole row, must be
// exactly what tamblo's own PCL writer sends for the page read from it. The
// dots and the picture box the reader counts as it draws are those of the
// bitmap, which holds nothing of the pages before.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "common/program_error.h"
#include "fuzz/fuzz_target.h"
#include "support/written_page.h"
#include "viewer/pcl_reader.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

struct Ink {
  std::int64_t dots = 0;
  std::optional<tamblo::DotBox> box;
};

// The dots and the box of a page by a scan of its rows, the blank ones
// passed over at memcmp's speed: a scan of every byte of a page, as
// CountBlackDots makes it, takes longer under the sanitizers than all the
// rest of a run.
Ink InkOf(const tamblo::PageBitmap& page) {
  static const std::array<std::uint8_t, tamblo::kPageRowBytes> kBlankRow{};
  Ink ink;
  for (std::int32_t y = 0; y < tamblo::kPageHeight; ++y) {
    const tamblo::PageBitmap::ConstRow row = page.RowAt(y);
    if (std::memcmp(row.data(), kBlankRow.data(), kBlankRow.size()) == 0) continue;
    std::int32_t left = tamblo::kPageWidth;
    std::int32_t right = -1;
    for (std::int32_t k = 0; k < tamblo::kPageRowBytes; ++k) {
      const std::uint8_t byte = row[static_cast<std::size_t>(k)];
      if (byte == 0) continue;
      ink.dots += std::popcount(byte);
      left = std::min(left, 8 * k + std::countl_zero(byte));
      right = std::max(right, 8 * k + 7 - std::countr_zero(byte));
    }
    if (!ink.box) ink.box = tamblo::DotBox{left, y, right, y};
    ink.box = tamblo::DotBox{std::min(ink.box->left, left), ink.box->top,
                             std::max(ink.box->right, right), y};
  }
  return ink;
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
      const Ink ink = InkOf(page->bitmap);
      Check(page->black_dots == ink.dots && page->picture == ink.box);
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
  } catch (const tamblo::ProgramError& error) {
    Check(error.kind() == tamblo::ProgramError::Kind::kFormat);
    Check(error.offset() && *error.offset() <= size);
  }
  return 0;
}
