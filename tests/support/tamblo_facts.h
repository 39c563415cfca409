// What the tests of the whole program know of a run of tamblo: the files that
// a seed gives, and how to start it with the fault injection library
// loaded (fault/fault_injection.h). The dialogue is in support/dialogue.h.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fault/fault_injection.h"
#include "support/known_good.h"

namespace tamblo::testing {

// The SHA-256 of the known-good page and complete scratch file of `seed`
// (tests/known_good.txt).
inline const std::string& PageSha256(std::string_view seed) {
  return KnownGood(seed, "TAMBLO.LST").sha256;
}
inline const std::string& ScratchSha256(std::string_view seed) {
  return KnownGood(seed, "TAMBLO.TMP").sha256;
}
inline constexpr std::size_t kPageSetupBytes = 17;
inline constexpr std::size_t kVertexRecordBytes = 26;

// The sanitizer runtime of this process, when it is a shared library: it
// has to come first in LD_PRELOAD, ahead of the fault injection library.
inline std::string SharedSanitizerRuntime() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const std::size_t slash = line.rfind('/');
    if (slash != std::string::npos && line.compare(slash + 1, 10, "libasan.so") == 0) {
      return line.substr(line.find('/'));
    }
  }
  return "";
}

// Whether a malloc of the fault injection library is the program's malloc.
// Under AddressSanitizer the sanitizer's allocator serves every block, so
// allocations cannot be made to fail from there.
inline bool AllocationsInjectable() { return ::dlsym(RTLD_DEFAULT, "__asan_init") == nullptr; }

// Whether this process, and so tamblo built alike, runs under a sanitizer.
inline bool UnderSanitizers() {
  return ::dlsym(RTLD_DEFAULT, "__asan_init") != nullptr ||
         ::dlsym(RTLD_DEFAULT, "__ubsan_handle_dynamic_type_cache_miss") != nullptr;
}

// The environment that loads the fault injection library with `rules` and,
// when `log` is not empty, has it log every call on the program's files and
// console there.
inline std::vector<std::string> FaultEnvironment(const std::string& rules,
                                                 const std::filesystem::path& log = {}) {
  std::string preload = TAMBLO_FAULT_LIBRARY;
  const std::string runtime = SharedSanitizerRuntime();
  if (!runtime.empty()) preload = runtime + ":" + preload;
  std::vector<std::string> environment = {"LD_PRELOAD=" + preload,
                                          std::string(fault::kFaultRulesVariable) + "=" + rules};
  if (!log.empty()) {
    environment.push_back(std::string(fault::kFaultLogVariable) + "=" + log.string());
  }
  return environment;
}

// One line of the fault injection log.
struct LoggedCall {
  std::string operation;
  std::string target;
  std::int64_t size = 0;
  std::string result;  // the value returned, or "-ERRNAME"

  bool failed() const { return !result.empty() && result[0] == '-'; }
  std::int64_t value() const { return failed() ? -1 : std::stoll(result); }
};

inline std::vector<LoggedCall> ReadFaultLog(const std::filesystem::path& log) {
  std::ifstream in(log);
  if (!in) throw std::runtime_error("no fault log at " + log.string());
  std::vector<LoggedCall> calls;
  LoggedCall call;
  while (in >> call.operation >> call.target >> call.size >> call.result) calls.push_back(call);
  return calls;
}

// The calls of `operation` on `target`, in order.
inline std::vector<LoggedCall> CallsOf(const std::vector<LoggedCall>& calls,
                                       const std::string& operation, const std::string& target) {
  std::vector<LoggedCall> chosen;
  for (const LoggedCall& call : calls) {
    if (call.operation == operation && call.target == target) chosen.push_back(call);
  }
  return chosen;
}

inline std::string TextOf(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace tamblo::testing
