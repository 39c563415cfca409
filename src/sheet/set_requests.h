// The requests of a set's sheets: each page of a set (sheet/set_layout.h)
// made the request of its sheet (sheet/sheet_content.h), numbered from 1 in
// the order of the seeds; which of them go to an answer key printed apart;
// and each document's page numbers. The book and the browser's page make
// their sets here, so that one set of choices gives one set of sheets in
// both.
#pragma once

#include <string>
#include <vector>

#include "sheet/set_layout.h"
#include "sheet/sheet_content.h"
#include "sheet/sheet_font.h"

namespace tamblo {

// The pages of `seeds`, each of its maze in `mazes`, laid out by `layout`,
// each looking as `look` says; the shape of a sheet's pictures worked out
// once for each kind of picture and scene, measured in `font`.
// REQUIRES: a maze for each seed.
std::vector<PageRequest> SetRequests(const std::vector<std::string>& seeds,
                                     const std::vector<SeedMaze>& mazes, const SetLayout& layout,
                                     const SetLook& look, const SheetFont& font);

// Whether a page goes to the answer key, where the set has one: the answers
// and the plans with their solutions.
bool GoesToTheKey(const PageRequest& request, bool key);

// Numbers the pages of each document on its own, so that an answer key
// printed apart counts from its first page as the puzzles do.
void NumberEachDocument(std::vector<PageRequest>& requests, bool key);

}  // namespace tamblo
