#include "sheet/door_marks.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "raster/brush_line.h"
#include "scene/height_field.h"

namespace tamblo {
namespace {

// How far back along the rows the direction of an arrow is measured, in
// sample units: four positions, long enough on the page at every size for
// the direction to be true to a degree or two.
constexpr int kAimUnits = 8;

// a / b rounded to the nearest integer, halves away from zero. REQUIRES: b > 0.
std::int64_t RoundedQuotient(std::int64_t a, std::int64_t b) {
  return a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b));
}

// The largest integer whose square is at most `n`.
std::int64_t IntegerSquareRoot(std::int64_t n) {
  auto root = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
  while (root * root > n) --root;
  while ((root + 1) * (root + 1) <= n) ++root;
  return root;
}

// Steps along a direction by whole dots. The direction is scaled up before
// its length is taken, so that the length's rounding to a whole number is
// lost in the step's own.
class DotStep {
 public:
  explicit DotStep(PageDot direction)
      : dx_(std::int64_t{direction.column} * kScale),
        dy_(std::int64_t{direction.row} * kScale),
        length_(IntegerSquareRoot(dx_ * dx_ + dy_ * dy_)) {
    assert(length_ > 0);
  }

  // `from` moved `along` dots along the direction and `across` dots to its
  // left (counterclockwise on the page, whose rows run down).
  PageDot Move(PageDot from, std::int64_t along, std::int64_t across) const {
    const std::int64_t column = from.column + RoundedQuotient(dx_ * along + dy_ * across, length_);
    const std::int64_t row = from.row + RoundedQuotient(dy_ * along - dx_ * across, length_);
    return {static_cast<std::int16_t>(column), static_cast<std::int16_t>(row)};
  }

 private:
  static constexpr std::int64_t kScale = 1024;

  std::int64_t dx_;
  std::int64_t dy_;
  std::int64_t length_;
};

// Whether the stroke around `dot` lies in the room.
bool IsInRoom(PageDot dot, const MarkRoom& room, int stroke) {
  const int reach = stroke / 2;
  return dot.column - reach >= room.left && dot.column + reach <= room.right &&
         dot.row - reach >= room.top && dot.row + reach <= room.bottom;
}

// `dots` times `share` thousandths, to the nearest dot, at least 1.
int Shared(int dots, int share) {
  return std::max(static_cast<int>(RoundedQuotient(std::int64_t{dots} * share, kFullMarkShare)), 1);
}

PageDot Difference(PageDot to, PageDot from) {
  return {static_cast<std::int16_t>(to.column - from.column),
          static_cast<std::int16_t>(to.row - from.row)};
}

// The direction of the rows toward the eye on the page, from the dots that
// `difference(units)` gives for a measure of `units` along them. A picture
// so small or so flat that the measure spans too few dots to give a
// direction is measured again over twice as many units, up to sixteen
// positions, which stay well in front of the eye; one where even that is
// too short has its rows run down the page, as every view's rows toward the
// eye do.
template <typename Measure>
PageDot RowsDirection(int units, const Measure& difference) {
  constexpr int kMostUnits = 32;
  constexpr int kLeastDots = 8;  // a direction true to some degrees
  for (; units <= kMostUnits; units *= 2) {
    const PageDot direction = difference(units);
    if (std::max(std::abs(direction.column), std::abs(direction.row)) >= kLeastDots) {
      return direction;
    }
  }
  return {0, 1};
}

}  // namespace

MarkSize MarkSizeAt(int share) {
  share = std::clamp(share, kLeastMarkShare, kFullMarkShare);
  if (share == kFullMarkShare) return {};
  return {.arrow = Shared(kDoorArrowDots, share),
          .least = Shared(kDoorArrowLeast, share),
          .head = Shared(kDoorHeadDots, share),
          .head_half = Shared(kDoorHeadHalfDots, share),
          .stroke = Shared(kDoorStrokeDots, share) | 1,
          .gap = Shared(kDoorGapDots, share)};
}

PageDot WordTopLeft(const DoorMark& mark, int width, int height) {
  const int column = mark.word_left ? mark.word_corner.column - width + 1 : mark.word_corner.column;
  const int row = mark.word_above ? mark.word_corner.row - height + 1 : mark.word_corner.row;
  return {static_cast<std::int16_t>(column), static_cast<std::int16_t>(row)};
}

DoorArrow ArrowAt(PageDot point, PageDot direction, bool points_at, const MarkRoom& room,
                  const MarkSize& size) {
  const DotStep step(direction);
  // The end at the point, then the far end, as far out as the room allows.
  const PageDot near_end = step.Move(point, points_at ? -size.gap : size.gap, 0);
  const int outward = points_at ? -1 : 1;
  int length = size.arrow;
  while (length > size.least &&
         !IsInRoom(step.Move(near_end, outward * length, 0), room, size.stroke))
    --length;
  const PageDot far_end = step.Move(near_end, outward * length, 0);
  DoorArrow arrow{};
  arrow.tail = points_at ? far_end : near_end;
  arrow.tip = points_at ? near_end : far_end;
  arrow.head_left = step.Move(arrow.tip, -size.head, size.head_half);
  arrow.head_right = step.Move(arrow.tip, -size.head, -size.head_half);
  return arrow;
}

DoorMarks PictureDoorMarks(const PageScene& scene, const MarkRoom& room, const MarkSize& size) {
  const SceneView& view = scene.view;
  const MazeGrid& maze = scene.maze;
  // The centres of the positions outside the entrance and the exit, and the
  // points the rows' direction is measured to from them.
  const Real48 in_X = PositionCentre(kMazeEntrance.row - 1);
  const Real48 in_Y = PositionCentre(kMazeEntrance.column);
  const Real48 out_X = PositionCentre(maze.Exit().row + 1);
  const Real48 out_Y = PositionCentre(maze.Exit().column);
  const PageDot lead_in = view.PageDotOf(in_X, in_Y, WallHeight);
  const PageDot lead_out = view.PageDotOf(out_X, out_Y, Real48());
  const PageDot in_direction = RowsDirection(kAimUnits, [&](int units) {
    return Difference(lead_in, view.PageDotOf(in_X - Real48::FromInt(units), in_Y, WallHeight));
  });
  const PageDot out_direction = RowsDirection(kAimUnits, [&](int units) {
    return Difference(view.PageDotOf(out_X + Real48::FromInt(units), out_Y, Real48()), lead_out);
  });

  DoorMarks marks;
  marks.size = size;
  marks.start.arrow = ArrowAt(lead_in, in_direction, true, room, size);
  marks.start.word_corner = {static_cast<std::int16_t>(marks.start.arrow.tip.column - size.gap),
                             static_cast<std::int16_t>(marks.start.arrow.tip.row - size.gap)};
  marks.start.word_left = true;
  marks.start.word_above = true;
  marks.finish.arrow = ArrowAt(lead_out, out_direction, false, room, size);
  marks.finish.word_corner = {static_cast<std::int16_t>(marks.finish.arrow.tail.column + size.gap),
                              static_cast<std::int16_t>(marks.finish.arrow.tail.row + size.gap)};
  return marks;
}

void PaintDoorArrows(BandBuffer& band, const DoorMarks& marks) {
  const RoundBrush brush(marks.size.stroke, true);
  for (const DoorArrow& arrow : {marks.start.arrow, marks.finish.arrow}) {
    const PageDot shaft[] = {arrow.tail, arrow.tip};
    const PageDot head[] = {arrow.head_left, arrow.tip, arrow.head_right};
    DrawBrushPath(band, brush, shaft);
    DrawBrushPath(band, brush, head);
  }
}

}  // namespace tamblo
