// Test support: a fresh temporary directory as the current directory (for
// tests that create the program's files there), reading files back, and
// writing and reading Real48 figures.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/real48.h"

namespace tamblo::testing {

class ScopedTempDirectory {
 public:
  ScopedTempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamblo-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ScopedTempDirectory(const ScopedTempDirectory&) = delete;
  ScopedTempDirectory& operator=(const ScopedTempDirectory&) = delete;
  ~ScopedTempDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

inline std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return {text.begin(), text.end()};
}

// A Real48 from its six bytes written in hexadecimal, exponent byte first:
// "82 9A 99 99 99 59" is 3.4.
inline Real48 RealFromHex(std::string_view hex) {
  Real48::Bytes bytes{};
  std::size_t at = 0;
  for (std::uint8_t& byte : bytes) {
    while (at < hex.size() && hex[at] == ' ') ++at;
    byte = static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16));
    at += 2;
  }
  return Real48::FromBytes(bytes);
}

// The value of a Real48 as a double, for checking figures to a few decimals.
inline double ToDouble(Real48 value) {
  const Real48::Bytes b = value.ToBytes();
  if (b[0] == 0) return 0.0;
  std::uint64_t fraction = b[5] & 0x7Fu;
  for (int k = 4; k >= 1; --k) fraction = fraction << 8 | b[static_cast<std::size_t>(k)];
  const double magnitude =
      std::ldexp(1.0 + std::ldexp(static_cast<double>(fraction), -39), b[0] - 129);
  return (b[5] & 0x80u) != 0 ? -magnitude : magnitude;
}

// The SHA-256 of a file, in lowercase hexadecimal, as sha256sum prints it.
inline std::string Sha256OfFile(const std::filesystem::path& path) {
  const std::string command = "sha256sum '" + path.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run sha256sum");
  char digest[65] = {};
  const std::size_t got = std::fread(digest, 1, 64, pipe);
  ::pclose(pipe);
  if (got != 64) throw std::runtime_error("sha256sum gave no digest");
  return digest;
}

}  // namespace tamblo::testing
