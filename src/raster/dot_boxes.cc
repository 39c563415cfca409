#include "raster/dot_boxes.h"

#include <cstdint>

namespace tamblo {
namespace {

struct Run {
  std::int32_t first;
  std::int32_t last;
};

// The runs of black dots of row y, left to right.
std::vector<Run> RunsOf(const PageBitmap& dots, std::int32_t y) {
  std::vector<Run> runs;
  const PageBitmap::ConstRow row = dots.RowAt(y);
  std::int32_t x = 0;
  while (x < dots.width()) {
    // Whole white bytes are passed at once.
    if (x % 8 == 0 && row[static_cast<std::size_t>(x / 8)] == 0) {
      x += 8;
      continue;
    }
    if (!dots.IsBlack(x, y)) {
      ++x;
      continue;
    }
    const std::int32_t first = x;
    while (x < dots.width() && dots.IsBlack(x, y)) {
      if (x % 8 == 0 && x + 8 <= dots.width() && row[static_cast<std::size_t>(x / 8)] == 0xFF) {
        x += 8;
      } else {
        ++x;
      }
    }
    runs.push_back({first, x - 1});
  }
  return runs;
}

}  // namespace

std::vector<DotBox> BoxesOfDots(const PageBitmap& dots) {
  std::vector<DotBox> boxes;
  std::vector<DotBox> open;  // the boxes that reach the row above, left to right
  for (std::int32_t y = 0; y <= dots.height(); ++y) {
    const std::vector<Run> runs = y < dots.height() ? RunsOf(dots, y) : std::vector<Run>();
    std::vector<DotBox> still_open;
    std::size_t k = 0;  // the next open box to look at; both lists run left to right
    for (const Run& run : runs) {
      while (k < open.size() && open[k].left < run.first) boxes.push_back(open[k++]);
      if (k < open.size() && open[k].left == run.first && open[k].right == run.last) {
        DotBox grown = open[k++];
        grown.bottom = y;
        still_open.push_back(grown);
      } else {
        still_open.push_back({run.first, y, run.last, y});
      }
    }
    while (k < open.size()) boxes.push_back(open[k++]);
    open = std::move(still_open);
  }
  return boxes;
}

}  // namespace tamblo
