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
#include "common/scene_records.h"
#include "raster/band_buffer.h"

namespace tamblo {

// One corner of a quad on the page.
struct QuadCorner {
  std::int16_t column;
  std::int16_t row;
};

// Four corners in ring order: the edges run 1-2, 2-3, 3-4 and 4-1 (elements
// 0-1, 1-2, 2-3 and 3-0), each from its first corner to its second.
using Quad = std::array<QuadCorner, 4>;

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

// How the projected picture lies on the page: the same scale on both axes,
// and the offsets that place it.
struct PageFit {
  Real48 PageScale;     // page dots per projected unit
  Real48 ColumnOffset;  // added to the scaled Across
  Real48 RowOffset;     // added to PageMaxY before the scaled Up is taken away
};

// Fits the bounds to the page: across the full width and centred vertically
// when the surface is wider than the page in proportion, across the full
// height and centred horizontally when it is taller, and unscaled from the
// middle of the page when the two are equal (a surface without extent too).
PageFit FitToPage(const ViewBounds& bounds, std::int16_t PageMaxX, std::int16_t PageMaxY);

// What mapping a projected point to its page dot needs, worked out once.
struct PageMapping {
  PageMapping(const PageFit& fit, const ViewBounds& bounds, std::int16_t PageMaxY);

  PageFit fit;
  Real48 AcrossMin;
  Real48 UpMin;
  Real48 row_base;  // RowOffset + PageMaxY, the row of UpMin
  // -PageScale: row_base - (ProjUp - UpMin) x PageScale is row_base +
  // (ProjUp - UpMin) x -PageScale, rounding being symmetric about zero.
  Real48 row_scale;
};

// The page dot of a projected point: Across to the right, Up toward row 0.
QuadCorner MapToPage(const PageMapping& mapping, Real48 ProjAcross, Real48 ProjUp);
// Its column alone, and its row alone.
std::int16_t ColumnOf(const PageMapping& mapping, Real48 ProjAcross);
std::int16_t RowOf(const PageMapping& mapping, Real48 ProjUp);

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
// from DrawFirst (NoRecord: nothing is drawn). Every quad is computed whole
// in every band; only the band's rows keep dots. Reads the file, which must
// hold the complete list, and never writes it; a list that leads outside the
// records or round a cycle ends the run (ListWalk).
void RenderBand(RecordFile& file, std::int32_t DrawFirst, const ViewBounds& bounds,
                const SceneParams& params, BandBuffer& band);

}  // namespace tamblo
