// tamblo: asks for a seed and writes the maze it carves, as a printed page, to
// TAMBLO.LST. The exit code is 0 after a complete run, otherwise the number of
// the run-time error it reports.
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string_view>

#include "common/run_error.h"
#include "driver/console.h"
#include "driver/driver.h"

namespace {

// The report goes on a line of its own: off a terminal nothing echoes the
// seed line, and the console may stand right after the prompt. It is made
// without memory of its own, as it may be the report of memory running out.
int Report(const tamblo::RunError& failure) {
  const tamblo::RunErrorReport report(failure);
  const std::string_view prefix = tamblo::ReportPrefix();
  char line[2 + tamblo::RunErrorReport::kLength];
  std::size_t length = prefix.copy(line, 2);
  length += report.text().copy(line + length, report.text().size());
  // Nothing can be done when the report itself cannot be written: the exit
  // code still tells.
  [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, line, length);
  return failure.number();
}

// The C++ runtime sets memory aside as the process starts, for the
// exceptions thrown once memory has run out; under a limit that leaves it
// none, the first such exception would abort the program instead of being
// reported. A block larger than that set-aside is asked for before any work:
// had the runtime gone without, this block could not be had either, since the
// memory in use has only grown since. The run later holds more than this at
// once (the band rows alone), so a run refused here could not have finished.
constexpr std::size_t kMemoryForFailures = 256 * 1024;

bool MemoryForFailuresIsThere() {
  // Held in a volatile so that the request is made, not folded away.
  void* volatile block = std::malloc(kMemoryForFailures);
  const bool there = block != nullptr;
  std::free(block);
  return there;
}

tamblo::RunError OutOfMemory() {
  return tamblo::RunError(tamblo::error::OutOfMemory, tamblo::Unit::Program,
                          tamblo::Operation::Allocate);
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
  if (!MemoryForFailuresIsThere()) return Report(OutOfMemory());
  try {
    tamblo::Console console(STDIN_FILENO, STDOUT_FILENO);
    tamblo::RunTamblo(console);
    return 0;
  } catch (const tamblo::RunError& failure) {
    return Report(failure);
  } catch (const std::bad_alloc&) {
    return Report(OutOfMemory());
  }
}
