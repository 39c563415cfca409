// A perspective picture fitted to a box on the sheet: the scene refitted so
// that its picture is as large as the box allows, drawn for that box, never
// scaled afterwards.
//
// The scene's own fit (FitToPage, scene/scene_view.h) fills the page with
// the bounds of the turned surface; the projected picture covers less of
// them, since the far side shrinks toward the eye (on the program's page the
// mesh spans columns 183 to 2956 of 3296, rows 733 to 2014 of 2550). A page
// laid out for its paper goes by what is drawn instead: the projected
// extent of the mesh's points and of whatever is drawn over them (the
// answer line's points). FitSceneToRoom chooses the page extent for which
// FitToPage makes that extent as large as the room allows within margins of
// dots around it (room for what is drawn beside the picture, such as Start
// and Finish), then shifts the fit by whole dots (ShiftedFit) so that the
// extent starts its left and top margins in from the page's top left
// corner, and gives the scene a page just as large as the extent and its
// margins.
// Every pass drawn through the refitted scene's view lands where the
// scene's fit for that page extent would put it, moved by whole dots.
//
// Every step that decides a dot is Real48 arithmetic; the page extent is
// the truncation of a Real48 product.
#pragma once

#include <cstdint>

#include "common/paper.h"
#include "common/real48.h"
#include "common/record_file.h"
#include "page/page_scene.h"
#include "scene/scene_view.h"
#include "sheet/sheet_layout.h"

namespace tamblo {

// The part of the projection plane a picture's points cover.
struct ProjectedExtent {
  Real48 across_min;
  Real48 across_max;
  Real48 up_min;
  Real48 up_max;

  // The extent of the one point.
  static ProjectedExtent Of(const ProjectedPoint& point);
  // Grows to hold `point`.
  void Take(const ProjectedPoint& point);
};

// The extent of every point of the vertex file `store` holds.
// REQUIRES: the store holds at least one record.
ProjectedExtent ExtentOfVertexFile(RecordFile& store);

// The page dots `mapping` gives the extent: its corners' columns and rows.
DotRect ExtentOnPage(const PageMapping& mapping, const ProjectedExtent& extent);

// Dots kept clear around a picture's extent, on each side.
struct PictureMargins {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// `scene` refitted for a page of at most `room` dots on which `extent`,
// mapped by the refitted view, lies `margins.left` dots in from the left and
// `margins.top` from the top: the page extent (PageMaxX, PageMaxY) is the
// extent's last column and row plus the right and bottom margins. The
// extent fills the room's width or its height, less the margins and a dot
// or two of truncation, whichever it reaches first. A room that holds no
// more than the margins and a few dots gives the extent its least size, a
// dot or so, on a page that may then be larger than the room.
// REQUIRES: the extent has width and height.
PageScene FitSceneToRoom(const PageScene& scene, const ProjectedExtent& extent, DotSize room,
                         const PictureMargins& margins);

}  // namespace tamblo
