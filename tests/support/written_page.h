// A page bitmap as tamblo sends it: the page set-up, then the bitmap copied
// into the program's band loop band by band, each band's rows written by the
// PCL writer into memory. What the viewer's tests and its fuzzer compare the
// streams they read with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/byte_sink.h"
#include "driver/pipeline.h"
#include "image/page_bitmap.h"
#include "pcl/pcl_writer.h"
#include "raster/band_buffer.h"

namespace tamblo::testing {

// Paints each band with the page's own rows.
class CopyOfPage final : public BandPass {
 public:
  explicit CopyOfPage(const PageBitmap& page) : page_(page) {}

  void Paint(BandBuffer& band) override {
    for (std::int32_t y = band.BandStart(); y <= band.BandEnd(); ++y) {
      const PageBitmap::ConstRow row = page_.RowAt(y);
      std::ranges::copy(row, band.RowOfPage(y).begin());
    }
  }

 private:
  const PageBitmap& page_;
};

inline std::vector<std::uint8_t> WrittenByTamblo(const PageBitmap& page) {
  BandBuffer band;
  MemorySink sink;
  WritePageSetup(sink);
  CopyOfPage copy(page);
  PaintBands(band, static_cast<std::int16_t>(kPageHeight - 1), sink, copy);
  return sink.bytes();
}

}  // namespace tamblo::testing
