// Page images: the page bitmap as files that any viewer or printer takes.
//
//   - The page PNG: 3296 x 2550 pixels, 1 bit per pixel greyscale (black
//     where the page has a black dot), with a physical pixel size of 300 dpi
//     (11811 pixels per metre) so that it prints at the page's own size.
//   - The preview: a smaller greyscale image of a chosen width, each pixel
//     the exact area-weighted mean of the page dots it covers (0 black, 255
//     white, rounded to nearest), so that thin lines fade to grey instead of
//     vanishing as they would if dots were merely dropped.
//   - The PDF document: one page per page, each named in the document
//     outline. A page bitmap becomes a landscape page of the paper the
//     caller chooses (common/paper.h), the bitmap a 1-bit image mask at 300 dpi
//     with its top left corner at the paper's top left, as the PCL page
//     places it. A sheet laid out for its paper (SheetPage) becomes a page
//     of that sheet's size, each part where the sheet has it: its pictures
//     as 1-bit image masks at 300 dpi, its shapes (black rectangles, lines
//     with round ends and joins) as vectors, its words as real text in
//     DejaVu Sans, embedded as a subset of the glyphs used, so that the
//     words can be searched and copied.
//
// A book's PDF may have a bleed (SetBleed): every page then grows by it on
// each side, its content moved with its trim, and names its boxes: the
// MediaBox and the BleedBox the whole page, the TrimBox the paper within.
// cairo cannot name a page's boxes, so such a document is kept in memory as
// cairo writes it and qpdf sets them on the finished document.
//
// PNG files are written by libpng, the PDF by cairo, each into an ImageFile
// (image_file.h): a file that cannot be created or written throws a
// ProgramError (common/program_error.h) naming it and the reason, and never
// appears half written under its name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/paper.h"
#include "image/image_file.h"
#include "raster/page_bitmap.h"
#include "sheet/answer_colour.h"
#include "sheet/sheet_font.h"

namespace tamblo {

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

// Write the whole image and close `output`; the caller commits it.
void WritePagePng(const PageBitmap& page, ImageFile& output);
void WritePreviewPng(const GreyImage& image, ImageFile& output);
// The page as a palette image of white, black and `colour`: the dots set in
// `ink` (the same size as `page`) in the colour, the page's other black dots
// black, at the page PNG's resolution.
void WriteColouredPagePng(const PageBitmap& page, const PageBitmap& ink, InkColour colour,
                          ImageFile& output);

// A PDF of any number of pages, written page by page: each page is sent on
// as it is added, so memory does not grow with the page count beyond what
// cairo keeps for the outline and the cross-reference table.
// The parts of a sheet, every length in dots from the sheet's top left
// corner (300 to the inch, common/paper.h).
// A picture is its dots, or only its size once they are in group 4: the
// document embeds the compressed dots as they are and never looks at the
// picture's own. A picture named by `same_as` is the picture of an earlier
// page of the document that had that `name`: the document holds its dots
// once and shows them again (so an answer can be its puzzle's picture and
// what the answer changes in it); it has neither dots nor group 4 of its
// own. Its dots are painted black, or `white` over what lies beneath.
struct SheetImage {
  const PageBitmap* dots = nullptr;  // its black dots, or null for ccitt_g4 alone
  std::int32_t left = 0;             // where its top left dot lies
  std::int32_t top = 0;
  std::vector<std::uint8_t> ccitt_g4{};  // the dots in group 4 (ccitt_fax.h), or empty
  std::int32_t width = 0;                // its size, where it has no dots
  std::int32_t height = 0;
  std::string name{};     // what a later page may show it again as
  std::string same_as{};  // the name of an earlier picture that this one is
  bool white = false;
  std::optional<InkColour> colour{};  // painted in this instead of black
};
struct SheetPoint {
  double x = 0.0;
  double y = 0.0;
};
// A line through its points, its ends and corners round, in black or white.
struct SheetLine {
  std::vector<SheetPoint> points;
  double width = 1.0;
  bool black = true;
};
// What a sheet shows, drawn in this order: the images, the black boxes
// (DotBox: every dot from left to right and top to bottom), the lines, the
// words.
struct SheetPage {
  PointSize paper;  // the sheet's size in points
  std::vector<SheetImage> images;
  std::vector<DotBox> boxes;
  std::vector<SheetLine> lines;
  std::vector<SheetText> texts;
};

// The most bytes a PDF may hold: its cross-reference table gives every
// object's place in ten digits, so no byte may lie at 10^10 or beyond. A
// document that would grow past it fails to write instead ("cannot write:
// ..."), and nothing appears under its name.
inline constexpr std::uint64_t kMostPdfBytes = 10'000'000'000;

class PdfDocument {
 public:
  // `title` and `creator` go into the document's information (for the
  // viewer, the name of the PCL file and its own name). `most_bytes` bounds
  // the document, kMostPdfBytes but for tests.
  PdfDocument(const std::string& path, const std::string& title, PointSize paper,
              const std::string& creator, std::uint64_t most_bytes = kMostPdfBytes);
  // The same, written into `output`, an image file the caller claimed and
  // commits once the document is finished.
  PdfDocument(ImageFile& output, const std::string& title, PointSize paper,
              const std::string& creator, std::uint64_t most_bytes = kMostPdfBytes);
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;
  ~PdfDocument();

