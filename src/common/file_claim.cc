#include "common/file_claim.h"

#include <fcntl.h>
#include <sys/stat.h>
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

// Whether the symbolic link described by `link`, in the directory
// `directory`, may be followed: it is the user's own or the directory's
// owner's.
bool TrustedLink(const struct stat& link, const std::string& directory) {
  if (link.st_uid == ::geteuid()) return true;
  struct stat holder;
  return ::stat(directory.c_str(), &holder) == 0 && link.st_uid == holder.st_uid;
}

// The directory part of `path`, "." for a name without one.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where the symbolic link at `path` leads, once it is known to be one that
// may be followed; `path` itself when it is no longer a link. The link is
// held open as itself while it is looked at, so what is read is the target
// of the very link whose owner was checked, whatever is done to the name
// meanwhile.
std::string TargetOfTrustedLink(const std::string& path, Unit unit) {
  OpenedFile link(OpenRetrying(path.c_str(), O_PATH | O_NOFOLLOW));
  if (link.get() < 0) FailToCreate(errno, unit);
  struct stat status;
  if (::fstat(link.get(), &status) != 0) FailToCreate(errno, unit);
  if (!S_ISLNK(status.st_mode)) return path;
  const std::string directory = DirectoryOf(path);
  if (!TrustedLink(status, directory)) DenyAccess(unit);
  char target[PATH_MAX];
  const ssize_t length = ::readlinkat(link.get(), "", target, sizeof target);
  if (length < 0) FailToCreate(errno, unit);
  if (static_cast<std::size_t>(length) == sizeof target) FailToCreate(ENAMETOOLONG, unit);
  const std::string to(target, static_cast<std::size_t>(length));
  if (to.starts_with('/') || directory == ".") return to;
  return directory + "/" + to;
}

// As many links in a row as the kernel follows before it gives up.
constexpr int kMostLinksFollowed = 40;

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
  // Each link on the way is followed by hand, after its owner is checked. A
  // pipe at the end waits for its reader, as a printer queue's does.
  std::string path = name;
  int descriptor;
  for (int links = 0;; ++links) {
    descriptor = OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY, 0666);
    if (descriptor >= 0) break;
    if (errno != ELOOP || links == kMostLinksFollowed) FailToCreate(errno, unit);
    path = TargetOfTrustedLink(path, unit);
  }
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
