/*
 * Checks the direction orderings, the grid's comparison and the carving against fixed expected
 * values, then against the properties a finished maze must have. The worked examples go through
 * Carve, which seeds a generator, carves with a trace and hands back the grid, the trace and the
 * generator's state together. The sweep at the end carves its seeds with and without a trace,
 * checks that each result is a spanning tree and repeats the walk with a separate recursive
 * carver. Generator states are compared as well as grids, because one digit too many drawn at the
 * end would leave the grid unchanged.
 */
#include "maze/maze_carving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace tamblo {
namespace {

// The maze of the seed "abc", row 0 first.
constexpr std::string_view kAbcMaze = R"(
W WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW
W   W             W             W       W             W         W
W W W WWWWWWWWW W WWWWWWW WWWWW W WWW W WWWWWWW WWWWW WWWWW WWW W
W W   W   W     W     W   W   W W W   W         W   W       W W W
W WWWWW W W WWWWWWWWW W WWWWW W W W WWWWWWWWWWWWW WWWWWWWWWWW W W
W   W   W   W   W   W   W   W W W W   W     W W       W       W W
WWWWW WWWWWWWWW W W WWWWW W W W W WWW W WWW W W WWW WWW WWWWW W W
W     W         W W     W W W W W W W   W   W W W   W   W     W W
W WWWWWWW WWWWWWW WWW W W W W W W W WWWWW WWW W W WWW WWW WWW W W
W W       W       W   W   W   W W   W   W W W   W     W W   W W W
W WWWWW WWW WWWWWWW WWWWWWW WWW WWW WWW W W W WWWWWWWWW WWW WWW W
W   W   W   W   W   W   W   W     W   W W W           W   W     W
W W W WWW WWW W W W W W WWW W WWWWWWW W W WWWWWWWWWWW W WWWWWWWWW
W W W     W   W W W W W   W W W W     W W W   W     W W W   W   W
W W W WWWWWWWWW W W W WWW WWW W W WWWWW W W W WWW WWW W W W W W W
W W W       W   W W W   W     W W   W   W   W   W     W   W W W W
W W WWWWWWW W W W WWWWW WWWWWWW WWW WWW WWWWWWW W WWWWW WWW W W W
W W W   W   W W W       W         W   W   W   W W   W     W W W W
W W W W W WWW W WWWWWWWWW WWWWWWW WWW W W WWW W WWW WWWWWWW W W W
W W   W W     W W         W         W   W     W   W       W W W W
W WWWWW WWWWWWW W WWWWWWWWW WWWWWWWWWWW WWWWWWWWW WWWWWWW W W W W
W     W     W   W W   W   W W           W         W     W W   W W
WWWWW WWWWW W WWW W W W W WWW WWWWWWWWWWW WWWWWWWWW WWWWW W WWW W
W     W     W W   W W   W   W W         W         W W     W   W W
WWWWWWW WWWWW W W W WWWWWWW W WWWWW WWWWWWWWWWWWW W W WWWWWWW W W
W       W       W W   W W   W     W       W       W W   W     W W
W WWWWWWWWWWWWWWWWWWW W W WWWWWWW W WWWWW W WWWWWWW WWW WWW WWW W
W W         W         W W       W W W     W W         W   W W   W
W W WWWWWWW W WWWWWWWWW WWW WWW W WWW WWWWW W WWWWWWW WWW WWW W W
W W W   W   W     W       W W   W W   W     W       W   W W   W W
W W WWW W WWWWWWW WWWWWWW W WWWWW W W W WWWWW WWWWW WWWWW W WWWWW
W W     W       W         W W     W W W   W       W     W W     W
W WWWWW WWWWWWW WWWWWWWWW W W WWWWW W WWW W WWWWWWWWW W W WWWWW W
W     W   W             W W W   W   W   W W W       W W         W
W WWWWW WWW WWWWWWWWWWW W W WWW W WWWWW W WWW WWWWW WWWWWWWWWWW W
W       W   W   W     W W W     W   W W W     W   W W   W   W W W
W WWWWWWW W W W WWW W W W WWWWWWWWW W W WWWWWWW WWW W W W W W W W
W     W   W W W   W W   W   W   W   W   W     W W   W W   W W W W
WWWWW W WWW W WWW W WWWWWWW W W W WWWWW WWW W W W WWW WWWWW W W W
W W   W W   W W   W       W W W   W   W     W W W       W   W W W
W W WWW WWWWW W WWWWWWWWW W W WWWWWWW WWWWWWW W WWWWWWWWW WWW W W
W W W   W   W W     W     W W       W     W W     W   W   W   W W
W W W WWW W W WWWWW W WWWWW W WWWWW WWWWW W WWWWW WWW W WWWWW W W
W W W     W W   W   W     W W W   W     W W W   W     W W     W W
W W WWWWWWW W WWW WWWWWWWWW WWW W WWW W W W W W WWWWW W W WWWWW W
W   W   W W   W   W       W   W W   W W W W   W       W W       W
W WWW W W WWWWW WWW WWWWW WWW W WWW W W W WWWWWWWWWWWWW W WWWWWWW
W     W       W         W       W     W W               W       W
WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW W
)";

