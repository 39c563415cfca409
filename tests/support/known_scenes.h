// Pages of other sizes and elevations than the program's, held to the
// size and SHA-256 their bytes had when their pictures were checked by eye:
// the smallest size, the largest, and a steeper view of the program's maze,
// each as the pipeline draws it without labels. The program's own scene is
// held by the known-good table (known_good.h).
#pragma once

#include <cstdint>
#include <string>

#include "page/page_scene.h"

namespace tamblo::testing {

struct KnownScene {
  std::string seed;
  SceneChoice scene;
  std::string option;  // the same for tamblo-book: --size=... or --elevation=...
  std::uint64_t size;
  std::string sha256;
};

inline const KnownScene kKnownScenes[] = {
    {"abc",
     {.size = kSmallestMazeSize},
     "--size=4x3",
     380679,
     "e08c1e9bf75bf641a4a8e2d456ff93bbacf222f9dc4a1bbd38cd89d3a5d53b51"},
    {"abc",
     {.size = kLargestMazeSize},
     "--size=64x48",
     305086,
     "234e9a68480f1e1c5aa773451e5d36f0f5c25aa7799f695eacdbb8dd7327e873"},
    {"abc",
     {.elevation = 60},
     "--elevation=60",
     575307,
     "9ae7ca4bdf21e1e446fdbf00dead5637aab36e2de438cf8b1091a7aa04e23fb3"},
};

}  // namespace tamblo::testing
