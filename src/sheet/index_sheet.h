// The index of a set: sheets that list every maze by its number and seed,
// how it is drawn (its size and its view) and the figures of its difficulty
// measured on the maze itself (sheet/maze_figures.h): the solution's length
// in cells, its turns, the dead ends, the share of the solution's floor that
// walls hide in the 3D view, and the score that ranks mazes by them, so that
// a book's maker can see which mazes are harder and print any of them again.
//
// A sheet is lines of text in columns: the heading (the language's "Index"),
// a line of the columns' names, then a line for each maze in the order of
// their numbers. Each column is as wide as its widest entry on that sheet,
// one em apart; numbers are set flush right, words flush left, and a sheet
// whose columns together are wider than its room sets every line smaller to
// fit. The lines start at the top of the room, so that a last sheet that is
// only partly filled reads like the others. The sheet is portrait unless the
// look chooses an orientation, laid out on its paper in either layout (the
// program's placement is for the mazes' pages), and numbered at its foot as
// every page of the set is.
//
// The figures are measured as the sheet is laid out, a few milliseconds a
// maze, so that the index's sheets are drawn on many threads like the
// set's other pages; one seed and one scene give the same figures, and the
// same sheet, everywhere.
#pragma once

#include <string>
#include <vector>

#include "sheet/maze_figures.h"
#include "sheet/sheet_content.h"
#include "sheet/sheet_language.h"

namespace tamblo {

// The mazes of a set's pages, once each in the order of their numbers, each
// with the scene of its puzzles and which puzzles show it: the perspective
// picture, the plan or both.
std::vector<IndexEntry> IndexEntriesOf(const std::vector<PageRequest>& requests);

// How many mazes an index sheet of `look` holds, at least 1.
int IndexLinesPerSheet(const SetLook& look, const SheetFont& font);

// The index sheets of `entries`, `per_sheet` mazes to a sheet, as the
// requests to put after the set's pages. REQUIRES: per_sheet >= 1.
std::vector<PageRequest> IndexRequests(const std::vector<IndexEntry>& entries, const SetLook& look,
                                       int per_sheet);

// The columns' names, and one maze's line, column by column: its number,
// seed (as a label shows it), size, view ("40°", the plan's word, or both),
// solution cells, turns, dead ends, hidden share ("63 %") and score.
std::vector<std::string> IndexHeadings(const SheetWords& words);
std::vector<std::string> IndexLine(const IndexEntry& entry, const MazeFigures& figures,
                                   const SheetWords& words);

// REQUIRES: !request.index.empty(), and IsSceneChoice of every entry's
// scene.
SheetContent LayOutIndexSheet(const PageRequest& request, const SheetFont& font);

}  // namespace tamblo
