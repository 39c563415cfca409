// The image library's one error: an image file that could not be made or
// written, and why.
//
// Every failure of an image file (image_file.h) and of the writers that fill
// one (page_image.h) throws an ImageError naming the file as it was given
// and the reason, the operating system's or the library's: "cannot create:
// No such file or directory", "cannot write: No space left on device".
// what() is "FILE: REASON". The library neither prints it nor ends the run:
// each program puts its own name before it and chooses its exit status.
#pragma once

#include <exception>
#include <string>

namespace tamblo {

class ImageError : public std::exception {
 public:
  ImageError(std::string file, std::string reason);

  const std::string& file() const noexcept { return file_; }
  const std::string& reason() const noexcept { return reason_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string file_;
  std::string reason_;
  std::string what_;
};

}  // namespace tamblo