// The result holds views into the text, without the line ends, so the text must outlive it. The
// last line needs its own line end too: the loop steps past each end it finds, and npos + 1 would
// be 0.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  text.remove_prefix(1);  // the line end after the opening delimiter
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Numbers the steps 1 left, 2 down, 3 right and 4 up, with rows counted downwards. Anything else
// gives 0, which no entry of the expected table equals, so a slot left at its zero step fails the
// test.
int BaseDirection(DirectionStep step) {
  if (step == DirectionStep{-1, 0}) return 1;
  if (step == DirectionStep{0, 1}) return 2;
  if (step == DirectionStep{1, 0}) return 3;
  if (step == DirectionStep{0, -1}) return 4;
  return 0;
}

// The table holds inverses, not the permutations themselves. The fourth permutation in
// lexicographic order is 1 3 4 2; in it 1 stands first, 2 fourth, 3 second and 4 third, so
// ordering 4 is 1 4 2 3.
TEST(BuildDirectionOrdersTest, HoldsTheInversesOfThePermutationsInOrder) {
  // Base direction held by slots 1 to 4 of orderings 1 to 24.
  constexpr int kExpected[24][4] = {
      {1, 2, 3, 4}, {1, 2, 4, 3}, {1, 3, 2, 4}, {1, 4, 2, 3}, {1, 3, 4, 2}, {1, 4, 3, 2},
      {2, 1, 3, 4}, {2, 1, 4, 3}, {3, 1, 2, 4}, {4, 1, 2, 3}, {3, 1, 4, 2}, {4, 1, 3, 2},
      {2, 3, 1, 4}, {2, 4, 1, 3}, {3, 2, 1, 4}, {4, 2, 1, 3}, {3, 4, 1, 2}, {4, 3, 1, 2},
      {2, 3, 4, 1}, {2, 4, 3, 1}, {3, 2, 4, 1}, {4, 2, 3, 1}, {3, 4, 2, 1}, {4, 3, 2, 1},
  };
  const DirectionOrders orders = BuildDirectionOrders();
  for (int ordering = 1; ordering <= 24; ++ordering) {
    for (int slot = 1; slot <= 4; ++slot) {
      EXPECT_EQ(BaseDirection(orders.Step(slot, ordering)), kExpected[ordering - 1][slot - 1])
          << "ordering " << ordering << ", slot " << slot;
    }
  }
}

// The results of one carving. cells_after is the generator's state once the last digit was drawn,
// so a test can tell how far the generator moved.
struct Carving {
  MazeGrid grid;
  CarvingTrace trace;
  GeneratorCells cells_after;
};

// Each call seeds its own generator and fills a new trace, since a carving appends to the trace it
// is given.
Carving Carve(std::string_view seed, MazeSize size = kProgramMazeSize) {
  Carving carving;
  GeneratorCells cells = SeedRandom(seed);
  carving.grid = GenerateMaze(cells, BuildDirectionOrders(), size, &carving.trace);
  carving.cells_after = cells;
  return carving;
}

