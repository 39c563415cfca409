// Paper: the sheets a PDF lays the pages on, every size the programs know,
// in one place.
//
// A sheet is given in landscape, as the page is printed, in PDF points of
// 1/72 inch. Letter (11 x 8.5 in) is the sheet tamblo's page is made for;
// A4 (297 x 210 mm) is the other that tamblo-book offers. The page's dots
// keep their size on either (300 dpi, page_bitmap.h), from the sheet's top
// left corner, as the PCL page places them.
#pragma once

namespace tamblo {

struct PaperSize {
  double width_points;
  double height_points;
};

inline constexpr PaperSize kLetterLandscape{792.0, 612.0};
inline constexpr PaperSize kA4Landscape{841.89, 595.28};

}  // namespace tamblo
