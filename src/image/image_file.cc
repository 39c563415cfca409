#include "image/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "common/file_claim.h"
#include "image/image_error.h"

namespace tamblo {
namespace {

// Tries for a free temporary name before giving up: names are only taken by
// runs of this process id or by someone planting them on purpose.
constexpr int kTemporaryNameTries = 100;

std::string SystemReason(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// Whether the name is written under a temporary name and renamed over: when
// it is free, holds a regular file, or is a planted link, which is then
// replaced, never followed.
bool IsReplaced(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT;
  if (S_ISLNK(status.st_mode)) return !HasTrustedOwner(path, status);
  return S_ISREG(status.st_mode);
}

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

}  // namespace

ImageFile::ImageFile(std::string path) : path_(std::move(path)) {
  int descriptor = -1;
  if (IsReplaced(path_)) {
    for (int attempt = 0; descriptor < 0 && attempt < kTemporaryNameTries; ++attempt) {
      temporary_ = TemporaryName(path_, attempt);
      descriptor =
          ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (descriptor < 0 && errno != EEXIST) break;
    }
  } else {
    descriptor = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  }
  if (descriptor < 0) {
    const int error = errno;
    temporary_.clear();
    Fail(SystemReason("cannot create", error));
  }
  stream_ = ::fdopen(descriptor, "wb");
  if (stream_ == nullptr) {
    const int error = errno;
    ::close(descriptor);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    Fail(SystemReason("cannot create", error));
  }
}

ImageFile::~ImageFile() {
  if (stream_ != nullptr) std::fclose(stream_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void ImageFile::Fail(const std::string& reason) const { throw ImageError(path_, reason); }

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
  if (!temporary_.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    Fail(SystemReason("cannot write", errno));
  }
  committed_ = true;
}

}  // namespace tamblo
