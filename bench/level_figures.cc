// tamblo_level_figures: the figures of difficulty of each level's mazes
// (sheet/maze_figures.h), for the README's table and for checking that the
// difficulty score ranks the levels in order.
//
//   tamblo_level_figures [SEEDS]
//
// For every level it measures SEEDS mazes (default 200) of seeds drawn
// from the seed alphabet by a std::mt19937 of fixed start, so the figures
// repeat everywhere, and prints the least, the median and the greatest of
// each figure and of the score, the time a maze takes, and whether every
// maze of a level scores below every maze of the next.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "maze/random_generator.h"
#include "page/seed_text.h"
#include "sheet/maze_figures.h"
#include "sheet/maze_level.h"

namespace tamblo {
namespace {

std::string DrawSeed(std::mt19937& draw) {
  std::string seed;
  while (seed.size() < static_cast<std::size_t>(kSeedLength)) {
    seed += kSeedAlphabet[draw() % kSeedAlphabet.size()];
  }
  return seed;
}

struct Spread {
  int least;
  int median;
  int most;
};

Spread SpreadOf(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

void PrintSpread(const char* name, const std::vector<int>& values) {
  const Spread spread = SpreadOf(values);
  std::printf("  %-15s %5d  %6d  %5d\n", name, spread.least, spread.median, spread.most);
}

}  // namespace
}  // namespace tamblo

int main(int argc, char** argv) {
  using namespace tamblo;
  const int seeds = argc > 1 ? std::atoi(argv[1]) : 200;
  if (argc > 2 || seeds < 1) {
    std::fprintf(stderr, "usage: %s [SEEDS]\n", argv[0]);
    return 2;
  }
  std::mt19937 draw(27);
  bool in_order = true;
  int below = -1;  // the greatest score of the level before
  for (const MazeLevel& level : MazeLevels()) {
    std::vector<int> cells, turns, dead_ends, hidden, scores;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < seeds; ++n) {
      const MazeFigures figures = FiguresOf(DrawSeed(draw), level.scene);
      cells.push_back(figures.solution_cells);
      turns.push_back(figures.turns);
      dead_ends.push_back(figures.dead_ends);
      hidden.push_back(figures.hidden_percent);
      scores.push_back(DifficultyScore(figures));
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("%.*s (%d x %d, %d degrees), %d mazes, %.2f ms a maze\n",
                static_cast<int>(level.name.size()), level.name.data(), level.scene.size.columns,
                level.scene.size.rows, level.scene.elevation, seeds, took.count() / seeds);
    std::printf("  %-15s %5s  %6s  %5s\n", "", "least", "median", "most");
    PrintSpread("solution cells", cells);
    PrintSpread("turns", turns);
    PrintSpread("dead ends", dead_ends);
    PrintSpread("hidden %", hidden);
    PrintSpread("score", scores);
    const Spread score = SpreadOf(scores);
    in_order = in_order && score.least > below;
    below = score.most;
  }
  std::printf("every level's mazes score below every maze of the next: %s\n",
              in_order ? "yes" : "no");
  return in_order ? 0 : 1;
}
