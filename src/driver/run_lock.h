// RunLock: one run at a time in a directory.
//
// Two runs in one directory would share the scratch file and the page. A run
// therefore locks the directory itself (an exclusive flock on a descriptor of
// "."), after the dialogue and before it touches either file, and holds the
// lock until it ends; a second run waits there for the first to finish. The
// lock is the directory's, not a file's, so erasing and recreating the files
// cannot undo it, and runs in different directories never wait for each
// other. The system drops the lock when the process ends, however it ends.
//
// Refusals throw RunError at Unit::Directory, Operation::Lock: opening the
// directory refused as a creation is (too many open files 4, access denied 5
// for a directory the user may not read), the lock refused with the operating
// system's own number (37 where the file system keeps no locks).
#pragma once

namespace tamblo {

class RunLock {
 public:
  // Waits until no other run holds the current directory, then holds it.
  RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  ~RunLock();

 private:
  int directory_;
};

}  // namespace tamblo
