// Image files: a file that tamblo-view or tamblo-book writes (a picture, a
// PDF, a set's PCL stream), which appears under its name only once it is
// complete and never writes into a file that someone else made the name
// lead to.
//
// A name that is free or holds a regular file is written under a fresh
// temporary name in the same directory, ".NAME.tmp-PID-K", created
// exclusively and without following links (so nothing planted under that
// name is followed), with mode 0666 less the umask, and renamed over the
// name when complete: a failed or interrupted write leaves the name as it
// was, and a hard link planted at the name keeps the file it shares. A
// symbolic link planted by someone else (neither the running user's nor the
// directory owner's: HasTrustedOwner, common/file_claim.h, the rule tamblo's
// page follows too) is replaced the same way, never written through.
//
// A link of the user's own (or the directory owner's, as /dev/stdout), a
// terminal, a pipe or a device is written directly, as the user asked: a
// stream cannot be renamed over, and a link of one's own is meant to be
// followed.
//
// Every failure throws an ImageError (image_error.h) naming the file and
// the system's reason; an image file destroyed before Commit removes its
// temporary file.
#pragma once

#include <cstdio>
#include <string>

namespace tamblo {

class ImageFile {
 public:
  explicit ImageFile(std::string path);
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;
  ~ImageFile();

  const std::string& path() const noexcept { return path_; }
  // Open until Close or Commit.
  std::FILE* stream() const noexcept { return stream_; }

  // "OUT: cannot write: No space left on device"
  [[noreturn]] void Fail(const std::string& reason) const;

  // Every byte written is out, and the file is closed. A write error that
  // shows only when the last buffered bytes go out still fails the file.
  void Close();
  // Closes the file if still open and puts it under its name.
  void Commit();

 private:
  std::string path_;
  std::string temporary_;  // empty when the name is written directly
  std::FILE* stream_ = nullptr;
  bool committed_ = false;
};

}  // namespace tamblo
