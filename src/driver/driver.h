// The run: the dialogue, then the page of its seed drawn with the program's
// two files (page/file_page_ends.h; page/pipeline.h draws it).
//
// RunTamblo does the program's whole job once: it asks for the seed and
// draws its page into TAMBLO.LST in the current directory, using TAMBLO.TMP
// there as its scratch file. From the end of the dialogue to its own end it
// holds the directory (driver/run_lock.h), so that the user's runs there take
// turns; a run that has to wait says so on the console. A
// failure ends it at once with a RunError; whatever was already written stays
// as it is, and the scratch file is then not erased.
#pragma once

#include <string>

#include "driver/console.h"

namespace tamblo {

// Clears the screen, writes the title, the notice and the prompt, and reads
// the seed line: its CountedSeed (maze/random_generator.h).
std::string ReadSeedText(Console& console);

void RunTamblo(Console& console);

}  // namespace tamblo
