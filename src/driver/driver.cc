/*
 * Asks for a seed on the console, then draws its page under the run lock.
 */
#include "driver/driver.h"

#include "driver/run_lock.h"
#include "maze/random_generator.h"
#include "page/file_page_ends.h"
#include "page/page_scene.h"
#include "page/pipeline.h"

namespace tamblo {

std::string ReadSeedText(Console& console) {
  console.ClearScreen();
  console.WriteLine("                                 Maze Generator");
  for (int blank = 0; blank < 3; ++blank) console.WriteLine(" ");
  console.WriteLine("     The maze will be outputted to TAMBLO.LST.");
  console.WriteLine(" ");
  console.Write("     Random number seed?  ");
  return std::string(CountedSeed(console.ReadLine()));
}

void RunTamblo(Console& console) {
  const std::string seed = ReadSeedText(console);
  // Taken after the dialogue, so a slow answer keeps no other run waiting.
  RunLock one_run_here(console);
  const PageScene scene = SceneOf(seed);
  FilePageEnds ends;
  DrawPage(scene, ends);
  // Reached only when DrawPage returns; an exception leaves the function before it.
  one_run_here.Release();
}

}  // namespace tamblo
