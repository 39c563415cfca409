/*
 * Builds requests for small sets of seeds and checks what each one carries over from the layout.
 * The first test uses two scenes, to show that sheets break where the maze changes and that each
 * gets its own scene's shape. The second numbers one set twice, with and without an answer key.
 */
#include "sheet/set_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/fixed_font.h"

namespace tamblo {
namespace {

const testing::FixedFont kFont;
constexpr SceneChoice kSmall = {.size = {8, 6}, .elevation = 45};

TEST(SetRequests, NumbersTheSeedsAndSharesEachSheetsShapeBetweenItsScenes) {
  const std::vector<std::string> seeds = {"a", "b", "c", "d", "e"};
  const SceneChoice wide = {.size = {12, 4}, .elevation = 45};
  const std::vector<SeedMaze> mazes = {{kSmall, PuzzleView::kPlan},
                                       {kSmall, PuzzleView::kPlan},
                                       {kSmall, PuzzleView::kPlan},
                                       {wide, PuzzleView::kPlan},
                                       {wide, PuzzleView::kPlan}};
  const SetLayout layout = {
      .scene = kSmall, .puzzles = PuzzleView::kPlan, .answers = true, .answers_per_sheet = 4};
  const std::vector<PageRequest> requests = SetRequests(seeds, mazes, layout, SetLook{}, kFont);
  // Five puzzles, then the answers of each run of one maze on sheets of
  // their own.
  ASSERT_EQ(requests.size(), 7u);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(requests[k].kind, PageKind::kPlanPuzzle);
    EXPECT_EQ(requests[k].cells.front().number, static_cast<int>(k + 1));
    EXPECT_EQ(requests[k].cells.front().seed, seeds[k]);
    EXPECT_EQ(requests[k].scene, mazes[k].scene);
  }
  // Each sheet has room for four, but the scene changes after the third seed, so the five answers
  // split into 3 and 2.
  EXPECT_EQ(requests[5].cells.size(), 3u);
  EXPECT_EQ(requests[6].cells.size(), 2u);
  // Numbers run through the whole set: the second sheet starts at seed index 3, which is number 4.
  EXPECT_EQ(requests[6].cells.front().number, 4);
  // Each sheet's shape is its own scene's, as it would work it out alone.
  for (const std::size_t k : {std::size_t{5}, std::size_t{6}}) {
    PageRequest alone = requests[k];
    alone.shape = {};
    EXPECT_EQ(requests[k].shape, AnswerShape(alone, kFont)) << k;
  }
  // Grids of 8 by 6 and 12 by 4 differ in proportions, so a shape reused for the wrong scene would
  // show here.
  EXPECT_NE(requests[5].shape, requests[6].shape);
}

TEST(SetRequests, AKeyTakesTheAnswersAndEachDocumentCountsItsOwnPages) {
  const std::vector<std::string> seeds = {"a", "b", "c"};
  const SetLayout layout = {
      .scene = kSmall, .puzzles = PuzzleView::kPerspective, .answers = true, .plans = true};
  std::vector<PageRequest> requests =
      SetRequests(seeds, std::vector<SeedMaze>(3, {kSmall, PuzzleView::kPerspective}), layout,
                  SetLook{}, kFont);
  // Three seeds with three kinds of page each; a perspective puzzle's answer does not include the
  // plan, so `plans` adds one.
  ASSERT_EQ(requests.size(), 9u);  // puzzles, answers, plans
  for (const PageRequest& request : requests) {
    EXPECT_FALSE(GoesToTheKey(request, false));
    // Plans with their solutions go to the key along with the answers.
    EXPECT_EQ(GoesToTheKey(request, true), request.kind != PageKind::kPuzzle);
  }
  NumberEachDocument(requests, true);
  // One counter for each document, stepped in the order of the requests, gives the page number
  // expected next.
  int puzzle = 0;
  int key = 0;
  for (const PageRequest& request : requests) {
    const bool in_key = GoesToTheKey(request, true);
    EXPECT_EQ(request.page_number, in_key ? ++key : ++puzzle);
    // The key holds three answers and three plans, the other document three puzzles.
    EXPECT_EQ(request.pages, in_key ? 6 : 3);
  }
  // Numbering again overwrites the earlier numbers and totals, so the same requests now count from
  // 1 to 9.
  NumberEachDocument(requests, false);
  for (std::size_t k = 0; k < requests.size(); ++k) {
    EXPECT_EQ(requests[k].page_number, static_cast<int>(k + 1));
    EXPECT_EQ(requests[k].pages, 9);
  }
}

}  // namespace
}  // namespace tamblo
