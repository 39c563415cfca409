// The quad renderer: paints the whole perspective mesh into the current band,
// far to near. It walks the vertex file's list from its farthest record and,
// for every vertex that is the first corner of a mesh quadrilateral, maps the
// quad's four corners to page dots, fills the quad white and outlines it
// black, so that a quad drawn later hides what lies behind it.
//
// Guarantees:
//   - The dots that change are exactly those that one PlotPixel call per dot
//     of the full-page drawing would change: the band only decides which of
//     them are kept, so every band receives its share of the same picture.
//   - The fill is integer arithmetic alone and follows the ring order of the
//     corners, so a quad's dots depend on nothing but its four corners.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "common/real48.h"
#include "common/record_file.h"
#include "raster/band_buffer.h"
#include "scene/scene_records.h"
#include "scene/scene_view.h"

namespace tamblo {

// Four corners on the page in ring order: the edges run 1-2, 2-3, 3-4 and 4-1 (elements
// 0-1, 1-2, 2-3 and 3-0), each from its first corner to its second.
using Quad = std::array<PageDot, 4>;

// Whitens the inside of the quad, row by row from its top row to its bottom
// row. An edge crosses row y when min(r1, r2) < y <= max(r1, r2), so the top
// row never receives fill and a flat quad none at all. The crossings of a row
// are paired in the order the ring meets them, first with second and third
// with fourth, and each pair whitens the dots from its smaller column to its
// larger one. A concave or self-crossing quad is therefore filled across its
// notch rather than around it.
void FillQuad(BandBuffer& band, const Quad& quad);

// Draws the quad's four edges black with DrawLine, each from its first corner.
void OutlineQuad(BandBuffer& band, const Quad& quad);

// The widest outline a picture may ask for, in dots.
inline constexpr int kMaxLineWeight = 4;

// A thick outline's square pen of `weight` dots a side, around the dot of
// the path it is centred on: from `before` dots left and above it to
// `after` dots right and below (before = (weight - 1) / 2, after =
// weight / 2, so an even weight leans right and down).
struct LinePen {
  int before = 0;
  int after = 0;
};
constexpr LinePen PenOfWeight(int weight) { return {(weight - 1) / 2, weight / 2}; }

// Draws the quad's four edges `weight` dots wide: the pen's square
// (PenOfWeight) at every dot DrawLine's path visits, each edge from its
// first corner. Weight 1 is OutlineQuad's drawing.
// REQUIRES: 1 <= weight <= kMaxLineWeight.
void OutlineQuadWide(BandBuffer& band, const Quad& quad, int weight);

// Which ProjUp values can reach a band. The row a point maps to never grows
// as its ProjUp grows: each rounded step of the mapping keeps the order of
// its operands, and so does the truncation. So every ProjUp from some value
// on maps above the band, and every one up to some value maps below it; a
// quad whose four corners all lie on one of those sides has no dot in the
// band, and the band need not map, fill or outline it.
class BandReach {
 public:
  BandReach(const PageMapping& mapping, const ViewBounds& bounds, std::int16_t BandStart,
            std::int16_t BandEnd);

  // True when all four corners map to rows above the band, or all below it.
  bool Misses(const std::array<Real48, 4>& ups) const;

 private:
  template <typename Test>
  static Real48 FirstWhere(Test holds, Real48 low, Real48 high);
  template <typename Test>
  static Real48 LastWhere(Test holds, Real48 low, Real48 high);

  std::optional<Real48> above_from_;  // this ProjUp and any greater: above the band
  std::optional<Real48> below_to_;    // this ProjUp and any smaller: below the band
};

// Whether vertex k is the first corner of a quad: it is not on the lattice's
// last Y sample nor on its last X sample.
bool StartsQuad(std::int32_t k, std::int16_t XSamples, std::int16_t YSamples);

// Paints the mesh of the vertex file into the current band, walking the list
// from DrawFirst (NoRecord: nothing is drawn) and mapping its corners to the
// page with `view`, the one the file was built with. Every quad is computed
// whole in every band; only the band's rows keep dots. Reads the file, which
// must hold the complete list, and never writes it; a list that leads
// outside the records or round a cycle ends the run (ListWalk).
void RenderBand(RecordFile& file, std::int32_t DrawFirst, const SceneView& view,
                const SceneParams& params, BandBuffer& band);

// The same mesh with its outlines `line_weight` dots wide (OutlineQuadWide):
// a quad whose corners all lie just beyond the band may reach into it with
// its pen, so the band's reach is widened by the pen. Weight 1 is
// RenderBand's drawing, by the same path.
// REQUIRES: 1 <= line_weight <= kMaxLineWeight.
void RenderBand(RecordFile& file, std::int32_t DrawFirst, const SceneView& view,
                const SceneParams& params, BandBuffer& band, int line_weight);

}  // namespace tamblo
