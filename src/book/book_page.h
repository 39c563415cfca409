// The pages of a set: each puzzle, answer or plan page of one seed, drawn in
// memory from start to end with nothing shared between two pages, so that
// pages can be drawn on any thread in any order and come out the same.
//
// A puzzle page is the program's page of the seed, at the chosen size and
// elevation (page/page_scene.h); an answer page is the same page with the
// answer line laid over the finished mesh in every band; a plan page shows
// the maze from above (book/plan_page.h), as a puzzle or with its solution.
// A page with a label has it in the top margin, above every picture, and
// Start and Finish at the maze's doors (page/door_marks.h); without labels a
// puzzle page is, byte for byte, the page the program's pipeline draws for
// the seed with the chosen scene constants, and for the program's choice the
// page the program writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/page_label.h"
#include "image/page_bitmap.h"
#include "page/page_scene.h"

namespace tamblo {

struct PageRequest {
  PageKind kind = PageKind::kPuzzle;
  int number = 1;    // of the seed in the set, from 1
  std::string seed;  // as the program takes it: at most kSeedLength characters
  SceneChoice scene{};
  bool label = true;    // the label, and Start and Finish
  bool bitmap = false;  // also keep the page's dots
};

struct DrawnPage {
  std::string title;                   // what the label says, also without a label
  std::vector<std::uint8_t> pcl;       // the page's PCL stream, as the program writes it
  std::unique_ptr<PageBitmap> dots;    // when asked for
  std::vector<std::uint8_t> ccitt_g4;  // the dots compressed for a PDF, once made
};

// REQUIRES: IsSceneChoice(request.scene).
DrawnPage DrawBookPage(const PageRequest& request);

}  // namespace tamblo
