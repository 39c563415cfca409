#include "sheet/picture_fit.h"

#include <algorithm>
#include <limits>

#include "scene/vertex_file.h"

namespace tamblo {
namespace {

// A page extent that FitToPage can take: a 16-bit page coordinate, and at
// least one dot. The product is clamped before it is truncated, so that no
// scale, however large or small, asks Trunc for what it cannot give.
std::int16_t PageExtentOf(Real48 dots) {
  constexpr std::int16_t kMost = std::numeric_limits<std::int16_t>::max();
  if (dots >= Real48::FromInt(kMost)) return kMost;
  if (dots < Real48::FromInt(1)) return 1;
  return static_cast<std::int16_t>(dots.Trunc());
}

}  // namespace

ProjectedExtent ProjectedExtent::Of(const ProjectedPoint& point) {
  return {.across_min = point.ProjAcross,
          .across_max = point.ProjAcross,
          .up_min = point.ProjUp,
          .up_max = point.ProjUp};
}

void ProjectedExtent::Take(const ProjectedPoint& point) {
  across_min = std::min(across_min, point.ProjAcross);
  across_max = std::max(across_max, point.ProjAcross);
  up_min = std::min(up_min, point.ProjUp);
  up_max = std::max(up_max, point.ProjUp);
}

ProjectedExtent ExtentOfVertexFile(RecordFile& store) {
  const auto point = [&store](std::int32_t number) {
    const VertexRecord::View record(store.ViewRecord(number).data(), VertexRecordSize);
    return ProjectedPoint{
        .Distance = Real48(), .ProjAcross = ProjAcrossOf(record), .ProjUp = ProjUpOf(record)};
  };
  ProjectedExtent extent = ProjectedExtent::Of(point(0));
  const auto records = static_cast<std::int32_t>(store.record_count());
  for (std::int32_t number = 1; number < records; ++number) extent.Take(point(number));
  return extent;
}

DotRect ExtentOnPage(const PageMapping& mapping, const ProjectedExtent& extent) {
  // Across runs to the right and Up toward row 0, each by a mapping that
  // never decreases.
  const std::int32_t left = mapping.ColumnOf(extent.across_min);
  const std::int32_t right = mapping.ColumnOf(extent.across_max);
  const std::int32_t top = mapping.RowOf(extent.up_max);
  const std::int32_t bottom = mapping.RowOf(extent.up_min);
  return {.left = left, .top = top, .width = right - left + 1, .height = bottom - top + 1};
}

PageScene FitSceneToRoom(const PageScene& scene, const ProjectedExtent& extent, DotSize room,
                         const PictureMargins& margins) {
  const ViewBounds& bounds = scene.view.bounds();
  const Real48 bounds_across = bounds.AcrossMax - bounds.AcrossMin;
  const Real48 bounds_up = bounds.UpMax - bounds.UpMin;
  const Real48 across = extent.across_max - extent.across_min;
  const Real48 up = extent.up_max - extent.up_min;
  // Two dots of the room go to the truncation of the extent's two ends.
  // A room that holds no more than the margins leaves the extent a dot.
  std::int32_t width = std::max(room.width - margins.left - margins.right - 2, 1);
  std::int32_t height = std::max(room.height - margins.top - margins.bottom - 2, 1);
  for (;;) {
    const Real48 scale = std::min(Real48::FromInt(width) / across, Real48::FromInt(height) / up);
    const std::int16_t PageMaxX = PageExtentOf(bounds_across * scale);
    std::int16_t PageMaxY = PageExtentOf(bounds_up * scale);
    // Equal products would draw the picture unscaled from the page's middle.
    if (bounds_across * Real48::FromInt(PageMaxY) == bounds_up * Real48::FromInt(PageMaxX) &&
        PageMaxY > 1) {
      --PageMaxY;
    }
    PageFit fit = FitToPage(bounds, PageMaxX, PageMaxY);
    const DotRect placed = ExtentOnPage(PageMapping(fit, bounds, PageMaxY), extent);
    fit = ShiftedFit(fit, placed.left - margins.left, placed.top - margins.top);

    PageScene fitted = scene;
    fitted.view = scene.view.WithPageFit(fit, PageMaxY);
    const DotRect drawn = ExtentOnPage(fitted.view.mapping(), extent);
    const DotSize page = {drawn.right() + 1 + margins.right, drawn.bottom() + 1 + margins.bottom};
    const bool fits =
        drawn.left >= 0 && drawn.top >= 0 && page.width <= room.width && page.height <= room.height;
    const bool least = width == 1 && height == 1;
    if (fits || least) {
      fitted.params.PageMaxX = static_cast<std::int16_t>(std::max(page.width, 1) - 1);
      fitted.params.PageMaxY = static_cast<std::int16_t>(std::max(page.height, 1) - 1);
      return fitted;
    }
    // A dot or two too many, from the truncations: try again a little
    // smaller, on the side that overflowed, down to the least extent.
    width = std::max(width - std::max(page.width - room.width, 1), 1);
    height = std::max(height - std::max(page.height - room.height, 1), 1);
  }
}

}  // namespace tamblo
