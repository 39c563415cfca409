// The seeds of a set: given on the command line, read from a file (one a
// line), or drawn at random, each with where it came from so that a message
// can name it.
//
// A seed is taken as the program takes the line typed at its prompt:
// SeedOfLine (page/seed_text.h), so a seed gives the same maze here as
// there. Empty lines of a seed file are skipped (and counted: line numbers
// are those of the file): a set of mazes has no use for a blank line at its
// end, and the empty seed is given as '' instead.
//
// A set holds at most kMaxSeeds seeds, and a line of a seed file at most
// kMaxSeedLineBytes bytes. A seed file is read only as far as either bound,
// so an endless source (/dev/zero, /dev/urandom) ends the reading at once
// with a message naming the line, and memory stays that of the seeds. The
// reading waits for its input so that a stop ends it at any moment
// (book/set_stop.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_claim.h"
#include "page/seed_text.h"

namespace tamblo {

inline constexpr std::size_t kMaxSeeds = 100000;
inline constexpr std::size_t kMaxSeedLineBytes = 1024;

// Where a seed came from: the n-th SEED argument, line n of the seed file,
// the n-th random seed (n from 1).
struct SeedOrigin {
  enum class Kind : std::uint8_t { kArgument, kLine, kRandom };
  Kind kind = Kind::kArgument;
  std::size_t number = 1;
};

struct ListedSeed {
  std::string seed;   // as the program takes it
  std::string given;  // the text it was given as, as far as a message shows it
  SeedOrigin origin;
};

// How much of a seed's text a message shows; more is cut and marked "...".
inline constexpr std::size_t kShownBytes = 40;

// The seed of `text` given as `origin`.
ListedSeed ListSeed(std::string_view text, SeedOrigin origin);

// A seed file, open for reading: a file by its name, or standard input for
// "-"; "seeds.txt" or "standard input" in messages.
class SeedFile {
 public:
  // Opens `path` without waiting (a pipe without a writer yet opens at
  // once); throws a reading error (common/program_error.h) naming it and
  // the system's reason.
  explicit SeedFile(const std::string& path);
  SeedFile(const SeedFile&) = delete;
  SeedFile& operator=(const SeedFile&) = delete;
  ~SeedFile();

  const std::string& name() const noexcept { return name_; }
  // The option as given, "--seeds=seeds.txt".
  std::string option() const { return "--seeds=" + path_; }
  // The file being read, whatever its names.
  FileIdentity identity() const noexcept { return identity_; }

  // Every seed of the file, at most `room` of them (what the set's other
  // seeds leave of kMaxSeeds), each numbered by its line. Throws a
  // ProgramError for a file that cannot be read, a line longer than kMaxSeedLineBytes and
  // a seed beyond `room`, and StopRequested for a stop.
  std::vector<ListedSeed> Read(std::size_t room);

 private:
  std::string path_;
  std::string name_;
  int descriptor_ = -1;
  bool owned_ = false;
  FileIdentity identity_{};
};

// The lines of a seed file taken as they come, in pieces of any size. A line
// ends at a line feed, a carriage return or both together (CRLF), so files
// of every system read alike; the end is no part of the line, nor of its
// length. A UTF-8 byte-order mark that opens the file is dropped.
class SeedLines {
 public:
  // `name` is the file's in messages; see SeedFile::Read for the rest.
  SeedLines(std::string name, std::size_t room);
  // Throws a format error for a line too long or a seed beyond the room.
  void Take(std::string_view bytes);
  // The seeds, once the file has ended.
  std::vector<ListedSeed> Finish();

 private:
  // `bytes` without the byte-order mark at the file's start, as far as it
  // has come.
  std::string_view WithoutByteOrderMark(std::string_view bytes);
  void EndLine();

  std::string name_;
  std::size_t room_;
  std::size_t line_number_ = 1;
  std::string line_;
  std::vector<ListedSeed> seeds_;
  bool after_carriage_return_ = false;  // a line feed now ends no line
  bool at_file_start_ = true;           // a byte-order mark may still come
  std::size_t mark_bytes_ = 0;          // of the mark, those seen so far
};

// `count` seeds of kSeedLength characters from kSeedAlphabet, drawn from the
// operating system's random source; throws a reading error when it gives
// none.
std::vector<ListedSeed> RandomSeeds(std::size_t count);

// "argument 2", "line 5 of seeds.txt", "random seed 3".
std::string OriginText(const SeedOrigin& origin, std::string_view file_name);

// The seeds that give one maze, each group in the order of the set and the
// groups in the order of their first seed.
std::vector<std::vector<std::size_t>> SameMazes(const std::vector<ListedSeed>& seeds);

// "\"Maze12345\" (argument 1) and \"Maze1234x\" (line 2 of seeds.txt) are
// one maze, seed \"Maze1234\": only a seed's first 8 characters count".
std::string SameMazeText(const std::vector<ListedSeed>& seeds,
                         const std::vector<std::size_t>& group, std::string_view file_name);

}  // namespace tamblo
