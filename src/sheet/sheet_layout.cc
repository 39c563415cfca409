#include "sheet/sheet_layout.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace tamblo {
namespace {

std::int32_t LinesHeight(std::span<const std::int32_t> line_heights) {
  if (line_heights.empty()) return 0;
  return std::accumulate(line_heights.begin(), line_heights.end(), std::int32_t{0}) + kBlockGapDots;
}

// The part of `length` left to each side of `part` centred in it; an odd
// dot left over goes to the far side.
std::int32_t CentredStart(std::int32_t start, std::int32_t length, std::int32_t part) {
  return start + (length - part) / 2;
}

// The cells of a grid of `columns` x `rows` filling `area`.
CellGrid GridOf(const DotRect& area, int columns, int rows) {
  CellGrid grid{.columns = columns, .rows = rows, .cells = {}};
  const std::int32_t width = (area.width - (columns - 1) * kCellGapDots) / columns;
  const std::int32_t height = (area.height - (rows - 1) * kCellGapDots) / rows;
  // What the whole cells leave of the area is shared out at its sides.
  const std::int32_t left =
      CentredStart(area.left, area.width, columns * width + (columns - 1) * kCellGapDots);
  const std::int32_t top =
      CentredStart(area.top, area.height, rows * height + (rows - 1) * kCellGapDots);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      grid.cells.push_back({.left = left + column * (width + kCellGapDots),
                            .top = top + row * (height + kCellGapDots),
                            .width = width,
                            .height = height});
    }
  }
  return grid;
}

}  // namespace

DotRect PrintableArea(const Sheet& sheet) {
  const DotSize dots = SheetDots(sheet);
  return {.left = kSheetMarginDots,
          .top = kSheetMarginDots,
          .width = dots.width - 2 * kSheetMarginDots,
          .height = dots.height - 2 * kSheetMarginDots};
}

DotSize PictureRoom(const DotRect& area, std::span<const std::int32_t> line_heights) {
  return {.width = std::max(area.width, 0),
          .height = std::max(area.height - LinesHeight(line_heights), 0)};
}

BlockPlacement PlaceBlock(const DotRect& area, std::span<const std::int32_t> line_heights,
                          DotSize picture) {
  BlockPlacement placement;
  std::int32_t top =
      CentredStart(area.top, area.height, LinesHeight(line_heights) + picture.height);
  for (const std::int32_t height : line_heights) {
    placement.lines.push_back(
        {.left = area.left, .top = top, .width = area.width, .height = height});
    top += height;
  }
  if (!line_heights.empty()) top += kBlockGapDots;
  placement.picture = {.left = CentredStart(area.left, area.width, picture.width),
                       .top = top,
                       .width = picture.width,
                       .height = picture.height};
  return placement;
}

bool IsAnswersPerSheet(int count) {
  return count == 1 || count == 2 || count == 4 || count == 6 || count == 9;
}

DotSize LargestOfShape(DotSize shape, DotSize room) {
  // The side that limits is the one with the smaller room per dot of shape:
  // room.width / shape.width against room.height / shape.height.
  const std::int64_t across = std::int64_t{room.width} * shape.height;
  const std::int64_t down = std::int64_t{room.height} * shape.width;
  DotSize size;
  if (across <= down) {
    size = {room.width, static_cast<std::int32_t>(across / shape.width)};
  } else {
    size = {static_cast<std::int32_t>(down / shape.height), room.height};
  }
  return {std::max(size.width, 1), std::max(size.height, 1)};
}

ShapeInRoom FitShape(const PictureShape& shape, DotSize room) {
  const DotSize free = {room.width - shape.marks.width, room.height - shape.marks.height};
  if (free.width < 1 || free.height < 1) return {.maze = {1, 1}, .fits = false};
  return {.maze = LargestOfShape(shape.maze, free), .fits = true};
}

CellGrid AnswerGrid(const DotRect& area, int count, std::int32_t caption_height,
                    const PictureShape& shape) {
  const std::int32_t caption[] = {caption_height};
  CellGrid best;
  // Grids that hold the marks come before those that do not; among either,
  // the larger maze, and for grids that hold no maze the larger room.
  std::pair<bool, std::int64_t> best_score{false, -1};
  for (int columns = count; columns >= 1; --columns) {
    if (count % columns != 0) continue;
    CellGrid grid = GridOf(area, columns, count / columns);
    const DotSize room = PictureRoom(grid.cells.front(), caption);
    const ShapeInRoom in_room = FitShape(shape, room);
    const DotSize measured = in_room.fits ? in_room.maze : room;
    const std::pair<bool, std::int64_t> score{in_room.fits,
                                              std::int64_t{measured.width} * measured.height};
    if (score > best_score) {
      best_score = score;
      best = std::move(grid);
    }
  }
  return best;
}

}  // namespace tamblo
