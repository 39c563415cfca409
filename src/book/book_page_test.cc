#include "book/book_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "book/answer_line.h"
#include "book/solution.h"
#include "driver/pipeline.h"
#include "support/test_support.h"
#include "viewer/pcl_reader.h"

namespace tamblo {
namespace {

// The SHA-256 of TAMBLO.LST as the program writes it for three seeds.
constexpr const char* kPageAbc = "c641e26ff1da7443ab64e563fffacc615ba3e16dbef8eeea58ccb2b9e9b3399b";
constexpr const char* kPageEmptySeed =
    "74d6671b5ddd026bc001ee199217b63f782dc75ef15f9040ea7c28e213a56b91";
constexpr const char* kPageMaze1234 =
    "72f1fae1f0953b4ac30a3452ef5af164ffe9427b2e93a1cbf25fecdf838e84d4";

std::string Sha256Of(const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("book_page_test." + std::to_string(::getpid()));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const std::string digest = testing::Sha256OfFile(path);
  std::filesystem::remove(path);
  return digest;
}

DrawnPage Draw(PageKind kind, const std::string& seed, bool label) {
  return DrawBookPage({.kind = kind, .number = 3, .seed = seed, .label = label, .bitmap = true});
}

bool InLabelBox(std::int32_t y) { return y >= kLabelTop && y < kLabelTop + kLabelRows; }

TEST(BookPage, PuzzleWithoutLabelIsTheProgramsPage) {
  struct Case {
    const char* seed;
    const char* sha256;
  };
  for (const Case c :
       {Case{"abc", kPageAbc}, Case{"", kPageEmptySeed}, Case{"Maze1234", kPageMaze1234}}) {
    SCOPED_TRACE(c.seed);
    const DrawnPage page = Draw(PageKind::kPuzzle, c.seed, false);
    EXPECT_EQ(Sha256Of(page.pcl), c.sha256);
    // The dots kept beside the stream are the stream's own.
    EXPECT_TRUE(ReadPclPage(page.pcl).page == *page.dots);
  }
}

TEST(BookPage, LabelChangesOnlyTheLabelBox) {
  const DrawnPage bare = Draw(PageKind::kPuzzle, "abc", false);
  const DrawnPage labelled = Draw(PageKind::kPuzzle, "abc", true);
  EXPECT_EQ(labelled.title, "Maze 3 \u00B7 seed \"abc\"");
  std::int64_t label_dots = 0;
  for (std::int32_t y = 0; y < kPageHeight; ++y) {
    for (std::int32_t x = 0; x < kPageWidth; ++x) {
      if (InLabelBox(y)) {
        EXPECT_FALSE(bare.dots->IsBlack(x, y));  // the picture leaves the margin blank
        label_dots += labelled.dots->IsBlack(x, y) ? 1 : 0;
      } else if (bare.dots->IsBlack(x, y) != labelled.dots->IsBlack(x, y)) {
        ADD_FAILURE() << "dot " << x << ", " << y << " changed outside the label";
        return;
      }
    }
  }
  EXPECT_GT(label_dots, 2000);
}

// The distance from dot (x, y) to the segment from a to b.
double DistanceToSegment(double x, double y, QuadCorner a, QuadCorner b) {
  const double dx = b.column - a.column;
  const double dy = b.row - a.row;
  const double length = dx * dx + dy * dy;
  double t = length == 0 ? 0 : ((x - a.column) * dx + (y - a.row) * dy) / length;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (a.column + t * dx), y - (a.row + t * dy));
}

TEST(BookPage, AnswerDiffersFromPuzzleOnlyUnderTheLinesBrush) {
  for (const char* seed : {"abc", "Maze1234"}) {
    SCOPED_TRACE(seed);
    const DrawnPage puzzle = Draw(PageKind::kPuzzle, seed, false);
    const DrawnPage answer = Draw(PageKind::kAnswer, seed, false);
    const PageScene scene = SceneOf(seed);
    const std::vector<QuadCorner> line =
        ProjectAnswerLine(scene.params, scene.bounds, Solve(scene.maze));
    // The white margin's brush reaches sqrt(r (r + 1)) dots from its
    // centre, which keeps within a dot of the exact line.
    const int r = (kAnswerMarginDiameter - 1) / 2;
    const double reach = std::sqrt(r * (r + 1)) + 1.0;
    std::int64_t blackened = 0;
    std::int64_t far = 0;
    for (std::int32_t y = 0; y < kPageHeight; ++y) {
      if (std::ranges::equal(puzzle.dots->RowAt(y), answer.dots->RowAt(y))) continue;
      for (std::int32_t x = 0; x < kPageWidth; ++x) {
        if (puzzle.dots->IsBlack(x, y) == answer.dots->IsBlack(x, y)) continue;
        blackened += answer.dots->IsBlack(x, y) ? 1 : 0;
        double nearest = 1e9;
        for (std::size_t k = 1; k < line.size(); ++k)
          nearest = std::min(nearest, DistanceToSegment(x, y, line[k - 1], line[k]));
        far += nearest > reach ? 1 : 0;
      }
    }
    EXPECT_EQ(far, 0);
    // About 7 dots across the whole length of the line.
    EXPECT_GT(blackened, 5000);
  }
}

TEST(BookPage, PlanHasTheLabelOfItsKind) {
  const DrawnPage plan = DrawBookPage({.kind = PageKind::kPlan, .number = 12, .seed = "a b\xE9"});
  EXPECT_EQ(plan.title, "Plan 12 \u00B7 seed \"a b\\xE9\"");
  EXPECT_EQ(plan.dots, nullptr);
  EXPECT_GT(ReadPclPage(plan.pcl).raster_rows, 2000);
}

}  // namespace
}  // namespace tamblo
