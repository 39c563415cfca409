#include "image/ccitt_fax.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>

namespace tamblo {
namespace {

// A TIFF file in memory, written by libtiff and read back for its one strip.
struct MemoryTiff {
  std::vector<std::uint8_t> bytes;
  std::size_t position = 0;
};

MemoryTiff& FileOf(thandle_t handle) { return *static_cast<MemoryTiff*>(handle); }

tsize_t ReadTiff(thandle_t handle, tdata_t buffer, tsize_t size) {
  MemoryTiff& file = FileOf(handle);
  if (size < 0 || file.position >= file.bytes.size()) return 0;
  const std::size_t count =
      std::min(static_cast<std::size_t>(size), file.bytes.size() - file.position);
  std::memcpy(buffer, file.bytes.data() + file.position, count);
  file.position += count;
  return static_cast<tsize_t>(count);
}

tsize_t WriteTiff(thandle_t handle, tdata_t buffer, tsize_t size) {
  MemoryTiff& file = FileOf(handle);
  if (size < 0) return -1;
  const auto count = static_cast<std::size_t>(size);
  if (file.position + count > file.bytes.size()) file.bytes.resize(file.position + count);
  std::memcpy(file.bytes.data() + file.position, buffer, count);
  file.position += count;
  return size;
}

toff_t SeekTiff(thandle_t handle, toff_t offset, int whence) {
  MemoryTiff& file = FileOf(handle);
  const std::size_t base = whence == SEEK_CUR   ? file.position
                           : whence == SEEK_END ? file.bytes.size()
                                                : 0;
  file.position = base + static_cast<std::size_t>(offset);
  return file.position;
}

int CloseTiff(thandle_t) { return 0; }
toff_t SizeOfTiff(thandle_t handle) { return FileOf(handle).bytes.size(); }
int MapTiff(thandle_t, tdata_t*, toff_t*) { return 0; }
void UnmapTiff(thandle_t, tdata_t, toff_t) {}

struct TiffCloser {
  void operator()(TIFF* tiff) const noexcept { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// libtiff's messages would go to standard error, past the program's own; a
// refusal here only leaves the compression to cairo, so they are dropped.
int IgnoreTiffMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffOptionsFreer {
  void operator()(TIFFOpenOptions* options) const noexcept { TIFFOpenOptionsFree(options); }
};

TiffPtr OpenTiff(MemoryTiff& file, const char* mode) {
  const std::unique_ptr<TIFFOpenOptions, TiffOptionsFreer> options(TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), IgnoreTiffMessage, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreTiffMessage, nullptr);
  return TiffPtr(TIFFClientOpenExt("page", mode, &file, ReadTiff, WriteTiff, SeekTiff, CloseTiff,
                                   SizeOfTiff, MapTiff, UnmapTiff, options.get()));
}

bool WritePage(MemoryTiff& file, const PageBitmap& page) {
  const TiffPtr tiff = OpenTiff(file, "w");
  if (!tiff) return false;
  TIFF* t = tiff.get();
  // One strip of the whole page; white is 0, so a set bit is black, and the
  // leftmost dot is the most significant bit, as the page has it.
  const auto width = static_cast<std::uint32_t>(page.width());
  const auto height = static_cast<std::uint32_t>(page.height());
  const bool fields = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width) == 1 &&
                      TIFFSetField(t, TIFFTAG_IMAGELENGTH, height) == 1 &&
                      TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1) == 1 &&
                      TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1) == 1 &&
                      TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) == 1 &&
                      TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) == 1 &&
                      TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) == 1 &&
                      TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height) == 1;
  if (!fields) return false;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(page.row_bytes()));
  for (std::int32_t y = 0; y < page.height(); ++y) {
    // libtiff may work in the row it is given; it gets a copy.
    std::copy(page.RowAt(y).begin(), page.RowAt(y).end(), row.begin());
    if (TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0) != 1) return false;
  }
  return TIFFWriteDirectory(t) == 1;
}

std::vector<std::uint8_t> ReadStrip(MemoryTiff& file) {
  file.position = 0;
  const TiffPtr tiff = OpenTiff(file, "r");
  if (!tiff) return {};
  std::uint64_t* counts = nullptr;
  if (TIFFGetField(tiff.get(), TIFFTAG_STRIPBYTECOUNTS, &counts) != 1 || counts == nullptr)
    return {};
  std::vector<std::uint8_t> strip(static_cast<std::size_t>(counts[0]));
  const tmsize_t got =
      TIFFReadRawStrip(tiff.get(), 0, strip.data(), static_cast<tmsize_t>(strip.size()));
  if (got != static_cast<tmsize_t>(strip.size())) return {};
  return strip;
}

}  // namespace

std::vector<std::uint8_t> CompressCcittG4(const PageBitmap& page) {
  MemoryTiff file;
  if (!WritePage(file, page)) return {};
  return ReadStrip(file);
}

}  // namespace tamblo
