// Sheet layout: where a page's words and pictures go on the paper it is
// printed on, in dots at 300 dpi from the sheet's top left (common/paper.h).
//
// A sheet keeps kSheetMarginDots (0.4 in, more than 10 mm) clear on every
// side, where printers may clip; what lies inside is the printable area.
// A page there is a block: lines of text above (a title, a name line, a
// label), each a box as wide as the area and as high as its kind of line,
// then a gap, then the picture. The picture is as large as the room the
// lines leave (PictureRoom); once it is fitted there, the block is centred
// in the area, each line and the picture across, the whole block down, so
// that the space above and below it is the same (PlaceBlock).
//
// An answer sheet is several such blocks: below its own lines the rest of
// the area is cut into a grid of equal cells, kCellGapDots apart, each cell
// holding the block of one answer (its caption line and its picture). A
// picture is the maze's own, of any size of its proportions, and around it
// a room of fixed dots for what is drawn beside it (Start, Finish and their
// words), which does not shrink with the maze (PictureShape). Of the grids
// of exactly `count` cells, the one whose cells hold the largest maze with
// its marks' room is taken (AnswerGrid); a grid whose cells cannot hold the
// marks' room at all is taken only where no grid can. Cells are filled row
// by row, left to right, so a sheet reads in the order of the puzzles.
//
// Everything here is integer arithmetic on dots; nothing is drawn.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/paper.h"

namespace tamblo {

inline constexpr std::int32_t kSheetMarginDots = 120;  // 0.4 in
// Between the lines of a block and its picture, and between two cells.
inline constexpr std::int32_t kBlockGapDots = 30;
inline constexpr std::int32_t kCellGapDots = 90;

// A rectangle of dots: its top left dot and its size.
struct DotRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  std::int32_t right() const noexcept { return left + width - 1; }   // the last column
  std::int32_t bottom() const noexcept { return top + height - 1; }  // the last row
  DotSize size() const noexcept { return {width, height}; }
  friend bool operator==(const DotRect&, const DotRect&) = default;
};

// The sheet less its margins.
DotRect PrintableArea(const Sheet& sheet);

// The room a block in `area` leaves its picture below lines of
// `line_heights` dots: the whole width, the height less the lines and the
// gap (no gap without lines). Never negative.
DotSize PictureRoom(const DotRect& area, std::span<const std::int32_t> line_heights);

// Where the parts of a block go.
struct BlockPlacement {
  std::vector<DotRect> lines;  // one per line, top to bottom, each as wide as the area
  DotRect picture;             // the picture's own size, centred
};

// The block of the lines and a picture of `picture` dots, centred in
// `area`. REQUIRES: the picture fits PictureRoom(area, line_heights).
BlockPlacement PlaceBlock(const DotRect& area, std::span<const std::int32_t> line_heights,
                          DotSize picture);

// The answer counts a sheet can hold.
bool IsAnswersPerSheet(int count);

// A grid of cells for the answers of one sheet.
struct CellGrid {
  int columns = 1;
  int rows = 1;
  std::vector<DotRect> cells;  // columns x rows, row by row
};

// A picture of any size: the proportions of the maze's own picture, and
// the dots kept beside it for its marks, across and down, whatever its size.
struct PictureShape {
  DotSize maze;
  DotSize marks;
  friend bool operator==(const PictureShape&, const PictureShape&) = default;
};

// The maze's part of the largest picture of `shape` that `room` holds, and
// whether the room holds the marks' room and a maze of a dot or more.
struct ShapeInRoom {
  DotSize maze;
  bool fits = false;
};
ShapeInRoom FitShape(const PictureShape& shape, DotSize room);

// The grid of `count` cells in `area` whose cells leave the largest maze of
// `shape`, with its marks' room, below a caption line of `caption_height`
// dots. Grids of equal mazes prefer the one with more columns.
// REQUIRES: count >= 1; shape.maze's sides are positive.
CellGrid AnswerGrid(const DotRect& area, int count, std::int32_t caption_height,
                    const PictureShape& shape);

// The largest size of `shape`'s proportions that fits `room`, in whole
// dots, each side at least 1.
DotSize LargestOfShape(DotSize shape, DotSize room);

}  // namespace tamblo
