#include "common/file_claim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

[[noreturn]] void FailToCreate(int os_error, Unit unit) {
  throw RunError(CreateErrorNumber(os_error), unit, Operation::Create);
}

[[noreturn]] void DenyAccess(Unit unit) {
  throw RunError(error::AccessDenied, unit, Operation::Create);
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

// Whether the symbolic link described by `link` may be followed: it is the
// user's own or the directory's owner's.
bool TrustedLink(const struct stat& link) {
  if (link.st_uid == ::geteuid()) return true;
  struct stat directory;
  return ::stat(".", &directory) == 0 && link.st_uid == directory.st_uid;
}

// Opens `name`, a symbolic link, through the link when it may be followed.
// The link is looked at before and after the open: the same link both times,
// a trusted one, is the one the open followed, since nobody else can make a
// link that is the user's own.
int OpenThroughLink(const char* name, Unit unit) {
  struct stat before;
  if (::lstat(name, &before) != 0) FailToCreate(errno, unit);
  if (!S_ISLNK(before.st_mode) || !TrustedLink(before)) DenyAccess(unit);
  OpenedFile opened(OpenRetrying(name, O_WRONLY | O_CREAT | O_NOCTTY, 0666));
  if (opened.get() < 0) FailToCreate(errno, unit);
  struct stat after;
  if (::lstat(name, &after) != 0 || after.st_dev != before.st_dev ||
      after.st_ino != before.st_ino || !S_ISLNK(after.st_mode) || after.st_uid != before.st_uid) {
    DenyAccess(unit);
  }
  return opened.release();
}

}  // namespace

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

int OpenPageFile(const char* name, Unit unit, std::optional<FileIdentity> not_the_same_as) {
  // A pipe under the name waits for its reader, as a printer queue's does.
  int descriptor = OpenRetrying(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY, 0666);
  if (descriptor < 0 && errno == ELOOP) descriptor = OpenThroughLink(name, unit);
  if (descriptor < 0) FailToCreate(errno, unit);
  OpenedFile opened(descriptor);
  struct stat page;
  if (::fstat(opened.get(), &page) != 0) FailToCreate(errno, unit);
  const bool regular = S_ISREG(page.st_mode);
  if (regular && page.st_nlink > 1) DenyAccess(unit);
  if (not_the_same_as && *not_the_same_as == FileIdentity{page.st_dev, page.st_ino}) {
    DenyAccess(unit);
  }
  if (regular && page.st_size > 0 && ::ftruncate(opened.get(), 0) != 0) {
    FailToCreate(errno, unit);
  }
  return opened.release();
}

}  // namespace tamblo
