// Page labels: a line of text in the top margin of a page, so that puzzles,
// answers and plans can be matched and any maze printed again.
//
// The label is set in DejaVu Sans (found through fontconfig; another sans
// face where it is missing) by cairo, without antialiasing, into a 1-bit
// image of the label box: page rows kLabelTop to kLabelTop + kLabelRows - 1,
// well above the picture (no maze reaches row 700). It is rendered once per
// page and laid into each band over whatever the band holds, black dots only.
//
// Texts: "Maze 3 · seed "abc"", "Answer 3 · ...", "Plan 3 · ...". The seed
// is quoted so that spaces and the empty seed show; a quote or backslash in
// it is escaped with a backslash, and every byte outside printable ASCII as
// \xNN, so the label tells exactly which bytes to type again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "raster/band_buffer.h"

namespace tamblo {

inline constexpr std::int32_t kLabelTop = 60;
inline constexpr std::int32_t kLabelRows = 160;

enum class PageKind : std::uint8_t { kPuzzle, kAnswer, kPlan };

// "abc" -> "\"abc\"", "a\xE9" -> "\"a\\xE9\"".
std::string QuotedSeed(std::string_view seed);
// "Answer 3 · seed \"abc\"" (the dot is U+00B7, in UTF-8).
std::string LabelText(PageKind kind, int number, std::string_view seed);

class PageLabel {
 public:
  // Renders `text` (UTF-8). Throws BookError (book/book_error.h) when cairo
  // cannot.
  explicit PageLabel(const std::string& text);

  // ORs the label's black dots into the rows of the current band.
  void Paint(BandBuffer& band) const;

  // Whether page dot (x, y) of the label box is black.
  bool IsBlack(std::int32_t x, std::int32_t y) const;

 private:
  std::vector<std::uint8_t> rows_;  // kLabelRows rows of RowBytes bytes, as the band has them
};

}  // namespace tamblo
