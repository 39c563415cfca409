// The run: the dialogue, the phases in their order, and the two files.
//
// RunTamblo does the program's whole job once: it asks for the seed, carves
// the maze, builds the scene and writes the page to TAMBLO.LST in the current
// directory, using TAMBLO.TMP there as its scratch file. From the end of the
// dialogue to its own end it holds the directory (driver/run_lock.h), so that
// runs there take turns. A failure ends it at once with a RunError; whatever
// was already written stays as it is, and the scratch file is then not erased.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/output_file.h"
#include "common/record_file.h"
#include "common/scene_records.h"
#include "driver/console.h"
#include "maze/maze_carving.h"
#include "raster/band_buffer.h"

namespace tamblo {

inline constexpr std::size_t kSeedTextLimit = 8;
inline constexpr const char* kScratchFileName = "TAMBLO.TMP";
inline constexpr const char* kOutputFileName = "TAMBLO.LST";

// Clears the screen, writes the title, the notice and the prompt, and reads
// the seed line: its first kSeedTextLimit characters.
std::string ReadSeedText(Console& console);

// The page extent of the scene constants; the maze phase comes between this
// and SetSceneConstants.
void SetPageExtent(SceneParams& params);
// The lattice and the view of the scene constants, computed as the run does.
void SetSceneConstants(SceneParams& params);

// The band loop: paints the page of the vertex file into `output` band by
// band, each band's rows cleared whole first, also the last band's, whose two
// spare rows are never written out.
void PaintPage(RecordFile& scratch, std::int32_t DrawFirst, const ViewBounds& bounds,
               const SceneParams& params, BandBuffer& band, OutputFile& output);

// Everything after the maze: sets the rest of the scene constants, builds the
// vertex file in TAMBLO.TMP, paints the page into TAMBLO.LST band by band,
// then closes both files and erases the scratch file.
// REQUIRES: the page extent of `params` is set.
void DrawMaze(const MazeGrid& maze, SceneParams& params);

void RunTamblo(Console& console);

}  // namespace tamblo
