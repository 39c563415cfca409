// Fuzz target: the viewer's PCL reader, fed any stream.
//
// Any input must either read to its end or stop with a PclError at a byte
// of the input. A stream the reader finds in tamblo's form must be exactly
// what tamblo's own PCL writer sends for the page read from it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "support/written_page.h"
#include "viewer/pcl_reader.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> stream(data, size);
  try {
    const tamblo::PclReading reading = tamblo::ReadPclPage(stream);
    Check(reading.stream_bytes == size);
    Check(reading.raster_rows >= 0);
    Check(reading.in_tamblo_form == reading.form_deviation.empty());
    if (reading.in_tamblo_form) {
      const std::vector<std::uint8_t> written = tamblo::testing::WrittenByTamblo(reading.page);
      Check(std::equal(written.begin(), written.end(), stream.begin(), stream.end()));
    }
  } catch (const tamblo::PclError& error) {
    Check(error.offset() <= size);
  }
  return 0;
}
