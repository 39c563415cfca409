// A sheet font of fixed measures, for laying out sheets in tests without a
// real face: every character half an em wide, the line 0.75 em above the
// baseline and 0.25 below, the ink 0.7 em above the baseline and as wide as
// the advance less `ink_inset` dots at each end (at least one dot).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "sheet/sheet_font.h"

namespace tamblo::testing {

class FixedFont final : public SheetFont {
 public:
  explicit constexpr FixedFont(std::int32_t ink_inset = 0) : ink_inset_(ink_inset) {}

  FontLine LineAt(double size) const override { return {0.75 * size, 0.25 * size}; }
  double Advance(const std::string& text, double size) const override {
    return static_cast<double>(text.size()) * size / 2;
  }
  TextInk InkOf(const std::string& text, double size) const override {
    const auto width = static_cast<std::int32_t>(std::lround(Advance(text, size))) - 2 * ink_inset_;
    const auto height = static_cast<std::int32_t>(std::lround(0.7 * size));
    return {.left = ink_inset_, .top = -height, .width = std::max(width, 1), .height = height};
  }

 private:
  std::int32_t ink_inset_;
};

}  // namespace tamblo::testing
