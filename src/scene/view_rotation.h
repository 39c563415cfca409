// The view: the sample lattice over the height field, the turn and tilt that
// take a lattice point into view coordinates, and the extent of the turned
// surface.
//
// View coordinates: Across runs to the right on the page, Up up the page and
// Toward out of the page, toward the viewer. The surface is turned by the
// azimuth about the vertical and tilted by the elevation toward the viewer.
//
// Both passes over the lattice (the bounds here, the vertex file later) walk
// it with WalkLattice and turn its points with the one rotation of the scene
// (scene/scene_view.h), so that they see bit-identical coordinates for every
// point: every Real48 operation is done in one fixed order, and a coordinate
// advances by adding its step again and again, never by multiplying the step
// by an index.
#pragma once

#include <cstdint>

#include "common/real48.h"
#include "maze/maze_carving.h"
#include "scene/scene_records.h"

namespace tamblo {

struct ViewRotation {
  Real48 CosAzimuth;
  Real48 SinAzimuth;
  Real48 CosElevation;
  Real48 SinElevation;
};

struct ViewPoint {
  Real48 Across;
  Real48 Up;
  Real48 Toward;
};

// Pi / 180, as the arc tangent of 1 divided by 45.
Real48 RadiansPerDegree();

// The rotation for the two angles, given in degrees.
ViewRotation MakeViewRotation(Real48 Azimuth, Real48 Elevation);

// The view coordinates of the point (X, Y) raised to height h.
ViewPoint RotatePoint(const ViewRotation& rotation, Real48 X, Real48 Y, Real48 h);

// The view coordinates of lattice point (X, Y), raised to its height.
ViewPoint RotateSample(const ViewRotation& rotation, const MazeGrid& maze, Real48 X, Real48 Y);

// Visits the XSamples x YSamples lattice points of `params`, Y fastest:
// visit(X, Y) for X = XStart, XStart + XStep, ... and likewise Y, with
// XStep = (XEnd - XStart) / XSamples and YStep = (YEnd - YStart) / YSamples,
// so the last point lies one step short of (XEnd, YEnd). A count below 1 makes
// the walk empty; the steps are then never computed, so a count of 0 divides
// nothing by zero.
template <typename Visit>
void WalkLattice(const SceneParams& params, Visit&& visit) {
  const std::int16_t XSamples = params.XSamples;
  const std::int16_t YSamples = params.YSamples;
  if (XSamples < 1 || YSamples < 1) return;
  const Real48 XStep = (params.XEnd - params.XStart) / Real48::FromInt(XSamples);
  const Real48 YStep = (params.YEnd - params.YStart) / Real48::FromInt(YSamples);
  Real48 X = params.XStart;
  for (int i = 1; i <= XSamples; ++i) {
    Real48 Y = params.YStart;
    for (int j = 1; j <= YSamples; ++j) {
      visit(X, Y);
      Y = Y + YStep;
    }
    X = X + XStep;
  }
}

// The extent of the surface turned by `rotation` over the whole lattice,
// starting from the first lattice point, which stands for the whole surface
// when a count is below 1.
ViewBounds ComputeViewBounds(const SceneParams& params, const MazeGrid& maze,
                             const ViewRotation& rotation);

}  // namespace tamblo
