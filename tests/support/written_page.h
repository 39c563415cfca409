// A page bitmap as tamblo sends it: the bitmap copied into the program's band
// loop (PaintPage, page/pipeline.h) band by band, each band's rows written by
// the PCL writer into memory after the page set-up. What the viewer's tests and its fuzzer compare
// the streams they read with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/byte_sink.h"
#include "raster/page_bitmap.h"
#include "page/pipeline.h"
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
  CopyOfPage copy(page);
  PaintPage(band, static_cast<std::int16_t>(kPageHeight - 1), sink, copy);
  return sink.bytes();
}

}  // namespace tamblo::testing
