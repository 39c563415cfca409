#include "pcl/pcl_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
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

  std::array<std::uint8_t, kMaxRowBlockBytes> bytes_{};
  std::size_t size_ = 0;
};

constexpr std::array<std::uint8_t, 17> kPageSetup = {
    kEscape, '&', 'l', '1', 'O',            // landscape orientation
    kEscape, '*', 't', '3', '0', '0', 'R',  // raster resolution 300 dpi
    kEscape, '*', 'r', '0', 'F',            // presentation mode 0
};
constexpr std::array<std::uint8_t, 5> kStartRaster = {kEscape, '*', 'r', '1', 'A'};
constexpr std::array<std::uint8_t, 4> kEndRaster = {kEscape, '*', 'r', 'B'};

// The bytes from the first non-zero byte to the last; empty for a blank row.
std::span<const std::uint8_t> InkedBytes(BandBuffer::ConstRow row) {
  const auto is_inked = [](std::uint8_t byte) { return byte != 0; };
  const auto first = std::find_if(row.begin(), row.end(), is_inked);
  if (first == row.end()) return {};
  const auto last = std::find_if(row.rbegin(), row.rend(), is_inked).base();
  return {first, last};
}

void WriteRow(ByteSink& output, std::int32_t page_row, BandBuffer::ConstRow row) {
  const std::span<const std::uint8_t> inked = InkedBytes(row);
  if (inked.empty()) return;
  const auto first_byte = static_cast<std::int32_t>(inked.data() - row.data());
  const auto byte_count = static_cast<std::int32_t>(inked.size());
  RowBlock block;
  block.AppendCommand('*', 'p', first_byte * 8, 'X');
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

void WriteBandRows(ByteSink& output, const BandBuffer& band, std::int16_t band_start,
                   std::int16_t band_end) {
  const std::int32_t last_held = std::int32_t{band_start} + BandRows - 1;
  const std::int32_t first_row = std::max<std::int32_t>(band_start, 0);
  const std::int32_t last_row = std::min<std::int32_t>(band_end, last_held);
  for (std::int32_t page_row = first_row; page_row <= last_row; ++page_row) {
    const auto number = static_cast<std::int16_t>(page_row - band_start + 1);
    WriteRow(output, page_row, band.RowAt(number));
  }
  output.Flush();
}

}  // namespace tamblo
