/*
 * Lists the mazes of a set of page requests as a table with a title, spread over as many sheets as
 * it needs. IndexEntriesOf gathers one entry for each maze number, and IndexRequests cuts the
 * entries into requests of at most the given count, which IndexLinesPerSheet can work out.
 * LayOutIndexSheet then reads the entries back from a request and computes their figures. Counting
 * and placing both take their room from LinesArea, so the two agree on where the lines begin and
 * end.
 */
#include "sheet/index_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>

#include "sheet/sheet_layout.h"
#include "sheet/sheet_words.h"

namespace tamblo {
namespace {

// The size the index's lines are set in, and its heading's.
constexpr double kLineDots = kCaptionDots;
constexpr double kHeadingDots = kTitleDots;

// Which columns hold numbers, set flush right: the maze's number and the
// five figures; the seed, the size and the view are words.
constexpr bool kFlushRight[] = {true, false, false, false, true, true, true, true, true};
// IndexHeadings and IndexLine must give their cells in this order and number. ColumnWidths and
// PlaceLine silently leave out cells beyond the count, so a new column has to be added in all
// three places.
constexpr std::size_t kColumns = std::size(kFlushRight);

// Rounded up to whole dots, with a quarter of the size as space between lines: at size 40, an
// ascent of 30 and a descent of 10 give 50.
std::int32_t LineHeight(double size, const SheetFont& font) {
  const FontLine face = font.LineAt(size);
  return static_cast<std::int32_t>(std::ceil(face.ascent + face.descent + 0.25 * size));
}

// Changes only a first letter from a to z; a word that begins with any other byte, such as an
// accented letter in UTF-8, comes back as it is.
std::string Capitalised(std::string_view word) {
  std::string text(word);
  if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') {
    text.front() = static_cast<char>(text.front() - 'a' + 'A');
  }
  return text;
}

std::string ViewText(const IndexEntry& entry, const SheetWords& words) {
  const std::string degrees = std::to_string(entry.scene.elevation) + "\u00B0";
  switch (entry.puzzles) {
    case PuzzleView::kPerspective:
      return degrees;
    case PuzzleView::kPlan:
      return std::string(words.plan);
    case PuzzleView::kBoth:
      return degrees + ", " + std::string(words.plan);
  }
  return degrees;
}

Sheet IndexSheet(const SetLook& look) {
  return {look.paper, look.orientation.value_or(Orientation::kPortrait)};
}

// The room of the index's lines: the body less the heading's line.
DotRect LinesArea(const SetLook& look, const SheetFont& font) {
  DotRect area = BodyArea(IndexSheet(look), look, font);
  const std::int32_t heading = LineHeight(kHeadingDots, font) + kBlockGapDots;
  area.top += heading;
  // A body shorter than the heading gives a height of 0, not a negative one; IndexLinesPerSheet
  // still answers 1 for it.
  area.height = std::max(area.height - heading, 0);
  return area;
}

// A line's words placed: the line's top at `top`, each column's cell set
// flush as its column says within the column's width.
void PlaceLine(const std::vector<std::string>& cells, const std::vector<double>& widths,
               double left, std::int32_t top, double size, const SheetFont& font,
               std::vector<SheetText>& texts) {
  const double baseline = std::round(top + font.LineAt(size).ascent);
  double column = left;
  for (std::size_t k = 0; k < cells.size() && k < widths.size(); ++k) {
    const double advance = font.Advance(cells[k], size);
    // Flush right, a cell 45 dots wide in a column that starts at 100 and is 60 wide begins at
    // 115.
    const double at = kFlushRight[k] ? column + widths[k] - advance : column;
    texts.push_back({.text = cells[k], .left = std::round(at), .baseline = baseline, .size = size});
    // One size's width parts neighbouring columns; TotalWidth must count the same gap, or the
    // table would be off centre.
    column += widths[k] + size;
  }
}

// Each column's width at `size`: its widest cell.
std::vector<double> ColumnWidths(const std::vector<std::vector<std::string>>& lines, double size,
                                 const SheetFont& font) {
  std::vector<double> widths(kColumns, 0.0);
  for (const std::vector<std::string>& line : lines) {
    for (std::size_t k = 0; k < line.size() && k < kColumns; ++k) {
      widths[k] = std::max(widths[k], font.Advance(line[k], size));
    }
  }
  return widths;
}

// REQUIRES: `widths` is not empty, as the unsigned count less one would wrap. ColumnWidths always
// gives kColumns widths.
double TotalWidth(const std::vector<double>& widths, double size) {
  double total = 0.0;
  for (const double width : widths) total += width;
  return total + size * static_cast<double>(widths.size() - 1);
}

}  // namespace

