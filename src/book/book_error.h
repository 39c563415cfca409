// The book's errors: every way a set can fail, and the one place each turns
// into its message and exit status.
//
//   UsageError    the command line is wrong (cli/command_line.h),     exit 2
//                 two outputs are one file, an output is the seed file
//   BookError     what the book itself cannot do: a seed file that      exit 1
//                 cannot be read, holds no seed, a line too long or a
//                 seed too many; no random source; a label that cannot
//                 be set; a warning taken as an error (--strict)
//   ImageError    an output that cannot be made or written              exit 1
//                 (image/image_error.h)
//   RunError      a page that cannot be drawn: no memory for its band   exit 1
//                 rows or records, a fault in its arithmetic
//                 (common/run_error.h)
//   std::bad_alloc  no memory for the rest of the set                   exit 1
//
// Each message follows the program's name, "tamblo-book: ", on a line of
// its own: the usage error's with the pointer to --help; BookError's and
// ImageError's as they are ("seeds.txt: cannot read: No such file or
// directory"); a run-time error with what went wrong, what failed, and the
// number and place of tamblo's own report ("not enough memory for the band
// rows (run-time error 203 at 0004:0007)").
//
// A stop asked for by a signal is no error: the set removes what it began and
// ends as the signal ends a program (book/set_stop.h), also when the stop
// made a call fail on its way (a wait it interrupted).
#pragma once

#include <exception>
#include <ostream>
#include <stdexcept>

#include "cli/command_line.h"

namespace tamblo {

// what() is the whole message.
class BookError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the message of `failure` to `err` and returns the exit status.
// REQUIRES: `failure` holds an exception.
int ReportSetFailure(const CommandLineProgram& program, const std::exception_ptr& failure,
                     std::ostream& err);

}  // namespace tamblo
