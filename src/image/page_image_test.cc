/*
 * Checks page pictures from bitmap to finished file: previews are computed in memory, PNG and PDF
 * files are written, and the results are read back by other means. Pages go through MakePreview or
 * the WritePng, WritePreview and WritePdf helpers and return as a Picture of 8-bit greys, from
 * libpng or from poppler's rendering. ExpectPictureShowsPage then compares dot for dot. The file
 * tests share a temporary directory fixture, use relative names in it, and need pngcheck and
 * poppler's command line tools. The last tests turn to failed writes: the message, and what is
 * left on disk.
 */
#include "image/page_image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "common/program_error.h"
#include "image/ccitt_fax.h"
#include "support/file_size_limit.h"
#include "support/program_run.h"
#include "support/random_page.h"
#include "support/temp_directory.h"

namespace tamblo {
namespace {

PageBitmap BlackPage() {
  PageBitmap page;
  for (std::int32_t y = 0; y < kPageHeight; ++y) {
    // Eight dots go to a byte, and 3296 / 8 = 412 leaves nothing over, so filling whole bytes
    // blackens a row without a partly used last byte.
    std::fill(page.RowAt(y).begin(), page.RowAt(y).end(), std::uint8_t{0xFF});
  }
  return page;
}

// A page with something in every corner and a pattern in the middle, so
// that a mirrored, shifted or inverted image cannot pass for it.
PageBitmap LandmarkPage() {
  PageBitmap page = testing::RandomPage(7, 0.01);
  // Both runs are set over the random dots, so they are solid whatever lay there. One is
  // horizontal, 40 dots from the top left corner; the other is vertical, 80 dots in the last
  // column from y = 2549 up to 2470. Their different lengths and directions tell the corners
  // apart.
  for (std::int32_t x = 0; x < 40; ++x) page.SetBlack(x, 0);
  for (std::int32_t y = 0; y < 80; ++y) page.SetBlack(3295, 2549 - y);
  return page;
}

// The preview computed the slow way, in floating point, straight from the
// definition: the white share of the page area under each pixel.
double ReferenceGrey(const PageBitmap& page, std::int32_t width, std::int32_t height,
                     std::int32_t px, std::int32_t py) {
  // The pixel's edges in page dots, which need not be whole. At width 3, pixel 1 spans 1098.67 to
  // 2197.33: a third of column 1098, the 1098 whole columns after it, and a third of column 2197.
  const double x0 = double(px) * kPageWidth / width, x1 = double(px + 1) * kPageWidth / width;
  const double y0 = double(py) * kPageHeight / height, y1 = double(py + 1) * kPageHeight / height;
  double white = 0.0;
  // The cast drops the fraction, so the loop starts at the row that holds y0 even if just a part
  // of it counts. The min and max cut such a row to its overlap with the pixel, as they do for
  // columns below, and the page bound keeps IsBlack inside the bitmap.
  for (auto y = static_cast<std::int32_t>(y0); y < y1 && y < kPageHeight; ++y) {
    const double wy = std::min(y + 1.0, y1) - std::max(double(y), y0);
    for (auto x = static_cast<std::int32_t>(x0); x < x1 && x < kPageWidth; ++x) {
      if (!page.IsBlack(x, y)) white += wy * (std::min(x + 1.0, x1) - std::max(double(x), x0));
    }
  }
  return 255.0 * white / ((x1 - x0) * (y1 - y0));
}

// Rows from the top, packed without padding: the pixel at x, y is grey[y * width + x]. Sizes of
// zero and no greys are what a failed open gives back.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> grey;  // 8 bits, 0 black
};

// Read back with libpng's own reader, every pixel as an 8-bit grey.
Picture ReadPng(const std::string& path) {
  png_image image{};
  // libpng refuses the struct unless the version is set before the first call; the rest must start
  // as zero.
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    // ADD_FAILURE marks the test failed and goes on. The ASSERT macros return without a value, so
    // they cannot be used in a function that returns a Picture.
    ADD_FAILURE() << path << ": " << image.message;
    return picture;
  }
  // The begin call fills in the format found in the file, so the wanted one has to be set after it
  // and before PNG_IMAGE_SIZE, which works out the buffer from width, height and format. In this
  // format a 1-bit pixel comes back as 0 or 255.
  image.format = PNG_FORMAT_GRAY;
  picture.width = image.width;
  picture.height = image.height;
  picture.grey.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed tightly, as Picture holds them.
  if (png_image_finish_read(&image, nullptr, picture.grey.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << path << ": " << image.message;
  }
  return picture;
}

// A PBM (P4) file as pdftoppm -mono writes it: a set bit is black.
Picture ReadPbm(const std::string& path) {
  const std::vector<std::uint8_t> bytes = testing::ReadFileBytes(path);
  // The header is short text, so 32 bytes are enough for it and the binary dots are not parsed.
  // For "P4", a line break, "3300 2550" and another line break it takes 13 bytes.
  std::istringstream header(std::string(bytes.begin(), bytes.end()).substr(0, 32));
  std::string magic;
  Picture picture;
  header >> magic >> picture.width >> picture.height;
  EXPECT_EQ(magic, "P4");
  // Reading the height stops at the single whitespace that ends the header. In the example above
  // tellg gives 12, and the dots start at 13.
  const auto data_start = static_cast<std::size_t>(header.tellg()) + 1;
  // Rows are padded to whole bytes: 3300 dots need 412.5, so 413 are stored and the last 4 bits
  // are unused. The size check below would show a wrong stride.
  const std::size_t row_bytes = (picture.width + 7) / 8;
  EXPECT_EQ(bytes.size(), data_start + row_bytes * picture.height);
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      const std::uint8_t byte = bytes[data_start + y * row_bytes + x / 8];
      // The leftmost dot is the highest bit. For x = 10 the byte is number 1 of the row and the
      // mask 0x80 >> 2 = 0x20.
      picture.grey.push_back((byte & (0x80u >> (x % 8))) != 0 ? 0 : 255);
    }
  }
  return picture;
}

