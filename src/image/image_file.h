// Image files: a file that tamblo-view or tamblo-book writes (a picture, a
// PDF, a set's PCL stream), which appears under its name only once it is
// complete and never writes into a file that someone else made the name
// lead to.
//
// Where an output's bytes go is found first (FindImageTarget), before
// anything is made, so that a program can tell two outputs that are one
// file, or an output that is its own input, before it writes either:
//
//   - A name that is free or holds a regular file is replaced: written under
//     a fresh temporary name in the same directory, ".NAME.tmp-PID-K",
//     created exclusively and without following links (so nothing planted
//     under that name is followed), with mode 0666 less the umask, and
//     renamed over the name when complete. A failed or interrupted write
//     leaves the name as it was, and a hard link at the name keeps the file
//     it shares.
//   - A symbolic link of the user's own, or of the directory owner's
//     (HasTrustedOwner, common/file_claim.h, the rule tamblo's page follows
//     too), is followed by hand, each link of a chain in turn, and what it
//     leads to is replaced the same way in its own directory: the link stays
//     a link, and the file it leads to keeps its bytes until the new one is
//     complete.
//   - A symbolic link, a pipe or any other name that someone else planted
//     (neither the user's nor the directory owner's) is replaced itself,
//     never followed or opened. Further along a chain of the user's links,
//     someone else's link, regular file or pipe is refused (Permission
//     denied), as tamblo refuses it for its page. In a sticky directory
//     (/tmp), where only the owner may rename over it, someone else's name is
//     refused at once (Operation not permitted), not when the file is done.
//   - A pipe of the user's, a terminal or another device, a file behind one
//     of the process's own descriptors (a link in /proc: /dev/stdout,
//     /dev/fd/N) and standard output are written directly, as the bytes
//     come: a stream cannot be renamed over. A file behind a descriptor is
//     emptied first, as the shell's ">" does.
//
// Every failure throws a ProgramError of kind kWriting
// (common/program_error.h) naming the file as it was given and the system's
// reason; an image file destroyed before Commit removes its temporary file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "common/file_claim.h"

namespace tamblo {

// Where an output's bytes go, as FindImageTarget found it.
struct ImageTarget {
  enum class Way : std::uint8_t {
    kReplaced,           // a new file renamed over `path` when complete
    kDirect,             // `path` opened as it is: a pipe, a device
    kThroughDescriptor,  // `path` a link in /proc, opened as the kernel resolves it
    kStandardOutput,     // the program's standard output
  };
  Way way = Way::kReplaced;
  std::string name;  // as the caller gave it, for every message
  std::string path;  // what is opened or replaced: the name, or where links lead
  // kReplaced: the directory that holds `path`, and `path`'s name in it.
  FileIdentity directory{};
  std::string entry;
  // The file there now, if any.
  std::optional<FileIdentity> file;
};

// Follows `name` as described above, without making or opening anything.
// Throws ProgramError ("OUT: cannot create: No such file or directory") for a
// name that cannot be written.
ImageTarget FindImageTarget(const std::string& name);

// The program's standard output, named "standard output".
ImageTarget StandardOutputTarget();

// Whether writing one target would write the other: the same name in the
// same directory, or the same file through any link.
bool AreOneFile(const ImageTarget& a, const ImageTarget& b);

// Whether the target is, or would replace, the file `file`.
bool IsTheFile(const ImageTarget& target, const FileIdentity& file);

class ImageFile {
 public:
  // Finds the target of `path` and claims it.
  explicit ImageFile(const std::string& path);
  // Claims `target`: its temporary file is made, or the file it writes
  // directly is opened.
  explicit ImageFile(ImageTarget target);
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;
  ~ImageFile();

  // The name as given.
  const std::string& path() const noexcept { return target_.name; }
  // Open until Close, Park or Commit.
  std::FILE* stream() const noexcept { return stream_; }

  // "OUT: cannot write: No space left on device"
  [[noreturn]] void Fail(const std::string& reason) const;

  // Every byte written is out, and the file is closed. A write error that
  // shows only when the last buffered bytes go out still fails the file.
  void Close();
  // Closes the file if still open and puts it under its name.
  void Commit();

  // For many files claimed long before each is written: Park closes the
  // descriptor of a file written under a temporary name (a file written
  // directly stays open), and Resume opens that temporary file again, from
  // its start, once it is known to be still the very file made.
  void Park();
  void Resume();

 private:
  bool replaced() const noexcept { return target_.way == ImageTarget::Way::kReplaced; }
  void Open(int descriptor);
  // Closes `descriptor`, removes the temporary file made for it, and fails
  // with `error`.
  [[noreturn]] void Abandon(int descriptor, int error);

  ImageTarget target_;
  std::string temporary_;  // the temporary name while the file is replaced
  FileIdentity made_{};    // the temporary file as made
  std::FILE* stream_ = nullptr;
  bool committed_ = false;
};

}  // namespace tamblo
