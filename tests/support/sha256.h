// SHA-256 of bytes and of files, in lowercase hexadecimal as sha256sum
// prints it: how the tests hold a page or a scratch file to the known-good
// table (known_good.h).
#pragma once

#include <nettle/sha2.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>

namespace tamblo::testing {

// The digest of a SHA-256 context.
inline std::string HexDigest(sha256_ctx& context) {
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&context, digest.size(), digest.data());
  std::string hex;
  for (const std::uint8_t byte : digest) {
    hex += "0123456789abcdef"[byte >> 4];
    hex += "0123456789abcdef"[byte & 0xF];
  }
  return hex;
}

inline std::string Sha256Of(std::span<const std::uint8_t> bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), bytes.data());
  return HexDigest(context);
}

// The file is hashed as it is read, through a small buffer on the stack: a
// test that then starts a program and measures its memory must not have grown
// by the file, since the forked child starts out with the test's pages.
inline std::string Sha256OfFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  sha256_ctx context;
  sha256_init(&context);
  std::array<char, 16 * 1024> chunk;
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    sha256_update(&context, static_cast<std::size_t>(in.gcount()),
                  reinterpret_cast<const std::uint8_t*>(chunk.data()));
  }
  return HexDigest(context);
}

}  // namespace tamblo::testing
