// Page images: the page bitmap as files that any viewer or printer takes.
//
//   - The page PNG: 3296 x 2550 pixels, 1 bit per pixel greyscale (black
//     where the page has a black dot), with a physical pixel size of 300 dpi
//     (11811 pixels per metre) so that it prints at the page's own size.
//   - The preview: a smaller greyscale image of a chosen width, each pixel
//     the exact area-weighted mean of the page dots it covers (0 black, 255
//     white, rounded to nearest), so that thin lines fade to grey instead of
//     vanishing as they would if dots were merely dropped.
//   - The page PDF: one landscape letter page (792 x 612 points) with the
//     bitmap as a 1-bit image mask at 300 dpi, its top left corner at the
//     page's top left, as the PCL page places it. Printers, not the file,
//     decide the margins.
//
// PNG files are written by libpng, the PDF by cairo. A file that cannot be
// created or written throws ImageError naming it and the system's reason,
// and whatever was written of it is removed.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "viewer/page_bitmap.h"

namespace tamblo {

class ImageError : public std::runtime_error {
 public:
  // what(): "preview.png: cannot create: Permission denied"
  ImageError(const std::string& path, const std::string& reason)
      : std::runtime_error(path + ": " + reason) {}
};

// 8-bit greyscale, rows top to bottom, no padding.
struct GreyImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;

  std::uint8_t At(std::int32_t x, std::int32_t y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

inline constexpr std::int32_t kMinPreviewWidth = 1;
inline constexpr std::int32_t kMaxPreviewWidth = kPageWidth;

// The preview's height for `width`: the page's proportions, rounded to the
// nearest whole pixel, at least 1.
std::int32_t PreviewHeight(std::int32_t width);

// REQUIRES: kMinPreviewWidth <= width <= kMaxPreviewWidth.
GreyImage MakePreview(const PageBitmap& page, std::int32_t width);

void WritePagePng(const PageBitmap& page, const std::string& path);
void WritePreviewPng(const GreyImage& image, const std::string& path);
// `title` goes into the document's information (the name of the PCL file).
void WritePagePdf(const PageBitmap& page, const std::string& path, const std::string& title);

}  // namespace tamblo
