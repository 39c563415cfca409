// The picture of a book page, without its words: the program's page of a
// seed, the same page with the answer line laid over the finished mesh, or
// the maze's plan from above, with or without the answer's line; at any
// size and elevation (page/page_scene.h), and with Start's and Finish's
// arrows when asked. It needs no font and no file, so the browser's page
// draws it exactly as the book does.
//
// The book's pages are these pictures: a puzzle page is the program's page,
// an answer page the picture with the answer, a plan page the plan, with it
// or without. The words Start and Finish are the caller's to set, in its
// own font, beside the marks the picture places (PicturePage::doors).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "book/plan_page.h"
#include "maze/maze_solution.h"
#include "page/door_marks.h"
#include "page/page_scene.h"
#include "page/pipeline.h"

namespace tamblo {

struct PictureChoice {
  bool plan = false;    // the plan instead of the perspective picture
  bool answer = false;  // the solution's line over it
  SceneChoice scene{};  // the maze's size and the view's elevation
  bool doors = false;   // Start's and Finish's arrows
};

// The pages of a book, each one of these pictures.
enum class PageKind : std::uint8_t {
  kPuzzle,      // the perspective picture
  kAnswer,      // and its solution
  kPlanPuzzle,  // the plan
  kPlan,        // and its solution, the answer of either puzzle
};

// The picture of a page of `kind`, with Start's and Finish's arrows when
// `doors`.
PictureChoice PictureOfKind(PageKind kind, const SceneChoice& scene, bool doors);

// Where Start and Finish may reach: below a book page's label, and above the
// bottom of an A4 page less its printer's margin (A4 landscape is 2480 rows).
inline constexpr MarkRoom kDoorRoom = {0, 230, kLastPageColumn, 2420};

// The picture of `seed` (as the program takes it), worked out before it is
// drawn. It keeps references into itself, so it stays where it was made.
class PicturePage {
 public:
  // REQUIRES: IsSceneChoice(choice.scene).
  PicturePage(std::string_view seed, const PictureChoice& choice);
  PicturePage(const PicturePage&) = delete;
  PicturePage& operator=(const PicturePage&) = delete;

  // Where Start and Finish go on this picture, arrows drawn or not.
  const DoorMarks& doors() const noexcept { return doors_; }

  // The PCL stream of the picture. `last`, when given, paints each band
  // after the picture: the book's words, a copy of the band's dots.
  std::vector<std::uint8_t> Draw(BandPass* last = nullptr) const;

 private:
  PictureChoice choice_;
  PageScene scene_;
  std::vector<GridPosition> path_;
  std::optional<PlanPage> plan_;
  std::vector<PageDot> line_;  // the answer line on the perspective picture
  DoorMarks doors_;
};

// The PCL stream of the picture of `seed`, as PicturePage draws it.
std::vector<std::uint8_t> DrawPicturePage(std::string_view seed, const PictureChoice& choice,
                                          BandPass* last = nullptr);

}  // namespace tamblo