// Nesting counts from 1 at the outermost call, so 0 comes back only for a trace without calls.
int DeepestNesting(const CarvingTrace& trace) {
  int deepest = 0;
  for (const PassageCall& call : trace.calls) deepest = std::max(deepest, call.nesting);
  return deepest;
}

TEST(GenerateMazeTest, AbcWorkedExample) {
  const Carving abc = Carve("abc");
  EXPECT_EQ(abc.trace.start_column, 35);
  EXPECT_EQ(abc.trace.start_row, 39);

  // The first eight calls descend one into the next.
  const struct {
    int column, row, ordering;
  } first_calls[] = {{35, 39, 15}, {37, 39, 19}, {37, 41, 11}, {39, 41, 17},
                     {41, 41, 14}, {41, 43, 7},  {41, 45, 20}, {41, 47, 13}};
  ASSERT_GE(abc.trace.calls.size(), std::size(first_calls));
  // Each cell's ordering decides the next cell. Ordering 15 is 3 2 1 4 in base directions and so
  // tries right first: from column 35, row 39 the walk enters column 37, row 39. Ordering 19 there
  // is 2 3 4 1, down first, which leads to row 41.
  for (std::size_t i = 0; i < std::size(first_calls); ++i) {
    SCOPED_TRACE(i);
    const PassageCall& call = abc.trace.calls[i];
    EXPECT_EQ(call.column, first_calls[i].column);
    EXPECT_EQ(call.row, first_calls[i].row);
    EXPECT_EQ(call.ordering, first_calls[i].ordering);
    EXPECT_EQ(call.nesting, static_cast<int>(i) + 1);
  }

  // One call enters each of the 32 x 24 = 768 cells. Of the 934 digits, 768 are the accepted
  // orderings; the other 166 are the start's draws and the digits dropped for being above 24.
  EXPECT_EQ(abc.trace.calls.size(), 768u);
  EXPECT_EQ(DeepestNesting(abc.trace), 358);
  EXPECT_EQ(abc.trace.digits_drawn, 934);
  // The count is the generator's own: 934 steps from the seed reach the same cells.
  GeneratorCells replay = SeedRandom("abc");
  for (int i = 0; i < 934; ++i) NextRandomDigit(replay);
  EXPECT_EQ(abc.cells_after, replay);

  const std::vector<std::string_view> expected = Lines(kAbcMaze);
  // The loop below indexes the expected lines by grid row, so their number must be settled first.
  // Comparing whole rows also checks their width.
  ASSERT_EQ(expected.size(), 49u);
  for (int row = 0; row < MazeRows; ++row) {
    EXPECT_EQ(abc.grid.Row(row), expected[static_cast<std::size_t>(row)]) << "row " << row;
  }
}

TEST(GenerateMazeTest, EmptySeedWorkedExample) {
  const Carving empty = Carve("");
  EXPECT_EQ(empty.trace.start_column, 41);
  EXPECT_EQ(empty.trace.start_row, 7);
  std::vector<int> orderings;
  for (std::size_t i = 0; i < 6; ++i) orderings.push_back(empty.trace.calls[i].ordering);
  EXPECT_EQ(orderings, (std::vector<int>{5, 20, 21, 6, 17, 5}));
}

TEST(GenerateMazeTest, StartTakesRandomIntegerUnfiltered) {
  // The start draws use digits above 24 as they are (this seed's first three are
  // 19, 19, 28); only the carving drops them.
  const Carving maze = Carve("Maze1234");
  // Column 29 is remainder 14 and row 1 is remainder 0. Doubling and adding 1 keeps the start on
  // odd positions, where the cells are.
  EXPECT_EQ(maze.trace.start_column, 29);
  EXPECT_EQ(maze.trace.start_row, 1);
}

