// The command line of tamblo-book: a set of maze pages, with answers and
// plans if asked, as one PCL stream, one PDF and a PNG per page.
//
//   tamblo-book [OPTION]... SEED...
//
// The seeds are the SEED arguments, then those of --seeds=FILE, then those
// of --random=N, in that order. Every message about a failure goes to `err`
// as "tamblo-book: what is wrong" (book/book_error.h lists them); the
// progress report, on a terminal only, goes there too. Exit status
// (cli/command_line.h): kExitDone 0, kExitFailed 1 a file could not be read
// or written or a page could not be drawn, kExitUsage 2 the command line is
// wrong. A set stopped by SIGINT, SIGTERM or SIGHUP removes every output it
// began and ends by that signal.
#pragma once

#include <ostream>
#include <span>

#include "cli/command_line.h"

namespace tamblo {

// `arguments` as main receives them, program name first; getopt_long
// reorders them. `err_descriptor` is where `err` goes, to tell whether it is
// a terminal.
int RunBook(std::span<char*> arguments, std::ostream& out, std::ostream& err, int err_descriptor);

}  // namespace tamblo
