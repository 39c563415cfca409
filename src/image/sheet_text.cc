/*
 * Sets a line of text as black and white dots with cairo and ORs those dots into a sheet's bitmap,
 * and measures the same text for the layout. Measuring and drawing both go through a short-lived
 * Setter, so they share one font setup and the measured box fits what is drawn. SetText first asks
 * InkOfText for the box, draws into a surface of just that size and copies the result out; LayText
 * then places it. No cairo object outlives the call that made it.
 */
#include "image/sheet_text.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>

#include "image/cairo_face.h"

namespace tamblo {
namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* context) const noexcept { cairo_destroy(context); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

// Lack of memory is kept apart as std::bad_alloc, so a caller can tell it from cairo's other
// failures, which carry cairo's own reason.
void Check(cairo_status_t status) {
  if (status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("cannot set the words: ") +
                             cairo_status_to_string(status));
  }
}

// A 1-bit surface of `width` x `height` dots with a context that sets text
// in the sheet's face at `size` dots.
struct Setter {
  SurfacePtr surface;
  ContextPtr context;

  // cairo returns an object even on failure and records the error in it, hence a status check
  // after each creation rather than a null test. Errors of the later calls stay in the context
  // until the caller's own Check finds them.
  Setter(std::int32_t width, std::int32_t height, double size)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_A1, width, height)) {
    Check(cairo_surface_status(surface.get()));
    context.reset(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    Check(cairo_status(cr));
    SetSheetFont(cr, true);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_size(cr, size);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 1.0);
  }
};

// Measuring draws nothing, so a 1 x 1 surface is enough to carry the context.
cairo_text_extents_t ExtentsOf(const std::string& text, double size) {
  const Setter setter(1, 1, size);
  cairo_text_extents_t extents;
  cairo_text_extents(setter.context.get(), text.c_str(), &extents);
  Check(cairo_status(setter.context.get()));
  return extents;
}

}  // namespace

FontLine LineOfFace(double size) {
  const Setter setter(1, 1, size);
  cairo_font_extents_t extents;
  cairo_font_extents(setter.context.get(), &extents);
  Check(cairo_status(setter.context.get()));
  return {.ascent = extents.ascent, .descent = extents.descent};
}

double TextAdvance(const std::string& text, double size) { return ExtentsOf(text, size).x_advance; }

TextInk InkOfText(const std::string& text, double size) {
  const cairo_text_extents_t extents = ExtentsOf(text, size);
  // Rounding outwards keeps partly covered dots: a bearing of 4.3 and a width of 40.5 give left 4,
  // right 45 and so a width of 41. Values are relative to the pen's origin, with y growing
  // downwards, so ink above the baseline has a negative top.
  const auto left = static_cast<std::int32_t>(std::floor(extents.x_bearing));
  const auto top = static_cast<std::int32_t>(std::floor(extents.y_bearing));
  const auto right = static_cast<std::int32_t>(std::ceil(extents.x_bearing + extents.width));
  const auto bottom = static_cast<std::int32_t>(std::ceil(extents.y_bearing + extents.height));
  // Text without ink, such as a space, still gets a 1 x 1 box.
  return {left, top, std::max(right - left, 1), std::max(bottom - top, 1)};
}

TextDots SetText(const SheetText& text) {
  const double origin_x = std::round(text.left);
  const double baseline = std::round(text.baseline);
  // The ink's box, a dot to spare on each side for the rasteriser's rounding.
  const TextInk ink = InkOfText(text.text, text.size);
  const std::int32_t left = ink.left - 1;
  const std::int32_t top = ink.top - 1;
  const std::int32_t width = ink.width + 2;
  const std::int32_t height = ink.height + 2;

  const Setter setter(width, height, text.size);
  cairo_t* cr = setter.context.get();
  // Puts the pen where the box's top left falls on the surface's dot (0, 0): with ink.left 4, left
  // is 3 and the pen starts at x = -3.
  cairo_move_to(cr, -left, -top);
  cairo_show_text(cr, text.text.c_str());
  Check(cairo_status(cr));
  // Pending drawing must reach the surface's memory before its bytes are read directly.
  cairo_surface_flush(setter.surface.get());

  TextDots dots{.dots = PageBitmap(width, height),
                .left = static_cast<std::int32_t>(origin_x) + left,
                .top = static_cast<std::int32_t>(baseline) + top};
  const auto stride =
      static_cast<std::size_t>(cairo_image_surface_get_stride(setter.surface.get()));
  const std::uint8_t* data = cairo_image_surface_get_data(setter.surface.get());
  for (std::int32_t y = 0; y < height; ++y) {
    // cairo pads its rows, so the source steps by stride while only the bitmap's own row length is
    // copied.
    const std::uint8_t* row = data + static_cast<std::size_t>(y) * stride;
    const PageBitmap::Row out = dots.dots.RowAt(y);
    std::transform(row, row + out.size(), out.begin(), CairoA1Byte);
  }
  return dots;
}

void LayText(const TextDots& text, PageBitmap& sheet) {
  for (std::int32_t y = 0; y < text.dots.height(); ++y) {
    const std::int32_t row = text.top + y;
    // Rows off the sheet are skipped here; columns are left to OrRow, which gets text.left even
    // when it is negative.
    if (row >= 0 && row < sheet.height()) sheet.OrRow(row, text.left, text.dots.RowAt(y));
  }
}

namespace {

class CairoFace final : public SheetFont {
 public:
  FontLine LineAt(double size) const override { return LineOfFace(size); }
  double Advance(const std::string& text, double size) const override {
    return TextAdvance(text, size);
  }
  TextInk InkOf(const std::string& text, double size) const override {
    return InkOfText(text, size);
  }
};

}  // namespace

// Built on first use, which C++ makes safe across threads; the object holds no state.
const SheetFont& SheetFace() {
  static const CairoFace face;
  return face;
}

}  // namespace tamblo