TEST(GenerateMazeTest, StartIsDrawnModuloTheSizeColumnFirst) {
  // The seed abc's two RandomInteger results are 10257 and 18355.
  struct Case {
    MazeSize size;
    int column;
    int row;
  } const cases[] = {
      {kProgramMazeSize, 10257 % 32 * 2 + 1, 18355 % 24 * 2 + 1},
      {kSmallestMazeSize, 10257 % 4 * 2 + 1, 18355 % 3 * 2 + 1},
      {{12, 9}, 10257 % 12 * 2 + 1, 18355 % 9 * 2 + 1},
      {kLargestMazeSize, 10257 % 64 * 2 + 1, 18355 % 48 * 2 + 1},
  };
  // Worked out, the starts by column and row are 35, 39 for the program's size, 3, 3 for the
  // smallest, 19, 9 for 12 x 9 and 35, 39 again for the largest.
  for (const Case& c : cases) {
    const Carving abc = Carve("abc", c.size);
    EXPECT_EQ(abc.trace.start_column, c.column) << c.size.columns << "x" << c.size.rows;
    EXPECT_EQ(abc.trace.start_row, c.row) << c.size.columns << "x" << c.size.rows;
  }
}

TEST(MazeGridTest, ComparesItsSizeToo) {
  // Beyond its own rows a grid is walls, as a grid one row taller has there.
  EXPECT_NE(MazeGrid(MazeSize{12, 9}), MazeGrid(MazeSize{12, 10}));
  // The defaulted comparison reads the whole capacity, not just the 19 rows by 25 columns in use,
  // so this also needs the constructor to wall the part beyond them.
  EXPECT_EQ(MazeGrid(MazeSize{12, 9}), MazeGrid(MazeSize{12, 9}));
}

TEST(GenerateMazeTest, SeedsCongruentModulo29GiveTheSameMaze) {
  // The character codes of a and ~ are 97 and 126, both with remainder 10 modulo 29; b is 98, with
  // remainder 11.
  EXPECT_EQ(Carve("a").grid, Carve("~").grid);
  EXPECT_NE(Carve("a").grid, Carve("b").grid);
}

TEST(CarvePassageTest, DropsDigitsAbove24AndNeverDescendsIntoOpenCells) {
  // Every position already open: the call draws its ordering, dropping the 27
  // that comes first, and examines the four slots without descending or drawing
  // again. The corner cell also has two of its neighbours off the grid.
  MazeGrid open_grid;
  for (int row = 0; row < MazeRows; ++row) {
    for (int column = 0; column < MazeColumns; ++column) open_grid.Open(row, column);
  }
  MazeGrid grid = open_grid;
  GeneratorCells cells = SeedRandom("abc");
  for (int i = 0; i < 5; ++i) NextRandomDigit(cells);  // the next digits are 27, 15, 19
  CarvingTrace trace;
  // Row 1, column 63 is the top right cell. Two positions up is row -1 and two to the right is
  // column 65, past the last column 64, so both must be refused before the grid is read.
  CarvePassage(grid, 1, 63, cells, BuildDirectionOrders(), &trace);
  EXPECT_EQ(grid, open_grid);
  ASSERT_EQ(trace.calls.size(), 1u);
  EXPECT_EQ(trace.calls[0].ordering, 15);
  EXPECT_EQ(trace.digits_drawn, 2);
  // 19 directly follows the accepted 15, so nothing was drawn while the slots were examined.
  EXPECT_EQ(NextRandomDigit(cells), 19);
}

// The walk as one recursive procedure over a shared current position, step by
// step as the carving is defined, for comparison with the explicit stack.
class RecursiveCarver {
 public:
  // Keeps references to the generator and the orders, so both must outlive the carver, and the
  // caller's generator advances with each draw. For the program's size the border indices are row
  // 48 and column 64.
  RecursiveCarver(GeneratorCells& cells, const DirectionOrders& orders, MazeSize size)
      : cells_(cells),
        orders_(orders),
        grid_(size),
        last_row_(2 * size.rows),
        last_column_(2 * size.columns) {}

  // Serves for one maze, since only the constructor walls the grid. Drawing in two separate
  // statements fixes the order, column before row.
  MazeGrid Generate() {
    column_ = RandomInteger(cells_) % grid_.size().columns * 2 + 1;
    row_ = RandomInteger(cells_) % grid_.size().rows * 2 + 1;
    Carve();
    grid_.Open(0, 1);
    grid_.Open(last_row_, last_column_ - 1);
    return grid_;
  }

