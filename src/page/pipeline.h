// The pipeline: one page drawn from its scene, the way every caller draws it.
//
// DrawPage builds the vertex file of the scene (page/page_scene.h) in the
// record store and paints the page band by band into the byte sink that the
// caller's PageEnds hands over, and lets the ends close both. The program
// hands in TAMBLO.TMP and TAMBLO.LST (page/file_page_ends.h); the book, the
// tests and the benchmark hand in records in memory and a MemorySink, and
// get the program's page byte for byte.
//
// The order of the run is fixed here and nowhere else:
//   1. the vertex file: ends.OpenStore(), then BuildVertexFile;
//   2. the band rows, the run's one large allocation;
//   3. the page: ends.OpenSink(), then PaintPage: the page set-up, the bands;
//   4. ends.Finish(); the band rows go last.
// A failure ends DrawPage at once with its RunError, without Finish: whatever
// the store and the sink hold stays as it is, and their owner decides.
#pragma once

#include <cstdint>

#include "common/byte_sink.h"
#include "common/paper.h"
#include "common/record_file.h"
#include "page/page_scene.h"
#include "pcl/pcl_writer.h"
#include "raster/band_buffer.h"
#include "scene/vertex_file.h"

namespace tamblo {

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

// Draws the page of `scene` into `ends`, in the order above, and returns the
// ends of the vertex list it was drawn from (both NoRecord when the view
// projects nothing). Every band gets the mesh, then `after_mesh` when there
// is one (the program's page has none).
ListEnds DrawPage(const PageScene& scene, PageEnds& ends, BandPass* after_mesh = nullptr);

// A page of PCL without a vertex file: the page set-up, then page rows
// 0..PageMaxY in bands of BandRows rows. For each band it sets the window,
// clears all BandRows rows (also in the last band, whose spare rows are
// never written out), has `painter` paint the band and writes the band's
// rows to `sink`.
void PaintPage(BandBuffer& band, std::int16_t PageMaxY, ByteSink& sink, BandPass& painter);

// Rows 0..last_row in bands of BandRows rows without a stream: for each band
// the window is set, all BandRows rows cleared and `painter` paints it,
// for a picture whose dots go elsewhere than a page's PCL.
void PaintBandsOnly(BandBuffer& band, std::int16_t last_row, BandPass& painter);

}  // namespace tamblo
