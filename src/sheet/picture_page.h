// The picture of a book page, without its words: the program's page of a
// seed, the same page with the answer line laid over the finished mesh, or
// the maze's plan from above, with or without the answer's line; at any
// size and elevation (page/page_scene.h), and with Start's and Finish's
// arrows when asked. It needs no font and no file, so the browser's page
// draws it exactly as the book does.
//
// A picture is placed one of two ways:
//   - as the program places its page: 3296 x 2550 dots, the perspective
//     picture where the program's fit puts it, the plan below the label;
//   - drawn for a box of a page laid out on its paper (sheet/sheet_layout.h):
//     a page of its own just as large as the picture, Start, Finish and
//     their words (whose size the caller gives, setting them in its own
//     font) and the answer's line all within it, as large as the box
//     allows. The perspective picture is refitted by what it covers
//     (sheet/picture_fit.h); the plan's positions are as large as fit. The
//     answer's line counts in the room whether it is drawn or not, so a
//     puzzle and its answer are the same size.
//
// The book's pages are these pictures: a puzzle page is the program's page,
// an answer page the picture with the answer, a plan page the plan, with it
// or without. The words Start and Finish are the caller's to set, beside
// the marks the picture places (PicturePage::doors). A picture drawn with
// and without the answer can keep its mesh the first time (KeepMesh), so
// that the second drawing copies the mesh's dots instead of painting it
// again: the same dots, for about half the work.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/paper.h"
#include "maze/maze_solution.h"
#include "page/page_scene.h"
#include "page/pipeline.h"
#include "sheet/door_marks.h"
#include "sheet/plan_page.h"

namespace tamblo {

struct PictureChoice {
  bool plan = false;    // the plan instead of the perspective picture
  bool answer = false;  // the solution's line over it
  SceneChoice scene{};  // the maze's size and the view's elevation
  bool doors = false;   // Start's and Finish's arrows
  // The perspective picture's outlines, in dots wide (raster/quad_renderer.h):
  // 1 is the program's page. The plan's walls are solid positions already.
  int line_weight = 1;
  // Start's and Finish's size, in thousandths of a page's (MarkSizeAt): a
  // small picture's marks are as much smaller.
  int mark_share = kFullMarkShare;
};

// The pages of a book, each one of these pictures.
enum class PageKind : std::uint8_t {
  kPuzzle,      // the perspective picture
  kAnswer,      // and its solution
  kPlanPuzzle,  // the plan
  kPlan,        // and its solution, the answer of either puzzle
};

// Whether a page of `kind` shows the plan; whether it shows an answer.
constexpr bool IsPlanKind(PageKind kind) {
  return kind == PageKind::kPlanPuzzle || kind == PageKind::kPlan;
}
constexpr bool IsAnswerKind(PageKind kind) {
  return kind == PageKind::kAnswer || kind == PageKind::kPlan;
}

// The picture of a page of `kind`, with Start's and Finish's arrows when
// `doors`.
PictureChoice PictureOfKind(PageKind kind, const SceneChoice& scene, bool doors);

// Where Start and Finish may reach: below a book page's label, and above the
// bottom of an A4 page less its printer's margin (A4 landscape is 2480 rows).
inline constexpr MarkRoom kDoorRoom = {0, 230, kLastPageColumn, 2420};

// The ink of the words beside Start's and Finish's arrows, in dots.
struct DoorWordSizes {
  DotSize start;
  DotSize finish;
};

// The picture of `seed` (as the program takes it), worked out before it is
// drawn. It keeps references into itself, so it stays where it was made.
class PicturePage {
 public:
  // Placed as the program places its page. REQUIRES: IsSceneChoice(choice.scene).
  PicturePage(std::string_view seed, const PictureChoice& choice);
  // Drawn for a box of at most `room` dots, with room for words of `words`'
  // size beside the doors when the choice has them.
  // A room too small for the marks and a maze of a dot or two gives that
  // least picture, larger than the room.
  // REQUIRES: IsSceneChoice(choice.scene).
  PicturePage(std::string_view seed, const PictureChoice& choice, DotSize room,
              const DoorWordSizes& words);
  PicturePage(const PicturePage&) = delete;
  PicturePage& operator=(const PicturePage&) = delete;

  // Where Start and Finish go on this picture, arrows drawn or not.
  const DoorMarks& doors() const noexcept { return doors_; }
  // The picture's page: PageMaxX + 1 columns, PageMaxY + 1 rows.
  DotSize size() const noexcept;
  // Whether it is the plan.
  bool plan() const noexcept { return plan_.has_value(); }
  // The dots of size() kept around the maze's own picture for what is drawn
  // beside it (Start, Finish, their words, the ends of the answer's line):
  // across, the left and right margins together; down, the top and bottom.
  DotSize MarksRoom() const noexcept { return marks_room_; }

  // The PCL stream of the picture, with its answer as the choice says.
  // `last`, when given, paints each band after the picture: the book's
  // words, a copy of the band's dots.
  std::vector<std::uint8_t> Draw(BandPass* last = nullptr) const;
  // The same with the answer or without it, whatever the choice said.
  std::vector<std::uint8_t> Draw(bool answer, BandPass* last) const;
  // The picture band by band without a stream, for `last` to take.
  void Paint(bool answer, BandPass& last) const;
  // The answer line's own black dots alone, without its white margin, the
  // picture or the marks, band by band for `last` to take: what an output
  // prints in the answer's colour.
  void PaintAnswerInk(BandPass& last) const;

  // The mesh's dots are kept when it is next painted, and copied from then
  // on. Not for a picture drawn on two threads at once.
  void KeepMesh();

 private:
  class Pass;
  void FitPicture(DotSize room, const DoorWordSizes& words);
  void FitPlan(DotSize room, const DoorWordSizes& words);

  PictureChoice choice_;
  PageScene scene_;
  std::vector<GridPosition> path_;
  std::optional<PlanPage> plan_;
  std::vector<PageDot> line_;  // the answer line on the perspective picture
  DoorMarks doors_;
  DotSize marks_room_{};
  // The perspective picture's vertex file; reading it moves its position.
  mutable RecordFile store_ = RecordFile::InMemory(VertexRecordSize);
  ListEnds list_;
  // The mesh's rows, RowBytes each, once kept.
  bool keep_mesh_ = false;
  mutable std::vector<std::uint8_t> mesh_;
};

// The PCL stream of the picture of `seed`, as PicturePage draws it.
std::vector<std::uint8_t> DrawPicturePage(std::string_view seed, const PictureChoice& choice,
                                          BandPass* last = nullptr);

}  // namespace tamblo
