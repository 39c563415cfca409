// File claim: how the program takes its two names in a directory that other
// users may write, without writing into anything someone else put there.
//
// The scratch file is the program's own from creation to erasure:
// CreatePrivateFile always makes a fresh file under the name, readable and
// writable by the running user alone, and never opens what the name stood for
// before. A link (symbolic or hard) or someone else's file under the name is
// removed, so the file it led to keeps its bytes; "an existing file is
// emptied" holds for the name.
//
// The page may go through a link, since a link to a printer device or a pipe
// is how a page goes straight to the printer. OpenPageFile uses a name (a
// symbolic link, a regular file, a pipe) only when it belongs to the running
// user or to the owner of the directory it is in (the rule the kernel applies
// in sticky directories, here applied everywhere), each link of a chain in
// turn; someone else's pipe is refused before it is opened, so it can never
// keep the run waiting for a reader. A link in /proc (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N lead there) is opened as the kernel resolves it, to the
// file behind the descriptor, a pipe as well. OpenPageFile refuses a regular
// file that has other names (a hard link), and the file the scratch file is.
// Only then is an existing regular file emptied: whatever it refuses is left
// as it was. A pipe of the user's own waits for its reader.
//
// A run's lock file (common/turn_lock.h) is the user's own from the start:
// OpenLockFile takes an existing one only when it is a regular file of the
// user's that no one else may open, so no one else can take its lock, and
// otherwise removes what stands under the name and makes it afresh.
//
// Every refusal throws RunError with the caller's Unit, and Operation::Create
// unless the caller names another: path not found 3, too many open files 4,
// access denied 5 (also for each refusal above), any other the operating
// system's own number.
//
// Whose names may be used, HasTrustedOwner, is the one rule of all three
// programs: tamblo-view and tamblo-book follow a symbolic link to their
// pictures under it too (image/image_file.h).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "common/run_error.h"

namespace tamblo {

// Which file a descriptor leads to, whatever names it has.
struct FileIdentity {
  dev_t device;
  ino_t inode;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The directory that holds `path`: "." for a name without one.
std::string DirectoryOf(const std::string& path);

// The identity of the open file `descriptor`; a refusal is reported at the
// creation of `unit`.
FileIdentity IdentityOf(int descriptor, Unit unit);

// Whether the name `path`, described by `status` (its lstat: a symbolic
// link, a file or a pipe), may be used: it belongs to the running user or to
// the owner of the directory it is in, who could put anything under the name
// anyway (as root's /dev/stdout in root's /dev). Anyone else's was planted.
bool HasTrustedOwner(const std::string& path, const struct stat& status);

// One link of a chain, as the page and the image files follow them by hand:
// what the name `path`, found to be a symbolic link, leads to. The link is
// held open as itself while it is looked at, so what is read is the target
// of the very link whose owner was checked, whatever is done to the name
// meanwhile. A link in /proc (/proc/self/fd/1, and through /dev/fd or
// /dev/stdout) names no path: the kernel resolves it to the descriptor's own
// file, a pipe say, whose link text ("pipe:[4711]") is no name at all; such a
// link is to be opened as the kernel opens it.
struct LinkTarget {
  enum class Kind : std::uint8_t {
    kPath,        // a trusted link, leading to `path`
    kDescriptor,  // a trusted link in /proc: open `path` itself
    kNotALink,    // `path` is no longer a symbolic link
    kUntrusted,   // someone else's link (HasTrustedOwner): never followed
    kFailed,      // the link could not be looked at, for the reason `error`
  };
  Kind kind = Kind::kFailed;
  std::string path;
  int error = 0;
};

LinkTarget FollowLink(const std::string& path);

// Creates `name` afresh (mode 0600), open for reading and writing, and
// returns its descriptor. What stands under the name goes first, but only
// when the user could have emptied it: a file the user may not write (a
// read-only or immutable file, a directory) refuses the creation.
int CreatePrivateFile(const char* name, Unit unit);

// Opens the user's own lock file `name` for reading only (nothing is
// written to it), making it with mode 0600 when it is not there; see above.
// `made`, when given, tells whether this call made the file.
int OpenLockFile(const char* name, Unit unit, Operation operation, bool* made = nullptr);

// Opens `name` for writing, creating it when it is not there, and returns its
// descriptor once every rule above holds; an existing regular file is then
// emptied. `not_the_same_as`, when given, is a file the page must not be.
int OpenPageFile(const char* name, Unit unit, std::optional<FileIdentity> not_the_same_as);

}  // namespace tamblo
