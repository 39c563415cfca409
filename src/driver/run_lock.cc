#include "driver/run_lock.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/file_claim.h"
#include "common/run_error.h"

namespace tamblo {
namespace {

// Each turn after the first follows a run of the user's that ended, erasing
// the file that was waited on, while this one waited: so many mean that
// someone erases the file under the runs again and again.
constexpr int kMostTurns = 1000;

[[noreturn]] void FailToLock(int os_error) {
  throw RunError(os_error, Unit::Directory, Operation::Lock);
}

// Takes the lock on `lock`, waiting when `wait`; false when it is held
// elsewhere and `wait` is not set. A signal that interrupts the wait is not a
// refusal: the wait goes on.
bool Lock(int lock, bool wait) {
  while (::flock(lock, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK && !wait) return false;
    if (errno != EINTR) FailToLock(errno);
  }
  return true;
}

void SayThatItWaits(Console& console) {
  if (!ConsoleAtLineStart()) console.Write("\r\n");
  console.WriteLine(kWaitingNotice);
}

}  // namespace

std::string LockFileName() { return "TAMBLO." + std::to_string(::geteuid()) + ".LCK"; }

RunLock::RunLock(Console& console) : name_(LockFileName()) {
  bool said = false;
  for (int turn = 0; turn < kMostTurns; ++turn) {
    lock_ = OpenLockFile(name_.c_str(), Unit::Directory, Operation::Lock);
    try {
      if (!Lock(lock_, false)) {
        if (!std::exchange(said, true)) SayThatItWaits(console);
        Lock(lock_, true);
      }
      if (StillUnderItsName()) return;
    } catch (...) {
      ::close(std::exchange(lock_, -1));
      throw;
    }
    // The run waited for erased the file as it ended: a lock on it keeps no
    // one out any more.
    ::close(std::exchange(lock_, -1));
  }
  FailToLock(EAGAIN);
}

RunLock::~RunLock() {
  if (lock_ < 0) return;
  if (StillUnderItsName()) ::unlink(name_.c_str());
  ::close(lock_);
}

void RunLock::Release() {
  // Erased while it is still held, so that no run takes the lock on a file
  // that is about to lose its name; a file under the name that is not this
  // one (someone erased it and another run made its own) is left alone.
  if (StillUnderItsName() && ::unlink(name_.c_str()) != 0) {
    throw RunError(EraseErrorNumber(errno), Unit::Directory, Operation::Erase);
  }
  // The descriptor is given up even when close reports an error, so it is
  // never closed twice.
  if (::close(std::exchange(lock_, -1)) != 0) {
    throw RunError(errno, Unit::Directory, Operation::Close);
  }
}

bool RunLock::StillUnderItsName() const {
  struct stat held, named;
  return ::fstat(lock_, &held) == 0 && ::lstat(name_.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace tamblo
