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

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "common/real48.h"
#include "maze/maze_carving.h"
#include "scene/height_field.h"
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

// The lattice walk and RotateSample in one: visits every point of the
// lattice of `params` in WalkLattice's order with its view coordinates,
// visit(point), each coordinate the same Real48 that RotateSample gives.
//
// Of the eight products of a rotation, two depend on X alone (the same for
// a whole row of the lattice), two on Y alone (the same in every row) and
// two on the height alone, which is 0 or WallHeight; each product is
// rounded on its own, so it is the same value wherever it is computed. The
// walk computes the X products once a row, the Y products and Y's grid
// column once for each of the first kTabledColumns columns (a fixed table,
// the same size at any lattice; columns beyond it are worked out at every
// point), and the height products once; each point then takes two products
// and four sums. The coordinates still advance by repeated addition, the Y
// of the first row being the ones the table keeps.
//
// No product here can overflow, each having a factor no larger than 1 in
// magnitude; so the only failures a walk can meet are overflowing sums, and
// it meets the first of them at the same point as the walk with
// RotateSample.
class RotatedLattice {
 public:
  static constexpr int kTabledColumns = 512;

  RotatedLattice(const SceneParams& params, const MazeGrid& maze, const ViewRotation& rotation);

  template <typename Visit>
  void Walk(Visit&& visit);

 private:
  // The view coordinates of a point of the row whose X products are given.
  ViewPoint Rotate(Real48 x_cos, Real48 x_sin, Real48 y_sin, Real48 y_cos, int row,
                   int column) const;
  // The Y products and grid column of Y.
  void Column(Real48 Y, Real48& y_sin, Real48& y_cos, int& column) const;

  const SceneParams& params_;
  const MazeGrid& maze_;
  ViewRotation rotation_;
  Real48 wall_sin_;  // WallHeight x SinElevation
  Real48 wall_cos_;  // WallHeight x CosElevation
  std::array<Real48, kTabledColumns> y_sin_;
  std::array<Real48, kTabledColumns> y_cos_;
  std::array<std::int16_t, kTabledColumns> grid_column_;
};

template <typename Visit>
void RotatedLattice::Walk(Visit&& visit) {
  const std::int16_t XSamples = params_.XSamples;
  const std::int16_t YSamples = params_.YSamples;
  if (XSamples < 1 || YSamples < 1) return;
  const Real48 XStep = (params_.XEnd - params_.XStart) / Real48::FromInt(XSamples);
  const Real48 YStep = (params_.YEnd - params_.YStart) / Real48::FromInt(YSamples);
  const int tabled = std::min<int>(YSamples, kTabledColumns);
  // Y of the first column past the table, where every row carries on adding.
  Real48 Y_after_table;
  Real48 X = params_.XStart;
  for (int i = 1; i <= XSamples; ++i) {
    const Real48 x_cos = X * rotation_.CosAzimuth;
    const Real48 x_sin = X * rotation_.SinAzimuth;
    const int row = GridRowOf(maze_, X);
    int j = 1;
    if (i == 1) {
      Real48 Y = params_.YStart;
      for (; j <= tabled; ++j) {
        const auto at = static_cast<std::size_t>(j - 1);
        int column = kOffGrid;
        Column(Y, y_sin_[at], y_cos_[at], column);
        grid_column_[at] = static_cast<std::int16_t>(column);
        visit(Rotate(x_cos, x_sin, y_sin_[at], y_cos_[at], row, column));
        Y = Y + YStep;
      }
      Y_after_table = Y;
    } else {
      for (; j <= tabled; ++j) {
        const auto at = static_cast<std::size_t>(j - 1);
        visit(Rotate(x_cos, x_sin, y_sin_[at], y_cos_[at], row, grid_column_[at]));
      }
    }
    Real48 Y = Y_after_table;
    for (; j <= YSamples; ++j) {
      Real48 y_sin;
      Real48 y_cos;
      int column = kOffGrid;
      Column(Y, y_sin, y_cos, column);
      visit(Rotate(x_cos, x_sin, y_sin, y_cos, row, column));
      Y = Y + YStep;
    }
    X = X + XStep;
  }
}

inline ViewPoint RotatedLattice::Rotate(Real48 x_cos, Real48 x_sin, Real48 y_sin, Real48 y_cos,
                                        int row, int column) const {
  // RotatePoint's operations on the products computed ahead.
  const bool wall = row != kOffGrid && column != kOffGrid && maze_.IsWall(row, column);
  const Real48 h_sin = wall ? wall_sin_ : Real48();
  const Real48 h_cos = wall ? wall_cos_ : Real48();
  const Real48 Along = x_cos + y_sin;
  ViewPoint point;
  point.Across = y_cos - x_sin;
  point.Toward = Along * rotation_.CosElevation + h_sin;
  point.Up = h_cos - Along * rotation_.SinElevation;
  return point;
}

inline void RotatedLattice::Column(Real48 Y, Real48& y_sin, Real48& y_cos, int& column) const {
  y_sin = Y * rotation_.SinAzimuth;
  y_cos = Y * rotation_.CosAzimuth;
  column = GridColumnOf(maze_, Y);
}

// The extent of the surface turned by `rotation` over the whole lattice,
// starting from the first lattice point, which stands for the whole surface
// when a count is below 1.
ViewBounds ComputeViewBounds(const SceneParams& params, const MazeGrid& maze,
                             const ViewRotation& rotation);

}  // namespace tamblo
