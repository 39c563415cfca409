// Paper for a PDF: a page's size in PDF points of 1/72 inch, as cairo takes
// it, and the sheet a program page is laid on.
//
// Every paper the programs know, in both orientations and in dots as well,
// is in common/paper.h; letter in landscape, 11 x 8.5 in, is the sheet
// tamblo's page is made for. The page's dots keep their size on any sheet
// (300 dpi, page_bitmap.h), from the sheet's top left corner, as the PCL
// page places them.
#pragma once

#include "common/paper.h"

namespace tamblo {

// cairo takes a page's size in points, as the sheets give it.
using PaperSize = PointSize;

inline constexpr PaperSize kLetterLandscape =
    SheetPoints({Paper::kLetter, Orientation::kLandscape});

}  // namespace tamblo
