// The scene constants of a run as plain values, for the tests of the
// geometry that take them without the program around it.
#pragma once

#include "common/real48.h"
#include "scene/scene_records.h"

namespace tamblo::testing {

inline SceneParams FixedSceneParams() {
  SceneParams params;
  params.XStart = 1.0_r48;
  params.XEnd = 101.0_r48;
  params.YStart = 1.0_r48;
  params.YEnd = 133.0_r48;
  params.XSamples = 102;
  params.YSamples = 134;
  params.Azimuth = 20.0_r48;
  params.Elevation = 30.0_r48;
  params.PageMaxX = 3295;
  params.PageMaxY = 2549;
  return params;
}

}  // namespace tamblo::testing
