// The scene's view, worked out once: the turn and tilt of the sample plane
// (scene/view_rotation.h), the extent of the turned surface, the eye in
// front of it, the projection toward the eye and the fit of the projected
// picture to the page.
//
// A SceneView is made once, when the scene is, and everything that puts a
// point of the scene on the page goes through it: the vertex file projects
// every lattice point with it, every band maps the projected corners of the
// mesh to page dots with it, and a mark laid over the finished picture (the
// book's answer line) takes both steps with it at once. So a mark lies where
// the mesh has the same point by construction: there is one rotation, one
// eye and one mapping, never a second copy worked out to agree.
//
// The projection: a point is taken centrally from the eye onto the plane
// Toward = TowardMax, the surface's nearest, and its distance from the eye is
// what the vertex file orders the points by. The fit: the projected bounds
// fill the page's width or its height, whichever they reach first in
// proportion, and are centred along the other. Every step is one fixed
// sequence of Real48 operations, the same for every caller.
#pragma once

#include <cstdint>

#include "common/real48.h"
#include "maze/maze_carving.h"
#include "scene/scene_records.h"
#include "scene/view_rotation.h"

namespace tamblo {

// A dot of the page: its column from the left, its row from the top. Either
// may lie off the page; whatever draws it keeps only the dots on the page.
struct PageDot {
  std::int16_t column;
  std::int16_t row;
};

// Where the eye stands, in view coordinates: on the Toward axis through the
// middle of the bounds, beyond the surface's nearest point by twice the larger
// of the Across and Up ranges.
struct EyePoint {
  Real48 AcrossMid;
  Real48 UpMid;
  Real48 EyeToward;
};
// EyeToward alone decides whether there is anything to project; the middle
// comes with it.
EyePoint PlaceEye(const ViewBounds& bounds);

// A point as the vertex file keeps it: its distance from the eye, and where
// the central projection from the eye puts it on the plane Toward = TowardMax.
struct ProjectedPoint {
  Real48 Distance;
  Real48 ProjAcross;
  Real48 ProjUp;
};
ProjectedPoint ProjectPoint(const ViewPoint& point, const EyePoint& eye, Real48 TowardMax);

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

// The same fit with the picture moved `columns` dots to the left and `rows`
// dots up: each offset less a whole number, one Real48 subtraction, so a
// picture laid out on a sheet keeps its scale to the last bit.
PageFit ShiftedFit(const PageFit& fit, std::int32_t columns, std::int32_t rows);

// A projected point's page dot, by the fit, with what every mapping needs
// worked out once. Across runs to the right, Up toward row 0. Each
// coordinate is one TruncOfScaled: (ProjAcross - AcrossMin) x PageScale +
// ColumnOffset, and (ProjUp - UpMin) x -PageScale + (RowOffset + PageMaxY),
// which is RowOffset + PageMaxY - (ProjUp - UpMin) x PageScale, rounding
// being symmetric about zero.
class PageMapping {
 public:
  PageMapping(const PageFit& page_fit, const ViewBounds& bounds, std::int16_t PageMaxY);

  const PageFit& fit() const noexcept { return fit_; }

  // A page coordinate is 16 bits wide; the fit keeps every corner of the
  // mesh on the page.
  std::int16_t ColumnOf(Real48 ProjAcross) const {
    return static_cast<std::int16_t>(
        TruncOfScaled(ProjAcross, AcrossMin_, fit_.PageScale, fit_.ColumnOffset));
  }
  std::int16_t RowOf(Real48 ProjUp) const {
    return static_cast<std::int16_t>(TruncOfScaled(ProjUp, UpMin_, row_scale_, row_base_));
  }
  PageDot MapToPage(Real48 ProjAcross, Real48 ProjUp) const {
    return {.column = ColumnOf(ProjAcross), .row = RowOf(ProjUp)};
  }

 private:
  PageFit fit_;
  Real48 AcrossMin_;
  Real48 UpMin_;
  Real48 row_base_;   // RowOffset + PageMaxY, the row of UpMin
  Real48 row_scale_;  // -PageScale
};

class SceneView {
 public:
  // The view of `maze` under `params`: the rotation of its two angles, the
  // bounds over its lattice, the eye they place and their fit to its page.
  SceneView(const SceneParams& params, const MazeGrid& maze);

  const ViewRotation& rotation() const noexcept { return rotation_; }
  const ViewBounds& bounds() const noexcept { return bounds_; }
  const EyePoint& eye() const noexcept { return eye_; }
  const PageMapping& mapping() const noexcept { return mapping_; }

  // The same view, its picture put on the page by `page_fit`, a fit made
  // for a page whose last row is `PageMaxY` (FitToPage, then ShiftedFit):
  // the rotation, the bounds and the eye stay, so the projected points do.
  SceneView WithPageFit(const PageFit& page_fit, std::int16_t PageMaxY) const;

  // Whether the eye stands apart from the surface. When it stands on the
  // surface's nearest plane (a surface without extent) nothing projects, and
  // the vertex file stays empty.
  bool Projects() const noexcept { return eye_.EyeToward != bounds_.TowardMax; }

  // The point (X, Y) of the sample plane raised to height h, turned and
  // projected. REQUIRES: Projects().
  ProjectedPoint Project(Real48 X, Real48 Y, Real48 h) const;
  // Its page dot: projected as the vertex file projects a lattice point,
  // then mapped as a band maps a corner of the mesh.
  PageDot PageDotOf(Real48 X, Real48 Y, Real48 h) const;

 private:
  ViewRotation rotation_;
  ViewBounds bounds_;
  EyePoint eye_;
  PageMapping mapping_;
};

}  // namespace tamblo
