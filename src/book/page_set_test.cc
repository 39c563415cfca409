#include "book/page_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "sheet/sheet_words.h"

namespace tamblo {
namespace {

// Each page by the initials of its kind (M, A, PM, PA), its numbers and
// seeds, those of a sheet joined by "+".
std::string Titles(const std::vector<PageRequest>& requests) {
  std::string titles;
  for (const PageRequest& request : requests) {
    const std::string label = LabelText(request.kind, 1, "");
    titles.append(label.substr(0, 1));
    if (label.starts_with("Plan ")) titles.append(label.substr(5, 1));
    for (std::size_t k = 0; k < request.cells.size(); ++k) {
      if (k > 0) titles.append("+");
      titles.append(std::to_string(request.cells[k].number)).append(request.cells[k].seed);
    }
    titles.append(" ");
  }
  return titles;
}

// The set's pages and answers, and whether it shows its labels.
SetLayout Layout(bool answers, bool plans = false, PageOrder order = PageOrder::kPuzzlesFirst,
                 PuzzleView puzzles = PuzzleView::kPerspective, int per_sheet = 1) {
  SetLayout layout;
  layout.answers = answers;
  layout.plans = plans;
  layout.order = order;
  layout.puzzles = puzzles;
  layout.answers_per_sheet = per_sheet;
  return layout;
}

SetLayout Unlabelled(SetLayout layout) {
  layout.labels = false;
  return layout;
}

// The pages of a set laid out for letter, as PCL.
std::vector<PageRequest> Pages(const std::vector<std::string>& seeds, const SetLayout& layout) {
  return LayOutSet(seeds, layout, SetLook{});
}

// Which pages a set holds and in which order is SetPages' (sheet/set_layout.h);
// LayOutSet numbers their seeds and gives each page the set's choices.
TEST(LayOutSet, NumbersEachPagesSeedsInTheSetsOrder) {
  const std::vector<std::string> seeds = {"a", "b", "c", "d", "e"};
  EXPECT_EQ(Titles(Pages(
                seeds, Layout(true, true, PageOrder::kPuzzlesFirst, PuzzleView::kPerspective, 4))),
            "M1a M2b M3c M4d M5e A1a+2b+3c+4d A5e Pa1a+2b+3c+4d Pa5e ");
  EXPECT_EQ(Titles(Pages({"xyz", ""}, Layout(true, false, PageOrder::kInterleaved))),
            "M1xyz A1xyz M2 A2 ");
  EXPECT_TRUE(Pages({}, Layout(true, true)).empty());
}

TEST(LayOutSet, GivesEveryPageTheSetsSceneWordsAndLook) {
  const std::vector<std::string> seeds = {"a", "b", "c"};
  SetLayout layout = Layout(true, true, PageOrder::kPuzzlesFirst, PuzzleView::kBoth, 2);
  layout.scene = {.size = {12, 9}, .elevation = 55};
  SetLook look;
  look.paper = Paper::kA4;
  look.title = "Mazes";
  for (const bool labels : {true, false}) {
    layout.labels = labels;
    const std::vector<PageRequest> requests = LayOutSet(seeds, layout, look);
    ASSERT_EQ(requests.size(), 3 * 2 + 2 * 2u);
    for (const PageRequest& request : requests) {
      SCOPED_TRACE(LabelText(request.kind, request.cells.front().number, ""));
      EXPECT_EQ(request.scene, layout.scene);
      EXPECT_EQ(request.label, labels);
      EXPECT_EQ(request.doors, labels);
      EXPECT_EQ(request.look.paper, look.paper);
      EXPECT_EQ(request.look.title, look.title);
      // Every answer is laid out for a sheet of two, the last one too, each
      // sheet of a kind with the same shape of picture.
      const bool on_sheets = IsAnswerKind(request.kind);
      EXPECT_EQ(request.per_sheet, on_sheets ? 2 : 1);
      if (!on_sheets) continue;
      const PageRequest& first =
          *std::find_if(requests.begin(), requests.end(),
                        [&](const PageRequest& r) { return r.kind == request.kind; });
      EXPECT_EQ(request.shape, first.shape);
      EXPECT_GT(request.shape.maze.width, 0);
      EXPECT_GT(request.shape.maze.height, 0);
    }
  }
}

// Seeds of two mazes: each page of its seed's scene, the puzzles on sheets
// too, and each sheet with the shape of its own scene's pictures.
TEST(LayOutSet, GivesEachPageItsSeedsMazeAndEachSheetItsScenesShape) {
  const std::vector<std::string> seeds = {"a", "b", "c"};
  const SeedMaze small{.scene = {.size = {8, 6}, .elevation = 45},
                       .puzzles = PuzzleView::kPerspective};
  const SeedMaze wide{.scene = {.size = {16, 6}, .elevation = 45},
                      .puzzles = PuzzleView::kPerspective};
  SetLayout layout = Layout(true, false, PageOrder::kPuzzlesFirst, PuzzleView::kPerspective, 2);
  layout.puzzles_per_sheet = 4;
  const std::vector<PageRequest> requests =
      LayOutSet(seeds, {small, small, wide}, layout, SetLook{});
  EXPECT_EQ(Titles(requests), "M1a+2b M3c A1a+2b A3c ");
  for (const PageRequest& request : requests) {
    SCOPED_TRACE(Titles({request}));
    EXPECT_EQ(request.per_sheet, IsAnswerKind(request.kind) ? 2 : 4);
    const SeedMaze& maze = request.cells.front().seed == "c" ? wide : small;
    EXPECT_EQ(request.scene, maze.scene);
    EXPECT_EQ(request.shape, BookAnswerShape(request));
  }
  EXPECT_GT(requests[1].shape.maze.width * requests[0].shape.maze.height,
            requests[0].shape.maze.width * requests[1].shape.maze.height);
}

TEST(JobsOfSet, DrawsEachAnswerWithItsPuzzleWhereItsTurnIsNear) {
  const std::vector<std::string> seeds = {"a", "b", "c"};
  const auto jobs = [&](const SetLayout& layout, std::size_t kept) {
    return JobsOfSet(Pages(seeds, layout), kept);
  };
  using Jobs = std::vector<PageJob>;
  // Interleaved, each answer right after its puzzle, kept or not.
  EXPECT_EQ(jobs(Layout(true, false, PageOrder::kInterleaved), 0), (Jobs{{0, 1}, {2, 3}, {4, 5}}));
  // Puzzles first, as many answers as may be kept: the plan, a picture of
  // its own, is drawn alone.
  EXPECT_EQ(jobs(Layout(true, true), 2), (Jobs{{0, 3}, {1, 4}, {2}, {5}, {6}, {7}, {8}}));
  // Answers on sheets are drawn on their own.
  EXPECT_EQ(jobs(Layout(true, false, PageOrder::kPuzzlesFirst, PuzzleView::kPerspective, 2), 9),
            (Jobs{{0}, {1}, {2}, {3}, {4}}));
}

// A finish step that holds one page back until a later page has been
// finished, so that the pages really finish out of order; it notes the order
// in which they finish.
class HoldBack {
 public:
  HoldBack(std::size_t held, std::size_t until) : held_(held), until_(until) {}

