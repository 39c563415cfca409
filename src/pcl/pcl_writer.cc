#include "pcl/pcl_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace tamblo {
namespace {

constexpr std::uint8_t kEscape = 0x1B;

// A 16-bit number never needs more than five digits.
constexpr std::size_t kMaxDigits = 5;
// Three cursor/transfer commands of four fixed bytes and up to five digits,
// start and end raster graphics, then the data of a whole row.
constexpr std::size_t kMaxRowBlockBytes =
    3 * (4 + kMaxDigits) + 5 + 4 + static_cast<std::size_t>(RowBytes);

// Collects the bytes of one row block in place, so a row costs no heap
// allocation and reaches the file in a single write.
class RowBlock {
 public:
  void Append(std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += bytes.size();
  }

  void AppendCommand(std::uint8_t group, std::uint8_t parameter, std::int32_t value,
                     std::uint8_t terminator) {
    const std::array<std::uint8_t, 3> head = {kEscape, group, parameter};
    Append(head);
    AppendDecimal(value);
    Append(std::array<std::uint8_t, 1>{terminator});
  }

  std::span<const std::uint8_t> Bytes() const { return {bytes_.data(), size_}; }

 private:
  // Most significant digit first, no leading zeros; 0 is the single digit 0.
  // REQUIRES: 0 <= value <= 99999.
  void AppendDecimal(std::int32_t value) {
    std::array<std::uint8_t, kMaxDigits> digits{};
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<std::uint8_t>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    while (count > 0) {
      bytes_[size_++] = digits[--count];
    }
  }

