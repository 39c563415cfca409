#include "cli/failure_report.h"

#include <new>
#include <string_view>

#include "common/program_error.h"
#include "common/run_error.h"

namespace tamblo {
namespace {

// A message may hold what the command line gave (a file name, an option's
// value), which is shown, never sent to the terminal as it is.
int ReportRunFailure(const CommandLineProgram& program, std::string_view message,
                     std::ostream& err) {
  err << program.name << ": ";
  WriteAsText(err, message);
  err << "\n";
  return kExitFailed;
}

int ReportUsageFailure(const CommandLineProgram& program, std::string_view message,
                       std::ostream& err) {
  err << program.name << ": ";
  WriteAsText(err, message);
  err << "\n"
      << "Try '" << program.name << " --help' for more information.\n";
  return kExitUsage;
}

}  // namespace

int ReportFailure(const CommandLineProgram& program, const std::exception_ptr& failure,
                  std::ostream& err) {
  try {
    std::rethrow_exception(failure);
  } catch (const ProgramError& error) {
    if (error.kind() == ProgramError::Kind::kUsage) {
      return ReportUsageFailure(program, error.what(), err);
    }
    return ReportRunFailure(program, error.what(), err);
  } catch (const RunError& error) {
    return ReportRunFailure(program, RunErrorDescription(error).text(), err);
  } catch (const std::bad_alloc&) {
    return ReportRunFailure(program, program.out_of_memory, err);
  } catch (const std::exception& error) {
    return ReportRunFailure(program, error.what(), err);
  }
}

}  // namespace tamblo
