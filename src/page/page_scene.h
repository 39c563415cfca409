// The scene of a page: the maze of a seed, the scene constants it is drawn
// with, and its view, made once (scene/scene_view.h).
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

// The program's scene constants, every field set: the lattice over the whole
// maze, from the centre of the position before its first row and column to
// the centre of the one after its last (scene/height_field.h), the view
// from 20 degrees round and 30 degrees up, and the page extent.
SceneParams ProgramSceneParams();

// What a page is drawn from: the maze, the constants and the view of the
// one under the other.
struct PageScene {
  MazeGrid maze;
  SceneParams params;
  SceneView view;
};

// The scene of `seed_text`, of which CountedSeed counts (maze/random_generator.h),
// drawn with `params`.
PageScene SceneOf(std::string_view seed_text, const SceneParams& params = ProgramSceneParams());

// The scene of a maze made otherwise.
PageScene SceneOf(const MazeGrid& maze, const SceneParams& params = ProgramSceneParams());

}  // namespace tamblo
