// Fuzz target: the viewer's PCL reader, fed any stream.
//
// Any input must either read to its end or stop with a PclError at a byte
// of the input. A stream the reader finds in tamblo's form must be exactly
// what tamblo's own PCL writer sends for the page read from it.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "pcl/pcl_writer.h"
#include "raster/band_buffer.h"
#include "viewer/pcl_reader.h"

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
    const tamblo::PclReading reading = tamblo::ReadPclPage(stream);
    tamblo::Check(reading.stream_bytes == size);
    tamblo::Check(reading.raster_rows >= 0);
    tamblo::Check(reading.in_tamblo_form == reading.form_deviation.empty());
    if (reading.in_tamblo_form) {
      const std::vector<std::uint8_t> written = tamblo::WrittenByTamblo(reading.page);
      tamblo::Check(std::equal(written.begin(), written.end(), stream.begin(), stream.end()));
    }
  } catch (const tamblo::PclError& error) {
    tamblo::Check(error.offset() <= size);
  }
  return 0;
}
