// The run: the dialogue, then the page of its seed drawn with the program's
// two files (driver/pipeline.h draws it).
//
// RunTamblo does the program's whole job once: it asks for the seed and
// draws its page into TAMBLO.LST in the current directory, using TAMBLO.TMP
// there as its scratch file. From the end of the dialogue to its own end it
// holds the directory (driver/run_lock.h), so that the user's runs there take
// turns; a run that has to wait says so on the console. A
// failure ends it at once with a RunError; whatever was already written stays
// as it is, and the scratch file is then not erased.
#pragma once

#include <optional>
#include <string>

#include "common/output_file.h"
#include "common/record_file.h"
#include "driver/console.h"
#include "driver/pipeline.h"

namespace tamblo {

inline constexpr const char* kScratchFileName = "TAMBLO.TMP";
inline constexpr const char* kOutputFileName = "TAMBLO.LST";

// Clears the screen, writes the title, the notice and the prompt, and reads
// the seed line: its first kSeedLength characters.
std::string ReadSeedText(Console& console);

// The program's ends: TAMBLO.TMP and TAMBLO.LST in the current directory,
// each created (or emptied) when it is opened. Finish closes TAMBLO.LST,
// then closes and erases TAMBLO.TMP. Ends left unfinished by a failure close
// whatever is open without a check and erase nothing.
class ProgramPageEnds final : public PageEnds {
 public:
  RecordFile& OpenStore() override;
  ByteSink& OpenSink() override;
  void Finish() override;

  // The files, for the counts of a run. REQUIRES: the file has been opened.
  const RecordFile& scratch() const { return *scratch_; }
  const OutputFile& output() const { return *output_; }

 private:
  std::optional<RecordFile> scratch_;
  std::optional<OutputFile> output_;  // closed before the scratch file
};

void RunTamblo(Console& console);

}  // namespace tamblo
