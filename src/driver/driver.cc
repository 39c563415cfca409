#include "driver/driver.h"

#include "maze/maze_carving.h"
#include "maze/random_generator.h"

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
  // The lattice ends are derived from the maze's size in cells, as two
  // positions per cell plus the margin around it.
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

void RunTamblo(Console& console) {
  const std::string seed = ReadSeedText(console);
  GeneratorCells cells = SeedRandom(seed);
  const DirectionOrders orders = BuildDirectionOrders();
  SceneParams params;
  SetPageExtent(params);
  const MazeGrid maze = GenerateMaze(cells, orders);
  SetSceneConstants(params);
  (void)maze;
}

}  // namespace tamblo
