#include "driver/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "common/run_error.h"

namespace tamblo {

RunLock::RunLock() {
  do {
    directory_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (directory_ < 0 && errno == EINTR);
  if (directory_ < 0) {
    throw RunError(CreateErrorNumber(errno), Unit::Directory, Operation::Lock);
  }
  // A signal that interrupts the wait is not a refusal: the wait goes on.
  int locked;
  do {
    locked = ::flock(directory_, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int refusal = errno;
    ::close(directory_);
    throw RunError(refusal, Unit::Directory, Operation::Lock);
  }
}

// Closing the only descriptor of the directory gives the lock up.
RunLock::~RunLock() { ::close(directory_); }

}  // namespace tamblo
