#include "book/page_label.h"

#include <cairo.h>

#include <algorithm>
#include <memory>
#include <string>

#include "book/book_error.h"
#include "image/page_image.h"

namespace tamblo {
namespace {

constexpr const char* kLabelFace = "DejaVu Sans";
constexpr double kLabelFontDots = 64.0;  // about 15 points at 300 dpi
constexpr double kLabelLeft = 150.0;
constexpr double kLabelBaseline = 110.0;  // within the box

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* context) const noexcept { cairo_destroy(context); }
};
struct FontOptionsDeleter {
  void operator()(cairo_font_options_t* options) const noexcept {
    cairo_font_options_destroy(options);
  }
};

const char* KindName(PageKind kind) {
  switch (kind) {
    case PageKind::kPuzzle:
      return "Maze";
    case PageKind::kAnswer:
      return "Answer";
    case PageKind::kPlan:
      return "Plan";
  }
  return "Page";
}

void Check(cairo_status_t status) {
  if (status != CAIRO_STATUS_SUCCESS) {
    throw BookError(std::string("cannot set the label: ") + cairo_status_to_string(status));
  }
}

}  // namespace

std::string QuotedSeed(std::string_view seed) {
  constexpr const char* kHex = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (const char c : seed) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte > 0x7E) {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 15];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string LabelText(PageKind kind, int number, std::string_view seed) {
  return std::string(KindName(kind)) + " " + std::to_string(number) + " \u00B7 seed " +
         QuotedSeed(seed);
}

PageLabel::PageLabel(const std::string& text)
    : rows_(static_cast<std::size_t>(kLabelRows) * RowBytes, 0) {
  const std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_image_surface_create(CAIRO_FORMAT_A1, kLastPageColumn + 1, kLabelRows));
  Check(cairo_surface_status(surface.get()));
  const std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(surface.get()));
  Check(cairo_status(context.get()));
  cairo_t* cr = context.get();
  // Bilevel glyphs, placed by their outlines alone, so the dots do not
  // depend on hinting settings of the machine.
  const std::unique_ptr<cairo_font_options_t, FontOptionsDeleter> options(
      cairo_font_options_create());
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options.get());
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_select_font_face(cr, kLabelFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kLabelFontDots);
  cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 1.0);
  cairo_move_to(cr, kLabelLeft, kLabelBaseline);
  cairo_show_text(cr, text.c_str());
  Check(cairo_status(cr));
  cairo_surface_flush(surface.get());

  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
  const std::uint8_t* data = cairo_image_surface_get_data(surface.get());
  for (std::size_t y = 0; y < static_cast<std::size_t>(kLabelRows); ++y) {
    std::transform(data + y * stride, data + y * stride + RowBytes, &rows_[y * RowBytes],
                   CairoA1Byte);
  }
}

void PageLabel::Paint(BandBuffer& band) const {
  const std::int32_t first = std::max<std::int32_t>(kLabelTop, band.BandStart());
  const std::int32_t last = std::min<std::int32_t>(kLabelTop + kLabelRows - 1, band.BandEnd());
  for (std::int32_t y = first; y <= last; ++y) {
    const BandBuffer::Row row = band.RowOfPage(y);
    const std::uint8_t* label = &rows_[static_cast<std::size_t>(y - kLabelTop) * RowBytes];
    for (std::size_t k = 0; k < static_cast<std::size_t>(RowBytes); ++k) row[k] |= label[k];
  }
}

bool PageLabel::IsBlack(std::int32_t x, std::int32_t y) const {
  const std::size_t at =
      static_cast<std::size_t>(y - kLabelTop) * RowBytes + static_cast<std::size_t>(x >> 3);
  return (rows_[at] & SetMask[static_cast<std::size_t>(x & 7)]) != 0;
}

}  // namespace tamblo
