// The picture of a book page, without its label: the program's page of a
// seed, the same page with the answer line laid over the finished mesh, or
// the maze's plan from above, with or without the answer's line. It needs
// no font and no file, so the browser's page draws it exactly as the book
// does.
//
// The book's pages are these pictures: a puzzle page is the program's page,
// an answer page the picture with the answer, a plan page the plan with it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "page/pipeline.h"

namespace tamblo {

struct PictureChoice {
  bool plan = false;    // the plan instead of the perspective picture
  bool answer = false;  // the solution's line over it
};

// The PCL stream of the picture of `seed` (as the program takes it). `last`,
// when given, paints each band after the picture: the book's label, a copy
// of the band's dots.
std::vector<std::uint8_t> DrawPicturePage(std::string_view seed, PictureChoice choice,
                                          BandPass* last = nullptr);

}  // namespace tamblo
