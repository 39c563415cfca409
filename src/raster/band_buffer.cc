#include "raster/band_buffer.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "common/run_error.h"

namespace tamblo {
namespace {

void* AllocateWithMalloc(std::size_t size) { return std::malloc(size); }

// The row that holds page row y, or nullptr when y lies outside the band.
std::uint8_t* RowInBand(BandBuffer& band, std::int32_t y) {
  return y >= band.BandStart() && y <= band.BandEnd() ? band.RowOfPage(y).data() : nullptr;
}

// The steps of DrawLine when every dot lands in the band, from the entry of
// the first row in the table of rows: a step in y moves to the neighbouring
// entry, and a step in x moves the dot's mask round its byte, on to the next
// byte when it comes round. D is the test DrawLine explains, A and B the
// magnitudes of the two differences.
template <int step_x>
void StepLineInBand(std::uint8_t* const* entry, std::int16_t x1, std::int32_t step_y,
                    std::int32_t A, std::int32_t B, std::int32_t D) {
  std::uint8_t* row = *entry;
  std::size_t at = static_cast<std::size_t>(x1 >> 3);
  unsigned mask = SetMask[static_cast<std::size_t>(x1 & 7)];
  row[at] |= static_cast<std::uint8_t>(mask);
  for (std::int32_t steps = A + B; steps > 0; --steps) {
    if (D > 0) {
      entry += step_y;
      row = *entry;
      D -= 2 * A;
    } else {
      if constexpr (step_x > 0) {
        mask = (mask >> 1 | mask << 7) & 0xFF;  // past the last dot: the next byte's first
        at += mask >> 7;
      } else {
        mask = (mask << 1 | mask >> 7) & 0xFF;  // past the first dot: the last of the byte before
        at -= mask & 1;
      }
      D += 2 * B;
    }
    row[at] |= static_cast<std::uint8_t>(mask);
  }
}

// The same steps as DrawLine, each dot through PlotPixel: for lines whose
// columns run off the page, where PlotPixel decides which dots are kept.
void DrawLineDotByDot(BandBuffer& band, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                      std::int16_t y2) {
  // The path stays inside the rectangle of the two end points, so x and y
  // always fit 16 bits.
  WalkLine(x1, y1, x2, y2, [&](std::int32_t x, std::int32_t y) {
    PlotPixel(band, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), true);
  });
}

}  // namespace

BandBuffer::BandBuffer() : BandBuffer(AllocateWithMalloc) {}

BandBuffer::BandBuffer(RowAllocator allocate) { AllocateRows(allocate); }

BandBuffer::~BandBuffer() { ReleaseRows(); }

void BandBuffer::AllocateRows(RowAllocator allocate) {
  for (std::uint8_t*& row : rows_) {
    row = static_cast<std::uint8_t*>(allocate(static_cast<std::size_t>(RowBytes)));
    if (row == nullptr) {
      // The destructor does not run for a constructor that throws, so the
      // rows already taken are given back here.
      ReleaseRows();
      throw RunError(error::OutOfMemory, Unit::BandMemory, Operation::Allocate);
    }
  }
}

void BandBuffer::ReleaseRows() noexcept {
  for (std::uint8_t*& row : rows_) {
    std::free(row);
    row = nullptr;
  }
}

void BandBuffer::SetBand(std::int16_t BandStart, std::int16_t BandEnd) {
  // Computed in 32 bits: BandStart + 637 overflows 16 bits near the top.
  const std::int32_t last_held = std::int32_t{BandStart} + BandRows - 1;
  BandStart_ = BandStart;
  BandEnd_ = static_cast<std::int16_t>(std::min<std::int32_t>(BandEnd, last_held));
}

void BandBuffer::Clear() noexcept {
  for (std::uint8_t* row : rows_) {
    std::memset(row, 0, static_cast<std::size_t>(RowBytes));
  }
}

void DrawLine(BandBuffer& band, std::int16_t x1, std::int16_t y1, std::int16_t x2,
              std::int16_t y2) {
  // The path never leaves the rectangle of its two end points: a line whose
  // rows all lie on one side of the band leaves no dot in it.
  if (std::max(y1, y2) < band.BandStart() || std::min(y1, y2) > band.BandEnd()) return;
  // A line off the page's columns at either end goes dot by dot, so that
  // PlotPixel drops the dots that have no place in a row.
  if (std::min(x1, x2) < 0 || std::max(x1, x2) > kLastPageColumn) {
    DrawLineDotByDot(band, x1, y1, x2, y2);
    return;
  }
  if (std::min(y1, y2) >= band.BandStart() && std::max(y1, y2) <= band.BandEnd()) {
    DrawLineWithin(band, x1, y1, x2, y2);
    return;
  }
  // E = (x - x1) * dy - (y - y1) * dx measures how far the current dot is off
  // the exact line; each step takes the move that leaves |E| smaller, the one
  // in x on a tie. With A = |dx|, B = |dy| and F = +-E (signed so that a step
  // in x adds B and one in y takes A away), |F + B| > |F - A| holds exactly
  // when (A + B)(2F + B - A) > 0, that is when 2F > A - B while steps remain.
  // D = 2F - (A - B) carries that test from step to step; page coordinates
  // keep it within 32 bits.
  const std::int32_t step_x = x2 < x1 ? -1 : 1;
  const std::int32_t step_y = y2 < y1 ? -1 : 1;
  const std::int32_t A = step_x * (std::int32_t{x2} - x1);
  const std::int32_t B = step_y * (std::int32_t{y2} - y1);
  std::int32_t D = B - A;
  // Rows only move toward y2, so once past the band's far edge no later dot
  // can land in it.
  const std::int32_t beyond_band = step_y > 0 ? band.BandEnd() + 1 : band.BandStart() - 1;
  std::int32_t x = x1;
  std::int32_t y = y1;
  std::uint8_t* row = RowInBand(band, y);
  if (row != nullptr) row[x >> 3] |= SetMask[static_cast<std::size_t>(x & 7)];
  for (std::int32_t steps = A + B; steps > 0; --steps) {
    if (D > 0) {
      y += step_y;
      D -= 2 * A;
      if (y == beyond_band) return;
      row = RowInBand(band, y);
    } else {
      x += step_x;
      D += 2 * B;
    }
    if (row != nullptr) row[x >> 3] |= SetMask[static_cast<std::size_t>(x & 7)];
  }
}

void DrawLineWithin(BandBuffer& band, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                    std::int16_t y2) {
  // Every dot lands in the band: the steps need no test but their own. D is
  // DrawLine's test.
  const std::int32_t step_x = x2 < x1 ? -1 : 1;
  const std::int32_t step_y = y2 < y1 ? -1 : 1;
  const std::int32_t A = step_x * (std::int32_t{x2} - x1);
  const std::int32_t B = step_y * (std::int32_t{y2} - y1);
  const std::int16_t top = std::min(y1, y2);
  const std::int16_t bottom = std::max(y1, y2);
  std::uint8_t* const* first_row = band.RowsOfPage(top, bottom).data() + (y1 - top);
  if (step_x > 0) {
    StepLineInBand<1>(first_row, x1, step_y, A, B, B - A);
  } else {
    StepLineInBand<-1>(first_row, x1, step_y, A, B, B - A);
  }
}

}  // namespace tamblo
