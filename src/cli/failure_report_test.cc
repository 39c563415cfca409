/*
 * Hands ReportFailure ready-made exceptions and compares the whole report and the exit status with
 * what is expected. They are passed as exception pointers, which ReportFailure rethrows to tell
 * their types apart. A second test passes a type outside std::exception, which has to come out
 * again with nothing written.
 */
#include "cli/failure_report.h"

#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "common/program_error.h"
#include "common/run_error.h"

namespace tamblo {
namespace {

constexpr CommandLineProgram kProgram{"tamblo-test", "Usage: tamblo-test [OPTION]...\n",
                                      "not enough memory for the test"};

TEST(ReportFailure, WordsEachFailureAfterTheProgramsNameAndEndsWithItsStatus) {
  struct Case {
    std::exception_ptr failure;
    int status;
    const char* report;
  };
  // Only the usage error ends with status 2 and the hint at --help. std::bad_alloc is a
  // std::exception too, so its case holds only while ReportFailure catches it before the general
  // handler and prints the program's out_of_memory words.
  const Case cases[] = {
      {std::make_exception_ptr(ProgramError::Usage("no seeds")), kExitUsage,
       "tamblo-test: no seeds\n"
       "Try 'tamblo-test --help' for more information.\n"},
      {std::make_exception_ptr(ProgramError::Format("page.lst", 17, "unterminated command")),
       kExitFailed, "tamblo-test: page.lst: byte 17: unterminated command\n"},
      {std::make_exception_ptr(ProgramError::Writing("x.pdf", "cannot write: No space")),
       kExitFailed, "tamblo-test: x.pdf: cannot write: No space\n"},
      {std::make_exception_ptr(ProgramError::Warning("--order changes nothing (--strict)")),
       kExitFailed, "tamblo-test: --order changes nothing (--strict)\n"},
      {std::make_exception_ptr(RunError(error::OutOfMemory, Unit::BandMemory, Operation::Allocate)),
       kExitFailed,
       "tamblo-test: not enough memory for the band rows (run-time error 203 at 0004:0007)\n"},
      {std::make_exception_ptr(std::bad_alloc()), kExitFailed,
       "tamblo-test: not enough memory for the test\n"},
      {std::make_exception_ptr(std::runtime_error("cannot set the words: out of memory")),
       kExitFailed, "tamblo-test: cannot set the words: out of memory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    // A new stream for each case, so that str() holds one report alone.
    std::ostringstream err;
    EXPECT_EQ(ReportFailure(kProgram, c.failure, err), c.status);
    EXPECT_EQ(err.str(), c.report);
  }
}

// What is no std::exception is the program's own to deal with.
TEST(ReportFailure, LetsWhatIsNoStandardExceptionGoOnUp) {
  struct Stop {};
  std::ostringstream err;
  EXPECT_THROW(ReportFailure(kProgram, std::make_exception_ptr(Stop{}), err), Stop);
  // The rethrow comes before anything is written, so no half report precedes what the program says
  // itself.
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace tamblo
