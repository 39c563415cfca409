/*
 * Turns the extent of a rotated surface into an eye position, a central projection and a linear
 * mapping to page dots. PlaceEye and FitToPage each read only the bounds, so projecting and
 * placing on the page stay independent. SceneView chains them once at construction, and PageDotOf
 * then runs a point through rotation, projection and mapping in that order.
 */
#include "scene/scene_view.h"

namespace tamblo {

EyePoint PlaceEye(const ViewBounds& bounds) {
  const Real48 across_range = bounds.AcrossMax - bounds.AcrossMin;
  const Real48 up_range = bounds.UpMax - bounds.UpMin;
  // A tie takes the Up range, which is then the same value.
  const Real48 larger_range = across_range > up_range ? across_range : up_range;
  return {.AcrossMid = (bounds.AcrossMax + bounds.AcrossMin) / 2.0_r48,
          .UpMid = (bounds.UpMax + bounds.UpMin) / 2.0_r48,
          .EyeToward = larger_range * 2.0_r48 + bounds.TowardMax};
}

ProjectedPoint ProjectPoint(const ViewPoint& point, const EyePoint& eye, Real48 TowardMax) {
  const Real48 dT = point.Toward - eye.EyeToward;
  const Real48 dA = point.Across - eye.AcrossMid;
  const Real48 dU = point.Up - eye.UpMid;
  // The product comes first, then the division: the ratio of the two
  // distances is never rounded on its own.
  const Real48 screen_depth = eye.EyeToward - TowardMax;
  // For a point of the surface this is at least screen_depth, since Toward never exceeds
  // TowardMax, so offsets shrink or stay. It is zero for the nearest point when the eye stands on
  // that plane, hence the need for Projects() first.
  const Real48 point_depth = eye.EyeToward - point.Toward;
  ProjectedPoint projected;
  projected.Distance = Sqrt((dT * dT + dA * dA) + dU * dU);
  projected.ProjAcross = (dA * screen_depth) / point_depth + eye.AcrossMid;
  projected.ProjUp = (dU * screen_depth) / point_depth + eye.UpMid;
  return projected;
}

PageFit FitToPage(const ViewBounds& bounds, std::int16_t PageMaxX, std::int16_t PageMaxY) {
  const Real48 PX = Real48::FromInt(PageMaxX);
  const Real48 PY = Real48::FromInt(PageMaxY);
  const Real48 W = bounds.AcrossMax - bounds.AcrossMin;
  const Real48 H = bounds.UpMax - bounds.UpMin;
  // Comparing W / H with PX / PY by cross products needs no division, so a flat surface with W or
  // H zero gets through. Each branch below then divides only by the extent that proved larger,
  // which is not zero.
  const Real48 width_on_page = W * PY;
  const Real48 height_on_page = H * PX;
  if (width_on_page > height_on_page) {
    const Real48 scale = PX / W;
    // Negative, so the picture's lowest row rises from PageMaxY by half the height left over.
    return {.PageScale = scale, .ColumnOffset = Real48(), .RowOffset = -(PY - H * scale) / 2.0_r48};
  }
  if (width_on_page < height_on_page) {
    const Real48 scale = PY / H;
    return {.PageScale = scale, .ColumnOffset = (PX - W * scale) / 2.0_r48, .RowOffset = Real48()};
  }
  return {.PageScale = 1.0_r48, .ColumnOffset = PX / 2.0_r48, .RowOffset = -PY / 2.0_r48};
}

PageFit ShiftedFit(const PageFit& fit, std::int32_t columns, std::int32_t rows) {
  return {.PageScale = fit.PageScale,
          .ColumnOffset = fit.ColumnOffset - Real48::FromInt(columns),
          .RowOffset = fit.RowOffset - Real48::FromInt(rows)};
}

PageMapping::PageMapping(const PageFit& page_fit, const ViewBounds& bounds, std::int16_t PageMaxY)
    : fit_(page_fit),
      AcrossMin_(bounds.AcrossMin),
      UpMin_(bounds.UpMin),
      row_base_(page_fit.RowOffset + Real48::FromInt(PageMaxY)),
      row_scale_(-page_fit.PageScale) {}

// Members are initialised in the order the class declares them, and each reads the ones before it:
// bounds_ needs rotation_, eye_ needs bounds_. Keep that declaration order.
SceneView::SceneView(const SceneParams& params, const MazeGrid& maze)
    : rotation_(MakeViewRotation(params.Azimuth, params.Elevation)),
      bounds_(ComputeViewBounds(params, maze, rotation_)),
      eye_(PlaceEye(bounds_)),
      mapping_(FitToPage(bounds_, params.PageMaxX, params.PageMaxY), bounds_, params.PageMaxY) {}

SceneView SceneView::WithPageFit(const PageFit& page_fit, std::int16_t PageMaxY) const {
  SceneView placed = *this;
  placed.mapping_ = PageMapping(page_fit, bounds_, PageMaxY);
  return placed;
}

ProjectedPoint SceneView::Project(Real48 X, Real48 Y, Real48 h) const {
  return ProjectPoint(RotatePoint(rotation_, X, Y, h), eye_, bounds_.TowardMax);
}

PageDot SceneView::PageDotOf(Real48 X, Real48 Y, Real48 h) const {
  const ProjectedPoint projected = Project(X, Y, h);
  return mapping_.MapToPage(projected.ProjAcross, projected.ProjUp);
}

}  // namespace tamblo
