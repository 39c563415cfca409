#include "sheet/door_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "page/pipeline.h"
#include "scene/height_field.h"
#include "scene/vertex_file.h"
#include "sheet/picture_fit.h"

namespace tamblo {
namespace {

double Length(PageDot a, PageDot b) { return std::hypot(b.column - a.column, b.row - a.row); }

constexpr MarkRoom kWholePage = {0, 0, kLastPageColumn, 2549};

TEST(ArrowAt, PointsAtAPointOrAwayFromItAGapOff) {
  const PageDot point = {1000, 1000};
  const DoorArrow in = ArrowAt(point, {0, 10}, true, kWholePage);
  EXPECT_EQ(in.tip.column, 1000);
  EXPECT_EQ(in.tip.row, 1000 - kDoorGapDots);
  EXPECT_EQ(in.tail.row, 1000 - kDoorGapDots - kDoorArrowDots);
  const DoorArrow out = ArrowAt(point, {-30, 40}, false, kWholePage);
  EXPECT_NEAR(Length(point, out.tail), kDoorGapDots, 1.0);
  EXPECT_NEAR(Length(out.tail, out.tip), kDoorArrowDots, 1.0);
  EXPECT_GT(out.tip.row, out.tail.row);
  EXPECT_LT(out.tip.column, out.tail.column);
  // The head: both ends the head's length back from the tip and its half
  // width either side.
  for (const PageDot end : {out.head_left, out.head_right}) {
    EXPECT_NEAR(Length(out.tip, end), std::hypot(kDoorHeadDots, kDoorHeadHalfDots), 1.5);
  }
  EXPECT_NEAR(Length(out.head_left, out.head_right), 2 * kDoorHeadHalfDots, 1.5);
}

TEST(ArrowAt, GrowsShorterToKeepWithinItsRoomButNoShorterThanTheLeast) {
  const MarkRoom room = {0, 900, kLastPageColumn, 2549};
  const DoorArrow shortened = ArrowAt({500, 1000}, {0, 1}, true, room);
  EXPECT_EQ(shortened.tail.row, 900 + kDoorStrokeDots / 2);
  const DoorArrow least = ArrowAt({500, 950}, {0, 1}, true, room);
  EXPECT_EQ(least.tip.row - least.tail.row, kDoorArrowLeast);
}

TEST(PictureDoorMarks, PointIntoTheEntranceAndOutOfTheExitWithTheirWordsOutside) {
  for (const SceneChoice& choice : {SceneChoice{}, SceneChoice{.size = {8, 6}, .elevation = 45},
                                    SceneChoice{.size = kLargestMazeSize, .elevation = 10}}) {
    SCOPED_TRACE(std::to_string(choice.size.columns) + "x" + std::to_string(choice.size.rows) +
                 " at " + std::to_string(choice.elevation));
    const PageScene scene = SceneOf("abc", choice);
    const DoorMarks marks = PictureDoorMarks(scene, kWholePage);
    // The doors themselves, on the floor of the entrance and the exit.
    const PageDot entrance = scene.view.PageDotOf(PositionCentre(kMazeEntrance.row),
                                                  PositionCentre(kMazeEntrance.column), WallHeight);
    const PageDot exit = scene.view.PageDotOf(PositionCentre(scene.maze.Exit().row),
                                              PositionCentre(scene.maze.Exit().column), Real48());
    // Start ends nearer the entrance than it begins, a gap short of the
    // lead-in; Finish begins nearer the exit than it ends.
    EXPECT_LT(Length(marks.start.arrow.tip, entrance), Length(marks.start.arrow.tail, entrance));
    EXPECT_LT(Length(marks.finish.arrow.tail, exit), Length(marks.finish.arrow.tip, exit));
    EXPECT_NEAR(Length(marks.start.arrow.tail, marks.start.arrow.tip), kDoorArrowDots, 1.0);
    EXPECT_NEAR(Length(marks.finish.arrow.tail, marks.finish.arrow.tip), kDoorArrowDots, 1.0);
    // The picture lies below Start's word and above Finish's.
    const PageDot start_word = WordTopLeft(marks.start, 170, 47);
    const PageDot finish_word = WordTopLeft(marks.finish, 200, 47);
    EXPECT_LT(start_word.row + 47, entrance.row);
    EXPECT_GT(finish_word.row, exit.row);
    EXPECT_LT(start_word.column + 170, marks.start.arrow.tip.column);
    EXPECT_GT(finish_word.column, marks.finish.arrow.tail.column);
  }
}

TEST(PictureDoorMarks, ArrowsOfAPictureTooSmallToShowTheRowsRunDownThePage) {
  // A large maze seen flat, fitted to a few dots: four positions along its
  // rows fall on one dot.
  const PageScene scene = SceneOf("abc", {.size = kLargestMazeSize, .elevation = 10});
  MemoryPageEnds ends;
  RecordFile& store = ends.OpenStore();
  BuildVertexFile(scene.params, scene.maze, scene.view, store);
  const PageScene tiny = FitSceneToRoom(scene, ExtentOfVertexFile(store), {40, 12}, {});
  const DoorMarks marks = PictureDoorMarks(tiny, {-1000, -1000, 1000, 1000});
  for (const DoorArrow& arrow : {marks.start.arrow, marks.finish.arrow}) {
    EXPECT_NEAR(Length(arrow.tail, arrow.tip), kDoorArrowDots, 1.0);
    EXPECT_GT(arrow.tip.row, arrow.tail.row);
  }
}

}  // namespace
}  // namespace tamblo
