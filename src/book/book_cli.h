// The command line of tamblo-book: a set of maze pages, with answers and
// plans if asked, as one PCL stream, one PDF and a PNG per page.
//
//   tamblo-book [OPTION]... SEED...
//
// The seeds are the SEED arguments, then those of --seeds=FILE, then those
// of --random=N, in that order, at most kMaxSeeds in all (book/seed_list.h).
// Every message about a failure goes to `err` as "tamblo-book: what is
// wrong" (book/book_error.h lists them), every warning as "tamblo-book:
// warning: ..." (seeds that give one maze, an option that changes nothing);
// with --strict the first warning is the error that ends the set. The
// progress report, on a terminal only, goes to `err` too. Exit status
// (cli/command_line.h): kExitDone 0, kExitFailed 1 a file could not be read
// or written, a page could not be drawn or a warning came with --strict,
// kExitUsage 2 the command line is wrong (also two outputs that are one
// file, or an output that is the seed file). Nothing is drawn before every
// output is claimed (book/book_output.h), and the outputs appear together
// once the set is complete. A set stopped by a signal (book/set_stop.h)
// removes every output it began and ends by that signal.
//
// At most one thread per processor draws, whatever --jobs asks: more gain
// nothing and would only hold more pages in memory.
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
