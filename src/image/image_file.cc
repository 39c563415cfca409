#include "image/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "common/program_error.h"

namespace tamblo {
namespace {

// Tries for a free temporary name before giving up: names are only taken by
// runs of this process id or by someone planting them on purpose.
constexpr int kTemporaryNameTries = 100;

// As many links in a row as the kernel follows before it gives up.
constexpr int kMostLinksFollowed = 40;

std::string SystemReason(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

[[noreturn]] void FailToCreate(const std::string& name, int error) {
  throw ProgramError::Writing(name, SystemReason("cannot create", error));
}

FileIdentity IdentityOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

std::string TemporaryName(const std::string& path, int attempt) {
  const std::filesystem::path name(path);
  std::string file = ".";
  file += name.filename().string();
  file += ".tmp-";
  file += std::to_string(::getpid());
  file += '-';
  file += std::to_string(attempt);
  return (name.parent_path() / file).string();
}

// Only the owner of a name in a sticky directory, the directory's owner or
// root may rename over it.
bool MayRenameOver(const struct stat& name, const struct stat& directory) {
  const uid_t user = ::geteuid();
  return (directory.st_mode & S_ISVTX) == 0 || user == 0 || name.st_uid == user ||
         directory.st_uid == user;
}

// `target` with `path` as the name to be replaced; `found` describes what
// stands there now, if anything.
ImageTarget Replaced(ImageTarget target, const struct stat* found) {
  const std::filesystem::path path(target.path);
  const std::string directory = path.has_parent_path() ? path.parent_path().string() : ".";
  struct stat holder;
  if (::stat(directory.c_str(), &holder) != 0) FailToCreate(target.name, errno);
  if (found != nullptr && !MayRenameOver(*found, holder)) FailToCreate(target.name, EPERM);
  target.way = ImageTarget::Way::kReplaced;
  target.directory = IdentityOf(holder);
  target.entry = path.filename().string();
  if (found != nullptr) target.file = IdentityOf(*found);
  return target;
}

ImageTarget Direct(ImageTarget target, ImageTarget::Way way, const struct stat& found) {
  target.way = way;
  target.file = IdentityOf(found);
  return target;
}

// A name that is not a symbolic link, at `links` links from the name given.
ImageTarget FoundName(ImageTarget target, const struct stat& found, int links) {
  const bool trusted = HasTrustedOwner(target.path, found);
  if (links > 0 && !trusted && (S_ISREG(found.st_mode) || S_ISFIFO(found.st_mode))) {
    FailToCreate(target.name, EACCES);
  }
  if (S_ISREG(found.st_mode) || (!trusted && !S_ISDIR(found.st_mode))) {
    return Replaced(std::move(target), &found);
  }
  return Direct(std::move(target), ImageTarget::Way::kDirect, found);
}

}  // namespace

ImageTarget FindImageTarget(const std::string& name) {
  if (name.empty()) FailToCreate(name, ENOENT);
  ImageTarget target;
  target.name = name;
  target.path = name;
  for (int links = 0;; ++links) {
    struct stat found;
    if (::lstat(target.path.c_str(), &found) != 0) {
      if (errno != ENOENT) FailToCreate(name, errno);
      return Replaced(std::move(target), nullptr);
    }
    if (!S_ISLNK(found.st_mode)) return FoundName(std::move(target), found, links);
    if (links == kMostLinksFollowed) FailToCreate(name, ELOOP);
    const LinkTarget next = FollowLink(target.path);
    switch (next.kind) {
      case LinkTarget::Kind::kUntrusted:
        if (links > 0) FailToCreate(name, EACCES);
        return Replaced(std::move(target), &found);
      case LinkTarget::Kind::kFailed:
        FailToCreate(name, next.error);
      case LinkTarget::Kind::kDescriptor: {
        struct stat behind;
        if (::stat(target.path.c_str(), &behind) != 0) FailToCreate(name, errno);
        return Direct(std::move(target), ImageTarget::Way::kThroughDescriptor, behind);
      }
      case LinkTarget::Kind::kNotALink:
      case LinkTarget::Kind::kPath:
        target.path = next.path;
        break;
    }
  }
}

ImageTarget StandardOutputTarget() {
  ImageTarget target;
  target.way = ImageTarget::Way::kStandardOutput;
  target.name = "standard output";
  struct stat status;
  if (::fstat(STDOUT_FILENO, &status) != 0) FailToCreate(target.name, errno);
  target.file = IdentityOf(status);
  return target;
}

bool AreOneFile(const ImageTarget& a, const ImageTarget& b) {
  if (a.file && b.file && *a.file == *b.file) return true;
  return a.way == ImageTarget::Way::kReplaced && b.way == ImageTarget::Way::kReplaced &&
         a.directory == b.directory && a.entry == b.entry;
}

bool IsTheFile(const ImageTarget& target, const FileIdentity& file) {
  return target.file && *target.file == file;
}

ImageFile::ImageFile(const std::string& path) : ImageFile(FindImageTarget(path)) {}

ImageFile::ImageFile(ImageTarget target) : target_(std::move(target)) {
  int descriptor = -1;
  switch (target_.way) {
    case ImageTarget::Way::kReplaced:
      for (int attempt = 0; descriptor < 0 && attempt < kTemporaryNameTries; ++attempt) {
        temporary_ = TemporaryName(target_.path, attempt);
        descriptor =
            ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST) break;
      }
      break;
    case ImageTarget::Way::kDirect:
      descriptor = ::open(target_.path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
      break;
    case ImageTarget::Way::kThroughDescriptor:
      descriptor = ::open(target_.path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
      break;
    case ImageTarget::Way::kStandardOutput:
      descriptor = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
      break;
  }
  if (descriptor < 0) {
    const int error = errno;
    temporary_.clear();
    FailToCreate(target_.name, error);
  }
  Open(descriptor);
}

void ImageFile::Open(int descriptor) {
  struct stat status;
  if (::fstat(descriptor, &status) != 0) Abandon(descriptor, errno);
  if (replaced()) {
    made_ = IdentityOf(status);
  } else if (target_.way == ImageTarget::Way::kDirect && target_.file != IdentityOf(status)) {
    // Something else was put under the name since it was looked at.
    Abandon(descriptor, EACCES);
  }
  stream_ = ::fdopen(descriptor, "wb");
  if (stream_ == nullptr) Abandon(descriptor, errno);
}

void ImageFile::Abandon(int descriptor, int error) {
  // Still within the constructor, so the destructor will not remove the
  // temporary file made.
  ::close(descriptor);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  FailToCreate(target_.name, error);
}

ImageFile::~ImageFile() {
  if (stream_ != nullptr) std::fclose(stream_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void ImageFile::Fail(const std::string& reason) const {
  throw ProgramError::Writing(target_.name, reason);
}

void ImageFile::Close() {
  if (stream_ == nullptr) return;
  std::FILE* stream = std::exchange(stream_, nullptr);
  const bool written = std::ferror(stream) == 0 && std::fflush(stream) == 0;
  const int write_error = errno;
  const bool closed = std::fclose(stream) == 0;
  if (written && closed) return;
  Fail(SystemReason("cannot write", written ? errno : write_error));
}

void ImageFile::Commit() {
  Close();
  if (replaced() && std::rename(temporary_.c_str(), target_.path.c_str()) != 0) {
    Fail(SystemReason("cannot write", errno));
  }
  committed_ = true;
}

void ImageFile::Park() {
  if (replaced()) Close();
}

void ImageFile::Resume() {
  if (stream_ != nullptr) return;
  const int descriptor = ::open(temporary_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) Fail(SystemReason("cannot write", errno));
  struct stat status;
  int error = ::fstat(descriptor, &status) != 0 ? errno : 0;
  // Someone put another file under the temporary name meanwhile: only the
  // user can have made a file of the user's, so a file of another owner, or
  // another file, is not the one made.
  if (error == 0 && (IdentityOf(status) != made_ || status.st_uid != ::geteuid())) error = EACCES;
  if (error == 0 && ::ftruncate(descriptor, 0) != 0) error = errno;
  if (error == 0 && (stream_ = ::fdopen(descriptor, "wb")) == nullptr) error = errno;
  if (error != 0) {
    ::close(descriptor);
    Fail(SystemReason("cannot write", error));
  }
}

}  // namespace tamblo
