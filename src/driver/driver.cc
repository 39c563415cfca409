#include "driver/driver.h"

#include <cstddef>

#include "driver/run_lock.h"
#include "maze/random_generator.h"
#include "scene/vertex_file.h"

namespace tamblo {

std::string ReadSeedText(Console& console) {
  console.ClearScreen();
  console.WriteLine("                                 Maze Generator");
  for (int blank = 0; blank < 3; ++blank) console.WriteLine(" ");
  console.WriteLine("     The maze will be outputted to TAMBLO.LST.");
  console.WriteLine(" ");
  console.Write("     Random number seed?  ");
  std::string seed = console.ReadLine();
  constexpr auto kCounted = static_cast<std::size_t>(kSeedLength);
  if (seed.size() > kCounted) seed.resize(kCounted);
  return seed;
}

RecordFile& ProgramPageEnds::OpenStore() {
  return scratch_.emplace(kScratchFileName, VertexRecordSize, Unit::ScratchFile);
}

// The page is never the scratch file under another name: emptying it would
// empty the records the bands are about to read.
ByteSink& ProgramPageEnds::OpenSink() {
  return output_.emplace(kOutputFileName, Unit::OutputFile, scratch_->identity());
}

void ProgramPageEnds::Finish() {
  output_->Close();
  scratch_->Close();
  RecordFile::Erase(kScratchFileName, Unit::ScratchFile);
}

void RunTamblo(Console& console) {
  const std::string seed = ReadSeedText(console);
  RunLock one_run_here(console);
  const PageScene scene = SceneOf(seed);
  ProgramPageEnds ends;
  DrawPage(scene, ends);
  one_run_here.Release();
}

}  // namespace tamblo