  // Left unset: only the bytes appended are ever read.
  std::array<std::uint8_t, kMaxRowBlockBytes> bytes_;
  std::size_t size_ = 0;
};

constexpr std::array<std::uint8_t, 17> kPageSetup = {
    kEscape, '&', 'l', '1', 'O',            // landscape orientation
    kEscape, '*', 't', '3', '0', '0', 'R',  // raster resolution 300 dpi
    kEscape, '*', 'r', '0', 'F',            // presentation mode 0
};
// The page size command's numbers for the two papers.
constexpr std::int32_t kLetterCode = 2;
constexpr std::int32_t kA4Code = 26;
constexpr std::int32_t kA5Code = 25;

std::int32_t PaperSizeCode(const Paper& paper) {
  if (NameOf(paper) == NameOf(Paper::kA4)) return kA4Code;
  if (NameOf(paper) == NameOf(Paper::kA5)) return kA5Code;
  return kLetterCode;
}

// The ISO sizes, whose logical page keeps the same distance from the edge.
bool IsIsoPaper(const Paper& paper) {
  return NameOf(paper) == NameOf(Paper::kA4) || NameOf(paper) == NameOf(Paper::kA5);
}
constexpr std::array<std::uint8_t, 5> kStartRaster = {kEscape, '*', 'r', '1', 'A'};
constexpr std::array<std::uint8_t, 4> kEndRaster = {kEscape, '*', 'r', 'B'};

// Rows are scanned for ink eight bytes at a time: most of a row, and every
// byte of most rows, is blank. A word's bytes are in page order in memory, so
// the first byte of the page is its least significant byte on a
// little-endian host and its most significant on a big-endian one.
constexpr std::size_t kWordBytes = sizeof(std::uint64_t);

std::uint64_t WordAt(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// How many of a non-zero word's bytes come before its first inked one, and
// after its last one, in page order.
int BlankBytesBefore(std::uint64_t word) {
  return (std::endian::native == std::endian::little ? std::countr_zero(word)
                                                     : std::countl_zero(word)) /
         8;
}
int BlankBytesAfter(std::uint64_t word) {
  return (std::endian::native == std::endian::little ? std::countl_zero(word)
                                                     : std::countr_zero(word)) /
         8;
}

// The index of the row's first non-zero byte, or RowBytes for a blank row.
std::size_t FirstInkedByte(const std::uint8_t* row) {
  constexpr auto kRowBytes = static_cast<std::size_t>(RowBytes);
  std::size_t k = 0;
  for (; k + kWordBytes <= kRowBytes; k += kWordBytes) {
    const std::uint64_t word = WordAt(row + k);
    if (word != 0) return k + static_cast<std::size_t>(BlankBytesBefore(word));
  }
  while (k < kRowBytes && row[k] == 0) ++k;
  return k;
}

// The index one past the row's last non-zero byte. REQUIRES: the row is not
// blank.
std::size_t EndOfInkedBytes(const std::uint8_t* row) {
  std::size_t end = static_cast<std::size_t>(RowBytes);
  for (; end >= kWordBytes; end -= kWordBytes) {
    const std::uint64_t word = WordAt(row + end - kWordBytes);
    if (word != 0) return end - static_cast<std::size_t>(BlankBytesAfter(word));
  }
  while (row[end - 1] == 0) --end;
  return end;
}

// The bytes from the first non-zero byte to the last; empty for a blank row.
std::span<const std::uint8_t> InkedBytes(BandBuffer::ConstRow row) {
  const std::size_t first = FirstInkedByte(row.data());
  if (first == row.size()) return {};
  return row.subspan(first, EndOfInkedBytes(row.data()) - first);
}

void WriteRow(ByteSink& output, std::int32_t page_row, BandBuffer::ConstRow row,
              std::int32_t column) {
  const std::span<const std::uint8_t> inked = InkedBytes(row);
  if (inked.empty()) return;
  const auto first_byte = static_cast<std::int32_t>(inked.data() - row.data());
  const auto byte_count = static_cast<std::int32_t>(inked.size());
  RowBlock block;
  block.AppendCommand('*', 'p', column + first_byte * 8, 'X');
  block.AppendCommand('*', 'p', page_row, 'Y');
  block.Append(kStartRaster);
  block.AppendCommand('*', 'b', byte_count, 'W');
  block.Append(inked);
  block.Append(kEndRaster);
  output.Write(block.Bytes());
}

}  // namespace

void WritePageSetup(ByteSink& output) {
  output.Write(kPageSetup);
  output.Flush();
}

bool IsPclPaper(const Paper& paper) { return !NameOf(paper).empty(); }

void WriteSheetSetup(ByteSink& output, const Sheet& sheet) {
  RowBlock setup;
  setup.AppendCommand('&', 'l', PaperSizeCode(sheet.paper), 'A');
  setup.AppendCommand('&', 'l', sheet.orientation == Orientation::kLandscape ? 1 : 0, 'O');
  setup.AppendCommand('&', 'l', 0, 'E');
  // The program's resolution and presentation mode, after its orientation.
  setup.Append(std::span(kPageSetup).subspan(5));
  output.Write(setup.Bytes());
  output.Flush();
}

std::int32_t SheetOriginColumn(const Sheet& sheet) {
  const bool landscape = sheet.orientation == Orientation::kLandscape;
  if (IsIsoPaper(sheet.paper)) return landscape ? 59 : 71;
  return landscape ? 60 : 75;
}

void WriteBandRows(ByteSink& output, const BandBuffer& band, RowPlacement placement) {
  const std::int32_t first_row = std::max<std::int32_t>(band.BandStart(), -placement.row);
  for (std::int32_t page_row = first_row; page_row <= band.BandEnd(); ++page_row) {
    WriteRow(output, page_row + placement.row, band.RowOfPage(page_row), placement.column);
  }
  output.Flush();
}

void WriteProgramPage(ByteSink& output, const PageBitmap& page) {
  WritePageSetup(output);
  for (std::int32_t y = 0; y < page.height(); ++y) {
    WriteRow(output, y, page.RowAt(y).first<static_cast<std::size_t>(RowBytes)>(), 0);
  }
  output.Flush();
}

void WriteSheetPage(ByteSink& output, const Sheet& sheet, const PageBitmap& dots,
                    std::int32_t first_column) {
  WriteSheetSetup(output, sheet);
  const auto first_byte = static_cast<std::size_t>(first_column / 8);
  const std::int32_t column = first_column - SheetOriginColumn(sheet);
  std::array<std::uint8_t, RowBytes> row{};
  for (std::int32_t y = 0; y < dots.height(); ++y) {
    const PageBitmap::ConstRow dots_row = dots.RowAt(y);
    const std::size_t count = std::min(dots_row.size() - first_byte, row.size());
    row.fill(0);
    std::copy_n(dots_row.begin() + static_cast<std::ptrdiff_t>(first_byte), count, row.begin());
    WriteRow(output, y, row, column);
  }
  output.Flush();
}

std::span<const std::uint8_t> PclPageBreak() noexcept {
  static constexpr std::array<std::uint8_t, 3> kPageBreak = {0x0C, kEscape, 'E'};
  return kPageBreak;
}

}  // namespace tamblo
