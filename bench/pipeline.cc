#include "bench/pipeline.h"

namespace tamblo::bench {

Lattice LatticeForScale(int scale) {
  switch (scale) {
    case 2:
      return kDoubleLattice;
    case 4:
      return kQuadrupleLattice;
    case 8:
      return kEightfoldLattice;
    case 16:
      return kSixteenfoldLattice;
    default:
      return kProgramLattice;
  }
}

SceneParams SceneFor(Lattice lattice) {
  SceneParams params = ProgramSceneParams();
  params.XSamples = lattice.XSamples;
  params.YSamples = lattice.YSamples;
  return params;
}

PageCounts CountsOf(const FilePageEnds& ends) {
  return {.records_read = ends.scratch().records_read(),
          .records_written = ends.scratch().records_written(),
          .bytes_written = ends.output().bytes_written()};
}

PageCounts CountsOf(const MemoryPageEnds& ends) {
  return {.records_read = ends.store().records_read(),
          .records_written = ends.store().records_written(),
          .bytes_written = static_cast<std::int64_t>(ends.sink().bytes().size())};
}

}  // namespace tamblo::bench