  void Finish(std::size_t index) {
    std::unique_lock lock(mutex_);
    if (index == held_) {
      // Bounded, so that a set that waits for the held page before drawing
      // the later one fails the test instead of hanging it.
      released_ = changed_.wait_for(lock, std::chrono::seconds(30), [&] {
        return std::find(finished_.begin(), finished_.end(), until_) != finished_.end();
      });
    }
    finished_.push_back(index);
    lock.unlock();
    changed_.notify_all();
  }

  // Whether the later page was finished while the held one waited.
  bool released() const { return released_; }
  std::vector<std::size_t> finished() const { return finished_; }

 private:
  const std::size_t held_;
  const std::size_t until_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::size_t> finished_;
  bool released_ = false;
};

TEST(DrawSet, HandsPagesOnInOrderWhateverFinishesFirst) {
  const std::vector<PageRequest> requests =
      Pages({"abc", "Maze1234", "x y", "", "zz"}, Unlabelled(Layout(true)));
  HoldBack hold(0, 2);
  std::vector<std::size_t> taken;
  std::vector<std::vector<std::uint8_t>> streams;
  DrawSet(
      requests, PageOutputs{}, 3, [&](std::size_t index, DrawnPage&) { hold.Finish(index); },
      [&](std::size_t index, DrawnPage& page) {
        taken.push_back(index);
        streams.push_back(page.pcl);
      });
  ASSERT_TRUE(hold.released()) << "page 2 was not finished while page 0 was held back";
  const std::vector<std::size_t> finished = hold.finished();
  ASSERT_EQ(finished.size(), requests.size());
  EXPECT_LT(std::find(finished.begin(), finished.end(), 2) - finished.begin(),
            std::find(finished.begin(), finished.end(), 0) - finished.begin());
  // Taken in the set's order all the same, each page the bytes it has when
  // drawn alone.
  ASSERT_EQ(taken.size(), requests.size());
  for (std::size_t k = 0; k < requests.size(); ++k) {
    EXPECT_EQ(taken[k], k);
    EXPECT_EQ(streams[k], DrawBookPage(requests[k], PageOutputs{}).pcl) << "page " << k;
  }
}

TEST(DrawSet, AFailureEndsTheSetAfterThePagesBeforeIt) {
  const std::vector<PageRequest> requests =
      Pages({"a", "b", "c", "d", "e", "f"}, Unlabelled(Layout(false)));
  std::vector<std::size_t> taken;
  const auto fail_at_three = [](std::size_t index, DrawnPage&) {
    if (index == 3) throw std::runtime_error("page 4 failed");
  };
  EXPECT_THROW(DrawSet(requests, PageOutputs{}, 4, fail_at_three,
                       [&](std::size_t index, DrawnPage&) { taken.push_back(index); }),
               std::runtime_error);
  EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace
}  // namespace tamblo
