// What the benchmark tools share: the lattices they draw the program's page
// at, and the counts of a page drawn through the program's pipeline
// (page/pipeline.h) with either of its ends.
#pragma once

#include <cstdint>

#include "page/file_page_ends.h"
#include "page/pipeline.h"
#include "scene/scene_records.h"

namespace tamblo::bench {

// The lattice the program samples, and the finer ones used to see how the
// work grows with it: about two, four, eight and sixteen times as many
// points over the same surface.
struct Lattice {
  std::int16_t XSamples;
  std::int16_t YSamples;
};
inline constexpr Lattice kProgramLattice = {102, 134};
inline constexpr Lattice kDoubleLattice = {144, 190};
inline constexpr Lattice kQuadrupleLattice = {204, 268};
inline constexpr Lattice kEightfoldLattice = {288, 379};
inline constexpr Lattice kSixteenfoldLattice = {408, 536};

// The lattice for a scale factor of 1, 2, 4, 8 or 16.
Lattice LatticeForScale(int scale);

inline std::int64_t PointsOf(Lattice lattice) {
  return std::int64_t{lattice.XSamples} * lattice.YSamples;
}

// The program's scene constants, with the lattice replaced by `lattice`.
SceneParams SceneFor(Lattice lattice);

// What a page cost in records and bytes.
struct PageCounts {
  std::int64_t records_read = 0;
  std::int64_t records_written = 0;
  std::int64_t bytes_written = 0;
};

// The counts of the page the ends hold, once DrawPage has finished it.
PageCounts CountsOf(const FilePageEnds& ends);
PageCounts CountsOf(const MemoryPageEnds& ends);

}  // namespace tamblo::bench
