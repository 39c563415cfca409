// Test support: a fresh temporary directory as the current directory (for
// tests that create the program's files there), running a program there and
// reading its files back, the known-good files and their hashes, and writing
// and reading Real48 figures.
#pragma once

#include <nettle/sha2.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iterator>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/real48.h"
#include "scene/scene_records.h"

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

// The digest of a SHA-256 context, in lowercase hexadecimal, as sha256sum
// prints it.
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

// One file that a seed must give, byte for byte.
struct KnownFile {
  std::string seed;
  std::string file;  // "TAMBLO.LST" or "TAMBLO.TMP"
  std::uint64_t size = 0;
  std::string sha256;
};

// The table of known-good files, tests/known_good.txt: one file a line, the
// seed in double quotes, then the file's name, size and SHA-256; lines
// starting with # are comments.
inline const std::vector<KnownFile>& KnownGoodFiles() {
  static const std::vector<KnownFile> table = [] {
    std::ifstream in(TAMBLO_KNOWN_GOOD);
    if (!in) throw std::runtime_error("cannot open " TAMBLO_KNOWN_GOOD);
    std::vector<KnownFile> files;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      KnownFile known;
      fields >> std::quoted(known.seed) >> known.file >> known.size >> known.sha256;
      if (!fields || known.sha256.size() != 64) throw std::runtime_error("bad line: " + line);
      files.push_back(known);
    }
    return files;
  }();
  return table;
}

// The known-good `file` of `seed`; throws when the table has none.
inline const KnownFile& KnownGood(std::string_view seed, std::string_view file) {
  for (const KnownFile& known : KnownGoodFiles()) {
    if (known.seed == seed && known.file == file) return known;
  }
  throw std::runtime_error("no known " + std::string(file) + " for seed \"" + std::string(seed) +
                           "\"");
}

// The scene constants of a run, as plain values.
inline SceneParams FixedSceneParams() {
  SceneParams params;
  params.XStart = 1.0_r48;
  params.XEnd = 101.0_r48;
  params.YStart = 1.0_r48;
  params.YEnd = 133.0_r48;
  params.XSamples = 102;
  params.YSamples = 134;
  params.Azimuth = 20.0_r48;
  params.Elevation = 30.0_r48;
  params.PageMaxX = 3295;
  params.PageMaxY = 2549;
  return params;
}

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

// Everything the program writes before it reads the seed, off a terminal.
inline const std::string kDialogue =
    "                                 Maze Generator\r\n"
    " \r\n"
    " \r\n"
    " \r\n"
    "     The maze will be outputted to TAMBLO.LST.\r\n"
    " \r\n"
    "     Random number seed?  ";

// What the console shows when a run fails after showing `shown`: the report
// on a line of its own.
inline std::string ReportAfter(const std::string& shown, const std::string& report) {
  const bool at_line_start = shown.empty() || shown.back() == '\n';
  return shown + (at_line_start ? "" : "\r\n") + report + "\r\n";
}

// What a run of a program gave: its exit code (or 128 + the signal that ended
// it), everything it wrote to standard output, and the most memory it held.
struct ProgramRun {
  int exit_code = -1;
  std::string output;
  long peak_memory_kib = 0;  // the child's peak resident set
};

// How RunProgram runs a program, beyond what its standard input holds.
struct ProgramOptions {
  // Added to the program's environment, each "NAME=value"; an entry replaces
  // an inherited variable of the same name.
  std::vector<std::string> environment;
  // Writes standard input in place of the input text, for input too large to
  // hold or to be given at a chosen moment; it may stop early, as the program
  // may stop reading.
  std::function<void(int descriptor, pid_t program)> feed;
  // Runs in the child just before the program starts: limits, descriptors,
  // the directory.
  std::function<void()> prepare;
};