 private:
  // Entered with row_ and column_ on a cell that is still wall, and returns with them on that same
  // cell, which the caller's step back depends on. ordering and slot are locals, so each level
  // resumes its own. There is at most one level per cell, 64 x 48 = 3072 for the largest size.
  void Carve() {
    grid_.Open(row_, column_);
    int ordering = NextRandomDigit(cells_);
    while (ordering > 24) ordering = NextRandomDigit(cells_);
    int slot = 1;
    // slot moves on only when its neighbour is refused. After a nested walk the same slot is tried
    // again, finds that neighbour open and is passed then.
    while (slot <= 4) {
      const DirectionStep step = orders_.Step(slot, ordering);
      const int next_column = column_ + 2 * step.column;
      // Both axes are tested before At, which takes only positions inside the grid: a step left
      // from column 1 gives -1.
      if (next_column <= 0 || next_column >= last_column_) {
        ++slot;
        continue;
      }
      const int next_row = row_ + 2 * step.row;
      if (next_row <= 0 || next_row >= last_row_) {
        ++slot;
        continue;
      }
      if (grid_.At(next_row, next_column) != 'W') {
        ++slot;
        continue;
      }
      // A vertical move keeps the column, so the wall to open lies between the rows: 39 and 41
      // give 40. Otherwise it lies between the columns: 35 and 37 give 36.
      if (next_column == column_) {
        grid_.Open((row_ + next_row) / 2, next_column);
      } else {
        grid_.Open(next_row, (column_ + next_column) / 2);
      }
      column_ = next_column;
      row_ = next_row;
      Carve();
      column_ -= 2 * step.column;
      row_ -= 2 * step.row;
    }
  }

  GeneratorCells& cells_;
  const DirectionOrders& orders_;
  MazeGrid grid_;
  int last_row_;     // the bottom border
  int last_column_;  // the right border
  int column_ = 0;
  int row_ = 0;
};

// Checks the shape every finished maze has: walls where no cell or passage can
// be, all cells open (768 of the program's size), and exactly the passages of
// a spanning tree (767).
void ExpectPerfectMaze(const MazeGrid& grid) {
  const MazeSize size = grid.size();
  const int cells = size.columns * size.rows;
  const int last_row = 2 * size.rows;
  const int last_column = 2 * size.columns;
  // A failed ASSERT leaves only this function; the calling test goes on with its remaining checks.
  ASSERT_EQ(grid.rows(), last_row + 1);
  ASSERT_EQ(grid.columns(), last_column + 1);
  ASSERT_EQ(grid.Row(0).size(), static_cast<std::size_t>(last_column + 1));
  int open_positions = 0;
  for (int row = 0; row <= last_row; ++row) {
    for (int column = 0; column <= last_column; ++column) {
      const char position = grid.At(row, column);
      ASSERT_TRUE(position == 'W' || position == ' ') << row << ", " << column;
      if (position == ' ') ++open_positions;
      const bool border = row == 0 || row == last_row || column == 0 || column == last_column;
      const bool opening =
          (row == 0 && column == 1) || (row == last_row && column == last_column - 1);
      // The border is judged first, since its positions also fall under the parity cases. Inside,
      // positions of mixed parity may be wall or open and are left to the passage check below.
      if (border) {
        ASSERT_EQ(position, opening ? ' ' : 'W') << row << ", " << column;
      } else if (row % 2 == 0 && column % 2 == 0) {
        ASSERT_EQ(position, 'W') << row << ", " << column;
      } else if (row % 2 == 1 && column % 2 == 1) {
        ASSERT_EQ(position, ' ') << row << ", " << column;
      }
    }
  }
  // For 4 x 3 cells this is 12 cells, 11 passages and 2 openings, 25 in all.
  EXPECT_EQ(open_positions, 2 * cells + 1);

  // Union-find over the cells: a passage joining two cells already connected
  // would close a cycle; one passage fewer than cells without a cycle join
  // them all.
  std::vector<int> leader(static_cast<std::size_t>(cells));
  std::iota(leader.begin(), leader.end(), 0);
  auto find = [&](int cell) {
    while (leader[static_cast<std::size_t>(cell)] != cell)
      cell = leader[static_cast<std::size_t>(cell)];
    return cell;
  };
  // Halving an odd position gives the cell's index: row 39, column 35 in a maze 32 cells wide is
  // 19 x 32 + 17 = 625.
  auto cell_at = [&](int row, int column) { return (row / 2) * size.columns + column / 2; };
  int passages = 0;
  // Leaving out the border keeps the two openings out of the count and both neighbours of a
  // passage inside the grid.
  for (int row = 1; row < last_row; ++row) {
    for (int column = 1; column < last_column; ++column) {
      if ((row + column) % 2 == 0 || grid.At(row, column) != ' ') continue;
      // In an odd row a passage joins the cells to its left and right, in an even row those above
      // and below.
      const int a = row % 2 == 1 ? cell_at(row, column - 1) : cell_at(row - 1, column);
      const int b = row % 2 == 1 ? cell_at(row, column + 1) : cell_at(row + 1, column);
      const int root_a = find(a);
      const int root_b = find(b);
      ASSERT_NE(root_a, root_b) << "passage " << row << ", " << column << " closes a cycle";
      leader[static_cast<std::size_t>(root_a)] = root_b;
      ++passages;
    }
  }
  EXPECT_EQ(passages, cells - 1);
}

