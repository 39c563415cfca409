// Fuzz target: the viewer's PCL reader, fed any stream.
//
// Any input must either read to its end or stop with a format error at a
// byte of the input. Pages follow one another without gaps or overlaps, and
// a page the reader finds in tamblo's form, up to a whole row, must be
// exactly what tamblo's own PCL writer sends for the page read from it.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "pcl/pcl_writer.h"
#include "raster/band_buffer.h"
#include "viewer/pcl_reader.h"
#include "viewer/viewer_error.h"

namespace tamblo {
namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

// The page as tamblo writes it, band by band, to TAMBLO.LST in the current
// directory.
std::vector<std::uint8_t> WrittenByTamblo(const PageBitmap& page) {
  {
    BandBuffer band;
    OutputFile output("TAMBLO.LST", Unit::OutputFile);
    WritePageSetup(output);
    for (std::int32_t start = 0; start < kPageHeight; start += BandRows) {
      const std::int32_t end = std::min(start + BandRows - 1, kPageHeight - 1);
      band.SetBand(static_cast<std::int16_t>(start), static_cast<std::int16_t>(end));
      band.Clear();
      for (std::int32_t y = start; y <= end; ++y) {
        const PageBitmap::ConstRow row = page.RowAt(y);
        std::copy(row.begin(), row.end(),
                  band.RowAt(static_cast<std::int16_t>(y - start + 1)).begin());
      }
      WriteBandRows(output, band, static_cast<std::int16_t>(start), static_cast<std::int16_t>(end));
    }
    output.Close();
  }
  std::ifstream in("TAMBLO.LST", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace
}  // namespace tamblo

namespace {

std::filesystem::path written_pages;

void RemoveWrittenPages() {
  std::error_code ignored;
  std::filesystem::remove_all(written_pages, ignored);
}

}  // namespace

// The written pages go to a directory of the fuzzer's own, removed at exit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string directory = (std::filesystem::temp_directory_path() / "tamblo-fuzz-XXXXXX").string();
  tamblo::Check(::mkdtemp(directory.data()) != nullptr);
  written_pages = directory;
  std::atexit(RemoveWrittenPages);
  std::filesystem::current_path(written_pages);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> stream(data, size);
  try {
    tamblo::SpanSource source(stream);
    tamblo::PclPageReader reader(source);
    std::uint64_t previous_end = 0;
    for (std::optional<tamblo::PclPage> page; (page = reader.NextPage());) {
      tamblo::Check(page->first_byte >= previous_end && page->first_byte <= page->end_byte);
      tamblo::Check(page->end_byte <= size && page->raster_rows >= 0);
      previous_end = page->end_byte;
      const tamblo::TambloForm& form = page->form;
      tamblo::Check((form.verdict == tamblo::TambloForm::Verdict::kYes) == form.detail.empty());
      if (form.verdict != tamblo::TambloForm::Verdict::kNo && form.ends_between_rows) {
        const std::vector<std::uint8_t> written = tamblo::WrittenByTamblo(page->bitmap);
        const auto first = stream.begin() + static_cast<std::ptrdiff_t>(page->first_byte);
        const auto end = stream.begin() + static_cast<std::ptrdiff_t>(page->end_byte);
        tamblo::Check(std::equal(written.begin(), written.end(), first, end));
      }
    }
    tamblo::Check(reader.offset() == size);
  } catch (const tamblo::ViewerError& error) {
    tamblo::Check(error.kind() == tamblo::ViewerError::Kind::kFormat);
    tamblo::Check(error.offset() && *error.offset() <= size);
  }
  return 0;
}
