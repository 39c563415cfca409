// The figures of a maze's difficulty, measured on the maze itself, for a
// book's index and for ranking mazes against each other:
//
//   solution_cells  the cells the solution passes through, its first and
//                   last included: the length of the walk in cells;
//   turns           the changes of direction along the solution, walked
//                   from the entrance (heading down into the maze) to the
//                   exit (heading down out of it);
//   dead_ends       the cells of the whole maze with one open side, where a
//                   wrong turn ends (an opening in the border counts as open,
//                   so the entrance's and the exit's cells are never one);
//   hidden_percent  the share of the solution's floor that nearer walls
//                   hide in the perspective picture, in whole per cent.
//
// The hidden share is measured on the lattice points on the floor of the
// solution's positions, the entrance and the exit included: a point is
// hidden when the last quad the renderer paints over its dot is a wall's
// that does not start or end at the point itself, so lies nearer to the
// eye; a point whose dot no quad covers is not hidden. The dots are those
// of the picture as the program places it on its page (page/page_scene.h),
// covered exactly as FillQuad and OutlineQuad cover them, so the figure
// depends on the maze and the view alone, not on the paper or the sheet a
// picture is later fitted to.
//
// Every figure is integer arithmetic on the grid and on the page's dots,
// which the scene's one view gives (Real48), so one seed and one choice give
// the same figures everywhere. Measuring a maze costs about what drawing its
// page's mesh does, a few milliseconds for the program's size.
#pragma once

#include <span>
#include <string_view>

#include "maze/maze_carving.h"
#include "page/page_scene.h"

namespace tamblo {

struct MazeFigures {
  int solution_cells = 0;
  int turns = 0;
  int dead_ends = 0;
  int hidden_percent = 0;  // 0 to 100
  friend bool operator==(const MazeFigures&, const MazeFigures&) = default;
};

// The figures of the maze of `seed`, of the size `scene` chooses, its floor
// seen from the elevation `scene` chooses: the maze's own, whether its
// pages show the perspective picture, the plan or both.
// REQUIRES: IsSceneChoice(scene).
MazeFigures FiguresOf(std::string_view seed, const SceneChoice& scene);

// The figures of a scene's maze, seen with its view: for a maze made
// otherwise (SceneOf(maze, SceneParamsFor(choice))).
// REQUIRES: scene.view.Projects(), as every scene of a SceneChoice's
// constants does.
MazeFigures FiguresOf(const PageScene& scene);

// A maze's rank among others by its figures, higher the harder: the
// solution's cells plus four for every dead end (about what a wrong branch
// costs a solver who walks into it and back), raised by the share of the
// solution's floor that walls hide: by half at 50 per cent, doubled when
// none of it shows. (cells + 4 dead ends) x (100 + hidden) / 100, rounded
// down. Turns are left out: along these mazes' winding paths they follow
// the cells. In the samples measured every easy maze ranks below every
// medium one, and every medium one below every hard one (sheet/maze_level.h;
// README, "Sizes, levels and views", for the figures).
int DifficultyScore(const MazeFigures& figures);

// The parts, each on the solution as Solve gives it (the entrance first, the
// exit last, each position a four-neighbour of the one before).

// The cells among the path's positions (those of odd row and odd column).
int SolutionCells(std::span<const GridPosition> path);

// The path's turns: where a step goes another way than the one before. Its
// first step is the one down from the entrance into the maze and its last
// the one down into the exit, so a turn at the first or last cell counts.
int TurnsAlong(std::span<const GridPosition> path);

// The cells of `maze` with exactly one open neighbour of the four.
int DeadEnds(const MazeGrid& maze);

// What the perspective picture shows of the path's floor: how many lattice
// points lie on the floor of its positions, and how many of them are hidden.
struct FloorSight {
  int points = 0;
  int hidden = 0;
};
// REQUIRES: scene.view.Projects().
FloorSight SolutionFloorSight(const PageScene& scene, std::span<const GridPosition> path);

// The hidden points' share of all, in whole per cent rounded to the nearest
// (a half up); 0 when there are no points.
int HiddenPercent(const FloorSight& sight);

}  // namespace tamblo
