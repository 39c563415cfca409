#include "common/turn_lock.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/file_claim.h"

namespace tamblo {
namespace {

// Each turn after the first follows a run of the user's that ended, erasing
// the file that was waited on, while this one waited: so many mean that
// someone erases the file under the runs again and again.
constexpr int kMostTurns = 1000;

// Takes the lock on `lock`, waiting when `wait`; false when it is held
// elsewhere and `wait` is not set. Returns the system's refusal as
// `refusal`, 0 when there is none.
bool Lock(int lock, bool wait, const std::function<void()>& interrupted, int& refusal) {
  refusal = 0;
  while (::flock(lock, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK && !wait) return false;
    if (errno != EINTR) {
      refusal = errno;
      return false;
    }
    if (interrupted) interrupted();
  }
  return true;
}

}  // namespace

TurnLock::TurnLock(std::string path, Unit unit, const std::function<void()>& waiting,
                   const std::function<void()>& interrupted)
    : path_(std::move(path)), unit_(unit) {
  bool said = false;
  for (int turn = 0; turn < kMostTurns; ++turn) {
    bool made = false;
    lock_ = OpenLockFile(path_.c_str(), unit_, Operation::Lock, &made);
    int refusal = 0;
    try {
      bool held = Lock(lock_, false, interrupted, refusal);
      if (!held && refusal == 0) {
        if (!std::exchange(said, true) && waiting) waiting();
        held = Lock(lock_, true, interrupted, refusal);
      }
      if (held && StillUnderItsName()) return;
    } catch (...) {
      ::close(std::exchange(lock_, -1));
      throw;
    }
    if (refusal != 0) {
      // A file this run made and could not lock keeps no one out: it goes.
      if (made && StillUnderItsName()) ::unlink(path_.c_str());
      ::close(std::exchange(lock_, -1));
      throw RunError(refusal, unit_, Operation::Lock);
    }
    // The run waited for erased the file as it ended: a lock on it keeps no
    // one out any more.
    ::close(std::exchange(lock_, -1));
  }
  throw RunError(EAGAIN, unit_, Operation::Lock);
}

TurnLock::~TurnLock() {
  if (lock_ < 0) return;
  if (StillUnderItsName()) ::unlink(path_.c_str());
  ::close(lock_);
}

void TurnLock::Release() {
  // Erased while it is still held, so that no run takes the lock on a file
  // that is about to lose its name; a file under the name that is not this
  // one (someone erased it and another run made its own) is left alone.
  if (StillUnderItsName() && ::unlink(path_.c_str()) != 0) {
    throw RunError(EraseErrorNumber(errno), unit_, Operation::Erase);
  }
  // The descriptor is given up even when close reports an error, so it is
  // never closed twice.
  if (::close(std::exchange(lock_, -1)) != 0) throw RunError(errno, unit_, Operation::Close);
}

bool TurnLock::StillUnderItsName() const {
  struct stat held, named;
  return ::fstat(lock_, &held) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace tamblo
