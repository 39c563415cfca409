/*
 * Turns a seed and a picture choice into the bytes of one page. The constructor builds the maze
 * scene, solves it if an answer is wanted, and prepares either a plan or a projected answer line,
 * plus the door marks. Draw then sends these through one band pass, over the mesh or, for a plan,
 * with no mesh drawn.
 */
#include "book/picture_page.h"

#include <span>

#include "book/answer_line.h"

namespace tamblo {
namespace {

// What the picture lays over the mesh or instead of it, in this order, then
// the caller's pass.
class PicturePass final : public BandPass {
 public:
  const PlanPage* plan = nullptr;
  std::span<const PageDot> answer;
  const DoorMarks* doors = nullptr;
  BandPass* last = nullptr;

  void Paint(BandBuffer& band) override {
    if (plan != nullptr) plan->Paint(band);
    if (!answer.empty()) PaintAnswerLine(band, answer);
    if (doors != nullptr) PaintDoorArrows(band, *doors);
    if (last != nullptr) last->Paint(band);
  }
};

}  // namespace

PictureChoice PictureOfKind(PageKind kind, const SceneChoice& scene, bool doors) {
  // The two flags are independent: kPlan sets both, kPlanPuzzle only the plan, kAnswer only the
  // answer.
  return {.plan = kind == PageKind::kPlanPuzzle || kind == PageKind::kPlan,
          .answer = kind == PageKind::kAnswer || kind == PageKind::kPlan,
          .scene = scene,
          .doors = doors};
}

PicturePage::PicturePage(std::string_view seed, const PictureChoice& choice)
    : choice_(choice), scene_(SceneOf(seed, choice.scene)) {
  if (choice.answer) path_ = Solve(scene_.maze);
  if (choice.plan) {
    // Must follow the solving above; with no answer chosen, path_ is still empty here.
    plan_.emplace(scene_.maze, path_);
    doors_ = plan_->Marks(kDoorRoom);
    return;
  }
  if (choice.answer) line_ = ProjectAnswerLine(scene_.view, path_);
  doors_ = PictureDoorMarks(scene_, kDoorRoom);
}

std::vector<std::uint8_t> PicturePage::Draw(BandPass* last) const {
  // The pass only borrows from this page and the caller, so it must not outlive the call.
  PicturePass pass;
  pass.last = last;
  if (choice_.doors) pass.doors = &doors_;
  if (plan_) {
    pass.plan = &*plan_;
    MemorySink sink;
    BandBuffer band;
    PaintPage(band, scene_.params.PageMaxY, sink, pass);
    return sink.bytes();
  }
  // Empty unless an answer was chosen, and Paint then skips the line.
  pass.answer = line_;
  MemoryPageEnds ends;
  DrawPage(scene_, ends, &pass);
  return ends.sink().bytes();
}

std::vector<std::uint8_t> DrawPicturePage(std::string_view seed, const PictureChoice& choice,
                                          BandPass* last) {
  return PicturePage(seed, choice).Draw(last);
}

}  // namespace tamblo