std::vector<IndexEntry> IndexEntriesOf(const std::vector<PageRequest>& requests) {
  std::map<int, IndexEntry> entries;
  for (const PageRequest& request : requests) {
    // An index request is itself of kind kPuzzle and carries its first maze's cell, so without the
    // first test it would count as a perspective page of that maze.
    if (!request.index.empty() || IsAnswerKind(request.kind)) continue;
    const PuzzleView shown =
        IsPlanKind(request.kind) ? PuzzleView::kPlan : PuzzleView::kPerspective;
    for (const SeedCell& cell : request.cells) {
      // The first request to show a maze fixes its seed and scene, since try_emplace leaves an
      // entry already there alone. A later one can only turn the view to kBoth, as when maze 3 has
      // a perspective page and then a plan.
      const auto [at, added] = entries.try_emplace(
          cell.number, IndexEntry{cell.number, cell.seed, request.scene, shown});
      if (!added && at->second.puzzles != shown) at->second.puzzles = PuzzleView::kBoth;
    }
  }
  // The map is ordered by number, so the list ascends whatever the order of the requests.
  std::vector<IndexEntry> listed;
  listed.reserve(entries.size());
  for (auto& [number, entry] : entries) listed.push_back(std::move(entry));
  return listed;
}

int IndexLinesPerSheet(const SetLook& look, const SheetFont& font) {
  const std::int32_t line = LineHeight(kLineDots, font);
  // The columns' names take the first line.
  return std::max(LinesArea(look, font).height / line - 1, 1);
}

std::vector<PageRequest> IndexRequests(const std::vector<IndexEntry>& entries, const SetLook& look,
                                       int per_sheet) {
  std::vector<PageRequest> requests;
  // A step of 0 would never end the loop, hence the least of 1. With 39 to a sheet, 50 entries
  // give requests of 39 and 11; no entries give no request.
  const auto step = static_cast<std::size_t>(std::max(per_sheet, 1));
  for (std::size_t first = 0; first < entries.size(); first += step) {
    const std::size_t end = std::min(first + step, entries.size());
    // The cell and the scene are those of the sheet's first entry only; the filled index is what
    // tells this request from a puzzle page.
    PageRequest request{.kind = PageKind::kPuzzle,
                        .cells = {{.number = entries[first].number, .seed = entries[first].seed}},
                        .scene = entries[first].scene,
                        .label = false,
                        .doors = false,
                        .look = look};
    request.index.assign(entries.begin() + static_cast<std::ptrdiff_t>(first),
                         entries.begin() + static_cast<std::ptrdiff_t>(end));
    requests.push_back(std::move(request));
  }
  return requests;
}

std::vector<std::string> IndexHeadings(const SheetWords& words) {
  return {std::string(words.maze),      Capitalised(words.seed),   std::string(words.size),
          std::string(words.view),      std::string(words.length), std::string(words.turns),
          std::string(words.dead_ends), std::string(words.hidden), std::string(words.difficulty)};
}

std::vector<std::string> IndexLine(const IndexEntry& entry, const MazeFigures& figures,
                                   const SheetWords& words) {
  return {std::to_string(entry.number),
          ShownSeed(entry.seed),
          std::to_string(entry.scene.size.columns) + " x " + std::to_string(entry.scene.size.rows),
          ViewText(entry, words),
          std::to_string(figures.solution_cells),
          std::to_string(figures.turns),
          std::to_string(figures.dead_ends),
          std::to_string(figures.hidden_percent) + " %",
          std::to_string(DifficultyScore(figures))};
}

SheetContent LayOutIndexSheet(const PageRequest& request, const SheetFont& font) {
  const SetLook& look = request.look;
  const SheetWords& words = WordsOf(look.language);
  SheetContent content;
  content.sheet = IndexSheet(look);
  content.title = std::string(words.index);

  const DotRect body = BodyArea(content.sheet, look, font);
  const double heading_advance = font.Advance(content.title, kHeadingDots);
  content.texts.push_back({.text = content.title,
                           .left = std::round(body.left + (body.width - heading_advance) / 2.0),
                           .baseline = std::round(body.top + font.LineAt(kHeadingDots).ascent),
                           .size = kHeadingDots});

  std::vector<std::vector<std::string>> lines = {IndexHeadings(words)};
  for (const IndexEntry& entry : request.index) {
    lines.push_back(IndexLine(entry, FiguresOf(entry.seed, entry.scene), words));
  }
  double size = kLineDots;
  std::vector<double> widths = ColumnWidths(lines, size, font);
  const DotRect area = LinesArea(look, font);
  if (const double total = TotalWidth(widths, size); total > area.width) {
    // Shrinks the type in proportion to the excess: a table 2400 dots wide at size 40 in a room of
    // 2000 gets 33. The widths are then measured afresh, because the old ones belong to the larger
    // size.
    size = std::floor(size * area.width / total);
    widths = ColumnWidths(lines, size, font);
  }
  const double left = std::round(area.left + (area.width - TotalWidth(widths, size)) / 2.0);
  // Taken only now, since the size may just have changed.
  const std::int32_t height = LineHeight(size, font);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    PlaceLine(lines[k], widths, left, area.top + static_cast<std::int32_t>(k) * height, size, font,
              content.texts);
  }
  AddPageNumber(request, font, content);
  return content;
}

}  // namespace tamblo
