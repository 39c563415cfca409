// The quads of a scene's mesh as the renderer draws them, for the tests and
// tools that ask which of them cover a dot of the page: each quad in
// drawing order (farthest first), with its four page corners, the record
// (lattice point) of its first corner, and whether it belongs to a wall (a
// corner raised) or to the floor (all four at height 0).
//
// A quad covers the dots that FillQuad whitens and those that OutlineQuad
// blackens; QuadDots finds them by letting both draw the quad into bands
// of its own, so the answer is the renderer's own to the dot.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/record_file.h"
#include "page/page_scene.h"
#include "raster/band_buffer.h"
#include "raster/quad_renderer.h"
#include "raster/row_runs.h"
#include "scene/height_field.h"
#include "scene/vertex_file.h"
#include "scene/view_rotation.h"

namespace tamblo::testing {

struct MeshQuad {
  Quad corners;
  std::int32_t first;  // k: the corners are k, k + 1, k + YSamples + 1, k + YSamples
  bool raised;
};

inline std::vector<MeshQuad> MeshQuadsInDrawingOrder(const PageScene& scene) {
  RecordFile store = RecordFile::InMemory(VertexRecordSize);
  const ListEnds list = BuildVertexFile(scene.params, scene.maze, scene.view, store);
  std::vector<bool> raised;
  WalkLattice(scene.params, [&](Real48 X, Real48 Y) {
    raised.push_back(HeightAt(scene.maze, X, Y) != Real48());
  });
  const std::int16_t YSamples = scene.params.YSamples;
  const auto corner = [&](std::int32_t k) {
    const VertexRecord record = ReadVertex(store, k);
    return scene.view.mapping().MapToPage(record.ProjAcross, record.ProjUp);
  };
  std::vector<MeshQuad> quads;
  for (std::int32_t k = list.DrawFirst; k != NoRecord; k = ReadVertex(store, k).DrawNext) {
    if (!StartsQuad(k, scene.params.XSamples, YSamples)) continue;
    const std::int32_t ring[] = {k, k + 1, k + YSamples + 1, k + YSamples};
    MeshQuad quad{};
    quad.first = k;
    quad.raised = false;
    for (std::size_t c = 0; c < 4; ++c) {
      quad.corners[c] = corner(ring[c]);
      quad.raised = quad.raised || raised[static_cast<std::size_t>(ring[c])];
    }
    quads.push_back(quad);
  }
  return quads;
}

// The dots a quad covers, found by drawing it.
class QuadDots {
 public:
  // Calls covered(x, y) for every page dot the quad covers.
  template <typename Covered>
  void ForEach(const Quad& quad, Covered covered) {
    std::int32_t left = kLastPageColumn;
    std::int32_t right = 0;
    std::int32_t top = 32767;
    std::int32_t bottom = -32768;
    for (const PageDot corner : quad) {
      left = std::min<std::int32_t>(left, corner.column);
      right = std::max<std::int32_t>(right, corner.column);
      top = std::min<std::int32_t>(top, corner.row);
      bottom = std::max<std::int32_t>(bottom, corner.row);
    }
    left = std::max(left, 0);
    right = std::min<std::int32_t>(right, kLastPageColumn);
    top = std::max(top, 0);
    bottom = std::min<std::int32_t>(bottom, kPageLastRow);
    // A quad is far smaller than a band: its rows fit one.
    for (BandBuffer* band : {&fill_, &outline_}) {
      band->SetBand(static_cast<std::int16_t>(top), static_cast<std::int16_t>(bottom));
    }
    for (std::int32_t y = top; y <= bottom; ++y) {
      PaintRunInRow(fill_.RowOfPage(y), left, right, 0xFF);
      WhitenRunInRow(outline_.RowOfPage(y), left, right);
    }
    // The fill whitens what it covers in a black band, the outline blackens
    // what it covers in a white one.
    FillQuad(fill_, quad);
    OutlineQuad(outline_, quad);
    for (std::int32_t y = top; y <= bottom; ++y) {
      for (std::int32_t x = left; x <= right; ++x) {
        if (!IsBlack(fill_, x, y) || IsBlack(outline_, x, y)) covered(x, y);
      }
    }
  }

 private:
  static constexpr std::int32_t kPageLastRow = 2549;

  static bool IsBlack(const BandBuffer& band, std::int32_t x, std::int32_t y) {
    return (band.RowOfPage(y)[static_cast<std::size_t>(x >> 3)] &
            SetMask[static_cast<std::size_t>(x & 7)]) != 0;
  }

  BandBuffer fill_;
  BandBuffer outline_;
};

}  // namespace tamblo::testing
