// Start and Finish: an arrow into the maze's entrance and one out of its
// exit, and the place of the word beside each, so that a child sees where to
// begin and where the way out is.
//
// The marks of a perspective page are placed through the scene's one view
// (scene/scene_view.h), as the answer line is, so they move with the picture
// whatever its size, elevation or page extent:
//   - Start points into the entrance along the maze's rows, as the way in
//     runs, and stops just short of the lead-in point (the centre of the
//     position outside the entrance, at wall-top height, where the answer
//     line begins). Beyond the far wall the floor is hidden by it, so the
//     mark stays at wall-top height, above every wall of the picture.
//   - Finish starts just past the lead-out point on the floor in front of
//     the exit and points away from the maze, along the rows; the floor in
//     front of the maze is nearer than any wall, so nothing covers it.
//   - Each word lies on the outer side of its arrow's maze end: Start above
//     and left of the arrow's tip, Finish below and right of the arrow's
//     start, where the picture has nothing but the page.
// The rows' direction is measured on the page over a few positions, and
// over more where a small picture puts those on too few dots; a picture
// too small to show it at all has its arrows run down the page.
// An arrow is a fixed size in page dots, so it reads the same at every
// size. It keeps within the room it is given (the page below a label, say)
// by growing shorter, down to a least length; a view so steep that even
// that does not fit leaves the arrow at its least length.
//
// Every step is integer arithmetic on page dots after the view's own Real48
// projection, so a mark lands on the same dots everywhere.
#pragma once

#include <cstdint>

#include "page/page_scene.h"
#include "raster/band_buffer.h"
#include "scene/scene_view.h"

namespace tamblo {

inline constexpr int kDoorArrowDots = 150;    // the arrow's length where it has room
inline constexpr int kDoorArrowLeast = 70;    // and at the least
inline constexpr int kDoorHeadDots = 34;      // the head's length along the arrow
inline constexpr int kDoorHeadHalfDots = 16;  // and half its width
inline constexpr int kDoorStrokeDots = 7;     // the brush of the shaft and the head
inline constexpr int kDoorGapDots = 16;       // between a mark, its point and its word

// The sizes of a mark in dots: the constants above on a page of one
// picture, smaller by the same share for a small picture of several to a
// sheet, so that the marks take no more of its room than they take of a
// page's (MarkSizeAt); never below a quarter, where a stroke of 3 dots and
// an arrow of a seventh of an inch still read.
struct MarkSize {
  int arrow = kDoorArrowDots;
  int least = kDoorArrowLeast;
  int head = kDoorHeadDots;
  int head_half = kDoorHeadHalfDots;
  int stroke = kDoorStrokeDots;  // odd, a brush's diameter
  int gap = kDoorGapDots;
  friend bool operator==(const MarkSize&, const MarkSize&) = default;
};

// The shares a mark may be drawn at, in thousandths of its full size.
inline constexpr int kFullMarkShare = 1000;
inline constexpr int kLeastMarkShare = 250;

// Every size times `share` / 1000 (rounded to the nearest dot, the stroke
// to an odd one, none below 1 dot), `share` taken within kLeastMarkShare to
// kFullMarkShare. The full share is the constants themselves.
MarkSize MarkSizeAt(int share);

// An arrow from its tail to its tip, with the two ends of its head.
struct DoorArrow {
  PageDot tail;
  PageDot tip;
  PageDot head_left;
  PageDot head_right;
};

// One mark: its arrow and the corner of the page next to which its word
// goes. The word's box lies left of the corner or right of it, above it or
// below it, as `word_left` and `word_above` say.
struct DoorMark {
  DoorArrow arrow;
  PageDot word_corner;
  bool word_left = false;
  bool word_above = false;
};

// The top-left dot of a word `width` x `height` dots placed at its mark.
PageDot WordTopLeft(const DoorMark& mark, int width, int height);

struct DoorMarks {
  DoorMark start;
  DoorMark finish;
  MarkSize size{};  // what they were placed at, and are drawn at
};

// The part of the page a mark's arrow may reach, both ends included: the
// page, or the part of it below a label.
struct MarkRoom {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};

// An arrow along `direction`, a vector in page dots: with its tip
// kDoorGapDots short of `point` when it points at the point, or its tail
// kDoorGapDots past it when it points away; kDoorArrowDots long, or as much
// less as keeps its far end's stroke in `room`, but no less than
// kDoorArrowLeast.
// REQUIRES: `direction` is not (0, 0).
// Its sizes are `size`'s in place of the constants.
DoorArrow ArrowAt(PageDot point, PageDot direction, bool points_at, const MarkRoom& room,
                  const MarkSize& size = {});

// Start and Finish on the perspective page of `scene`, at `size`.
DoorMarks PictureDoorMarks(const PageScene& scene, const MarkRoom& room, const MarkSize& size = {});

// Draws both arrows into the current band, black, at the marks' size.
void PaintDoorArrows(BandBuffer& band, const DoorMarks& marks);

}  // namespace tamblo
