// RunLock: one run at a time in a directory, for each user.
//
// Two runs in one directory would share the scratch file and the page. A run
// therefore holds an exclusive lock (flock) on a lock file of its user's in
// the directory, TAMBLO.<uid>.LCK, from the end of the dialogue to the end of
// the run; a second run of the same user there waits for the first to
// finish, and says so on the console before it waits. The lock file is a
// regular file of the user's that no one else may open (common/file_claim.h),
// so no other user can take its lock and stall the user's runs: a lock on
// the directory itself would be granted to anyone who may read it. Runs of
// different users, and runs in different directories, never wait for each
// other; the scratch file, the user's alone, keeps another user's run from
// using it meanwhile.
//
// The run that holds the lock erases the lock file as it ends, before it
// gives the lock up; a run that was waiting on the erased file then finds the
// name gone or leading elsewhere, and takes its turn on the file under the
// name. The system drops the lock when the process ends, however it ends; a
// lock file left by a run that was killed is taken by the next run as it is.
// The wait ends with the run it waits for, or with Ctrl-C (the terminal is
// back in its own settings once the seed line has been read).
//
// Refusals throw RunError at Unit::Directory, Operation::Lock: the lock file
// refused as a creation is (path not found 3, too many open files 4, access
// denied 5 for a directory the user may not write), the lock refused with the
// operating system's own number (37 where the file system keeps no locks).
// Release, at the end of a complete run, reports a refused erase at
// Operation::Erase (the numbers of an erase) and a refused close at
// Operation::Close.
#pragma once

#include <string>

#include "driver/console.h"

namespace tamblo {

// What a run that has to wait shows on the console, on a line of its own.
inline constexpr const char* kWaitingNotice = "waiting for another tamblo run in this directory";

// The name of the running user's lock file in the current directory.
std::string LockFileName();

class RunLock {
 public:
  // Waits until no other run of the user holds the current directory, then
  // holds it; when it has to wait, it says so on `console` first.
  explicit RunLock(Console& console);
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  // A lock still held here is given up without a check: the run is ending
  // with a failure's report already.
  ~RunLock();

  // Erases the lock file and gives the lock up, each checked.
  void Release();

 private:
  // Whether the lock file's name still leads to the file locked.
  bool StillUnderItsName() const;

  std::string name_;
  int lock_ = -1;
};

}  // namespace tamblo
