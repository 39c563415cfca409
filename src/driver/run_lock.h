// RunLock: one run at a time in a directory, for each user.
//
// Two runs in one directory would share the scratch file and the page. A run
// therefore takes its turn (common/turn_lock.h) on a lock file of its user's
// in the directory, TAMBLO.<uid>.LCK, from the end of the dialogue to the
// end of the run; a second run of the same user there waits for the first to
// finish, and says so on the console before it waits. Runs of different
// users, and runs in different directories, never wait for each other; the
// scratch file, the user's alone, keeps another user's run from using it
// meanwhile. The wait ends with the run it waits for, or with Ctrl-C (the
// terminal is back in its own settings once the seed line has been read).
//
// Refusals throw RunError at Unit::Directory, Operation::Lock, as the turn
// lock words them (37 where the file system keeps no locks, the lock file
// then erased); Release, at the end of a complete run, reports a refused
// erase at Operation::Erase and a refused close at Operation::Close.
#pragma once

#include <string>

#include "common/turn_lock.h"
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

  // Erases the lock file and gives the lock up, each checked.
  void Release() { turn_.Release(); }

 private:
  TurnLock turn_;
};

}  // namespace tamblo
