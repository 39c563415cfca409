// A bitmap's black dots as black boxes: the same dots as vectors, for a PDF
// that can fill a few rectangles in less room than it stores an image.
//
// Each row's black dots are cut into runs, and a run that the row below
// repeats exactly (the same first and last column) grows its box down a
// row; any other run starts a box of its own. The boxes never overlap, and
// together they cover exactly the black dots: filled, they print the bitmap
// dot for dot. A picture of solid walls and straight lines, such as a
// maze's plan, takes few boxes; a picture of scattered dots takes many, and
// is better kept an image.
#pragma once

#include <vector>

#include "raster/page_bitmap.h"

namespace tamblo {

// The boxes, in the order their last rows are found, top to bottom.
std::vector<DotBox> BoxesOfDots(const PageBitmap& dots);

}  // namespace tamblo
