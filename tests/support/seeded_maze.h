// The maze of a seed, carved as a run carves it, for the tests below the
// page library (which has SceneOf for the rest).
#pragma once

#include <string_view>

#include "maze/maze_carving.h"
#include "maze/random_generator.h"

namespace tamblo::testing {

inline MazeGrid MazeOf(std::string_view seed, MazeSize size = kProgramMazeSize) {
  GeneratorCells cells = SeedRandom(seed);
  return GenerateMaze(cells, BuildDirectionOrders(), size);
}

}  // namespace tamblo::testing
