// The command line of tamblo-view: reads a PCL file of one or more pages and
// writes a page as a PNG and a preview PNG, every page into one PDF, or
// reports on the file and each of its pages.
//
//   tamblo-view [--png=OUT] [--preview=OUT [--width=PIXELS]] [--page=N]
//               [--pdf=OUT] [--info] [--strict] [FILE]
//
// FILE is TAMBLO.LST when not given, standard input when "-". With no
// output asked for, the report (--info) is the default. The report goes to
// `out`; every message goes to `err` as "tamblo-view: NAME: what is wrong",
// NAME being the file concerned, with "byte N: " before what is wrong in the
// PCL file when it has a place. Content that is not drawn is named there
// once per kind, as "tamblo-view: FILE: byte N: text not drawn".
//
// Every output is created before the input is read (PNG, preview, PDF, in
// that order; the first that fails ends the run) and is refused when it is
// the input itself. An output's name that ends in another format's
// extension (a PNG named .jpg, a PDF named .png) is a wrong command line;
// its own extension in any case, none, or one that names no format will do.
// The pictures appear under their names only once the whole file has been
// read and they are complete: a file that cannot be read to its end leaves
// no output behind. A PNG or preview of a file of several pages, without
// --page, says on `err` which page it shows and how many there are.
//
// Exit status (cli/command_line.h): kExitDone 0, kExitFailed 1 a file could
// not be read or written (with --strict, also content not drawn), kExitUsage
// 2 the command line is wrong.
#pragma once

#include <ostream>
#include <span>

#include "cli/command_line.h"

namespace tamblo {

inline constexpr int kDefaultPreviewWidth = 1100;

// `arguments` as main receives them, program name first. getopt_long
// reorders them, so they must be writable.
int RunViewer(std::span<char*> arguments, std::ostream& out, std::ostream& err);

}  // namespace tamblo
