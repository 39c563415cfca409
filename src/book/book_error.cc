#include "book/book_error.h"

#include <new>

#include "common/run_error.h"
#include "image/image_error.h"

namespace tamblo {

int ReportSetFailure(const CommandLineProgram& program, const std::exception_ptr& failure,
                     std::ostream& err) {
  try {
    std::rethrow_exception(failure);
  } catch (const UsageError& usage) {
    return ReportUsageError(program, usage, err);
  } catch (const RunError& run_error) {
    return ReportFailure(program, RunErrorDescription(run_error).text(), err);
  } catch (const BookError& error) {
    return ReportFailure(program, error.what(), err);
  } catch (const ImageError& error) {
    return ReportFailure(program, error.what(), err);
  } catch (const std::bad_alloc&) {
    return ReportFailure(program, "not enough memory for the set", err);
  } catch (const std::exception& error) {
    // What the standard library throws besides (a thread that cannot be
    // started) says what went wrong in what().
    return ReportFailure(program, error.what(), err);
  }
}

}  // namespace tamblo
