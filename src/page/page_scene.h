// The scene of a page: the maze of a seed, the scene constants it is drawn
// with, and its view, made once (scene/scene_view.h).
//
// The program's scene is a 32 x 24 maze seen from 30 degrees up. A page may
// choose another size (maze/maze_carving.h) and another elevation, in whole
// degrees from 10 to 80 (SceneChoice); both are scene constants and nothing
// else: the lattice grows with the grid, the view and its page fit follow
// from the constants, and the same pipeline draws the page. The program's
// choice gives the program's constants, and so the program's page.
//
// A scene needs no file and cannot fail: SceneOf carves the maze and works
// out the view, and DrawPage (page/pipeline.h) draws the page from it. Every
// pass that puts a point of the scene on the page takes the scene's one
// view, so what it draws lies where the mesh has the same point.
#pragma once

#include <string_view>

#include "maze/maze_carving.h"
#include "scene/scene_records.h"
#include "scene/scene_view.h"

namespace tamblo {

inline constexpr int kProgramElevation = 30;
inline constexpr int kLowestElevation = 10;
inline constexpr int kHighestElevation = 80;

// What a page may choose of its scene: the maze's size and how steeply the
// maze is seen, in whole degrees.
struct SceneChoice {
  MazeSize size = kProgramMazeSize;
  int elevation = kProgramElevation;
  friend bool operator==(const SceneChoice&, const SceneChoice&) = default;
};

// Whether a page can be drawn with `choice`: a size IsMazeSize allows, an
// elevation from kLowestElevation to kHighestElevation.
bool IsSceneChoice(const SceneChoice& choice);

// The scene constants of `choice`, every field set: the lattice over the
// whole maze of ROWS x COLUMNS cells, from the centre of the position before
// its first row and column to the centre of the one after its last
// (scene/height_field.h): XStart 1, XEnd 2 (2 ROWS) + 5, XSamples 4 ROWS + 6,
// and Y likewise from the columns; the view from 20 degrees round and
// `choice.elevation` up; the program's page extent.
// REQUIRES: IsSceneChoice(choice).
SceneParams SceneParamsFor(const SceneChoice& choice);

// The program's: 101, 133, 102 and 134 for the lattice, 30 degrees up.
SceneParams ProgramSceneParams();

// What a page is drawn from: the maze, the constants and the view of the
// one under the other.
struct PageScene {
  MazeGrid maze;
  SceneParams params;
  SceneView view;
};

// The scene of `seed_text`, of which CountedSeed counts (maze/random_generator.h):
// its maze of the chosen size, drawn with the constants of `choice`.
// REQUIRES: IsSceneChoice(choice).
PageScene SceneOf(std::string_view seed_text, const SceneChoice& choice);

// The scene of `seed_text`'s maze of the program's size, drawn with `params`
// (the program's by default; the benchmark's other lattices otherwise).
PageScene SceneOf(std::string_view seed_text, const SceneParams& params = ProgramSceneParams());

// The scene of a maze made otherwise.
PageScene SceneOf(const MazeGrid& maze, const SceneParams& params = ProgramSceneParams());

}  // namespace tamblo
