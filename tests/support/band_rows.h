// Every row a band buffer holds, for the tests that look beyond the band's
// window: the spare rows too, which no drawing may touch. The window is
// widened to the whole buffer for the visit and set back afterwards; that
// leaves every row as it was.
#pragma once

#include <algorithm>
#include <cstdint>

#include "raster/band_buffer.h"

namespace tamblo::testing {

// visit(page row, row) for each of the buffer's rows in turn, from the row
// of BandStart on.
template <typename Visit>
void ForEachHeldRow(BandBuffer& band, Visit&& visit) {
  const std::int16_t start = band.BandStart();
  const std::int16_t end = band.BandEnd();
  band.SetBand(start, static_cast<std::int16_t>(std::min(start + BandRows - 1, 32767)));
  for (std::int32_t y = start; y <= band.BandEnd(); ++y) visit(y, band.RowOfPage(y));
  band.SetBand(start, end);
}

// The buffer's k-th row (from 0): the one that holds page row BandStart + k
// whenever the window reaches it. REQUIRES: 0 <= k < BandRows.
inline BandBuffer::Row HeldRow(BandBuffer& band, int k) {
  BandBuffer::Row held = band.RowOfPage(band.BandStart());
  int seen = 0;
  ForEachHeldRow(band, [&](std::int32_t, BandBuffer::Row row) {
    if (seen++ == k) held = row;
  });
  return held;
}

}  // namespace tamblo::testing
