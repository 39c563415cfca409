#include "image/cairo_face.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>

namespace tamblo {
namespace {

// cairo keeps a 1-bit image's first pixel in the least significant bit of
// its word on this machine's byte order, the page in the most significant.
TEST(CairoA1Byte, TurnsCairosBitOrderIntoThePagesAndBack) {
  for (unsigned value = 0; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    EXPECT_EQ(CairoA1Byte(CairoA1Byte(byte)), byte);
  }
  if constexpr (std::endian::native == std::endian::little) {
    EXPECT_EQ(CairoA1Byte(0x01), 0x80);
    EXPECT_EQ(CairoA1Byte(0x0E), 0x70);
  } else {
    EXPECT_EQ(CairoA1Byte(0x01), 0x01);
  }
}

// The sheet's face on a context: text set in it takes room, and the same
// room each time, with hinting off.
TEST(SetSheetFont, SetsTheSheetsFaceUnhinted) {
  const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_A1, 64, 64), &cairo_surface_destroy);
  const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                              &cairo_destroy);
  SetSheetFont(cr.get(), true);
  cairo_set_font_size(cr.get(), 64.0);
  cairo_text_extents_t first;
  cairo_text_extents(cr.get(), "Finish", &first);
  cairo_text_extents_t again;
  cairo_text_extents(cr.get(), "Finish", &again);
  EXPECT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS);
  EXPECT_GT(first.x_advance, 150.0);
  EXPECT_EQ(first.x_advance, again.x_advance);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_get_font_options(cr.get(), options);
  EXPECT_EQ(cairo_font_options_get_hint_metrics(options), CAIRO_HINT_METRICS_OFF);
  EXPECT_EQ(cairo_font_options_get_antialias(options), CAIRO_ANTIALIAS_NONE);
  cairo_font_options_destroy(options);
}

}  // namespace
}  // namespace tamblo
