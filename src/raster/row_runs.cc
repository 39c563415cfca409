#include "raster/row_runs.h"

namespace tamblo {

void PaintRunInRow(BandBuffer::Row row, std::int32_t from, std::int32_t to, std::uint8_t pattern) {
  const std::int32_t first = from < 0 ? 0 : from;
  const std::int32_t last = to > kLastPageColumn ? kLastPageColumn : to;
  if (last < first) return;
  const auto first_byte = static_cast<std::size_t>(first >> 3);
  const auto last_byte = static_cast<std::size_t>(last >> 3);
  const auto from_first = static_cast<std::uint8_t>(0xFFu >> (first & 7));
  const auto up_to_last = static_cast<std::uint8_t>(~(0xFFu >> ((last & 7) + 1)));
  if (first_byte == last_byte) {
    row[first_byte] |= static_cast<std::uint8_t>(from_first & up_to_last & pattern);
    return;
  }
  row[first_byte] |= static_cast<std::uint8_t>(from_first & pattern);
  for (std::size_t k = first_byte + 1; k < last_byte; ++k) row[k] |= pattern;
  row[last_byte] |= static_cast<std::uint8_t>(up_to_last & pattern);
}

}  // namespace tamblo
