// The report of a run that failed: the one place where tamblo-book and
// tamblo-view turn whatever ended their run into their message and exit
// status, so that both word a failure alike.
//
//   ProgramError of kind kUsage    "PROGRAM: MESSAGE", then "Try 'PROGRAM     exit 2
//   (common/program_error.h)       --help' for more information."
//   ProgramError of another kind   "PROGRAM: " and its what()                exit 1
//   RunError                       "PROGRAM: " and the run-time error in     exit 1
//   (common/run_error.h)           words (RunErrorDescription): "not enough
//                                  memory for the band rows (run-time error
//                                  203 at 0004:0007)"
//   std::bad_alloc                 "PROGRAM: " and the program's own words   exit 1
//                                  for memory running out
//   any other std::exception       "PROGRAM: " and its what(), which says    exit 1
//                                  what went wrong (a thread that cannot be
//                                  started, words that cannot be set)
//
// Each line ends in "\n" and goes to the stream the caller gives, every
// message written as text (WriteAsText, cli/command_line.h): a byte that a
// terminal would take for a command is shown as \xNN. Anything
// that is no std::exception is none of the report's business and goes on
// up: a program that throws one of its own (a stop) deals with it first.
#pragma once

#include <exception>
#include <ostream>

#include "cli/command_line.h"

namespace tamblo {

// Writes the report of `failure` to `err` and returns the exit status.
// REQUIRES: `failure` holds an exception.
int ReportFailure(const CommandLineProgram& program, const std::exception_ptr& failure,
                  std::ostream& err);

}  // namespace tamblo
