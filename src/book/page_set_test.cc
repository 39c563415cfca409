#include "book/page_set.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

namespace tamblo {
namespace {

std::string Titles(const std::vector<PageRequest>& requests) {
  std::string titles;
  for (const PageRequest& request : requests) {
    titles.append(LabelText(request.kind, request.number, request.seed).substr(0, 1))
        .append(std::to_string(request.number))
        .append(request.seed)
        .append(" ");
  }
  return titles;
}

TEST(LayOutSet, OrdersPuzzlesFirstOrInterleaved) {
  const std::vector<std::string> seeds = {"a", "b"};
  EXPECT_EQ(Titles(LayOutSet(seeds, {.answers = true, .plans = true})), "M1a M2b A1a A2b P1a P2b ");
  EXPECT_EQ(Titles(LayOutSet(seeds, {.answers = true, .order = PageOrder::kInterleaved})),
            "M1a A1a M2b A2b ");
  EXPECT_EQ(Titles(LayOutSet(seeds, {})), "M1a M2b ");
}

TEST(DrawSet, HandsPagesOnInOrderWhateverFinishesFirst) {
  std::vector<std::string> seeds;
  for (char letter = 'a'; letter < 'm'; ++letter) seeds.emplace_back(3, letter);
  const std::vector<PageRequest> requests = LayOutSet(seeds, {.answers = true, .labels = false});
  std::vector<std::size_t> finished;
  std::mutex mutex;
  std::vector<std::string> titles;
  DrawSet(
      requests, 6,
      [&](std::size_t index, DrawnPage&) {
        const std::lock_guard lock(mutex);
        finished.push_back(index);
      },
      [&](std::size_t, DrawnPage& page) { titles.push_back(page.title); });
  ASSERT_EQ(titles.size(), requests.size());
  for (std::size_t k = 0; k < requests.size(); ++k) {
    EXPECT_EQ(titles[k], LabelText(requests[k].kind, requests[k].number, requests[k].seed));
  }
  EXPECT_EQ(finished.size(), requests.size());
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
