#include "book/page_label.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "book/book_error.h"
#include "book/picture_page.h"
#include "image/page_image.h"

namespace tamblo {
namespace {

constexpr const char* kLabelFace = "DejaVu Sans";
constexpr double kTextDots = 64.0;  // about 15 points at 300 dpi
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
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

const char* KindName(PageKind kind) {
  switch (kind) {
    case PageKind::kPuzzle:
      return "Maze";
    case PageKind::kAnswer:
      return "Answer";
    case PageKind::kPlanPuzzle:
      return "Plan maze";
    case PageKind::kPlan:
      return "Plan answer";
  }
  return "Page";
}

void Check(cairo_status_t status) {
  if (status != CAIRO_STATUS_SUCCESS) {
    throw BookError(std::string("cannot set the label: ") + cairo_status_to_string(status));
  }
}

// A 1-bit surface of the page's width and `rows` rows, with a context that
// sets text in the labels' face: bilevel glyphs placed by their outlines
// alone, so that the dots do not depend on the machine's hinting settings.
struct TextSurface {
  Surface surface;
  Context context;

  explicit TextSurface(std::int32_t rows)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_A1, kLastPageColumn + 1, rows)) {
    Check(cairo_surface_status(surface.get()));
    context.reset(cairo_create(surface.get()));
    Check(cairo_status(context.get()));
    cairo_t* cr = context.get();
    const std::unique_ptr<cairo_font_options_t, FontOptionsDeleter> options(
        cairo_font_options_create());
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options.get());
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_select_font_face(cr, kLabelFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kTextDots);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 1.0);
  }
};

// A byte outside printable ASCII as \xNN.
void AppendHexByte(std::string& text, unsigned char byte) {
  constexpr const char* kHex = "0123456789ABCDEF";
  text += "\\x";
  text += kHex[byte >> 4];
  text += kHex[byte & 15];
}

bool IsPrintable(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; }

}  // namespace

// The label's box ends above the marks' room.
static_assert(kLabelTop + kLabelRows <= kDoorRoom.top);

std::string QuotedSeed(std::string_view seed) {
  std::string quoted = "\"";
  for (const char c : seed) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (!IsPrintable(byte)) {
      AppendHexByte(quoted, byte);
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string ShownSeed(std::string_view seed) {
  std::string shown;
  for (const char c : seed) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsPrintable(byte)) {
      shown += c;
    } else {
      AppendHexByte(shown, byte);
    }
  }
  // Quotes only where the seed's ends could not be seen without them.
  if (seed.empty() || seed.find(' ') != std::string_view::npos) return "\"" + shown + "\"";
  return shown;
}

std::string LabelText(PageKind kind, int number, std::string_view seed, const SceneChoice& choice) {
  std::string text = std::string(KindName(kind)) + " " + std::to_string(number) + " \u00B7 seed " +
                     ShownSeed(seed);
  if (choice.size != kProgramMazeSize) {
    text +=
        " \u00B7 " + std::to_string(choice.size.columns) + " x " + std::to_string(choice.size.rows);
  }
  if (choice.elevation != kProgramElevation) {
    text += " \u00B7 " + std::to_string(choice.elevation) + "\u00B0";
  }
  return text;
}

PageText::Ink PageText::InkOf(const std::string& text) {
  const TextSurface setter(1);
  cairo_text_extents_t extents;
  cairo_text_extents(setter.context.get(), text.c_str(), &extents);
  Check(cairo_status(setter.context.get()));
  const auto left = static_cast<int>(std::floor(extents.x_bearing));
  const auto top = static_cast<int>(std::floor(extents.y_bearing));
  const auto right = static_cast<int>(std::ceil(extents.x_bearing + extents.width));
  const auto bottom = static_cast<int>(std::ceil(extents.y_bearing + extents.height));
  return {left, top, std::max(right - left, 1), std::max(bottom - top, 1)};
}

PageText::PageText(const std::string& text, PageDot top_left)
    : PageText(text, top_left, InkOf(text)) {}

PageText::PageText(const std::string& text, PageDot top_left, const Ink& ink)
    : PageText(text, top_left.column - ink.left, -ink.top, top_left.row, ink.height) {}

PageText::PageText(const std::string& text, double origin_x, double baseline, std::int32_t top,
                   std::int32_t rows)
    : top_(top), rows_(rows), dots_(static_cast<std::size_t>(rows) * RowBytes, 0) {
  const TextSurface setter(rows);
  cairo_t* cr = setter.context.get();
  cairo_move_to(cr, origin_x, baseline);
  cairo_show_text(cr, text.c_str());
  Check(cairo_status(cr));
  cairo_surface_flush(setter.surface.get());

  const auto stride =
      static_cast<std::size_t>(cairo_image_surface_get_stride(setter.surface.get()));
  const std::uint8_t* data = cairo_image_surface_get_data(setter.surface.get());
  for (std::size_t y = 0; y < static_cast<std::size_t>(rows); ++y) {
    std::transform(data + y * stride, data + y * stride + RowBytes, &dots_[y * RowBytes],
                   CairoA1Byte);
  }
}

void PageText::Paint(BandBuffer& band) const {
  const std::int32_t first = std::max<std::int32_t>(top_, band.BandStart());
  const std::int32_t last = std::min<std::int32_t>(top_ + rows_ - 1, band.BandEnd());
  for (std::int32_t y = first; y <= last; ++y) {
    const BandBuffer::Row row = band.RowOfPage(y);
    const std::uint8_t* text = &dots_[static_cast<std::size_t>(y - top_) * RowBytes];
    for (std::size_t k = 0; k < static_cast<std::size_t>(RowBytes); ++k) row[k] |= text[k];
  }
}

bool PageText::IsBlack(std::int32_t x, std::int32_t y) const {
  if (y < top_ || y >= top_ + rows_) return false;
  const std::size_t at =
      static_cast<std::size_t>(y - top_) * RowBytes + static_cast<std::size_t>(x >> 3);
  return (dots_[at] & SetMask[static_cast<std::size_t>(x & 7)]) != 0;
}

PageLabel::PageLabel(const std::string& text)
    : PageText(text, kLabelLeft, kLabelBaseline, kLabelTop, kLabelRows) {}

PageText DoorWord(const std::string& word, const DoorMark& mark) {
  const PageText::Ink ink = PageText::InkOf(word);
  return PageText(word, WordTopLeft(mark, ink.width, ink.height));
}

}  // namespace tamblo