std::vector<std::string> GeneratedSeeds() {
  std::vector<std::string> seeds = {"", "abc", "Maze1234", " ", "~~~~~~~~", "\xff\xff\xff\xff"};
  // The fixed engine seed repeats the same seeds on each run with one standard library; another
  // library's distributions may turn the same engine output into other seeds.
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> length(0, 8);
  std::uniform_int_distribution<int> code(32, 255);
  while (seeds.size() < 300) {
    std::string seed(static_cast<std::size_t>(length(random)), ' ');
    // Codes from 128 up become negative where char is signed, so the sweep covers those bytes too.
    for (char& character : seed) character = static_cast<char>(code(random));
    seeds.push_back(seed);
  }
  return seeds;
}

TEST(GenerateMazeTest, EverySeedGivesAPerfectMazeInTheOrderOfTheRecursion) {
  const DirectionOrders orders = BuildDirectionOrders();
  // The program's size for most seeds, and for some the smallest, the
  // largest and sizes that are wide, tall or odd.
  const MazeSize other_sizes[] = {kSmallestMazeSize, {4, 48}, {64, 3}, {13, 7}, kLargestMazeSize};
  std::size_t n = 0;
  for (const std::string& seed : GeneratedSeeds()) {
    // Every third seed takes another size, cycling through the five: n = 0 the smallest, n = 3 the
    // 4 x 48, n = 15 the smallest again. Of 300 seeds, 100 go this way, 20 to each size.
    const MazeSize size =
        n % 3 == 0 ? other_sizes[n / 3 % std::size(other_sizes)] : kProgramMazeSize;
    ++n;
    // PrintToString escapes the unprintable bytes a seed may hold.
    SCOPED_TRACE(testing::PrintToString(seed) + " at " + std::to_string(size.columns) + "x" +
                 std::to_string(size.rows));
    GeneratorCells cells = SeedRandom(seed);
    CarvingTrace trace;
    const MazeGrid grid = GenerateMaze(cells, orders, size, &trace);
    ExpectPerfectMaze(grid);
    const int cell_count = size.columns * size.rows;
    EXPECT_EQ(trace.calls.size(), static_cast<std::size_t>(cell_count));
    EXPECT_LE(DeepestNesting(trace), cell_count);
    // Recording a trace must not influence the walk, so the same seed without one has to give the
    // same grid.
    GeneratorCells untraced = SeedRandom(seed);
    EXPECT_EQ(GenerateMaze(untraced, orders, size), grid);

    GeneratorCells reference_cells = SeedRandom(seed);
    EXPECT_EQ(RecursiveCarver(reference_cells, orders, size).Generate(), grid);
    // Same cells afterwards: the same digits were drawn, in the same number.
    EXPECT_EQ(cells, reference_cells);
  }
}

}  // namespace
}  // namespace tamblo
