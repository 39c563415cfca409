// What the tests of the whole program know of a run of tamblo: the files that
// seed "abc" gives, and how to start it with the fault injection library
// loaded (fault/fault_injection.h). The dialogue is in support/test_support.h.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "fault/fault_injection.h"

namespace tamblo::testing {

// The two files of seed "abc": the page, and the scratch file as it stands
// complete, before the end of the run erases it.
inline constexpr std::uint64_t kPageBytes = 311312;
inline constexpr const char* kPageAbc =
    "c641e26ff1da7443ab64e563fffacc615ba3e16dbef8eeea58ccb2b9e9b3399b";
inline constexpr const char* kPageEmptySeed =
    "74d6671b5ddd026bc001ee199217b63f782dc75ef15f9040ea7c28e213a56b91";
inline constexpr const char* kPageMaze1234 =
    "72f1fae1f0953b4ac30a3452ef5af164ffe9427b2e93a1cbf25fecdf838e84d4";
inline constexpr std::uint64_t kScratchBytes = 355368;
inline constexpr const char* kScratchAbc =
    "33acef01977a163560ec41a7cdc361af09ebeba4023bdb4b612546cd62b74f8a";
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
