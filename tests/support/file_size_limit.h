// A file-size limit for as long as a test needs one: a write past it fails as
// on a full disk, for what a writer leaves behind when its file cannot grow.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

namespace tamblo::testing {

// Holds the file-size limit at `bytes` for as long as it lives, with the
// signal that would otherwise end the process ignored, so that a write
// beyond the limit fails as a full disk does; puts both back afterwards.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &previous_) != 0) throw std::runtime_error("getrlimit failed");
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = nullptr;
};

}  // namespace tamblo::testing
