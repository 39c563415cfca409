// Image files: an output of the viewer, which appears under its name only
// once it is complete and never writes into a file the name was made to
// lead to.
//
// A name that is free or holds a regular file (or a link to one) is written
// under a fresh temporary name in the same directory, ".NAME.tmp-PID-K",
// created exclusively (so no link planted under that name is followed) with
// mode 0666 less the umask, and renamed over the name when complete. A link
// at the name is thereby replaced, never written through, and a failed or
// interrupted write leaves the name as it was. Anything else the name leads
// to, a terminal, a pipe or a device such as /dev/stdout, is written
// directly: it holds no earlier content to lose and cannot be renamed over.
//
// Every failure throws a ViewerError of kind kWriting naming the file and
// the system's reason; an image file that is destroyed before Commit
// removes its temporary file.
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
