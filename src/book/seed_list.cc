/*
 * Gathers the seeds of a set from text, a file or the system's random source into ListedSeed
 * entries, then finds those that share a maze. SeedFile opens and checks the source, and its Read
 * hands each piece of bytes to a SeedLines, which carries an unfinished line, a half-seen CRLF and
 * a half-seen byte-order mark from one piece to the next. SameMazes compares the seeds as the
 * program takes them, not the given texts, so SameMazeText can explain why different texts match.
 */
#include "book/seed_list.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <span>
#include <unordered_map>
#include <utility>

#include "book/set_stop.h"
#include "common/program_error.h"
#include "maze/random_generator.h"
#include "sheet/sheet_words.h"

namespace tamblo {
namespace {

[[noreturn]] void FailToRead(const std::string& name, int error) {
  throw ProgramError::Reading(name, std::string("cannot read: ") + std::strerror(error));
}

// getrandom may return fewer bytes than asked, or be interrupted before giving any, so the loop
// goes on from what is already filled.
void FillRandom(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw ProgramError::Reading("",
                                  std::string("cannot draw random seeds: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
}

// The text a seed was given as, quoted, cut after kShownBytes bytes.
std::string Shown(const ListedSeed& seed) {
  if (seed.given.size() <= kShownBytes) return QuotedSeed(seed.given);
  return QuotedSeed(std::string_view(seed.given).substr(0, kShownBytes)) + "...";
}

}  // namespace

// One byte more than a message shows is kept, so that Shown can tell a text of exactly 40 bytes
// from a longer one that needs the dots.
ListedSeed ListSeed(std::string_view text, SeedOrigin origin) {
  return {.seed = SeedOfLine(text),
          .given = std::string(text.substr(0, kShownBytes + 1)),
          .origin = origin};
}

SeedFile::SeedFile(const std::string& path)
    : path_(path), name_(path == "-" ? "standard input" : path) {
  if (path == "-") {
    descriptor_ = STDIN_FILENO;
  } else {
    // Without waiting for a writer: the reading waits, where a stop can end
    // the wait.
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor_ < 0) FailToRead(name_, errno);
    owned_ = true;
  }
  struct stat status;
  if (::fstat(descriptor_, &status) != 0) {
    // close may change errno, so it is saved first; the destructor does not run when the
    // constructor throws, so the descriptor is closed by hand.
    const int error = errno;
    if (owned_) ::close(descriptor_);
    FailToRead(name_, error);
  }
  // A directory opens for reading without error, so it is refused here, before anything tries to
  // read it.
  if (S_ISDIR(status.st_mode)) {
    if (owned_) ::close(descriptor_);
    FailToRead(name_, EISDIR);
  }
  identity_ = {status.st_dev, status.st_ino};
}

SeedFile::~SeedFile() {
  if (owned_) ::close(descriptor_);
}

std::vector<ListedSeed> SeedFile::Read(std::size_t room) {
  SeedLines lines(name_, room);
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    const ssize_t got = ReadUnlessStopped(descriptor_, buffer);
    if (got < 0) FailToRead(name_, errno);
    if (got == 0) return lines.Finish();
    lines.Take(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
}

SeedLines::SeedLines(std::string name, std::size_t room) : name_(std::move(name)), room_(room) {}

// Matches the mark byte by byte across pieces, remembering matched bytes only as a count; 0xEF
// 0xBB and then z puts the first two bytes into line_ and leaves z for the caller.
std::string_view SeedLines::WithoutByteOrderMark(std::string_view bytes) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  while (at_file_start_ && !bytes.empty()) {
    if (bytes.front() != kByteOrderMark[mark_bytes_]) {
      // No mark after all: what looked like its start is the line's.
      line_.append(kByteOrderMark.substr(0, mark_bytes_));
      at_file_start_ = false;
      break;
    }
    bytes.remove_prefix(1);
    at_file_start_ = ++mark_bytes_ < kByteOrderMark.size();
  }
  return bytes;
}

void SeedLines::Take(std::string_view bytes) {
  bytes = WithoutByteOrderMark(bytes);
  while (!bytes.empty()) {
    // The line feed of a CRLF whose carriage return ended the line.
    if (std::exchange(after_carriage_return_, false) && bytes.front() == '\n') {
      bytes.remove_prefix(1);
      continue;
    }
    const std::size_t end = bytes.find_first_of("\r\n");
    const std::string_view part = bytes.substr(0, end);
    // Checked before appending, so line_ stays within the bound however long the input: 1000 bytes
    // held and 25 more stop the reading.
    if (line_.size() + part.size() > kMaxSeedLineBytes) {
      throw ProgramError::Format(name_, "line " + std::to_string(line_number_) +
                                            " is longer than " + std::to_string(kMaxSeedLineBytes) +
                                            " bytes: a seed file holds one seed a line");
    }
    line_.append(part);
    if (end == std::string_view::npos) return;
    // Kept across calls, so a CRLF split between two pieces still ends one line, not two.
    after_carriage_return_ = bytes[end] == '\r';
    EndLine();
    bytes.remove_prefix(end + 1);
  }
}

void SeedLines::EndLine() {
  if (!line_.empty()) {
    // Only a further non-empty line overflows the room; blank lines after the last permitted seed
    // pass.
    if (seeds_.size() == room_) {
      throw ProgramError::Format(name_, "line " + std::to_string(line_number_) +
                                            " is one seed too many: a set holds at most " +
                                            std::to_string(kMaxSeeds) + " seeds");
    }
    seeds_.push_back(ListSeed(line_, {.kind = SeedOrigin::Kind::kLine, .number = line_number_}));
  }
  line_.clear();
  ++line_number_;
}

std::vector<ListedSeed> SeedLines::Finish() {
  // A file of no more than the start of a mark holds those bytes.
  if (std::exchange(at_file_start_, false)) line_.append("\xEF\xBB\xBF", mark_bytes_);
  // Ends a last line that has no line end; after a final line feed line_ is empty and no seed is
  // added.
  EndLine();
  return std::move(seeds_);
}

std::vector<ListedSeed> RandomSeeds(std::size_t count) {
  // Bytes below the largest multiple of the alphabet's size pick a
  // character evenly; the rest are drawn again.
  constexpr std::size_t kAlphabet = kSeedAlphabet.size();
  // With 57 characters this is 4 * 57 = 228: each character answers to four byte values, and bytes
  // 228 to 255 are passed over.
  constexpr unsigned kUsable = 256 / kAlphabet * kAlphabet;
  std::vector<ListedSeed> seeds(count);
  std::array<std::uint8_t, 256> pool{};
  // Starting at the end makes the first draw fill the pool.
  std::size_t next = pool.size();
  for (std::size_t k = 0; k < count; ++k) {
    std::string& seed = seeds[k].seed;
    while (seed.size() < static_cast<std::size_t>(kSeedLength)) {
      if (next == pool.size()) {
        FillRandom(pool);
        next = 0;
      }
      const std::uint8_t byte = pool[next++];
      if (byte < kUsable) seed += kSeedAlphabet[byte % kAlphabet];
    }
    seeds[k].given = seed;
    seeds[k].origin = {.kind = SeedOrigin::Kind::kRandom, .number = k + 1};
  }
  return seeds;
}

std::string OriginText(const SeedOrigin& origin, std::string_view file_name) {
  const std::string number = std::to_string(origin.number);
  switch (origin.kind) {
    case SeedOrigin::Kind::kArgument:
      return "argument " + number;
    case SeedOrigin::Kind::kLine:
      return "line " + number + " of " + std::string(file_name);
    case SeedOrigin::Kind::kRandom:
      break;
  }
  return "random seed " + number;
}

std::vector<std::vector<std::size_t>> SameMazes(const std::vector<ListedSeed>& seeds) {
  // The keys view the strings inside seeds, which stays unchanged while the map lives.
  std::unordered_map<std::string_view, std::size_t> group_of;
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t k = 0; k < seeds.size(); ++k) {
    const auto [at, first] = group_of.try_emplace(seeds[k].seed, groups.size());
    if (first) groups.emplace_back();
    groups[at->second].push_back(k);
  }
  // Done last, since group_of holds indices into groups that an earlier removal would shift; seeds
  // a, b, a give {0, 2} and {1}, and {1} goes.
  std::erase_if(groups, [](const std::vector<std::size_t>& group) { return group.size() < 2; });
  return groups;
}

std::string SameMazeText(const std::vector<ListedSeed>& seeds,
                         const std::vector<std::size_t>& group, std::string_view file_name) {
  std::string text;
  bool cut = false;
  for (std::size_t k = 0; k < group.size(); ++k) {
    const ListedSeed& seed = seeds[group[k]];
    if (k > 0) text += k + 1 == group.size() ? " and " : ", ";
    text += Shown(seed) + " (" + OriginText(seed.origin, file_name) + ")";
    cut = cut || seed.given != seed.seed;
  }
  text += " are one maze, seed " + QuotedSeed(seeds[group.front()].seed);
  if (cut) text += ": only a seed's first " + std::to_string(kSeedLength) + " characters count";
  return text;
}

}  // namespace tamblo
