// tamblo: asks for a seed and writes the maze it carves, as a printed page, to
// TAMBLO.LST. The exit code is 0 after a complete run, otherwise the number of
// the run-time error it reports.
#include <signal.h>
#include <unistd.h>

#include <new>
#include <string>

#include "common/run_error.h"
#include "driver/console.h"
#include "driver/driver.h"

namespace {

// The report goes on a line of its own: off a terminal nothing echoes the
// seed line, and the console may stand right after the prompt.
int Report(const tamblo::RunError& failure) {
  const std::string report =
      std::string(tamblo::ReportPrefix()) + tamblo::RunErrorReport(failure);
  // Nothing can be done when the report itself cannot be written: the exit
  // code still tells.
  [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, report.data(), report.size());
  return failure.number();
}

}  // namespace

int main() {
  // A closed pipe on standard output is a failed write like any other, to be
  // reported, rather than a signal that ends the program unannounced.
  ::signal(SIGPIPE, SIG_IGN);
  // Likewise a file-size limit: the write that meets it fails and is reported.
  ::signal(SIGXFSZ, SIG_IGN);
  // Every report, also one made from a signal handler, asks the console
  // whether it must first end the line the console left open.
  tamblo::SetAtLineStartQuery(&tamblo::ConsoleAtLineStart);
  try {
    tamblo::Console console(STDIN_FILENO, STDOUT_FILENO);
    tamblo::RunTamblo(console);
    return 0;
  } catch (const tamblo::RunError& failure) {
    return Report(failure);
  } catch (const std::bad_alloc&) {
    return Report(tamblo::RunError(tamblo::error::OutOfMemory, tamblo::Unit::Program,
                                   tamblo::Operation::Allocate));
  }
}