// Writes all of `bytes` to `descriptor`; false once the reader has gone.
inline bool WriteAllTo(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(descriptor, bytes.data(), bytes.size());
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Everything `descriptor` gives until its end (or an error).
inline std::string ReadAllFrom(int descriptor) {
  std::string bytes;
  char chunk[4096];
  ssize_t got;
  while ((got = ::read(descriptor, chunk, sizeof chunk)) > 0) {
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

// How a program that was waited for ended: its exit code, or 128 + the
// signal that ended it.
inline int ExitCodeOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs `program` in the current directory with `input` on its standard input.
inline ProgramRun RunProgram(const std::string& program, const std::string& input,
                             const ProgramOptions& options) {
  ::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> environment = options.environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view inherited = *entry;
    const auto same_name = [&](const std::string& added) {
      const std::size_t equals = added.find('=');
      if (equals == std::string::npos) return false;
      return inherited.substr(0, equals + 1) == std::string_view(added).substr(0, equals + 1);
    };
    if (std::none_of(options.environment.begin(), options.environment.end(), same_name)) {
      environment.emplace_back(inherited);
    }
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int to_child[2], from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::dup2(to_child[0], STDIN_FILENO);
    ::dup2(from_child[1], STDOUT_FILENO);
    for (int descriptor : {to_child[0], to_child[1], from_child[0], from_child[1]}) {
      ::close(descriptor);
    }
    if (options.prepare) options.prepare();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  // The program reads one line and then stops reading; what it leaves unread
  // is of no concern, so a closed pipe is no error here.
  if (options.feed) {
    options.feed(to_child[1], child);
  } else {
    WriteAllTo(to_child[1], input);
  }
  ::close(to_child[1]);
  ProgramRun run;
  run.output = ReadAllFrom(from_child[0]);
  ::close(from_child[0]);
  int status = 0;
  struct rusage usage = {};
  ::wait4(child, &status, 0, &usage);
  run.exit_code = ExitCodeOf(status);
  run.peak_memory_kib = usage.ru_maxrss;
  return run;
}

inline ProgramRun RunProgram(const std::string& program, const std::string& input) {
  return RunProgram(program, input, ProgramOptions{});
}

// A page read back from the exact stream that tamblo writes: the 17 set-up
// bytes, then one positioned raster block per row. Anything else in the
// stream throws, naming the byte offset.
struct PrintedPage {
  static constexpr int kColumns = 3296;
  static constexpr int kRows = 2550;
  static constexpr int kRowBytes = kColumns / 8;

  std::vector<std::uint8_t> bits = std::vector<std::uint8_t>(kRows * kRowBytes, 0);
  std::vector<int> rows;  // the page rows in the order of the file

  bool IsBlack(int column, int row) const {
    return (bits[static_cast<std::size_t>(row * kRowBytes + column / 8)] &
            (0x80 >> (column % 8))) != 0;
  }
};

inline PrintedPage ReadPrintedPage(const std::vector<std::uint8_t>& stream) {
  PrintedPage page;
  std::size_t at = 0;
  const auto fail = [&](const std::string& what) {
    throw std::runtime_error(what + " at byte " + std::to_string(at));
  };
  const auto expect = [&](std::string_view bytes) {
    for (char c : bytes) {
      if (at >= stream.size() || stream[at] != static_cast<std::uint8_t>(c))
        fail("unexpected byte");
      ++at;
    }
  };
  const auto number = [&] {
    const std::size_t start = at;
    int value = 0;
    while (at < stream.size() && stream[at] >= '0' && stream[at] <= '9' && at - start < 5) {
      value = value * 10 + (stream[at++] - '0');
    }
    if (at == start || (stream[start] == '0' && at - start > 1)) fail("malformed number");
    return value;
  };
  expect("\x1b&l1O\x1b*t300R\x1b*r0F");
  while (at < stream.size()) {
    expect("\x1b*p");
    const int x = number();
    expect("X\x1b*p");
    const int y = number();
    expect("Y\x1b*r1A\x1b*b");
    const int count = number();
    expect("W");
    if (x % 8 != 0 || y >= PrintedPage::kRows || count < 1 ||
        x / 8 + count > PrintedPage::kRowBytes ||
        at + static_cast<std::size_t>(count) > stream.size()) {
      fail("raster block off the page");
    }
    for (int k = 0; k < count; ++k) {
      page.bits[static_cast<std::size_t>(y * PrintedPage::kRowBytes + x / 8 + k)] = stream[at++];
    }
    expect("\x1b*rB");
    page.rows.push_back(y);
  }
  return page;
}

// The tamblo binary under test, as the build tells the tests.
inline std::string TambloBinary() {
  const char* path = std::getenv("TAMBLO_BINARY");
  if (path == nullptr) throw std::runtime_error("TAMBLO_BINARY is not set");
  return path;
}

}  // namespace tamblo::testing
