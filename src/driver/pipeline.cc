#include "driver/pipeline.h"

#include <algorithm>

#include "maze/random_generator.h"
#include "pcl/pcl_writer.h"
#include "raster/quad_renderer.h"
#include "scene/vertex_file.h"
#include "scene/view_rotation.h"

namespace tamblo {
namespace {

// The lattice ends follow from the grid's last row and column, 48 and 64:
// grid position n covers the two units from 2n + 2, and the lattice runs a
// unit beyond the last of them. One multiplication, then one addition.
Real48 LatticeEndFor(Real48 last_grid_position) {
  return 2.0_r48 * last_grid_position + 5.0_r48;
}

// The whole mesh of the vertex file, then the caller's pass, if any.
class MeshPass final : public BandPass {
 public:
  MeshPass(RecordFile& store, std::int32_t DrawFirst, const PageScene& scene, BandPass* after)
      : store_(store), DrawFirst_(DrawFirst), scene_(scene), after_(after) {}

  void Paint(BandBuffer& band) override {
    RenderBand(store_, DrawFirst_, scene_.bounds, scene_.params, band);
    if (after_ != nullptr) after_->Paint(band);
  }

 private:
  RecordFile& store_;
  std::int32_t DrawFirst_;
  const PageScene& scene_;
  BandPass* after_;
};

}  // namespace

SceneParams ProgramSceneParams() {
  return SceneParams{
      .XStart = 1.0_r48,
      .XEnd = LatticeEndFor(48.0_r48),
      .YStart = 1.0_r48,
      .YEnd = LatticeEndFor(64.0_r48),
      .XSamples = 102,
      .YSamples = 134,
      .Azimuth = 20.0_r48,
      .Elevation = 30.0_r48,
      .PageMaxX = 3295,
      .PageMaxY = 2549,
  };
}

PageScene SceneOf(std::string_view seed_text, const SceneParams& params) {
  GeneratorCells cells = SeedRandom(seed_text);
  const DirectionOrders orders = BuildDirectionOrders();
  PageScene scene{.maze = GenerateMaze(cells, orders), .params = params, .bounds = {}};
  scene.bounds = ComputeViewBounds(scene.params, scene.maze);
  return scene;
}

MemoryPageEnds::MemoryPageEnds() : store_(RecordFile::InMemory(VertexRecordSize)) {}

DrawnList DrawPage(const PageScene& scene, PageEnds& ends, BandPass* after_mesh) {
  RecordFile& store = ends.OpenStore();
  DrawnList list{.DrawFirst = NoRecord, .DrawLast = NoRecord};
  BuildVertexFile(scene.params, scene.maze, scene.bounds, store, list.DrawFirst, list.DrawLast);

  // The band rows are taken only now that the vertex file is complete, and
  // before the sink is opened: a run without the memory leaves an earlier
  // page untouched.
  BandBuffer band;
  ByteSink& sink = ends.OpenSink();
  WritePageSetup(sink);
  MeshPass mesh(store, list.DrawFirst, scene, after_mesh);
  PaintBands(band, scene.params.PageMaxY, sink, mesh);
  ends.Finish();
  return list;
}

void PaintBands(BandBuffer& band, std::int16_t PageMaxY, ByteSink& sink, BandPass& painter) {
  for (std::int32_t BandStart = 0; BandStart <= PageMaxY; BandStart += BandRows) {
    const std::int32_t BandEnd = std::min<std::int32_t>(BandStart + BandRows - 1, PageMaxY);
    band.SetBand(static_cast<std::int16_t>(BandStart), static_cast<std::int16_t>(BandEnd));
    band.Clear();
    painter.Paint(band);
    WriteBandRows(sink, band, band.BandStart(), band.BandEnd());
  }
}

}  // namespace tamblo
