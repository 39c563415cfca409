// Turn lock: runs of one user that would write the same files take turns on
// them, one at a time, by a lock file of the user's beside the files.
//
// A run holds an exclusive lock (flock) on the lock file from before it
// writes to after its files are under their names; a second run of the same
// user waits for the first to finish, and is told so first, once. The lock
// file is a regular file of the user's that no one else may open
// (common/file_claim.h, OpenLockFile), so no other user can take its lock
// and stall the user's runs: a lock on the directory itself would be granted
// to anyone who may read it.
//
// The run that holds the lock erases the lock file as it ends, before it
// gives the lock up; a run that was waiting on the erased file then finds
// the name gone or leading elsewhere, and takes its turn on the file under
// the name. The system drops the lock when the process ends, however it
// ends; a lock file left by a run that was killed is taken by the next run
// as it is. A lock the system refuses (ENOLCK where the file system keeps no
// locks) leaves no lock file that the run made itself.
//
// Refusals throw RunError at the caller's Unit and Operation::Lock: the lock
// file refused as a creation is (path not found 3, too many open files 4,
// access denied 5), the lock refused with the operating system's own number.
// Release reports a refused erase at Operation::Erase (the numbers of an
// erase) and a refused close at Operation::Close.
#pragma once

#include <functional>
#include <string>

#include "common/run_error.h"

namespace tamblo {

class TurnLock {
 public:
  // Waits until no other run of the user holds the lock file `path`, then
  // holds it. `waiting` is called once, before the first wait. A signal that
  // interrupts the wait calls `interrupted`, which may throw to end it; the
  // wait goes on otherwise.
  TurnLock(std::string path, Unit unit, const std::function<void()>& waiting,
           const std::function<void()>& interrupted = {});
  TurnLock(const TurnLock&) = delete;
  TurnLock& operator=(const TurnLock&) = delete;
  // A lock still held here is given up without a check: the run is ending
  // with a failure.
  ~TurnLock();

  // Erases the lock file and gives the lock up, each checked.
  void Release();

  const std::string& path() const noexcept { return path_; }

 private:
  // Whether the lock file's name still leads to the file locked.
  bool StillUnderItsName() const;

  std::string path_;
  Unit unit_;
  int lock_ = -1;
};

}  // namespace tamblo
