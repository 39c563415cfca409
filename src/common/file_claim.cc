#include "common/file_claim.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <utility>

namespace tamblo {
namespace {

int OpenRetrying(const char* name, int flags, mode_t mode = 0) {
  int descriptor;
  do {
    descriptor = ::open(name, flags | O_CLOEXEC, mode);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

[[noreturn]] void FailToCreate(int os_error, Unit unit, Operation operation = Operation::Create) {
  throw RunError(CreateErrorNumber(os_error), unit, operation);
}

[[noreturn]] void DenyAccess(Unit unit, Operation operation = Operation::Create) {
  throw RunError(error::AccessDenied, unit, operation);
}

// A descriptor closed when a refusal leaves the function that opened it.
class OpenedFile {
 public:
  explicit OpenedFile(int descriptor) noexcept : descriptor_(descriptor) {}
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  ~OpenedFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  int get() const noexcept { return descriptor_; }
  int release() noexcept { return std::exchange(descriptor_, -1); }

 private:
  int descriptor_;
};

constexpr int kFreshFile = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
constexpr int kFreshPage = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY;

// Removes what stands under `name` so that a fresh file can take it. The user
// must be able to write it, as emptying it would need: opening it (without
// following a link, without waiting on a pipe) asks the file system exactly
// that, and nothing is written through the descriptor.
void ClearName(const char* name, Unit unit) {
  const int probe = OpenRetrying(name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (probe >= 0) {
    ::close(probe);
  } else if (errno != ELOOP && errno != ENOENT) {  // a symbolic link goes as it is
    FailToCreate(errno, unit);
  }
  if (::unlink(name) != 0 && errno != ENOENT) FailToCreate(errno, unit);
}

// The directory part of `path`, "." for a name without one.

// Where the symbolic link at `path` leads, once it is known to be one that
// may be followed, as a path or as the kernel resolves it.
LinkTarget TargetOfTrustedLink(const std::string& path, Unit unit) {
  const LinkTarget target = FollowLink(path);
  switch (target.kind) {
    case LinkTarget::Kind::kUntrusted:
      DenyAccess(unit);
    case LinkTarget::Kind::kFailed:
      FailToCreate(target.error, unit);
    case LinkTarget::Kind::kNotALink:
    case LinkTarget::Kind::kPath:
    case LinkTarget::Kind::kDescriptor:
      break;
  }
  return target;
}

// A lock file of the user's: a regular file that only the user may open, so
// that no one else can hold its lock.
bool IsOwnLockFile(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
         (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// How often a lock file is made afresh before the name counts as taken by
// someone who puts something there again each time.
constexpr int kLockFileTries = 10;

// As many links in a row as the kernel follows before it gives up.
constexpr int kMostLinksFollowed = 40;

// Refuses the page described by `page` when it is a regular file with other
// names (a hard link) or the file `not_the_same_as`; it is looked at before
// it is opened and again once it is, before anything is written to it.
void RefusePageUnlessSound(const struct stat& page, std::optional<FileIdentity> not_the_same_as,
                           Unit unit) {
  if (S_ISREG(page.st_mode) && page.st_nlink > 1) DenyAccess(unit);
  if (not_the_same_as && *not_the_same_as == FileIdentity{page.st_dev, page.st_ino}) {
    DenyAccess(unit);
  }
}

// Empties the page when it is a regular file that holds anything, and hands
// its descriptor over.
int EmptiedPage(OpenedFile& opened, const struct stat& page, Unit unit) {
  if (S_ISREG(page.st_mode) && page.st_size > 0 && ::ftruncate(opened.get(), 0) != 0) {
    FailToCreate(errno, unit);
  }
  return opened.release();
}

// Opens for writing, once a reader has come, the very pipe `checked` that the
// name `path` was found to be: through /proc/self/fd, where what was looked
// at is held, so that nothing put under the name meanwhile can keep the run
// waiting; by the name where /proc is not there, and then only if it still
// is that pipe.
int OpenPipeOnceRead(const std::string& path, const struct stat& checked, Unit unit) {
  OpenedFile held(OpenRetrying(path.c_str(), O_PATH | O_NOFOLLOW));
  if (held.get() < 0) FailToCreate(errno, unit);
  struct stat status;
  if (::fstat(held.get(), &status) != 0) FailToCreate(errno, unit);
  if (status.st_dev != checked.st_dev || status.st_ino != checked.st_ino) DenyAccess(unit);
  const std::string as_held = "/proc/self/fd/" + std::to_string(held.get());
  int descriptor = OpenRetrying(as_held.c_str(), O_WRONLY | O_NOCTTY);
  if (descriptor < 0 && errno == ENOENT) {
    descriptor = OpenRetrying(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY);
  }
  if (descriptor < 0) FailToCreate(errno, unit);
  return descriptor;
}

// Opens the page `path`, which is not a symbolic link and was found as
// `found`; refuses what the rules of OpenPageFile refuse before it is opened,
// so that a pipe of someone else's never has the run wait for its reader.
// The name is opened without waiting for a reader; only the user's own pipe,
// or the directory owner's, is then waited for.
int OpenFoundPage(const std::string& path, const struct stat& found,
                  std::optional<FileIdentity> not_the_same_as, Unit unit) {
  const bool file_or_pipe = S_ISREG(found.st_mode) || S_ISFIFO(found.st_mode);
  if (file_or_pipe && !HasTrustedOwner(path, found)) DenyAccess(unit);
  RefusePageUnlessSound(found, not_the_same_as, unit);
  int descriptor = OpenRetrying(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0 && errno == ENXIO && S_ISFIFO(found.st_mode)) {
    descriptor = OpenPipeOnceRead(path, found, unit);
  } else if (descriptor < 0) {
    FailToCreate(errno, unit);
  }
  OpenedFile opened(descriptor);
  struct stat page;
  if (::fstat(opened.get(), &page) != 0) FailToCreate(errno, unit);
  // Whatever was put under the name since it was looked at is not the page.
  if (page.st_dev != found.st_dev || page.st_ino != found.st_ino) DenyAccess(unit);
  RefusePageUnlessSound(page, not_the_same_as, unit);
  const int flags = ::fcntl(opened.get(), F_GETFL);
  if (flags < 0 || ::fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    FailToCreate(errno, unit);
  }
  return EmptiedPage(opened, page, unit);
}

// Opens the page through a link in /proc as the kernel resolves it: the
// file behind one of the process's own descriptors, which the user opened.
int OpenThroughDescriptorLink(const std::string& path, std::optional<FileIdentity> not_the_same_as,
                              Unit unit) {
  OpenedFile opened(OpenRetrying(path.c_str(), O_WRONLY | O_NOCTTY));
  if (opened.get() < 0) FailToCreate(errno, unit);
  struct stat page;
  if (::fstat(opened.get(), &page) != 0) FailToCreate(errno, unit);
  RefusePageUnlessSound(page, not_the_same_as, unit);
  return EmptiedPage(opened, page, unit);
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool HasTrustedOwner(const std::string& path, const struct stat& status) {
  if (status.st_uid == ::geteuid()) return true;
  struct stat holder;
  return ::stat(DirectoryOf(path).c_str(), &holder) == 0 && status.st_uid == holder.st_uid;
}

LinkTarget FollowLink(const std::string& path) {
  const auto failed = [](int error) {
    return LinkTarget{.kind = LinkTarget::Kind::kFailed, .path = {}, .error = error};
  };
  OpenedFile link(OpenRetrying(path.c_str(), O_PATH | O_NOFOLLOW));
  if (link.get() < 0) return failed(errno);
  struct stat status;
  if (::fstat(link.get(), &status) != 0) return failed(errno);
  if (!S_ISLNK(status.st_mode)) return {.kind = LinkTarget::Kind::kNotALink, .path = path};
  if (!HasTrustedOwner(path, status)) return {.kind = LinkTarget::Kind::kUntrusted, .path = path};
  struct statfs file_system;
  if (::fstatfs(link.get(), &file_system) != 0) return failed(errno);
  if (file_system.f_type == PROC_SUPER_MAGIC) {
    return {.kind = LinkTarget::Kind::kDescriptor, .path = path};
  }
  char target[PATH_MAX];
  const ssize_t length = ::readlinkat(link.get(), "", target, sizeof target);
  if (length < 0) return failed(errno);
  if (static_cast<std::size_t>(length) == sizeof target) return failed(ENAMETOOLONG);
  const std::string to(target, static_cast<std::size_t>(length));
  const std::string directory = DirectoryOf(path);
  if (to.starts_with('/') || directory == ".") return {.kind = LinkTarget::Kind::kPath, .path = to};
  return {.kind = LinkTarget::Kind::kPath, .path = directory + "/" + to};
}

FileIdentity IdentityOf(int descriptor, Unit unit) {
  struct stat status;
  if (::fstat(descriptor, &status) != 0) FailToCreate(errno, unit);
  return {status.st_dev, status.st_ino};
}

int CreatePrivateFile(const char* name, Unit unit) {
  int descriptor = OpenRetrying(name, kFreshFile, 0600);
  if (descriptor < 0 && errno == EEXIST) {
    ClearName(name, unit);
    descriptor = OpenRetrying(name, kFreshFile, 0600);
    // Someone put a file there again in between: theirs is not emptied.
    if (descriptor < 0 && errno == EEXIST) DenyAccess(unit);
  }
  if (descriptor < 0) FailToCreate(errno, unit);
  return descriptor;
}

int OpenLockFile(const char* name, Unit unit, Operation operation, bool* made) {
  // Read only, as nothing is written to it; a pipe under the name does not
  // wait for a writer, and a link is not followed.
  constexpr int kLockFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  for (int tries = 0; tries < kLockFileTries; ++tries) {
    // Made afresh where the name is free, so the caller knows the file is
    // its own making; otherwise what is there is opened as it is.
    bool fresh = true;
    int descriptor = OpenRetrying(name, kLockFlags | O_CREAT | O_EXCL, 0600);
    if (descriptor < 0 && errno == EEXIST) {
      fresh = false;
      descriptor = OpenRetrying(name, kLockFlags);
      if (descriptor < 0 && errno == ENOENT) continue;  // erased in between: make it
    }
    OpenedFile lock(descriptor);
    struct stat status;
    if (lock.get() >= 0) {
      if (::fstat(lock.get(), &status) != 0) FailToCreate(errno, unit, operation);
      if (IsOwnLockFile(status)) {
        if (made != nullptr) *made = fresh;
        return lock.release();
      }
    } else {
      // Refused: by the directory, or by what stands under the name.
      const int refusal = errno;
      if (::lstat(name, &status) != 0 || IsOwnLockFile(status)) {
        FailToCreate(refusal, unit, operation);
      }
    }
    // Someone else's file, a link, a pipe: the name goes, what it led to
    // keeps its bytes, and the next try makes the user's own file.
    if (::unlink(name) != 0 && errno != ENOENT) FailToCreate(errno, unit, operation);
  }
  DenyAccess(unit, operation);
}

int OpenPageFile(const char* name, Unit unit, std::optional<FileIdentity> not_the_same_as) {
  // Each link on the way is followed by hand, after its owner is checked.
  std::string path = name;
  for (int links = 0;; ++links) {
    struct stat found;
    if (::lstat(path.c_str(), &found) != 0) {
      if (errno != ENOENT) FailToCreate(errno, unit);
      // Nothing there: a file of the user's own is made, never one that
      // someone put there in between.
      const int made = OpenRetrying(path.c_str(), kFreshPage, 0666);
      if (made >= 0) return made;
      if (errno != EEXIST || links == kMostLinksFollowed) FailToCreate(errno, unit);
      continue;
    }
    if (!S_ISLNK(found.st_mode)) return OpenFoundPage(path, found, not_the_same_as, unit);
    if (links == kMostLinksFollowed) FailToCreate(ELOOP, unit);
    const LinkTarget target = TargetOfTrustedLink(path, unit);
    if (target.kind == LinkTarget::Kind::kDescriptor) {
      return OpenThroughDescriptorLink(path, not_the_same_as, unit);
    }
    path = target.path;
  }
}

}  // namespace tamblo
