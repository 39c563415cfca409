#include "bench/pipeline.h"

#include "common/output_file.h"
#include "driver/driver.h"
#include "maze/random_generator.h"
#include "pcl/pcl_writer.h"
#include "raster/band_buffer.h"
#include "scene/vertex_file.h"
#include "scene/view_rotation.h"

namespace tamblo::bench {

Lattice LatticeForScale(int scale) {
  switch (scale) {
    case 2:
      return kDoubleLattice;
    case 4:
      return kQuadrupleLattice;
    default:
      return kProgramLattice;
  }
}

MazeGrid MazeForSeed(std::string_view seed) {
  GeneratorCells cells = SeedRandom(seed);
  const DirectionOrders orders = BuildDirectionOrders();
  return GenerateMaze(cells, orders);
}

SceneParams SceneFor(Lattice lattice) {
  SceneParams params;
  SetPageExtent(params);
  SetSceneConstants(params);
  params.XSamples = lattice.XSamples;
  params.YSamples = lattice.YSamples;
  return params;
}

PageCounts DrawPage(const MazeGrid& maze, const SceneParams& params, RecordFile& store,
                    const char* output_name) {
  const ViewBounds bounds = ComputeViewBounds(params, maze);
  std::int32_t DrawFirst = NoRecord;
  std::int32_t DrawLast = NoRecord;
  BuildVertexFile(params, maze, bounds, store, DrawFirst, DrawLast);

  BandBuffer band;
  OutputFile output(output_name, Unit::OutputFile);
  WritePageSetup(output);
  PaintPage(store, DrawFirst, bounds, params, band, output);
  output.Close();
  store.Close();
  return {.records_read = store.records_read(),
          .records_written = store.records_written(),
          .bytes_written = output.bytes_written()};
}

}  // namespace tamblo::bench
