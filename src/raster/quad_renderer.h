// The quad renderer: paints one quadrilateral of the mesh into the current
// band, first filled white and then outlined black, so that a quad drawn
// later hides what lies behind it.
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

}  // namespace tamblo
