#include "scene/view_rotation.h"

#include "scene/height_field.h"

namespace tamblo {

Real48 RadiansPerDegree() { return ArcTan(1.0_r48) / 45.0_r48; }

ViewRotation MakeViewRotation(Real48 Azimuth, Real48 Elevation) {
  const Real48 radians_per_degree = RadiansPerDegree();
  const Real48 elevation = Elevation * radians_per_degree;
  const Real48 azimuth = Azimuth * radians_per_degree;
  return {.CosAzimuth = Cos(azimuth),
          .SinAzimuth = Sin(azimuth),
          .CosElevation = Cos(elevation),
          .SinElevation = Sin(elevation)};
}

ViewPoint RotatePoint(const ViewRotation& rotation, Real48 X, Real48 Y, Real48 h) {
  // Along is rounded to a Real48 before the tilt uses it, like every other
  // intermediate: each line is two products and one sum.
  const Real48 Along = X * rotation.CosAzimuth + Y * rotation.SinAzimuth;
  ViewPoint point;
  point.Across = Y * rotation.CosAzimuth - X * rotation.SinAzimuth;
  point.Toward = Along * rotation.CosElevation + h * rotation.SinElevation;
  point.Up = h * rotation.CosElevation - Along * rotation.SinElevation;
  return point;
}

ViewPoint RotateSample(const ViewRotation& rotation, const MazeGrid& maze, Real48 X, Real48 Y) {
  return RotatePoint(rotation, X, Y, HeightAt(maze, X, Y));
}

RotatedLattice::RotatedLattice(const SceneParams& params, const MazeGrid& maze,
                               const ViewRotation& rotation)
    : params_(params),
      maze_(maze),
      rotation_(rotation),
      wall_sin_(WallHeight * rotation.SinElevation),
      wall_cos_(WallHeight * rotation.CosElevation),
      y_sin_{},
      y_cos_{},
      grid_column_{} {}

ViewBounds ComputeViewBounds(const SceneParams& params, const MazeGrid& maze,
                             const ViewRotation& rotation) {
  const ViewPoint first = RotateSample(rotation, maze, params.XStart, params.YStart);
  ViewBounds bounds{.TowardMax = first.Toward,
                    .AcrossMin = first.Across,
                    .AcrossMax = first.Across,
                    .UpMin = first.Up,
                    .UpMax = first.Up};
  // Strict tests: an equal value leaves the bound where it is. The walk visits
  // the first point again, to the same effect.
  RotatedLattice(params, maze, rotation).Walk([&](const ViewPoint& point) {
    if (point.Toward > bounds.TowardMax) bounds.TowardMax = point.Toward;
    if (point.Across < bounds.AcrossMin) bounds.AcrossMin = point.Across;
    if (point.Across > bounds.AcrossMax) bounds.AcrossMax = point.Across;
    if (point.Up < bounds.UpMin) bounds.UpMin = point.Up;
    if (point.Up > bounds.UpMax) bounds.UpMax = point.Up;
  });
  return bounds;
}

}  // namespace tamblo
