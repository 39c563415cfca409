/*
 * Turns the pages SetPages lays out into page requests, each carrying its seeds, scene and look,
 * and numbers them in a separate pass. NumberEachDocument sorts the finished requests with
 * GoesToTheKey and writes the numbers through pointers into the caller's vector.
 */
#include "sheet/set_requests.h"

#include <algorithm>
#include <utility>

namespace tamblo {

std::vector<PageRequest> SetRequests(const std::vector<std::string>& seeds,
                                     const std::vector<SeedMaze>& mazes, const SetLayout& layout,
                                     const SetLook& look, const SheetFont& font) {
  std::vector<PageRequest> requests;
  // The shape of a sheet's pictures, once for each scene and view.
  std::vector<std::pair<std::pair<bool, SceneChoice>, PictureShape>> shapes;
  for (const SetPage& page : SetPages(mazes, layout)) {
    PageRequest request{.kind = page.kind,
                        .cells = {},
                        .per_sheet = static_cast<int>(PerSheet(page.kind, layout)),
                        .scene = mazes[page.seed].scene,
                        .label = layout.labels,
                        .doors = layout.labels,
                        .look = look};
    // The indexes come from the length of `mazes`, so a shorter `seeds` would be read past its
    // end.
    for (std::size_t seed = page.seed; seed < page.seed + page.seeds; ++seed) {
      request.cells.push_back({.number = static_cast<int>(seed + 1), .seed = seeds[seed]});
    }
    // The layout's count decides, not the cells held: a last sheet with one seed left still needs
    // its grid's shape.
    if (request.per_sheet > 1) {
      // Doors and look are the same for the whole set, so the key can leave them out.
      const std::pair<bool, SceneChoice> of{IsPlanKind(page.kind), request.scene};
      // (std::find_if: the browser's C++ library has no std::ranges::find.)
      auto shape = std::find_if(shapes.begin(), shapes.end(),
                                [&](const auto& known) { return known.first == of; });
      // Inserting may move the vector's storage, so `shape` takes the iterator that insert
      // returns.
      if (shape == shapes.end()) shape = shapes.insert(shape, {of, AnswerShape(request, font)});
      request.shape = shape->second;
    }
    requests.push_back(std::move(request));
  }
  return requests;
}

bool GoesToTheKey(const PageRequest& request, bool key) {
  return key && IsAnswerKind(request.kind);
}

void NumberEachDocument(std::vector<PageRequest>& requests, bool key) {
  std::vector<PageRequest*> puzzles;
  std::vector<PageRequest*> answers;
  for (PageRequest& request : requests) {
    (GoesToTheKey(request, key) ? answers : puzzles).push_back(&request);
  }
  // Without a key `answers` is empty, and the puzzles' list numbers the whole set in one run.
  NumberPages(puzzles);
  NumberPages(answers);
}

}  // namespace tamblo
