#include "book/seed_list.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <span>

#include "book/book_error.h"
#include "maze/random_generator.h"

namespace tamblo {
namespace {

[[noreturn]] void FailToRead(const std::string& name, int error) {
  throw BookError(name + ": cannot read: " + std::strerror(error));
}

std::string ReadAll(int descriptor, const std::string& name) {
  std::string text;
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer.data(), buffer.size());
    if (got == 0) return text;
    if (got < 0) {
      if (errno == EINTR) continue;
      FailToRead(name, errno);
    }
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

void FillRandom(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw BookError(std::string("cannot draw random seeds: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
}

}  // namespace

std::vector<std::string> SeedsOfText(std::string_view text) {
  std::vector<std::string> seeds;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!line.empty() && line != "\r") seeds.push_back(SeedOfLine(line));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return seeds;
}

std::vector<std::string> ReadSeedFile(const std::string& path) {
  if (path == "-") return SeedsOfText(ReadAll(STDIN_FILENO, "standard input"));
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) FailToRead(path, errno);
  try {
    const std::string text = ReadAll(descriptor, path);
    ::close(descriptor);
    return SeedsOfText(text);
  } catch (...) {
    ::close(descriptor);
    throw;
  }
}

std::vector<std::string> RandomSeeds(std::size_t count) {
  // Bytes below the largest multiple of the alphabet's size pick a
  // character evenly; the rest are drawn again.
  constexpr std::size_t kAlphabet = kSeedAlphabet.size();
  constexpr unsigned kUsable = 256 / kAlphabet * kAlphabet;
  std::vector<std::string> seeds(count);
  std::array<std::uint8_t, 256> pool{};
  std::size_t next = pool.size();
  for (std::string& seed : seeds) {
    while (seed.size() < static_cast<std::size_t>(kSeedLength)) {
      if (next == pool.size()) {
        FillRandom(pool);
        next = 0;
      }
      const std::uint8_t byte = pool[next++];
      if (byte < kUsable) seed += kSeedAlphabet[byte % kAlphabet];
    }
  }
  return seeds;
}

}  // namespace tamblo
