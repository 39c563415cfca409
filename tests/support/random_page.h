// A page bitmap of random dots, the same dots on every machine: a page no
// drawing of tamblo's would give, with black and white in every row, for the
// tests of what carries a page from one form to another (PCL, PNG, PDF).
#pragma once

#include <cstdint>
#include <random>

#include "raster/page_bitmap.h"

namespace tamblo::testing {

// Each dot black with the given chance.
inline PageBitmap RandomPage(std::uint32_t seed, double black_chance) {
  std::mt19937 random(seed);
  const auto threshold = static_cast<std::uint32_t>(black_chance * 4294967295.0);
  PageBitmap page;
  for (std::int32_t y = 0; y < kPageHeight; ++y) {
    for (std::int32_t x = 0; x < kPageWidth; ++x) {
      if (random() < threshold) page.SetBlack(x, y);
    }
  }
  return page;
}

}  // namespace tamblo::testing
