// The records that the phases of a run hand on to each other: the fixed
// scene constants, and the extent of the turned and tilted surface.
#pragma once

#include <cstdint>

#include "common/real48.h"

namespace tamblo {

// The scene constants. X runs along the maze's rows and Y along its columns;
// the lattice has XSamples x YSamples points from (XStart, YStart), one step
// short of (XEnd, YEnd). The angles are in degrees.
struct SceneParams {
  Real48 XStart;
  Real48 XEnd;
  Real48 YStart;
  Real48 YEnd;
  std::int16_t XSamples = 0;
  std::int16_t YSamples = 0;
  Real48 Azimuth;
  Real48 Elevation;
  std::int16_t PageMaxX = 0;  // the page's last column
  std::int16_t PageMaxY = 0;  // the page's last row
};

// The extent of the rotated surface over all lattice points. There is no
// smallest Toward: nothing needs it.
struct ViewBounds {
  Real48 TowardMax;
  Real48 AcrossMin;
  Real48 AcrossMax;
  Real48 UpMin;
  Real48 UpMax;
};

}  // namespace tamblo
