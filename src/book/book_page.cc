#include "book/book_page.h"

#include <algorithm>
#include <optional>
#include <span>

#include "book/answer_line.h"
#include "book/plan_page.h"
#include "maze/maze_solution.h"
#include "page/page_scene.h"
#include "page/pipeline.h"

namespace tamblo {
namespace {

// Everything a book page lays over its picture, in this order, and the copy
// of the finished band into the page's dots.
class BookPass final : public BandPass {
 public:
  const PlanPage* plan = nullptr;
  std::span<const PageDot> answer;
  const PageLabel* label = nullptr;
  PageBitmap* dots = nullptr;

  void Paint(BandBuffer& band) override {
    if (plan != nullptr) plan->Paint(band);
    if (!answer.empty()) PaintAnswerLine(band, answer);
    if (label != nullptr) label->Paint(band);
    if (dots != nullptr) Capture(band);
  }

 private:
  void Capture(const BandBuffer& band) {
    const std::int32_t last = std::min<std::int32_t>(band.BandEnd(), kPageHeight - 1);
    for (std::int32_t y = std::max<std::int32_t>(band.BandStart(), 0); y <= last; ++y) {
      const BandBuffer::ConstRow row = band.RowOfPage(y);
      std::copy(row.begin(), row.end(), dots->RowAt(y).begin());
    }
  }
};

}  // namespace

DrawnPage DrawBookPage(const PageRequest& request) {
  DrawnPage page;
  page.title = LabelText(request.kind, request.number, request.seed);
  const PageScene scene = SceneOf(request.seed);
  BookPass pass;
  std::optional<PageLabel> label;
  if (request.label) {
    label.emplace(page.title);
    pass.label = &*label;
  }
  if (request.bitmap) {
    page.dots = std::make_unique<PageBitmap>();
    pass.dots = page.dots.get();
  }
  const std::vector<GridPosition> path =
      request.kind == PageKind::kPuzzle ? std::vector<GridPosition>() : Solve(scene.maze);

  if (request.kind == PageKind::kPlan) {
    const PlanPage plan(scene.maze, path);
    pass.plan = &plan;
    MemorySink sink;
    BandBuffer band;
    PaintPage(band, scene.params.PageMaxY, sink, pass);
    page.pcl = sink.bytes();
    return page;
  }
  std::vector<PageDot> line;
  if (request.kind == PageKind::kAnswer) {
    line = ProjectAnswerLine(scene.view, path);
    pass.answer = line;
  }
  MemoryPageEnds ends;
  DrawPage(scene, ends, &pass);
  page.pcl = ends.sink().bytes();
  return page;
}

}  // namespace tamblo
