#include "page/pipeline.h"

#include <algorithm>

#include "pcl/pcl_writer.h"
#include "raster/quad_renderer.h"

namespace tamblo {
namespace {

// The whole mesh of the vertex file, then the caller's pass, if any.
class MeshPass final : public BandPass {
 public:
  MeshPass(RecordFile& store, std::int32_t DrawFirst, const PageScene& scene, BandPass* after)
      : store_(store), DrawFirst_(DrawFirst), scene_(scene), after_(after) {}

  void Paint(BandBuffer& band) override {
    RenderBand(store_, DrawFirst_, scene_.view, scene_.params, band);
    if (after_ != nullptr) after_->Paint(band);
  }

 private:
  RecordFile& store_;
  std::int32_t DrawFirst_;
  const PageScene& scene_;
  BandPass* after_;
};

// Paints each band, then writes its rows.
class WrittenPass final : public BandPass {
 public:
  WrittenPass(BandPass& painter, ByteSink& sink) : painter_(painter), sink_(sink) {}

  void Paint(BandBuffer& band) override {
    painter_.Paint(band);
    WriteBandRows(sink_, band);
  }

 private:
  BandPass& painter_;
  ByteSink& sink_;
};

// The spare rows of the last band are cleared too, and never written out.
void PaintBands(BandBuffer& band, std::int16_t last_row, ByteSink& sink, BandPass& painter) {
  WrittenPass written(painter, sink);
  PaintBandsOnly(band, last_row, written);
}

}  // namespace

MemoryPageEnds::MemoryPageEnds() : store_(RecordFile::InMemory(VertexRecordSize)) {}

ListEnds DrawPage(const PageScene& scene, PageEnds& ends, BandPass* after_mesh) {
  RecordFile& store = ends.OpenStore();
  const ListEnds list = BuildVertexFile(scene.params, scene.maze, scene.view, store);

  // The band rows are taken only now that the vertex file is complete, and
  // before the sink is opened: a run without the memory leaves an earlier
  // page untouched.
  BandBuffer band;
  ByteSink& sink = ends.OpenSink();
  MeshPass mesh(store, list.DrawFirst, scene, after_mesh);
  PaintPage(band, scene.params.PageMaxY, sink, mesh);
  ends.Finish();
  return list;
}

void PaintBandsOnly(BandBuffer& band, std::int16_t last_row, BandPass& painter) {
  for (std::int32_t BandStart = 0; BandStart <= last_row; BandStart += BandRows) {
    const std::int32_t BandEnd = std::min<std::int32_t>(BandStart + BandRows - 1, last_row);
    band.SetBand(static_cast<std::int16_t>(BandStart), static_cast<std::int16_t>(BandEnd));
    band.Clear();
    painter.Paint(band);
  }
}

void PaintPage(BandBuffer& band, std::int16_t PageMaxY, ByteSink& sink, BandPass& painter) {
  WritePageSetup(sink);
  PaintBands(band, PageMaxY, sink, painter);
}

}  // namespace tamblo
