// The program's run from the seed to the closed page, taken apart so that it
// can be measured: the maze, then everything after it with the vertex records
// in a store the caller hands in.
//
// DrawPage makes the same calls in the same order as the driver's DrawMaze,
// so a page drawn here is the program's page byte for byte; the only things
// the caller chooses are the store (the real scratch file or records in
// memory), the lattice and the name of the output file. Comparing two runs
// that differ in the store alone shows what the file costs.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/record_file.h"
#include "common/scene_records.h"
#include "maze/maze_carving.h"

namespace tamblo::bench {

// The lattice the program samples, and the finer ones used to see how the
// work grows with it: about two and four times as many points over the same
// surface.
struct Lattice {
  std::int16_t XSamples;
  std::int16_t YSamples;
};
inline constexpr Lattice kProgramLattice = {102, 134};
inline constexpr Lattice kDoubleLattice = {144, 190};
inline constexpr Lattice kQuadrupleLattice = {204, 268};

// The lattice for a scale factor of 1, 2 or 4.
Lattice LatticeForScale(int scale);

inline std::int64_t PointsOf(Lattice lattice) {
  return std::int64_t{lattice.XSamples} * lattice.YSamples;
}

// The maze the program carves for `seed`.
MazeGrid MazeForSeed(std::string_view seed);

// The program's scene constants, with the lattice replaced by `lattice`.
SceneParams SceneFor(Lattice lattice);

// What a page cost in records and bytes.
struct PageCounts {
  std::int64_t records_read = 0;
  std::int64_t records_written = 0;
  std::int64_t bytes_written = 0;
};

// Builds the vertex file of `maze` in the empty `store`, paints the page band
// by band into the file `output_name` in the current directory and closes
// both; erasing a real scratch file is the caller's.
PageCounts DrawPage(const MazeGrid& maze, const SceneParams& params, RecordFile& store,
                    const char* output_name);

}  // namespace tamblo::bench
