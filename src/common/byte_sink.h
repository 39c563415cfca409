// ByteSink: where the bytes of a page go, one run of bytes after the other.
//
// The PCL writer knows nothing of files: it hands every row to a sink and
// flushes the sink when it must leave its bytes behind. The program's sink is
// the output file (common/output_file.h); MemorySink keeps the bytes for a
// caller that wants the page itself: the book, the tests and the benchmark.
//
// Contract of every sink: Write takes the bytes in the order given and never
// alters them; Flush passes on everything written before it. A sink that
// cannot take bytes throws RunError, after keeping every byte it accepted
// before the failing call, so a failure leaves behind exactly what had gone
// out until then.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tamblo {

class ByteSink {
 public:
  virtual ~ByteSink() = default;

  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
  virtual void Flush() = 0;

 protected:
  ByteSink() = default;
  ByteSink(const ByteSink&) = default;
  ByteSink& operator=(const ByteSink&) = default;
};

// The bytes in memory, all of them, in the order written. Never fails but
// for want of memory (std::bad_alloc).
class MemorySink final : public ByteSink {
 public:
  void Write(std::span<const std::uint8_t> bytes) override;
  void Flush() override {}

  const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace tamblo
