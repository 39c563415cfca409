// A byte sink that fails on demand, for testing what a writer leaves behind
// when its output refuses bytes: it takes whole writes until `capacity` bytes
// are in, refuses the first write that would go past that with `failure`
// (a full disk by default), and notes how much it held at every flush.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/byte_sink.h"
#include "common/run_error.h"

namespace tamblo::testing {

class FailingSink final : public ByteSink {
 public:
  explicit FailingSink(std::size_t capacity,
                       RunError failure = RunError(error::ShortWrite, Unit::OutputFile,
                                                   Operation::Write))
      : capacity_(capacity), failure_(failure) {}

  void Write(std::span<const std::uint8_t> bytes) override {
    if (bytes.size() > capacity_ - bytes_.size()) throw failure_;
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void Flush() override { flushed_at_.push_back(bytes_.size()); }

  const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }
  // The number of bytes held at each flush, in order.
  const std::vector<std::size_t>& flushed_at() const noexcept { return flushed_at_; }

 private:
  std::size_t capacity_;
  RunError failure_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> flushed_at_;
};

}  // namespace tamblo::testing
