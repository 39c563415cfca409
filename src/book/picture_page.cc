#include "book/picture_page.h"

#include <span>

#include "book/answer_line.h"
#include "book/plan_page.h"
#include "maze/maze_solution.h"
#include "page/page_scene.h"

namespace tamblo {
namespace {

// What the picture lays over the mesh or instead of it, in this order, then
// the caller's pass.
class PicturePass final : public BandPass {
 public:
  const PlanPage* plan = nullptr;
  std::span<const PageDot> answer;
  BandPass* last = nullptr;

  void Paint(BandBuffer& band) override {
    if (plan != nullptr) plan->Paint(band);
    if (!answer.empty()) PaintAnswerLine(band, answer);
    if (last != nullptr) last->Paint(band);
  }
};

}  // namespace

std::vector<std::uint8_t> DrawPicturePage(std::string_view seed, PictureChoice choice,
                                          BandPass* last) {
  const PageScene scene = SceneOf(seed);
  PicturePass pass;
  pass.last = last;
  const std::vector<GridPosition> path =
      choice.answer ? Solve(scene.maze) : std::vector<GridPosition>();

  if (choice.plan) {
    const PlanPage plan(scene.maze, path);
    pass.plan = &plan;
    MemorySink sink;
    BandBuffer band;
    PaintPage(band, scene.params.PageMaxY, sink, pass);
    return sink.bytes();
  }
  std::vector<PageDot> line;
  if (choice.answer) {
    line = ProjectAnswerLine(scene.view, path);
    pass.answer = line;
  }
  MemoryPageEnds ends;
  DrawPage(scene, ends, &pass);
  return ends.sink().bytes();
}

}  // namespace tamblo
