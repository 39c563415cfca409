// The pipeline: one page drawn from a seed, the way every caller draws it.
//
// A page is made in two stages. SceneOf carves the maze of the seed, takes
// the scene constants and computes the view bounds: everything that needs no
// file. DrawPage then builds the vertex file in the record store and paints
// the page band by band into the byte sink that the caller's PageEnds hands
// over, and lets the ends close both. The program hands in TAMBLO.TMP and
// TAMBLO.LST (driver/driver.h); the tests and the benchmark hand in records
// in memory and a MemorySink, and get the program's page byte for byte.
//
// The order of the run is fixed here and nowhere else:
//   1. the vertex file: ends.OpenStore(), then BuildVertexFile;
//   2. the band rows, the run's one large allocation;
//   3. the page: ends.OpenSink(), the page set-up, then the bands;
//   4. ends.Finish(); the band rows go last.
// A failure ends DrawPage at once with its RunError, without Finish: whatever
// the store and the sink hold stays as it is, and their owner decides.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/byte_sink.h"
#include "common/record_file.h"
#include "common/scene_records.h"
#include "maze/maze_carving.h"
#include "raster/band_buffer.h"

namespace tamblo {

// The program's scene constants, every field set: the lattice over the whole
// maze, the view from 20 degrees round and 30 degrees up, the page extent.
SceneParams ProgramSceneParams();

// What a page is drawn from: the maze, the constants and the view bounds.
struct PageScene {
  MazeGrid maze;
  SceneParams params;
  ViewBounds bounds;
};

// The scene of `seed_text`, of which the first kSeedLength characters count
// (maze/random_generator.h), drawn with `params`.
PageScene SceneOf(std::string_view seed_text, const SceneParams& params = ProgramSceneParams());

// A drawing pass into the current band; it may change only the band's rows.
class BandPass {
 public:
  virtual ~BandPass() = default;
  virtual void Paint(BandBuffer& band) = 0;

 protected:
  BandPass() = default;
  BandPass(const BandPass&) = default;
  BandPass& operator=(const BandPass&) = default;
};

// The two ends of one page: the store of its vertex file and the sink of its
// bytes, each opened only when the run reaches it (the order above).
class PageEnds {
 public:
  virtual ~PageEnds() = default;
  // The empty record store for the vertex file, with VertexRecordSize records.
  virtual RecordFile& OpenStore() = 0;
  // Where the page's bytes go.
  virtual ByteSink& OpenSink() = 0;
  // After the last band: closes the sink, then closes (and erases) the store.
  virtual void Finish() = 0;

 protected:
  PageEnds() = default;
  PageEnds(const PageEnds&) = default;
  PageEnds& operator=(const PageEnds&) = default;
};

// Records in memory and a MemorySink: the page without a file. The store
// keeps its counts after Finish; the sink keeps the page.
class MemoryPageEnds final : public PageEnds {
 public:
  MemoryPageEnds();

  RecordFile& OpenStore() override { return store_; }
  ByteSink& OpenSink() override { return sink_; }
  void Finish() override { store_.Close(); }

  const RecordFile& store() const noexcept { return store_; }
  const MemorySink& sink() const noexcept { return sink_; }

 private:
  RecordFile store_;
  MemorySink sink_;
};

// The two ends of the vertex list a page was drawn from: DrawFirst, the
// farthest record, where every band's walk starts, and DrawLast, the nearest.
// Both are NoRecord when the eye cannot stand apart from the surface.
struct DrawnList {
  std::int32_t DrawFirst;
  std::int32_t DrawLast;
};

// Draws the page of `scene` into `ends`, in the order above. Every band gets
// the mesh, then `after_mesh` when there is one (the program's page has none).
DrawnList DrawPage(const PageScene& scene, PageEnds& ends, BandPass* after_mesh = nullptr);

// The band loop: page rows 0..PageMaxY in bands of BandRows rows. For each
// band it sets the window, clears all BandRows rows (also in the last band,
// whose spare rows are never written out), has `painter` paint the band and
// writes the band's rows to `sink`.
void PaintBands(BandBuffer& band, std::int16_t PageMaxY, ByteSink& sink, BandPass& painter);

}  // namespace tamblo
