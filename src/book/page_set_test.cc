#include "book/page_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace tamblo {
namespace {

// Each page by the initials of its kind (M, A, PM, PA), its number and seed.
std::string Titles(const std::vector<PageRequest>& requests) {
  std::string titles;
  for (const PageRequest& request : requests) {
    const std::string label = LabelText(request.kind, request.number, request.seed);
    titles.append(label.substr(0, 1));
    if (label.starts_with("Plan ")) titles.append(label.substr(5, 1));
    titles.append(std::to_string(request.number)).append(request.seed).append(" ");
  }
  return titles;
}

TEST(LayOutSet, OrdersPuzzlesFirstOrInterleaved) {
  const std::vector<std::string> seeds = {"a", "b"};
  EXPECT_EQ(Titles(LayOutSet(seeds, {.answers = true, .plans = true})),
            "M1a M2b A1a A2b Pa1a Pa2b ");
  EXPECT_EQ(Titles(LayOutSet(seeds, {.answers = true, .order = PageOrder::kInterleaved})),
            "M1a A1a M2b A2b ");
  EXPECT_EQ(Titles(LayOutSet(seeds, {})), "M1a M2b ");
}

TEST(LayOutSet, GivesEachPuzzleItsAnswerAndThePlanOnce) {
  const std::vector<std::string> seeds = {"a", "b"};
  EXPECT_EQ(Titles(LayOutSet(seeds, {.puzzles = PuzzleView::kPlan})), "Pm1a Pm2b ");
  EXPECT_EQ(
      Titles(LayOutSet(seeds, {.puzzles = PuzzleView::kPlan, .answers = true, .plans = true})),
      "Pm1a Pm2b Pa1a Pa2b ");
  EXPECT_EQ(Titles(LayOutSet(
                seeds,
                {.puzzles = PuzzleView::kBoth, .answers = true, .order = PageOrder::kInterleaved})),
            "M1a Pm1a A1a Pa1a M2b Pm2b A2b Pa2b ");
  // Every page with the set's scene.
  const SceneChoice scene = {.size = {12, 9}, .elevation = 55};
  for (const PageRequest& request :
       LayOutSet(seeds, {.scene = scene, .puzzles = PuzzleView::kBoth}))
    EXPECT_EQ(request.scene, scene);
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
      LayOutSet({"abc", "Maze1234", "x y", "", "zz"}, {.answers = true, .labels = false});
  HoldBack hold(0, 2);
  std::vector<std::size_t> taken;
  std::vector<std::vector<std::uint8_t>> streams;
  DrawSet(
      requests, 3, [&](std::size_t index, DrawnPage&) { hold.Finish(index); },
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
    EXPECT_EQ(streams[k], DrawBookPage(requests[k]).pcl) << "page " << k;
  }
}

TEST(DrawSet, AFailureEndsTheSetAfterThePagesBeforeIt) {
  const std::vector<PageRequest> requests =
      LayOutSet({"a", "b", "c", "d", "e", "f"}, {.labels = false});
  std::vector<std::size_t> taken;
  const auto fail_at_three = [](std::size_t index, DrawnPage&) {
    if (index == 3) throw std::runtime_error("page 4 failed");
  };
  EXPECT_THROW(DrawSet(requests, 4, fail_at_three,
                       [&](std::size_t index, DrawnPage&) { taken.push_back(index); }),
               std::runtime_error);
  EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace
}  // namespace tamblo
