#include "driver/driver.h"

#include <cstddef>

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

ByteSink& ProgramPageEnds::OpenSink() { return output_.emplace(kOutputFileName, Unit::OutputFile); }

void ProgramPageEnds::Finish() {
  output_->Close();
  scratch_->Close();
  RecordFile::Erase(kScratchFileName, Unit::ScratchFile);
}

void RunTamblo(Console& console) {
  const PageScene scene = SceneOf(ReadSeedText(console));
  ProgramPageEnds ends;
  DrawPage(scene, ends);
}

}  // namespace tamblo
