#include "driver/driver.h"

#include <algorithm>
#include <cstdint>

#include "common/output_file.h"
#include "common/record_file.h"
#include "driver/run_lock.h"
#include "maze/maze_carving.h"
#include "maze/random_generator.h"
#include "pcl/pcl_writer.h"
#include "raster/band_buffer.h"
#include "raster/quad_renderer.h"
#include "scene/vertex_file.h"
#include "scene/view_rotation.h"

namespace tamblo {

std::string ReadSeedText(Console& console) {
  console.ClearScreen();
  console.WriteLine("                                 Maze Generator");
  for (int blank = 0; blank < 3; ++blank) console.WriteLine(" ");
  console.WriteLine("     The maze will be outputted to TAMBLO.LST.");
  console.WriteLine(" ");
  console.Write("     Random number seed?  ");
  std::string seed = console.ReadLine();
  if (seed.size() > kSeedTextLimit) seed.resize(kSeedTextLimit);
  return seed;
}

void SetPageExtent(SceneParams& params) {
  params.PageMaxX = 3295;
  params.PageMaxY = 2549;
}

void SetSceneConstants(SceneParams& params) {
  // The lattice ends follow from the grid's last row and column, 48 and 64:
  // grid position n covers the two units from 2n + 2, and the lattice runs a
  // unit beyond the last of them.
  params.XStart = 1.0_r48;
  params.XEnd = 48.0_r48;
  params.XEnd = 2.0_r48 * params.XEnd + 5.0_r48;
  params.YStart = 1.0_r48;
  params.YEnd = 64.0_r48;
  params.YEnd = 2.0_r48 * params.YEnd + 5.0_r48;
  params.XSamples = 102;
  params.YSamples = 134;
  params.Azimuth = 20.0_r48;
  params.Elevation = 30.0_r48;
}

void PaintPage(RecordFile& scratch, std::int32_t DrawFirst, const ViewBounds& bounds,
               const SceneParams& params, BandBuffer& band, OutputFile& output) {
  for (std::int32_t BandStart = 0; BandStart <= params.PageMaxY; BandStart += BandRows) {
    const std::int32_t BandEnd = std::min<std::int32_t>(BandStart + BandRows - 1, params.PageMaxY);
    band.SetBand(static_cast<std::int16_t>(BandStart), static_cast<std::int16_t>(BandEnd));
    band.Clear();
    RenderBand(scratch, DrawFirst, bounds, params, band);
    WriteBandRows(output, band, band.BandStart(), band.BandEnd());
  }
}

void DrawMaze(const MazeGrid& maze, SceneParams& params) {
  SetSceneConstants(params);
  const ViewBounds bounds = ComputeViewBounds(params, maze);

  RecordFile scratch(kScratchFileName, VertexRecordSize, Unit::ScratchFile);
  std::int32_t DrawFirst = NoRecord;
  std::int32_t DrawLast = NoRecord;
  BuildVertexFile(params, maze, bounds, scratch, DrawFirst, DrawLast);

  // The band rows are the run's one large allocation, taken only now that
  // the vertex file is complete; an earlier TAMBLO.LST is untouched until the
  // memory is there.
  BandBuffer band;
  OutputFile output(kOutputFileName, Unit::OutputFile, scratch.identity());
  WritePageSetup(output);
  PaintPage(scratch, DrawFirst, bounds, params, band, output);

  output.Close();
  scratch.Close();
  RecordFile::Erase(kScratchFileName, Unit::ScratchFile);
  // The band rows go last, as `band` leaves scope.
}

void RunTamblo(Console& console) {
  const std::string seed = ReadSeedText(console);
  const RunLock one_run_here;
  GeneratorCells cells = SeedRandom(seed);
  const DirectionOrders orders = BuildDirectionOrders();
  SceneParams params;
  SetPageExtent(params);
  const MazeGrid maze = GenerateMaze(cells, orders);
  DrawMaze(maze, params);
}

}  // namespace tamblo