  // Every page `points` larger on each side than its paper, the paper its
  // TrimBox (above). Before the first page; 0 sets the boxes, all equal.
  // REQUIRES: points >= 0.
  void SetBleed(double points);

  // `outline_title` names the page in the document outline: "Page 2".
  void AddPage(const PageBitmap& page, const std::string& outline_title);
  // The same, with the page's dots already compressed by CompressCcittG4
  // (ccitt_fax.h), which may run on another thread: the document
  // embeds them as they are instead of compressing the page itself. Empty
  // `ccitt_g4` leaves the compression to the document.
  void AddPage(const PageBitmap& page, const std::string& outline_title,
               std::vector<std::uint8_t> ccitt_g4);
  // A page laid out on its sheet, of the sheet's own size. A picture
  // `same_as` a name no earlier page had is refused (std::logic_error).
  void AddSheet(const SheetPage& sheet, const std::string& outline_title);
  // Ends the document and closes its file: every byte is out. A document
  // made from a path is then put under its name; without Finish, nothing
  // appears under the name.
  void Finish();

  int pages() const noexcept { return pages_; }

  // Where cairo's bytes go, and the system's reason when they could not.
  struct Stream {
    std::FILE* file;
    std::uint64_t most_bytes;
    std::uint64_t written = 0;
    int error_number = 0;
    bool too_large = false;                        // the document would pass `most_bytes`
    std::vector<unsigned char>* memory = nullptr;  // instead of the file, when set
  };

 private:
  struct Surface;
  // Writes into `output`, or into `owned` when `output` is null.
  PdfDocument(std::unique_ptr<ImageFile> owned, ImageFile* output, const std::string& title,
              PointSize paper, const std::string& creator, std::uint64_t most_bytes);
  void ThrowOnFailure(int cairo_status) const;
  // Names the next page in the outline and sets its size.
  void StartPage(const std::string& outline_title, PointSize paper);
  // The document in memory, its boxes set, written to the file.
  void WriteWithBleed();

  std::unique_ptr<ImageFile> owned_;  // when made from a path
  ImageFile& output_;
  Stream stream_;
  std::unique_ptr<Surface> surface_;
  PointSize paper_;
  int pages_ = 0;
  std::set<std::string> names_;  // of the pictures shown so far
  std::optional<double> bleed_;
  std::vector<unsigned char> memory_;  // the document, with a bleed
};

}  // namespace tamblo