std::uint8_t PageGrey(const PageBitmap& page, std::int32_t x, std::int32_t y) {
  return page.IsBlack(x, y) ? 0 : 255;
}

// Counts the differences and makes one assertion of them, since a wrong page could otherwise print
// over eight million failures. The picture must hold at least kPageHeight rows of at least
// kPageWidth pixels, because the greys are indexed without a check; its own width is the stride.
void ExpectPictureShowsPage(const Picture& picture, const PageBitmap& page) {
  std::int64_t wrong = 0;
  for (std::int32_t y = 0; y < kPageHeight; ++y) {
    for (std::int32_t x = 0; x < kPageWidth; ++x) {
      wrong +=
          picture.grey[static_cast<std::size_t>(y) * picture.width + static_cast<std::size_t>(x)] !=
          PageGrey(page, x, y);
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels that differ from the page";
}

TEST(PreviewTest, KeepsThePagesProportions) {
  // The height is width x 2550 / 3296 to the nearest whole number: 1100 gives 851.03 and so 851,
  // 800 gives 618.93 and so 619. Width 1 gives 0.77, which still makes one row.
  for (const auto& [width, height] :
       {std::pair{3296, 2550}, std::pair{1648, 1275}, std::pair{1100, 851}, std::pair{800, 619},
        std::pair{3, 2}, std::pair{1, 1}}) {
    EXPECT_EQ(PreviewHeight(width), height) << width;
  }
}

TEST(PreviewTest, GreyIsTheWhiteShareOfTheAreaUnderEachPixel) {
  struct Case {
    const char* name;
    PageBitmap page;
    std::int32_t width;
    // One row can stand for the whole preview because these pages give the same greys at every
    // height.
    std::vector<std::uint8_t> row;  // the grey of every row, left to right
  };
  PageBitmap checkerboard;
  PageBitmap left_half;
  for (std::int32_t y = 0; y < kPageHeight; ++y) {
    for (std::int32_t x = 0; x < kPageWidth; ++x) {
      if ((x + y) % 2 == 0) checkerboard.SetBlack(x, y);
      if (x < kPageWidth / 2) left_half.SetBlack(x, y);
    }
  }
  std::vector<Case> cases;
  cases.push_back({"white", PageBitmap(), 5, {255, 255, 255, 255, 255}});
  cases.push_back({"black", BlackPage(), 4, {0, 0, 0, 0}});
  // Half of every 2 x 2 block is black: 127.5, rounded to nearest.
  cases.push_back(
      {"checkerboard", std::move(checkerboard), 1648, std::vector<std::uint8_t>(1648, 128)});
  // The middle pixel covers 1098.67 columns, half of them black.
  cases.push_back({"left half black", std::move(left_half), 3, {0, 128, 255}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GreyImage preview = MakePreview(c.page, c.width);
    // The sizes are asserted, not just expected, so that the pixel loops below do not run on a
    // preview of another shape.
    ASSERT_EQ(preview.width, c.width);
    ASSERT_EQ(preview.height, PreviewHeight(c.width));
    ASSERT_EQ(preview.pixels.size(), std::size_t(preview.width) * std::size_t(preview.height));
    for (std::int32_t y = 0; y < preview.height; ++y) {
      for (std::int32_t x = 0; x < preview.width; ++x) {
        ASSERT_EQ(preview.At(x, y), c.row[static_cast<std::size_t>(x)]) << x << "," << y;
      }
    }
  }
}

// A thin line fades to grey instead of vanishing or staying black.
TEST(PreviewTest, OneDotShowsAsItsShareOfThePixel) {
  PageBitmap page;
  // At half size a pixel covers two dots each way, so the dot at 3, 5 falls in pixel 1, 2, which
  // covers columns 2 to 3 and rows 4 to 5. The neighbours to the left and below must stay pure
  // white.
  page.SetBlack(3, 5);
  const GreyImage preview = MakePreview(page, 1648);
  EXPECT_EQ(preview.At(1, 2), 191);  // 255 x 3/4 = 191.25
  EXPECT_EQ(preview.At(0, 2), 255);
  EXPECT_EQ(preview.At(1, 3), 255);
}

TEST(PreviewTest, MatchesAFloatingPointReferenceAtAnOddWidth) {
  const PageBitmap page = testing::RandomPage(11, 0.3);
  // Neither width divides 3296, so pixel edges cut through dots. The height is rounded too: 997
  // gives 771, and a pixel then spans 3.306 columns but 3.307 rows, which is why the reference
  // takes the height as well as the width.
  for (const std::int32_t width : {997, 250}) {
    SCOPED_TRACE(width);
    const GreyImage preview = MakePreview(page, width);
    std::int32_t off_by_one = 0;
    // Every seventh row is enough to meet many different row fractions and keeps the slow
    // reference affordable.
    for (std::int32_t y = 0; y < preview.height; y += 7) {
      for (std::int32_t x = 0; x < preview.width; ++x) {
        const double reference = ReferenceGrey(page, width, preview.height, x, y);
        // Correct rounding is at most half a grey off; the small extra allows for error in the
        // doubles.
        ASSERT_LE(std::abs(preview.At(x, y) - reference), 0.5 + 1e-6) << x << "," << y;
        off_by_one += preview.At(x, y) != static_cast<int>(std::lround(reference));
      }
    }
    // Only exact halves may round the other way.
    EXPECT_LE(off_by_one, 2);
  }
}

// Commit comes last, after the whole picture is written. An exception on the way skips it, and
// AFileCutShortIsRemoved relies on such a file not staying behind.
void WritePng(const PageBitmap& page, const std::string& path) {
  ImageFile output(path);
  WritePagePng(page, output);
  output.Commit();
}

void WritePreview(const GreyImage& preview, const std::string& path) {
  ImageFile output(path);
  WritePreviewPng(preview, output);
  output.Commit();
}

// The outline title is taken from pages() before the page is added, so the first is "Page 1".
// Finish has to follow the last page, as with Commit above.
void WritePdf(const std::vector<PageBitmap>& pages, const std::string& path) {
  PdfDocument document(path, "TAMBLO.LST", SheetPoints(kProgramSheet), "tamblo-view");
  for (const PageBitmap& page : pages) {
    document.AddPage(page, "Page " + std::to_string(document.pages() + 1));
  }
  document.Finish();
}

// The page of a PDF rendered at 300 dpi, cut to the page bitmap's size.
Picture RenderedPdfPage(const std::string& path, int number) {
  // Asks for this page alone. pdftoppm pads the number in its output name to the digits of the
  // document's page count, so the plain number names the file for documents of up to nine pages.
  const std::string n = std::to_string(number);
  EXPECT_EQ(
      testing::RunCommand("pdftoppm -r 300 -mono -f " + n + " -l " + n + " " + path + " rendered")
          .exit_code,
      0);
  const Picture rendered = ReadPbm("rendered-" + n + ".pbm");
  EXPECT_EQ(rendered.width, 3300u);
  EXPECT_EQ(rendered.height, 2550u);
  // At 300 dpi the letter page is 3300 dots wide: the page's 3296 and four
  // white ones. (poppler rounds the image's right edge up, so the first of
  // them may repeat the page's last column.)
  Picture cropped{3296, 2550, {}};
  // The expectations on the size do not stop the function, so the loop checks the width itself:
  // with narrower rows, row + 3300 would run past the row and in the end past the greys.
  for (std::uint32_t y = 0; y < rendered.height && rendered.width == 3300; ++y) {
    const auto row = rendered.grey.begin() + static_cast<std::ptrdiff_t>(y * rendered.width);
    cropped.grey.insert(cropped.grey.end(), row, row + 3296);
    // Columns 3297 to 3299 must be white; column 3296 is the one that may repeat its neighbour,
    // and is checked on its own.
    EXPECT_EQ(std::count(row + 3297, row + 3300, 255), 3) << y;
    EXPECT_TRUE(row[3296] == 255 || row[3296] == row[3295]) << y;
  }
  return cropped;
}

// The tests name their files relatively and some list ".", so they count on the directory being
// the current one for as long as the fixture lives.
class PageFileTest : public ::testing::Test {
 protected:
  testing::ScopedTempDirectory directory_;
};

TEST_F(PageFileTest, PagePngIsOneBitAt300DpiAndShowsThePage) {
  const PageBitmap page = LandmarkPage();
  WritePng(page, "page.png");
  const testing::CommandResult check = testing::RunCommand("pngcheck -v page.png");
  EXPECT_EQ(check.exit_code, 0) << check.output;
  EXPECT_NE(check.output.find("3296 x 2550 image, 1-bit grayscale, non-interlaced"),
            std::string::npos)
      << check.output;
  // PNG stores resolution per metre: 300 / 0.0254 = 11811.02, kept as a whole number.
  EXPECT_NE(check.output.find("11811x11811 pixels/meter (300 dpi)"), std::string::npos)
      << check.output;
  const Picture picture = ReadPng("page.png");
  ASSERT_EQ(picture.width, 3296u);
  ASSERT_EQ(picture.height, 2550u);
  ExpectPictureShowsPage(picture, page);
}

TEST_F(PageFileTest, PreviewPngHoldsThePreviewsGreys) {
  // 640 x 2550 / 3296 = 495.15, hence the 495 rows expected below.
  const GreyImage preview = MakePreview(LandmarkPage(), 640);
  WritePreview(preview, "preview.png");
  const testing::CommandResult check = testing::RunCommand("pngcheck preview.png");
  EXPECT_EQ(check.exit_code, 0) << check.output;
  EXPECT_NE(check.output.find("(640x495, 8-bit grayscale, non-interlaced"), std::string::npos)
      << check.output;
  const Picture picture = ReadPng("preview.png");
  EXPECT_EQ(picture.width, 640u);
  EXPECT_EQ(picture.height, 495u);
  // The vectors can be compared whole because both hold one byte a pixel, row after row with no
  // padding.
  EXPECT_EQ(picture.grey, preview.pixels);
}

TEST_F(PageFileTest, PdfPrintsEachPageDotForDotOnALetterPageOfItsOwn) {
  // The pages differ, so one shown twice or in the wrong order fails the comparison at the end.
  const std::vector<PageBitmap> pages = {LandmarkPage(), testing::RandomPage(8, 0.02)};
  WritePdf(pages, "pages.pdf");
  const testing::CommandResult info = testing::RunCommand("pdfinfo pages.pdf");
  ASSERT_EQ(info.exit_code, 0) << info.output;
  for (const char* line : {"Title:           TAMBLO.LST\n", "Creator:         tamblo-view\n",
                           "Pages:           2\n", "Page size:       792 x 612 pts (letter)\n"}) {
    EXPECT_NE(info.output.find(line), std::string::npos) << line << info.output;
  }
  // One image a page: a 1-bit stencil of the page's size, at 300 dpi.
  const testing::CommandResult images =
      testing::RunCommand("pdfimages -list pages.pdf | tail -n +3");
  std::istringstream listing(images.output);
  for (int page = 1; page <= 2; ++page) {
    std::string line;
    std::getline(listing, line);
    std::istringstream image(line);
    std::string page_number, number, type, width, height, colour, components, bits;
    image >> page_number >> number >> type >> width >> height >> colour >> components >> bits;
    EXPECT_EQ(page_number + " " + type + " " + width + " " + height + " " + bits,
              std::to_string(page) + " stencil 3296 2550 1")
        << images.output;
    EXPECT_NE(line.find(" 300   300 "), std::string::npos) << images.output;
  }
  // Each page named in the outline (cairo writes the outline's titles as
  // plain strings).
  const std::vector<std::uint8_t> bytes = testing::ReadFileBytes("pages.pdf");
  const std::string pdf(bytes.begin(), bytes.end());
  EXPECT_NE(pdf.find("/Title (Page 1)"), std::string::npos);
  EXPECT_NE(pdf.find("/Title (Page 2)"), std::string::npos);
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    ExpectPictureShowsPage(RenderedPdfPage("pages.pdf", page),
                           pages[static_cast<std::size_t>(page - 1)]);
  }
}

TEST_F(PageFileTest, PdfEmbedsDotsCompressedInGroup4AsTheyAre) {
  // Dots compressed beforehand go into the document unchanged, as a CCITT
  // stencil, and print exactly as the page.
  const std::vector<PageBitmap> pages = {LandmarkPage(), testing::RandomPage(9, 0.3)};
  {
    PdfDocument document("g4.pdf", "TAMBLO.LST", SheetPoints(kProgramSheet), "tamblo-view");
    for (const PageBitmap& page : pages) {
      // The compressed copy is made for this page and moved in, while the bitmap is still passed
      // beside it. An empty result would leave nothing compressed beforehand to test, hence the
      // assertion.
      std::vector<std::uint8_t> g4 = CompressCcittG4(page);
      ASSERT_FALSE(g4.empty());
      document.AddPage(page, "Page " + std::to_string(document.pages() + 1), std::move(g4));
    }
    document.Finish();
  }
  const testing::CommandResult images = testing::RunCommand("pdfimages -list g4.pdf | tail -n +3");
  EXPECT_NE(images.output.find("stencil  3296  2550  -       1   1  ccitt"), std::string::npos)
      << images.output;
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    ExpectPictureShowsPage(RenderedPdfPage("g4.pdf", page),
                           pages[static_cast<std::size_t>(page - 1)]);
  }
}

TEST_F(PageFileTest, PdfSheetPutsEachPartWhereTheSheetHasIt) {
  // An A4 sheet in portrait between two letter pages: a picture in group 4
  // and one left to cairo, a box, a line and two lines of words.
  PageBitmap picture(333, 201);
  for (std::int32_t y = 0; y < 201; ++y) {
    for (std::int32_t x = 0; x < 333; ++x) {
      if ((x * 7 + y * 13) % 11 < 3 || x == 0 || y == 200) picture.SetBlack(x, y);
    }
  }
  PageBitmap other(64, 64);
  other.SetBlack(0, 0);
  other.SetBlack(63, 63);
  SheetPage sheet{
      .paper = PointSize{595.2756, 841.8898}, .images = {}, .boxes = {}, .lines = {}, .texts = {}};
  // The sheet holds pointers to the bitmaps, so picture and other must live until AddSheet has
  // run.
  sheet.images.push_back({.dots = &picture, .left = 600, .top = 900, .ccitt_g4 = {}});
  sheet.images.back().ccitt_g4 = CompressCcittG4(picture);
  sheet.images.push_back({.dots = &other, .left = 1500, .top = 300, .ccitt_g4 = {}});
  // The corners of a box are both inside it: the first covers columns 100 to 399 and rows 120 to
  // 219, and the second is a line one dot wide at column 1000.
  sheet.boxes = {{100, 120, 399, 219}, {1000, 2000, 1000, 2999}};
  sheet.lines.push_back(
      {.points = {{1200, 1500}, {1800, 1500}, {1800, 1800}}, .width = 21.0, .black = true});
  sheet.texts = {{.text = "Maze 3 \u00B7 seed abc", .left = 300, .baseline = 2500, .size = 64},
                 {.text = "Name ________", .left = 300, .baseline = 2700, .size = 48}};
  {
    PdfDocument document("sheet.pdf", "set", SheetPoints(kProgramSheet), "tamblo-book");
    // The letter pages on both sides show that the sheet's size applies to its own page and does
    // not carry over to the next.
    document.AddPage(PageBitmap(), "Page 1");
    document.AddSheet(sheet, "Maze 3");
    document.AddPage(PageBitmap(), "Page 3");
    document.Finish();
  }
  const testing::CommandResult info = testing::RunCommand("pdfinfo -f 1 -l 3 sheet.pdf");
  EXPECT_NE(info.output.find("Page    1 size:  792 x 612 pts (letter)"), std::string::npos)
      << info.output;
  EXPECT_NE(info.output.find("Page    2 size:  595.276 x 841.89 pts (A4)"), std::string::npos)
      << info.output;
  EXPECT_NE(info.output.find("Page    3 size:  792 x 612 pts (letter)"), std::string::npos)
      << info.output;

  // The words are text, in a font the file carries.
  const testing::CommandResult text = testing::RunCommand("pdftotext -f 2 -l 2 sheet.pdf -");
  EXPECT_NE(text.output.find("Maze 3 \u00B7 seed abc"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("Name ________"), std::string::npos) << text.output;
  const testing::CommandResult fonts = testing::RunCommand("pdffonts sheet.pdf");
  EXPECT_NE(fonts.output.find("DejaVuSans"), std::string::npos) << fonts.output;
  // pdffonts pads its yes and no to three letters, so a no in these columns shows with one space
  // before it and two after.
  EXPECT_EQ(fonts.output.find(" no  "), std::string::npos) << "a font not embedded\n"
                                                           << fonts.output;
  const testing::CommandResult images =
      testing::RunCommand("pdfimages -f 2 -l 2 -list sheet.pdf | tail -n +3");
  EXPECT_NE(images.output.find("stencil   333   201  -       1   1  ccitt"), std::string::npos)
      << images.output;

  // Rendered at 300 dpi, each picture lies dot for dot where it was put, and
  // the shapes are solid black (poppler fills a shape's far edges to the
  // next whole dot).
  ASSERT_EQ(testing::RunCommand("pdftoppm -r 300 -mono -f 2 -l 2 sheet.pdf sheet").exit_code, 0);
  const Picture rendered = ReadPbm("sheet-2.pbm");
  // poppler rounds the sheet's parts of a dot up to whole ones.
  ASSERT_EQ(rendered.width, 2481u);
  ASSERT_EQ(rendered.height, 3508u);
  const auto grey = [&](std::int32_t x, std::int32_t y) {
    return rendered
        .grey[static_cast<std::size_t>(y) * rendered.width + static_cast<std::size_t>(x)];
  };
  std::int64_t wrong = 0;
  for (std::int32_t y = 0; y < 201; ++y) {
    for (std::int32_t x = 0; x < 333; ++x)
      wrong += grey(600 + x, 900 + y) != PageGrey(picture, x, y);
  }
  EXPECT_EQ(wrong, 0);
  // The small picture's two black corners, 63 dots apart each way from 1500, 300, and a white dot
  // between them. The last check is just left of the first picture, whose own first column is
  // black.
  EXPECT_EQ(grey(1500, 300), 0);
  EXPECT_EQ(grey(1563, 363), 0);
  EXPECT_EQ(grey(1530, 330), 255);
  EXPECT_EQ(grey(599, 950), 255);
  // Points outside the box on its far sides are taken at 401 and 221, leaving out 400 and 220,
  // which poppler may fill. The line reaches 10.5 dots to either side of its path, so 1500, 1530
  // is clear of it; that point lies within the bend and would turn black if the path were filled
  // instead of stroked.
  for (const auto& [x, y, black] :
       {std::tuple{100, 120, true}, std::tuple{399, 219, true}, std::tuple{250, 170, true},
        std::tuple{99, 170, false}, std::tuple{401, 170, false}, std::tuple{250, 221, false},
        std::tuple{1000, 2500, true}, std::tuple{1500, 1500, true}, std::tuple{1800, 1650, true},
        std::tuple{1500, 1530, false}}) {
    EXPECT_EQ(grey(x, y), black ? 0 : 255) << x << "," << y;
  }
}

TEST_F(PageFileTest, APictureShownAgainIsHeldOnceAndChangedByWhiteAndBlack) {
  // Page 1 shows a picture under a name; page 2 shows it again by that name,
  // with some of its dots whitened and others blackened over it.
  const PageBitmap picture = testing::RandomPage(21, 0.2);
  PageBitmap whitened;
  PageBitmap blackened;
  PageBitmap expected = picture;
  // The overlays hold just the dots that change: those black in rows 1000 to 1099, and those white
  // in rows 1500 to 1599. If either were painted in the wrong colour or place, its band would not
  // come out plain.
  for (std::int32_t y = 1000; y < 1100; ++y) {
    for (std::int32_t x = 0; x < kPageWidth; ++x) {
      if (picture.IsBlack(x, y)) whitened.SetBlack(x, y);
      if (!picture.IsBlack(x, y + 500)) blackened.SetBlack(x, y + 500);
    }
  }
  for (std::int32_t y = 1000; y < 1100; ++y) {
    std::fill(expected.RowAt(y).begin(), expected.RowAt(y).end(), std::uint8_t{0});
    std::fill(expected.RowAt(y + 500).begin(), expected.RowAt(y + 500).end(), std::uint8_t{0xFF});
  }
  {
    PdfDocument document("again.pdf", "set", SheetPoints(kProgramSheet), "test");
    SheetPage first{.paper = SheetPoints(kProgramSheet), .images = {}, .boxes = {}, .lines = {}, .texts = {}};
    first.images.push_back({.dots = &picture, .ccitt_g4 = CompressCcittG4(picture), .name = "m1"});
    document.AddSheet(first, "Maze 1");
    SheetPage second{
        .paper = SheetPoints(kProgramSheet), .images = {}, .boxes = {}, .lines = {}, .texts = {}};
    // This image has no dots to take a size from, so width and height are given. It comes first
    // because images are painted in order and the changes must lie on top.
    second.images.push_back({.width = kPageWidth, .height = kPageHeight, .same_as = "m1"});
    second.images.push_back({.dots = &whitened, .white = true});
    second.images.push_back({.dots = &blackened});
    document.AddSheet(second, "Answer 1");
    SheetPage unknown = second;
    unknown.images.front().same_as = "m2";
    // A name no earlier picture was given is refused. The document must still be usable after
    // that, as Finish and the reading of page 2 below depend on it.
    EXPECT_THROW(document.AddSheet(unknown, "Answer 2"), std::logic_error);
    document.Finish();
  }
  // The picture's dots are in the file once: page 2 shows the same object.
  const std::string images = testing::RunCommand("pdfimages -list again.pdf | tail -n +3").output;
  std::istringstream listing(images);
  std::string line;
  std::vector<std::string> objects;
  while (std::getline(listing, line)) {
    std::istringstream fields(line);
    std::string page, number, type, width, height, colour, components, bits, encoding, interp,
        object;
    fields >> page >> number >> type >> width >> height >> colour >> components >> bits >>
        encoding >> interp >> object;
    objects.push_back(page + ":" + object);
  }
  ASSERT_GE(objects.size(), 2u) << images;
  // Entries look like "1:7" and "2:7"; substr(2) cuts the page digit and the colon, leaving the
  // object number. The first picture on page 2 is the repeated one.
  EXPECT_EQ(objects[0].substr(2), objects[1].substr(2)) << images;
  ExpectPictureShowsPage(RenderedPdfPage("again.pdf", 2), expected);
}

TEST_F(PageFileTest, FailuresNameTheFileAndTheReason) {
  const PageBitmap page;
  struct Case {
    const char* name;
    // A plain function pointer is enough: WritePng fits as it is, and lambdas without captures
    // convert to it.
    void (*write)(const PageBitmap&, const std::string&);
  };
  const std::vector<Case> writers = {
      {"png", WritePng},
      {"preview", [](const PageBitmap& p,
                     const std::string& path) { WritePreview(MakePreview(p, 50), path); }},
      {"pdf", [](const PageBitmap& p, const std::string& path) { WritePdf({p}, path); }},
  };
  for (const Case& writer : writers) {
    SCOPED_TRACE(writer.name);
    for (const auto& [path, message] :
         {std::pair{"missing/out", "missing/out: cannot create: No such file or directory"},
          std::pair{"/dev/full", "/dev/full: cannot write: No space left on device"}}) {
      try {
        writer.write(page, path);
        ADD_FAILURE() << "no error for " << path;
      } catch (const ProgramError& error) {
        EXPECT_EQ(error.file(), path);
        EXPECT_STREQ(error.what(), message);
      }
    }
    // Cleaning up after a failed write must not delete a device that was there before.
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
  }
}

// A file that could only be written in part is not left behind.
TEST_F(PageFileTest, AFileCutShortIsRemoved) {
  const PageBitmap page = testing::RandomPage(5, 0.5);
  std::vector<std::string> messages;
  {
    // The limit lives in a block of its own, so it is over before the results are compared and
    // reported.
    const testing::FileSizeLimit limit(2000);
    for (const std::string path : {"page.png", "page.pdf"}) {
      try {
        if (path == "page.png") WritePng(page, path);
        if (path == "page.pdf") WritePdf({page}, path);
      } catch (const ProgramError& error) {
        // No failure is raised here for a write that succeeds: its message would be missing from
        // the list, and the comparison below would fail.
        messages.push_back(error.what());
      }
    }
  }
  EXPECT_EQ(messages, (std::vector<std::string>{"page.png: cannot write: File too large",
                                                "page.pdf: cannot write: File too large"}));
  // Nothing under the names, and no temporary file left beside them.
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

// A PDF that would pass what its cross-reference table can address fails
// to write, and leaves nothing, wherever the bound falls; one that reaches
// the bound exactly is whole. (kMostPdfBytes itself is ten gigabytes: a
// bound of the document's own size stands for it.)
TEST_F(PageFileTest, APdfPastTheMostItMayHoldIsRefused) {
  const PageBitmap page = LandmarkPage();
  const auto write = [&](const std::string& path, std::uint64_t most) {
    PdfDocument document(path, "set", SheetPoints(kProgramSheet), "test", most);
    document.AddPage(page, "Page 1");
    document.AddPage(page, "Page 2");
    document.Finish();
  };
  // The first run measures the document. The second repeats it with that size as the bound, which
  // works because the same pages give a file of the same length.
  write("whole.pdf", kMostPdfBytes);
  const std::uint64_t size = std::filesystem::file_size("whole.pdf");
  write("exact.pdf", size);
  EXPECT_EQ(std::filesystem::file_size("exact.pdf"), size);
  // The bounds fall at the last byte, in the middle and near the start, so the refusal is tried at
  // different stages of writing.
  for (const std::uint64_t most : {size - 1, size / 2, std::uint64_t{100}}) {
    SCOPED_TRACE(most);
    try {
      write("big.pdf", most);
      ADD_FAILURE() << "no error";
    } catch (const ProgramError& error) {
      EXPECT_EQ(error.what(), "big.pdf: cannot write: a PDF holds at most " + std::to_string(most) +
                                  " bytes, which this one would pass: give it fewer pages");
    }
    // The two entries are whole.pdf and exact.pdf; a third would be big.pdf or a temporary file
    // left over.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              2);
  }
}

}  // namespace
}  // namespace tamblo
