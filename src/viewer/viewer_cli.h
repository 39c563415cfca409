// The command line of tamblo-view: reads one PCL page file and writes it as
// a PNG, a preview PNG and a PDF, or reports on it.
//
//   tamblo-view [--png=OUT] [--preview=OUT [--width=PIXELS]] [--pdf=OUT]
//               [--info] [FILE]
//
// FILE is TAMBLO.LST when not given, standard input when "-". With no
// output asked for, the report (--info) is the default. The report goes to
// `out`; every message about a failure goes to `err` as
// "tamblo-view: NAME: what is wrong", NAME being the file concerned, with
// "byte N: " before what is wrong in the PCL file when the fault has a
// place. Exit status: 0 done, 1 a file could not be read or written, 2 the
// command line is wrong. Outputs are written in the order PNG, preview,
// PDF, and the first failure ends the run.
#pragma once

#include <ostream>
#include <span>

namespace tamblo {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFileFailed = 1;
inline constexpr int kExitUsage = 2;

inline constexpr int kDefaultPreviewWidth = 1100;

// `arguments` as main receives them, program name first. getopt_long
// reorders them, so they must be writable.
int RunViewer(std::span<char*> arguments, std::ostream& out, std::ostream& err);

}  // namespace tamblo
