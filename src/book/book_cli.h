// The command line of tamblo-book: a set of maze pages, with answers and
// plans if asked, as one PCL stream, one PDF and a PNG per page.
//
//   tamblo-book [OPTION]... SEED...
//
// The seeds are the SEED arguments, then those of --seeds=FILE, then those
// of --random=N, in that order, at most kMaxSeeds in all (book/seed_list.h).
// The maze options (--level, --size, --elevation, --puzzle) apply to the
// seeds after them until given again, so the seeds between two of them are
// a group of their own: the groups come in the order of the command line,
// each ordered as above, and a maze option after the last seed is a usage
// error. Without maze options between seeds there is one group.
// Every message about a failure goes to `err` as "tamblo-book: what is
// wrong", every warning as "tamblo-book: warning: ..." (seeds that give one
// maze, an option that changes nothing); with --strict the first warning is
// the error that ends the set. The progress report, on a terminal only, goes
// to `err` too. Exit status (cli/command_line.h): kExitDone 0, kExitFailed 1
// a file could not be read or written, a page could not be drawn or a
// warning came with --strict, kExitUsage 2 the command line is wrong (also
// two outputs that are one file, or an output that is the seed file).
// Nothing is drawn before every output is claimed (book/book_output.h), and
// the outputs appear together once the set is complete. A set stopped by a
// signal (book/set_stop.h) removes every output it began and ends by that
// signal, also when the stop made a call fail on its way (a wait it
// interrupted): a stop is no failure.
//
// The failures, each a ProgramError (common/program_error.h) of the kind
// named unless it is another type, as cli/failure_report.h words them:
//
//   usage      the command line; two outputs that are one file, an      exit 2
//              output that is the seed file
//   reading    a seed file that cannot be read, no random source        exit 1
//   format     a seed file that holds no seed, a line too long or a     exit 1
//              seed too many
//   writing    an output that cannot be made or written                 exit 1
//   warning    a warning taken as an error (--strict)                   exit 1
//   RunError   a page that cannot be drawn: no memory for its band      exit 1
//              rows or records, a fault in its arithmetic
//   std::bad_alloc       no memory for the rest of the set              exit 1
//   std::runtime_error   the words of a label that cannot be set        exit 1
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
