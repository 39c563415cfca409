// A scratch file rewritten under a run: once the page file appears, the
// vertex list is complete and the bands are being drawn from it. Another
// process then rewrites the links of every record, into cycles or out of the
// file, while the run is held stopped; let go, the run must end with its
// report at once rather than walk the list for ever.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.h"
#include "support/tamblo_facts.h"
#include "support/temp_directory.h"

namespace tamblo {
namespace {

using testing::ProgramOptions;
using testing::ProgramRun;
using testing::RunProgram;
using testing::ScopedTempDirectory;
using testing::TambloBinary;
using testing::kVertexRecordBytes;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kDrawNextAt = 18;

bool Exists(const char* name) {
  struct stat status = {};
  return ::stat(name, &status) == 0;
}

// Rewrites DrawNext of every record of TAMBLO.TMP as link(record number,
// record count). False when the file is gone: the run was already over.
bool RewriteLinks(const std::function<std::int32_t(std::int32_t, std::int32_t)>& link) {
  const int descriptor = ::open("TAMBLO.TMP", O_RDWR);
  if (descriptor < 0) return false;
  struct stat status = {};
  if (::fstat(descriptor, &status) != 0) throw std::runtime_error("fstat failed");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
  if (::pread(descriptor, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("pread failed");
  }
  const auto count = static_cast<std::int32_t>(bytes.size() / kVertexRecordBytes);
  for (std::int32_t k = 0; k < count; ++k) {
    const auto to = static_cast<std::uint32_t>(link(k, count));
    for (std::size_t b = 0; b < 4; ++b) {
      bytes[static_cast<std::size_t>(k) * kVertexRecordBytes + kDrawNextAt + b] =
          static_cast<std::uint8_t>(to >> (8 * b));
    }
  }
  if (::pwrite(descriptor, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("pwrite failed");
  }
  ::close(descriptor);
  return count > 0;
}

struct ScribbledRun {
  bool scribbled = false;
  ProgramRun run;
  Clock::duration after_scribble{};
};

ScribbledRun RunAndScribble(const std::function<std::int32_t(std::int32_t, std::int32_t)>& link) {
  ScribbledRun result;
  Clock::time_point let_go;
  ProgramOptions options;
  // A run that spins is stopped by its processor time, not left to hang.
  options.prepare = [] {
    const rlimit limit = {.rlim_cur = 10, .rlim_max = 10};
    ::setrlimit(RLIMIT_CPU, &limit);
  };
  options.feed = [&](int descriptor, pid_t program) {
    testing::WriteAllTo(descriptor, "abc\n");
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    while (!Exists("TAMBLO.LST") && Clock::now() < deadline) std::this_thread::yield();
    ::kill(program, SIGSTOP);
    result.scribbled = RewriteLinks(link);
    let_go = Clock::now();
    ::kill(program, SIGCONT);
  };
  result.run = RunProgram(TambloBinary(), "", options);
  result.after_scribble = Clock::now() - let_go;
  return result;
}

TEST(CorruptScratchFile, ALoopOrALinkOutOfTheFileEndsTheRunWithItsReport) {
  struct Case {
    const char* what;
    std::function<std::int32_t(std::int32_t, std::int32_t)> link;
  } const cases[] = {
      {"each record leads to itself", [](std::int32_t k, std::int32_t) { return k; }},
      {"one ring through every record",
       [](std::int32_t k, std::int32_t count) { return (k + 1) % count; }},
      {"every link past the last record",
       [](std::int32_t k, std::int32_t count) { return count + k; }},
      {"every link negative", [](std::int32_t, std::int32_t) { return -2; }},
  };
  for (const Case& c : cases) {
    ScribbledRun scribbled;
    // The scribbler may, rarely, find the run already over: then it tries again.
    for (int attempt = 0; attempt < 5 && !scribbled.scribbled; ++attempt) {
      ScopedTempDirectory directory;
      scribbled = RunAndScribble(c.link);
    }
    ASSERT_TRUE(scribbled.scribbled) << c.what << ": every run was over before the scribbler came";
    EXPECT_EQ(scribbled.run.exit_code, 100) << c.what;
    EXPECT_TRUE(scribbled.run.output.ends_with("Runtime error 100 at 0002:0003.\r\n"))
        << c.what << ": " << scribbled.run.output;
    EXPECT_LT(scribbled.after_scribble, std::chrono::seconds(5)) << c.what;
  }
}

}  // namespace
}  // namespace tamblo
