#include "image/page_image.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "image/cairo_face.h"
#include "image/pdf_bleed.h"

namespace tamblo {
namespace {

// 300 dots per inch in the unit PNG knows: 300 / 0.0254, rounded.
constexpr png_uint_32 kPixelsPerMetre = 11811;

// ---- PNG -------------------------------------------------------------

// What libpng needs to write one image. It is plain data because libpng
// reports errors by longjmp, which must not skip any destructor.
struct PngJob {
  std::FILE* file;
  png_uint_32 width;
  png_uint_32 height;
  int bit_depth;
  bool black_is_one;             // 1-bit rows with a set bit for black, as the page holds them
  png_uint_32 pixels_per_metre;  // 0 for none
  const std::uint8_t* rows;
  std::size_t row_bytes;
  char error[200];
  int error_number;  // errno when libpng gave up, 0 if none
  // A palette image's colours, its rows their indices; none: greyscale.
  std::span<const png_color> palette;
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  job->error_number = errno;
  std::snprintf(job->error, sizeof job->error, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

bool RunPngJob(PngJob& job) {
  job.error[0] = '\0';
  job.error_number = 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, job.file);
  png_set_IHDR(png, info, job.width, job.height, job.bit_depth,
               job.palette.empty() ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!job.palette.empty()) {
    png_set_PLTE(png, info, job.palette.data(), static_cast<int>(job.palette.size()));
  }
  if (job.pixels_per_metre != 0) {
    png_set_pHYs(png, info, job.pixels_per_metre, job.pixels_per_metre, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  // In PNG greyscale 0 is black; the page's set bit is black.
  if (job.black_is_one) png_set_invert_mono(png);
  for (png_uint_32 y = 0; y < job.height; ++y) {
    png_write_row(png, job.rows + static_cast<std::size_t>(y) * job.row_bytes);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

void WritePng(ImageFile& output, PngJob job) {
  job.file = output.stream();
  if (!RunPngJob(job)) {
    const std::string reason = job.error_number != 0  ? std::strerror(job.error_number)
                               : job.error[0] != '\0' ? job.error
                                                      : "libpng has no memory";
    output.Fail("cannot write: " + reason);
  }
  output.Close();
}

// ---- Preview ---------------------------------------------------------

// Output pixel p spans [p x source, (p + 1) x source) and source dot d spans
// [d x output, (d + 1) x output) on a common scale, so every overlap is a
// whole number and the averages are exact.
struct AxisScale {
  std::int64_t source;  // dots along the axis
  std::int64_t output;  // pixels along the axis

  std::int64_t FirstDot(std::int64_t pixel) const { return pixel * source / output; }
  std::int64_t LastDot(std::int64_t pixel) const { return ((pixel + 1) * source - 1) / output; }
  std::int64_t Overlap(std::int64_t dot, std::int64_t pixel) const {
    return std::min((dot + 1) * output, (pixel + 1) * source) -
           std::max(dot * output, pixel * source);
  }
};

// ---- PDF -------------------------------------------------------------

struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
struct CairoDeleter {
  void operator()(cairo_t* context) const noexcept { cairo_destroy(context); }
};
struct CairoPatternDeleter {
  void operator()(cairo_pattern_t* pattern) const noexcept { cairo_pattern_destroy(pattern); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, CairoDeleter>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, CairoPatternDeleter>;

// The page's dots as a cairo alpha mask: a set bit is an opaque pixel.
SurfacePtr PageMask(const PageBitmap& page) {
  SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A1, page.width(), page.height()));
  if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return mask;
  cairo_surface_flush(mask.get());
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(mask.get()));
  std::uint8_t* data = cairo_image_surface_get_data(mask.get());
  for (std::int32_t y = 0; y < page.height(); ++y) {
    std::uint8_t* out = data + static_cast<std::size_t>(y) * stride;
    std::fill_n(out, stride, std::uint8_t{0});
    std::transform(page.RowAt(y).begin(), page.RowAt(y).end(), out, CairoA1Byte);
  }
  cairo_surface_mark_dirty(mask.get());
  return mask;
}

cairo_status_t WritePdfBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* stream = static_cast<PdfDocument::Stream*>(closure);
  if (length > stream->most_bytes - stream->written) {
    stream->too_large = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  stream->written += length;
  if (stream->memory != nullptr) {
    stream->memory->insert(stream->memory->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  }
  if (std::fwrite(data, 1, length, stream->file) == length) return CAIRO_STATUS_SUCCESS;
  stream->error_number = errno;
  return CAIRO_STATUS_WRITE_ERROR;
}

// Hands cairo the mask's dots in group 4, which it embeds instead of
// compressing the mask. cairo owns the bytes from here on.
bool AttachCcitt(cairo_surface_t* mask, std::vector<std::uint8_t> ccitt_g4) {
  auto* bytes = new std::vector<std::uint8_t>(std::move(ccitt_g4));
  const auto release = [](void* data) { delete static_cast<std::vector<std::uint8_t>*>(data); };
  if (cairo_surface_set_mime_data(mask, CAIRO_MIME_TYPE_CCITT_FAX, bytes->data(), bytes->size(),
                                  release, bytes) != CAIRO_STATUS_SUCCESS) {
    delete bytes;  // cairo took nothing: the mask is compressed as usual
    return false;
  }
  auto* parameters =
      new std::string("Columns=" + std::to_string(cairo_image_surface_get_width(mask)) + " Rows=" +
                      std::to_string(cairo_image_surface_get_height(mask)) + " K=-1 BlackIs1=true");
  const auto forget = [](void* data) { delete static_cast<std::string*>(data); };
  if (cairo_surface_set_mime_data(mask, CAIRO_MIME_TYPE_CCITT_FAX_PARAMS,
                                  reinterpret_cast<const unsigned char*>(parameters->data()),
                                  parameters->size(), forget, parameters) != CAIRO_STATUS_SUCCESS) {
    // Group 4 without its parameters would decode as another size: cairo
    // compresses the mask itself instead.
    delete parameters;
    cairo_surface_set_mime_data(mask, CAIRO_MIME_TYPE_CCITT_FAX, nullptr, 0, nullptr, nullptr);
    return false;
  }
  return true;
}

// The dots of `image`, compressed as given or by cairo.
SurfacePtr MaskOf(const PageBitmap& dots, std::vector<std::uint8_t> ccitt_g4) {
  SurfacePtr mask = PageMask(dots);
  if (cairo_surface_status(mask.get()) == CAIRO_STATUS_SUCCESS && !ccitt_g4.empty()) {
    AttachCcitt(mask.get(), std::move(ccitt_g4));
  }
  return mask;
}

// A mask of the image's size that carries its group 4 dots alone: the PDF
// takes them as they are, so the surface's own pixels stay blank.
SurfacePtr CompressedMask(const SheetImage& image) {
  SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A1, image.width, image.height));
  // cairo refuses only for want of memory; the blank pixels would print.
  if (cairo_surface_status(mask.get()) == CAIRO_STATUS_SUCCESS &&
      !AttachCcitt(mask.get(), image.ccitt_g4)) {
    throw std::bad_alloc();
  }
  return mask;
}

// Names the mask for the document, which then holds one copy of the dots of
// every mask of that name. cairo copies the name.
void NameMask(cairo_surface_t* mask, const std::string& name) {
  if (cairo_surface_set_mime_data(mask, CAIRO_MIME_TYPE_UNIQUE_ID,
                                  reinterpret_cast<const unsigned char*>(name.data()), name.size(),
                                  nullptr, nullptr) != CAIRO_STATUS_SUCCESS) {
    throw std::bad_alloc();
  }
}

// Paints the mask's dots black (or white), one mask pixel per unit, never
// smoothed.
void PaintMask(cairo_t* cr, cairo_surface_t* mask, bool white = false,
               std::optional<InkColour> colour = std::nullopt) {
  const double shade = white ? 1.0 : 0.0;
  if (colour) {
    cairo_set_source_rgb(cr, colour->red / 255.0, colour->green / 255.0, colour->blue / 255.0);
  } else {
    cairo_set_source_rgb(cr, shade, shade, shade);
  }
  const PatternPtr pattern(cairo_pattern_create_for_surface(mask));
  cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
  cairo_mask(cr, pattern.get());
}

void DrawSheetParts(cairo_t* cr, const SheetPage& sheet, const std::vector<SurfacePtr>& masks) {
  for (std::size_t k = 0; k < masks.size(); ++k) {
    cairo_save(cr);
    cairo_translate(cr, sheet.images[k].left, sheet.images[k].top);
    PaintMask(cr, masks[k].get(), sheet.images[k].white, sheet.images[k].colour);
    cairo_restore(cr);
  }
  cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
  for (const DotBox& box : sheet.boxes) {
    cairo_rectangle(cr, box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1);
  }
  cairo_fill(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const SheetLine& line : sheet.lines) {
    if (line.points.empty()) continue;
    const double shade = line.black ? 0.0 : 1.0;
    cairo_set_source_rgb(cr, shade, shade, shade);
    cairo_set_line_width(cr, line.width);
    cairo_move_to(cr, line.points.front().x, line.points.front().y);
    for (const SheetPoint& point : line.points) cairo_line_to(cr, point.x, point.y);
    cairo_stroke(cr);
  }
  cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
  SetSheetFont(cr, false);
  for (const SheetText& text : sheet.texts) {
    cairo_set_font_size(cr, text.size);
    cairo_move_to(cr, text.left, text.baseline);
    cairo_show_text(cr, text.text.c_str());
  }
}

// A context on the PDF's page that counts in dots: one PDF unit is 1/72
// inch, one dot 1/300.
ContextPtr DotContext(cairo_surface_t* pdf) {
  ContextPtr context(cairo_create(pdf));
  cairo_scale(context.get(), 72.0 / kDotsPerInch, 72.0 / kDotsPerInch);
  return context;
}

// Paints the page's dots black through the mask from the page's top left
// and ends the PDF page.
cairo_status_t ShowMaskedPage(cairo_surface_t* pdf, cairo_surface_t* mask) {
  const ContextPtr context = DotContext(pdf);
  PaintMask(context.get(), mask);
  cairo_show_page(context.get());
  return cairo_status(context.get());
}

// A mask cairo could not make ends the document with cairo's reason.
void FailUnlessMade(const ImageFile& output, cairo_surface_t* mask) {
  const cairo_status_t status = cairo_surface_status(mask);
  if (status != CAIRO_STATUS_SUCCESS) {
    output.Fail(std::string("cannot draw: ") + cairo_status_to_string(status));
  }
}

}  // namespace

std::int32_t PreviewHeight(std::int32_t width) {
  const std::int64_t height = (std::int64_t{width} * kPageHeight + kPageWidth / 2) / kPageWidth;
  return static_cast<std::int32_t>(std::max<std::int64_t>(height, 1));
}

GreyImage MakePreview(const PageBitmap& page, std::int32_t width) {
  GreyImage image;
  image.width = width;
  image.height = PreviewHeight(width);
  image.pixels.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height));
  const AxisScale across{kPageWidth, image.width};
  const AxisScale down{kPageHeight, image.height};
  const std::int64_t pixel_area = std::int64_t{kPageWidth} * kPageHeight;
  // White area of each page column within the current output row.
  std::vector<std::int64_t> column_white(static_cast<std::size_t>(kPageWidth));
  auto out = image.pixels.begin();
  for (std::int64_t y = 0; y < image.height; ++y) {
    std::fill(column_white.begin(), column_white.end(), 0);
    for (std::int64_t row = down.FirstDot(y); row <= down.LastDot(y); ++row) {
      const std::int64_t weight = down.Overlap(row, y);
      for (std::int32_t x = 0; x < kPageWidth; ++x) {
        if (!page.IsBlack(x, static_cast<std::int32_t>(row))) {
          column_white[static_cast<std::size_t>(x)] += weight;
        }
      }
    }
    for (std::int64_t x = 0; x < image.width; ++x) {
      std::int64_t white = 0;
      for (std::int64_t column = across.FirstDot(x); column <= across.LastDot(x); ++column) {
        white += across.Overlap(column, x) * column_white[static_cast<std::size_t>(column)];
      }
      *out++ = static_cast<std::uint8_t>((255 * white + pixel_area / 2) / pixel_area);
    }
  }
  return image;
}

void WritePagePng(const PageBitmap& page, ImageFile& output) {
  WritePng(output, PngJob{nullptr,
                          static_cast<png_uint_32>(page.width()),
                          static_cast<png_uint_32>(page.height()),
                          1,
                          true,
                          kPixelsPerMetre,
                          page.Bytes().data(),
                          static_cast<std::size_t>(page.row_bytes()),
                          {},
                          0,
                          {}});
}

void WriteColouredPagePng(const PageBitmap& page, const PageBitmap& ink, InkColour colour,
                          ImageFile& output) {
  // Two bits a pixel: 0 white, 1 black, 2 the ink's colour.
  const std::array<png_color, 3> palette = {png_color{0xFF, 0xFF, 0xFF}, png_color{0, 0, 0},
                                            png_color{colour.red, colour.green, colour.blue}};
  const auto row_bytes = static_cast<std::size_t>((page.width() + 3) / 4);
  std::vector<std::uint8_t> rows(row_bytes * static_cast<std::size_t>(page.height()));
  for (std::int32_t y = 0; y < page.height(); ++y) {
    std::uint8_t* out = rows.data() + static_cast<std::size_t>(y) * row_bytes;
    for (std::int32_t x = 0; x < page.width(); ++x) {
      const unsigned index = ink.IsBlack(x, y) ? 2u : page.IsBlack(x, y) ? 1u : 0u;
      out[x / 4] = static_cast<std::uint8_t>(out[x / 4] | index << (6 - 2 * (x % 4)));
    }
  }
  WritePng(output, PngJob{nullptr,
                          static_cast<png_uint_32>(page.width()),
                          static_cast<png_uint_32>(page.height()),
                          2,
                          false,
                          kPixelsPerMetre,
                          rows.data(),
                          row_bytes,
                          {},
                          0,
                          palette});
}

void WritePreviewPng(const GreyImage& image, ImageFile& output) {
  WritePng(output, PngJob{nullptr,
                          static_cast<png_uint_32>(image.width),
                          static_cast<png_uint_32>(image.height),
                          8,
                          false,
                          0,
                          image.pixels.data(),
                          static_cast<std::size_t>(image.width),
                          {},
                          0,
                          {}});
}

struct PdfDocument::Surface {
  explicit Surface(cairo_surface_t* surface) : pdf(surface) {}
  SurfacePtr pdf;
};

PdfDocument::PdfDocument(const std::string& path, const std::string& title, PointSize paper,
                         const std::string& creator, std::uint64_t most_bytes)
    : PdfDocument(std::make_unique<ImageFile>(path), nullptr, title, paper, creator, most_bytes) {}

PdfDocument::PdfDocument(ImageFile& output, const std::string& title, PointSize paper,
                         const std::string& creator, std::uint64_t most_bytes)
    : PdfDocument(nullptr, &output, title, paper, creator, most_bytes) {}

PdfDocument::PdfDocument(std::unique_ptr<ImageFile> owned, ImageFile* output,
                         const std::string& title, PointSize paper, const std::string& creator,
                         std::uint64_t most_bytes)
    : owned_(std::move(owned)),
      output_(output != nullptr ? *output : *owned_),
      stream_{.file = output_.stream(), .most_bytes = most_bytes},
      surface_(std::make_unique<Surface>(
          cairo_pdf_surface_create_for_stream(WritePdfBytes, &stream_, paper.width, paper.height))),
      paper_(paper) {
  cairo_surface_t* pdf = surface_->pdf.get();
  cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATOR, creator.c_str());
  ThrowOnFailure(cairo_surface_status(pdf));
}

PdfDocument::~PdfDocument() = default;

void PdfDocument::AddPage(const PageBitmap& page, const std::string& outline_title) {
  AddPage(page, outline_title, {});
}

void PdfDocument::AddPage(const PageBitmap& page, const std::string& outline_title,
                          std::vector<std::uint8_t> ccitt_g4) {
  const SurfacePtr mask = MaskOf(page, std::move(ccitt_g4));
  FailUnlessMade(output_, mask.get());
  StartPage(outline_title, paper_);
  ThrowOnFailure(ShowMaskedPage(surface_->pdf.get(), mask.get()));
}

void PdfDocument::AddSheet(const SheetPage& sheet, const std::string& outline_title) {
  std::vector<SurfacePtr> masks;
  for (const SheetImage& image : sheet.images) {
    if (!image.same_as.empty()) {
      // A blank mask of the earlier picture's size and name: the document
      // finds the earlier one by the name and shows its dots.
      if (!names_.contains(image.same_as)) {
        throw std::logic_error("a picture shown again before it was shown: " + image.same_as);
      }
      masks.emplace_back(cairo_image_surface_create(CAIRO_FORMAT_A1, image.width, image.height));
      FailUnlessMade(output_, masks.back().get());
      NameMask(masks.back().get(), image.same_as);
    } else {
      masks.push_back(image.dots != nullptr ? MaskOf(*image.dots, image.ccitt_g4)
                                            : CompressedMask(image));
      FailUnlessMade(output_, masks.back().get());
      if (!image.name.empty()) {
        NameMask(masks.back().get(), image.name);
        names_.insert(image.name);
      }
    }
  }
  StartPage(outline_title, sheet.paper);
  const ContextPtr context = DotContext(surface_->pdf.get());
  DrawSheetParts(context.get(), sheet, masks);
  cairo_show_page(context.get());
  ThrowOnFailure(cairo_status(context.get()));
}

void PdfDocument::StartPage(const std::string& outline_title, PointSize paper) {
  cairo_pdf_surface_set_size(surface_->pdf.get(), paper.width, paper.height);
  ++pages_;
  const std::string destination = "page=" + std::to_string(pages_);
  cairo_pdf_surface_add_outline(surface_->pdf.get(), CAIRO_PDF_OUTLINE_ROOT, outline_title.c_str(),
                                destination.c_str(), CAIRO_PDF_OUTLINE_FLAG_OPEN);
}

void PdfDocument::SetBleed(double points) {
  bleed_ = points;
  stream_.memory = &memory_;
}

void PdfDocument::Finish() {
  cairo_surface_finish(surface_->pdf.get());
  ThrowOnFailure(cairo_surface_status(surface_->pdf.get()));
  if (bleed_) WriteWithBleed();
  output_.Close();
  if (owned_) owned_->Commit();
}

void PdfDocument::WriteWithBleed() {
  try {
    WritePdfWithBleed(memory_.data(), memory_.size(), *bleed_, output_.path(), output_.stream());
  } catch (const std::exception& failure) {
    output_.Fail("cannot write: " + std::string(failure.what()));
  }
  memory_ = {};
}

void PdfDocument::ThrowOnFailure(int cairo_status) const {
  const auto status = static_cast<cairo_status_t>(cairo_status);
  // cairo does not report every refused write: a refusal of the last bytes,
  // as the document is finished, leaves its status a success.
  const bool refused = stream_.too_large || stream_.error_number != 0;
  if (status == CAIRO_STATUS_SUCCESS && !refused) return;
  if (stream_.too_large) {
    output_.Fail("cannot write: a PDF holds at most " + std::to_string(stream_.most_bytes) +
                 " bytes, which this one would pass: give it fewer pages");
  }
  output_.Fail("cannot write: " + std::string(stream_.error_number != 0
                                                  ? std::strerror(stream_.error_number)
                                                  : cairo_status_to_string(status)));
}

}  // namespace tamblo
