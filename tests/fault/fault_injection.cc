// The fault injection library: loaded with LD_PRELOAD, it defines the C
// library calls that tamblo makes on its files, console and memory, applies
// the rules of TAMBLO_FAULT (see fault_injection.h) and hands every other
// call to the next definition, the C library's.
//
// Nothing here allocates memory: the rules, the names of the descriptors
// and the log lines live in fixed arrays, since malloc itself passes
// through here.
#include "fault/fault_injection.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

// glibc's own allocator, reached without dlsym, which may itself allocate.
extern "C" void* __libc_malloc(std::size_t size);

namespace tamblo::fault {
namespace {

// The values index kOperationNames: ParseRule casts a position in that table to an Operation, and
// Log goes the other way. A new operation needs its name added at the same position there.
enum class Operation {
  kOpen,
  kRead,
  kWrite,
  kClose,
  kUnlink,
  kFtruncate,
  kFallocate,
  kMmap,
  kMremap,
  kMunmap,
  kMalloc,
  kFlock,
  kThread,
};

// In the order of Operation. These words serve both as the first field of a rule and as the first
// word of a log line.
constexpr std::string_view kOperationNames[] = {
    "open", "read",   "write",  "close",  "unlink", "ftruncate", "fallocate",
    "mmap", "mremap", "munmap", "malloc", "flock",  "thread"};

// Names hold at most 63 bytes and a closing NUL. CopyName and InCurrentDirectory refuse longer
// ones, which is what lets the strcpy calls below go without a length check.
constexpr std::size_t kNameBytes = 64;
constexpr int kMaxRules = 16;
// A descriptor of this number or above is left unnamed, so calls on it pass through without rules
// or log.
constexpr int kMaxDescriptors = 1024;
constexpr int kMaxMappings = 32;

// kFail changes the outcome of the call itself. The other two let the call through whole and then
// act on a file, which need not be the one the call was made on.
enum class Action { kFail, kCut, kRemove };

// One parsed rule together with its running state: the fields down to cut_size are set by
// ParseRule, while seen and pending change in Decide as calls come in.
struct Rule {
  Operation operation = Operation::kOpen;
  char target[kNameBytes] = {};
  // Compared in place of target when the operation is kMalloc, since an allocation has no file
  // name.
  std::size_t malloc_size = 0;
  // Which matching call the rule strikes, counted from 1.
  long n = 0;
  Action action = Action::kFail;
  int error = 0;
  long keep = -1;  // bytes moved before the failure; -1: none at all
  char file[kNameBytes] = {};
  off_t cut_size = 0;
  long seen = 0;
  bool pending = false;  // a short transfer happened; the next call fails
};

Rule rules[kMaxRules];
int rule_count = 0;
// False until Configure has read every rule. Calls made before that, such as allocations during
// loading, go through uncounted.
bool configured = false;
int log_descriptor = -1;

// The target of each descriptor the program opened for a file in the
// current directory; an empty name for every other descriptor.
char descriptor_names[kMaxDescriptors][kNameBytes];

// Ties a mapped address to the file's name, since mremap and munmap are given an address and no
// descriptor. A null address marks a free slot.
struct Mapping {
  void* address;
  char name[kNameBytes];
};
Mapping mappings[kMaxMappings];

// The mapping of a file the program made at `address`, or nullptr.
Mapping* MappingAt(const void* address) {
  Mapping* found = nullptr;
  for (Mapping& mapping : mappings) {
    // The null test keeps free slots from matching when a caller passes a null address.
    if (mapping.address != nullptr && mapping.address == address) found = &mapping;
  }
  return found;
}

// ---------------------------------------------------------------- next calls

template <typename Function>
Function Next(Function& cached, const char* name) {
  // RTLD_NEXT searches the libraries after this one, so a wrapper finds the C library's function
  // and not itself. The result is kept in the caller's variable, and the search is done once per
  // function.
  if (cached == nullptr) cached = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
  return cached;
}

using OpenFunction = int (*)(const char*, int, ...);
using ReadFunction = ssize_t (*)(int, void*, std::size_t);
using WriteFunction = ssize_t (*)(int, const void*, std::size_t);
using PwriteFunction = ssize_t (*)(int, const void*, std::size_t, off_t);
using CloseFunction = int (*)(int);
using UnlinkFunction = int (*)(const char*);
using FtruncateFunction = int (*)(int, off_t);
using FallocateFunction = int (*)(int, off_t, off_t);
using MmapFunction = void* (*)(void*, std::size_t, int, int, int, off_t);
using MremapFunction = void* (*)(void*, std::size_t, std::size_t, int, ...);
using MunmapFunction = int (*)(void*, std::size_t);
using FlockFunction = int (*)(int, int);
using ThreadFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// Filled in by Next on first use, null until then.
OpenFunction next_open = nullptr;
ReadFunction next_read = nullptr;
WriteFunction next_write = nullptr;
PwriteFunction next_pwrite = nullptr;
CloseFunction next_close = nullptr;
UnlinkFunction next_unlink = nullptr;
FtruncateFunction next_ftruncate = nullptr;
FallocateFunction next_fallocate = nullptr;
MmapFunction next_mmap = nullptr;
MremapFunction next_mremap = nullptr;
MunmapFunction next_munmap = nullptr;
FlockFunction next_flock = nullptr;
ThreadFunction next_pthread_create = nullptr;

// ------------------------------------------------------------------ messages

void WriteAll(int descriptor, const char* text, std::size_t size) {
  // Goes straight to the next write, so that log lines and messages are neither counted by the
  // rules nor logged themselves.
  while (size > 0) {
    const ssize_t put = Next(next_write, "write")(descriptor, text, size);
    // An error or a return of 0 drops the rest of the text; going on after a 0 could loop for
    // ever.
    if (put <= 0) return;
    text += put;
    size -= static_cast<std::size_t>(put);
  }
}

// A line put together in a fixed buffer.
class Line {
 public:
  // Bytes past the 256th are dropped. A log line stays well below that: an operation name of at
  // most 9 bytes, a target of at most 63, and two numbers of at most 20.
  Line& Add(std::string_view text) {
    for (const char c : text) {
      if (size_ < sizeof text_) text_[size_++] = c;
    }
    return *this;
  }
  // Digits come out lowest first and are then added in reverse: -37 is stored as '7', '3' and
  // added as "-", "3", "7".
  Line& Add(long long value) {
    char digits[24];
    std::size_t count = 0;
    // The negation is done on the unsigned value, because the smallest long long has no positive
    // counterpart and negating it directly would overflow.
    unsigned long long magnitude = value < 0 ? 0 - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    // A do loop, so that 0 still yields one digit.
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0) Add("-");
    while (count > 0) Add(std::string_view(&digits[--count], 1));
    return *this;
  }
  void WriteTo(int descriptor) const { WriteAll(descriptor, text_, size_); }

 private:
  // Not NUL-terminated: the first size_ bytes are the text, and the rest is uninitialised.
  char text_[256];
  std::size_t size_ = 0;
};

// Ends the process with code 125 while the library is still being loaded, so a mistyped rule can't
// pass for a run in which the fault made no difference.
[[noreturn]] void RefuseRules(std::string_view why, std::string_view rule) {
  Line().Add("tamblo fault injection: ").Add(why).Add(": ").Add(rule).Add("\n").WriteTo(2);
  ::_exit(125);
}

// "OPERATION TARGET SIZE RESULT": RESULT the value returned, or -ERRNAME.
void Log(Operation operation, const char* target, long long size, long long result, int error) {
  // Without a log file, logging does nothing; the rules still apply.
  if (log_descriptor < 0) return;
  Line line;
  line.Add(kOperationNames[static_cast<int>(operation)]).Add(" ").Add(target).Add(" ").Add(size);
  line.Add(" ");
  // The error comes in as an argument rather than from errno, because posix_fallocate and
  // pthread_create return theirs. A refused open reads "open TAMBLO.TMP 0 -EACCES", a successful
  // one "open TAMBLO.TMP 0 3" with the new descriptor.
  if (result < 0) {
    const char* name = ErrorNameOf(error);
    line.Add("-");
    if (name != nullptr) {
      line.Add(name);
    } else {
      // An error without a known name is written as its number, still after the minus sign.
      line.Add(static_cast<long long>(error));
    }
  } else {
    line.Add(result);
  }
  line.Add("\n").WriteTo(log_descriptor);
}

// ------------------------------------------------------------------- rules

void CopyName(char (&into)[kNameBytes], std::string_view name, std::string_view rule) {
  // The limit leaves room for the NUL added below.
  if (name.empty() || name.size() >= kNameBytes) RefuseRules("bad name", rule);
  std::memcpy(into, name.data(), name.size());
  into[name.size()] = '\0';
}

long ParseCount(std::string_view text, std::string_view rule) {
  // Twelve digits fit a 64-bit long with room to spare, so the sum below can't overflow. A sign is
  // refused like any other character that is not a digit.
  if (text.empty() || text.size() > 12) RefuseRules("bad number", rule);
  long value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') RefuseRules("bad number", rule);
    value = value * 10 + (digit - '0');
  }
  return value;
}

// Splits the rule at its colons and checks it field by field. "write:TAMBLO.LST:3:ENOSPC:1000"
// gives five fields: operation, target, n, error and keep. Any mistake ends the process through
// RefuseRules, so a half-filled entry is not met by Decide.
void ParseRule(std::string_view rule) {
  std::string_view fields[6];
  std::size_t count = 0;
  std::string_view rest = rule;
  while (count < 6) {
    const std::size_t colon = rest.find(':');
    fields[count++] = rest.substr(0, colon);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  // The same message covers a rule with too few fields and a table that already holds kMaxRules
  // rules.
  if (count < 4 || rule_count == kMaxRules) RefuseRules("incomplete rule", rule);
  Rule& parsed = rules[rule_count++];
  bool known = false;
  for (std::size_t k = 0; k < std::size(kOperationNames); ++k) {
    if (fields[0] == kOperationNames[k]) {
      parsed.operation = static_cast<Operation>(k);
      known = true;
    }
  }
  if (!known) RefuseRules("unknown operation", rule);
  CopyName(parsed.target, fields[1], rule);
  // For malloc the target is a block size: "malloc:412:300:ENOMEM" strikes the 300th request for
  // exactly 412 bytes.
  if (parsed.operation == Operation::kMalloc) {
    parsed.malloc_size = static_cast<std::size_t>(ParseCount(fields[1], rule));
  }
  parsed.n = ParseCount(fields[2], rule);
  if (parsed.n < 1) RefuseRules("calls count from 1", rule);
  // "cut" and "remove" stand where an error name would, so they are tested before the name is
  // looked up.
  if (fields[3] == "cut") {
    if (count != 6) RefuseRules("cut needs a file and a size", rule);
    parsed.action = Action::kCut;
    CopyName(parsed.file, fields[4], rule);
    parsed.cut_size = ParseCount(fields[5], rule);
  } else if (fields[3] == "remove") {
    if (count != 5) RefuseRules("remove needs a file", rule);
    parsed.action = Action::kRemove;
    CopyName(parsed.file, fields[4], rule);
  } else {
    parsed.error = ErrorNumberOf(fields[3]);
    if (parsed.error < 0) RefuseRules("unknown error", rule);
    if (count == 5) parsed.keep = ParseCount(fields[4], rule);
    // Error 0 means no failure at all, so it makes sense only with a byte count: "0:0" is a
    // transfer that returns 0 without an error.
    if (count > 5 || (parsed.error == 0 && parsed.keep < 0)) RefuseRules("bad outcome", rule);
  }
}

// Copied, since the rules keep pointers into nothing but their own arrays.
char rules_text[4096];

// Run by the loader before main. The log is opened first, then the rules are parsed, and
// configured is set last.
__attribute__((constructor)) void Configure() {
  if (const char* log_path = std::getenv(kFaultLogVariable)) {
    // Opened through the next open, so the log gets no tracked name and its own opening isn't
    // logged. O_APPEND puts each write at the end of the file, and O_CLOEXEC keeps the descriptor
    // out of programs started by exec.
    log_descriptor =
        Next(next_open, "open")(log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log_descriptor < 0) RefuseRules("cannot open the log", log_path);
  }
  const char* text = std::getenv(kFaultRulesVariable);
  if (text != nullptr) {
    const std::size_t size = std::strlen(text);
    if (size >= sizeof rules_text) RefuseRules("rules too long", "");
    std::memcpy(rules_text, text, size);
    std::string_view all(rules_text, size);
    while (!all.empty()) {
      const std::size_t end = all.find(';');
      const std::string_view rule = all.substr(0, end);
      // Empty pieces are skipped, so a trailing or doubled semicolon does no harm.
      if (!rule.empty()) ParseRule(rule);
      if (end == std::string_view::npos) break;
      all.remove_prefix(end + 1);
    }
  }
  configured = true;
}

// What the rules make of one call.
struct Decision {
  // The rule that took the call, which Follow reads afterwards; null when no rule did.
  const Rule* rule = nullptr;
  bool fail = false;  // fail now with `error`, doing nothing
  int error = 0;
  long keep = -1;  // move at most this many bytes
};

// Counts the call against the rules that match it and picks at most one to act. The counts change
// here, so a wrapper must call this exactly once per call. A null target, used for files and
// descriptors that are not followed, matches nothing.
Decision Decide(Operation operation, const char* target, std::size_t malloc_size = 0) {
  Decision decision;
  if (!configured || target == nullptr) return decision;
  for (int k = 0; k < rule_count; ++k) {
    Rule& rule = rules[k];
    if (rule.operation != operation) continue;
    if (operation == Operation::kMalloc ? rule.malloc_size != malloc_size
                                        : std::strcmp(rule.target, target) != 0) {
      continue;
    }
    // Counted even when an earlier rule has taken the call, so n means the same whatever other
    // rules are given. If two rules fall due on one call, the first in the list acts and the
    // other's turn has passed.
    ++rule.seen;
    if (decision.rule != nullptr) continue;
    // The second half of a short transfer. With "write:TAMBLO.LST:3:ENOSPC:1000" the third write
    // stores 1000 bytes and returns 1000; the next write to the file comes here and fails with
    // ENOSPC, storing nothing.
    if (rule.pending) {
      rule.pending = false;
      decision = {&rule, true, rule.error, -1};
    } else if (rule.seen == rule.n) {
      decision.rule = &rule;
      if (rule.action == Action::kFail) {
        decision.error = rule.error;
        decision.keep = rule.keep;
        // Without a byte count the call fails at once. With one it goes through shortened, and the
        // failure waits for the next matching call, unless the error is 0.
        decision.fail = rule.keep < 0;
        rule.pending = rule.keep >= 0 && rule.error != 0;
      }
    }
  }
  return decision;
}

// What a rule does once its call has gone through.
void Follow(const Decision& decision) {
  if (decision.rule == nullptr) return;
  if (decision.rule->action == Action::kCut) {
    // Works by name on the file itself, while the program may still hold it open or mapped. The
    // result is ignored.
    [[maybe_unused]] const int ignored = ::truncate(decision.rule->file, decision.rule->cut_size);
  } else if (decision.rule->action == Action::kRemove) {
    // Through the next unlink, so this removal is not logged and doesn't count towards an unlink
    // rule.
    [[maybe_unused]] const int ignored = Next(next_unlink, "unlink")(decision.rule->file);
  }
}

// ----------------------------------------------------------------- targets

bool InCurrentDirectory(const char* path) {
  // A path with a slash, even "./TAMBLO.LST", isn't followed. The length test guarantees that
  // Track can copy the name.
  return path != nullptr && path[0] != '\0' && std::strchr(path, '/') == nullptr &&
         std::strlen(path) < kNameBytes;
}

// A tracked name goes before the standard ones, so a file that was opened on descriptor 0 or 1 is
// known by its own name. Standard error has no target. The pointer leads into descriptor_names and
// changes with the entry.
const char* DescriptorTarget(int descriptor) {
  if (descriptor >= 0 && descriptor < kMaxDescriptors && descriptor_names[descriptor][0] != '\0') {
    return descriptor_names[descriptor];
  }
  if (descriptor == STDIN_FILENO) return "stdin";
  if (descriptor == STDOUT_FILENO) return "stdout";
  return nullptr;
}

void Track(int descriptor, const char* name) {
  if (descriptor < 0 || descriptor >= kMaxDescriptors) return;
  std::strcpy(descriptor_names[descriptor], name);
}

void Untrack(int descriptor) {
  if (descriptor >= 0 && descriptor < kMaxDescriptors) descriptor_names[descriptor][0] = '\0';
}

// A call that fails on the rules' word: errno set, the failure logged.
template <typename Result>
Result Refuse(Operation operation, const char* target, long long size, int error, Result failed) {
  Log(operation, target, size, -1, error);
  // Set after Log, whose own write may change errno.
  errno = error;
  return failed;
}

// --------------------------------------------------------------- the calls

int Open(const char* path, int flags, mode_t mode) {
  const char* target = InCurrentDirectory(path) ? path : nullptr;
  const Decision decision = Decide(Operation::kOpen, target);
  if (decision.fail) return Refuse(Operation::kOpen, target, 0, decision.error, -1);
  const int descriptor = Next(next_open, "open")(path, flags, mode);
  if (target != nullptr) {
    // Logging may change errno, so the value the real call left is saved and put back for the
    // program. The other wrappers do the same.
    const int error = errno;
    if (descriptor >= 0) Track(descriptor, target);
    Log(Operation::kOpen, target, 0, descriptor, error);
    errno = error;
  }
  Follow(decision);
  return descriptor;
}

// Shared by read, write and pwrite. Function may be a plain pointer or a lambda, and Buffer keeps
// the constness of the caller's pointer.
template <typename Buffer, typename Function>
ssize_t Transfer(Operation operation, Function function, int descriptor, Buffer buffer,
                 std::size_t count) {
  const char* target = DescriptorTarget(descriptor);
  const Decision decision = Decide(operation, target);
  if (decision.fail) {
    return Refuse(operation, target, static_cast<long long>(count), decision.error, ssize_t{-1});
  }
  std::size_t asked = count;
  // If keep is at least count, the transfer goes through whole and the failure still comes on the
  // next call.
  if (decision.keep >= 0 && static_cast<std::size_t>(decision.keep) < asked) {
    asked = static_cast<std::size_t>(decision.keep);
  }
  // A short transfer of nothing is a return of 0 without a call.
  const ssize_t done = asked == 0 && count > 0 ? 0 : function(descriptor, buffer, asked);
  if (target != nullptr) {
    const int error = errno;
    // Logs the size the program asked for, not the shortened one: a write of 32768 bytes cut to
    // 1000 appears as "32768 1000".
    Log(operation, target, static_cast<long long>(count), done, error);
    errno = error;
  }
  Follow(decision);
  return done;
}

// The calls that give a plain success or failure on a descriptor or a name.
template <typename Call>
int Simple(Operation operation, const char* target, long long size, Call call) {
  // A byte count in the rule shortens nothing here: the call is made as usual, and an error given
  // with it falls on the next matching call.
  const Decision decision = Decide(operation, target);
  if (decision.fail) return Refuse(operation, target, size, decision.error, -1);
  const int result = call();
  if (target != nullptr) {
    const int error = errno;
    Log(operation, target, size, result, error);
    errno = error;
  }
  Follow(decision);
  return result;
}

}  // namespace
}  // namespace tamblo::fault

// ------------------------------------------------ the C library's names

namespace fault = tamblo::fault;

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  return fault::Open(path, flags, mode);
}

// Programs built for 64-bit file offsets call this name instead. Both names end in fault::Open and
// share one count.
int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  return fault::Open(path, flags, mode);
}

ssize_t read(int descriptor, void* buffer, std::size_t count) {
  return fault::Transfer(fault::Operation::kRead, fault::Next(fault::next_read, "read"), descriptor,
                         buffer, count);
}

ssize_t write(int descriptor, const void* buffer, std::size_t count) {
  return fault::Transfer(fault::Operation::kWrite, fault::Next(fault::next_write, "write"),
                         descriptor, buffer, count);
}

// A write at a place in the file is a write like any other to the rules and
// the log.
ssize_t pwrite(int descriptor, const void* buffer, std::size_t count, off_t offset) {
  // Binds the offset so that Transfer can call this like write. Shortening the count leaves the
  // place in the file unchanged.
  const auto at_offset = [offset](int to, const void* from, std::size_t bytes) {
    return fault::Next(fault::next_pwrite, "pwrite")(to, from, bytes, offset);
  };
  return fault::Transfer(fault::Operation::kWrite, at_offset, descriptor, buffer, count);
}

ssize_t pwrite64(int descriptor, const void* buffer, std::size_t count, off_t offset) {
  return pwrite(descriptor, buffer, count, offset);
}

int close(int descriptor) {
  const char* target = fault::DescriptorTarget(descriptor);
  // A copy, so that the logged name doesn't depend on the table entry staying as it is while the
  // call runs.
  char name[fault::kNameBytes] = {};
  if (target != nullptr) std::strcpy(name, target);
  const int result =
      fault::Simple(fault::Operation::kClose, target != nullptr ? name : nullptr, 0,
                    [&] { return fault::Next(fault::next_close, "close")(descriptor); });
  // Linux gives the descriptor up even when close reports an error.
  fault::Untrack(descriptor);
  return result;
}

int unlink(const char* path) {
  const char* target = fault::InCurrentDirectory(path) ? path : nullptr;
  // A refusal doesn't reach the file system, so the file is still there even when the reported
  // error is ENOENT.
  return fault::Simple(fault::Operation::kUnlink, target, 0,
                       [&] { return fault::Next(fault::next_unlink, "unlink")(path); });
}

int ftruncate(int descriptor, off_t size) {
  return fault::Simple(
      fault::Operation::kFtruncate, fault::DescriptorTarget(descriptor), size,
      [&] { return fault::Next(fault::next_ftruncate, "ftruncate")(descriptor, size); });
}

int ftruncate64(int descriptor, off_t size) { return ftruncate(descriptor, size); }

// posix_fallocate reports its error as its result, not in errno.
int posix_fallocate(int descriptor, off_t offset, off_t size) {
  const char* target = fault::DescriptorTarget(descriptor);
  const fault::Decision decision = fault::Decide(fault::Operation::kFallocate, target);
  // The error is returned directly and errno left alone, which is why Refuse and Simple can't be
  // used here.
  if (decision.fail) {
    // The logged size is the end of the range, offset plus size. The -1 makes Log write the error
    // name instead of a result.
    fault::Log(fault::Operation::kFallocate, target, offset + size, -1, decision.error);
    return decision.error;
  }
  const int refused =
      fault::Next(fault::next_fallocate, "posix_fallocate")(descriptor, offset, size);
  if (target != nullptr) {
    fault::Log(fault::Operation::kFallocate, target, offset + size, refused == 0 ? 0 : -1, refused);
  }
  fault::Follow(decision);
  return refused;
}

int posix_fallocate64(int descriptor, off_t offset, off_t size) {
  return posix_fallocate(descriptor, offset, size);
}

void* mmap(void* address, std::size_t length, int protection, int flags, int descriptor,
           off_t offset) {
  // An anonymous mapping has no file behind it, so its descriptor argument is not looked up.
  const char* target = (flags & MAP_ANONYMOUS) != 0 ? nullptr : fault::DescriptorTarget(descriptor);
  const fault::Decision decision = fault::Decide(fault::Operation::kMmap, target);
  if (decision.fail) {
    return fault::Refuse(fault::Operation::kMmap, target, static_cast<long long>(length),
                         decision.error, MAP_FAILED);
  }
  void* mapped =
      fault::Next(fault::next_mmap, "mmap")(address, length, protection, flags, descriptor, offset);
  if (target != nullptr) {
    const int error = errno;
    // Success is logged as 0 and not as the address, which can differ from run to run.
    fault::Log(fault::Operation::kMmap, target, static_cast<long long>(length),
               mapped == MAP_FAILED ? -1 : 0, error);
    if (mapped != MAP_FAILED) {
      for (fault::Mapping& mapping : fault::mappings) {
        // Takes the first free slot. With all kMaxMappings in use the mapping still works, but
        // later mremap and munmap calls on it find no name and pass by the rules and the log.
        if (mapping.address == nullptr) {
          mapping.address = mapped;
          std::strcpy(mapping.name, target);
          break;
        }
      }
    }
    errno = error;
  }
  fault::Follow(decision);
  return mapped;
}

void* mmap64(void* address, std::size_t length, int protection, int flags, int descriptor,
             off_t offset) {
  return mmap(address, length, protection, flags, descriptor, offset);
}

// Grows or moves a mapping; the program never asks for a fixed new address,
// so the fifth argument is never passed on.
void* mremap(void* address, std::size_t old_length, std::size_t new_length, int flags, ...) {
  fault::Mapping* found = fault::MappingAt(address);
  const char* target = found != nullptr ? found->name : nullptr;
  const fault::Decision decision = fault::Decide(fault::Operation::kMremap, target);
  if (decision.fail) {
    // The real call isn't made, so the old mapping stays in place at its old length.
    return fault::Refuse(fault::Operation::kMremap, target, static_cast<long long>(new_length),
                         decision.error, MAP_FAILED);
  }
  void* moved = fault::Next(fault::next_mremap, "mremap")(address, old_length, new_length, flags);
  if (target != nullptr) {
    const int error = errno;
    fault::Log(fault::Operation::kMremap, target, static_cast<long long>(new_length),
               moved == MAP_FAILED ? -1 : 0, error);
    // The entry follows the mapping to its new address; otherwise the next mremap or munmap would
    // not find it.
    if (moved != MAP_FAILED) found->address = moved;
    errno = error;
  }
  fault::Follow(decision);
  return moved;
}

int munmap(void* address, std::size_t length) {
  fault::Mapping* found = fault::MappingAt(address);
  const int result =
      fault::Simple(fault::Operation::kMunmap, found != nullptr ? found->name : nullptr,
                    static_cast<long long>(length),
                    [&] { return fault::Next(fault::next_munmap, "munmap")(address, length); });
  // The slot is freed only once the memory is really unmapped; after a refusal the mapping is
  // still there and keeps its name.
  if (result == 0 && found != nullptr) found->address = nullptr;
  return result;
}

int flock(int descriptor, int operation) {
  // Locking and unlocking calls count alike, since the rules don't look at the lock operation.
  return fault::Simple(fault::Operation::kFlock, fault::DescriptorTarget(descriptor), 0, [&] {
    return fault::Next(fault::next_flock, "flock")(descriptor, operation);
  });
}

// pthread_create reports its error as its result, not in errno.
int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
  // A thread has no name, so its rules are written with "-" as the target. Successful creations
  // aren't logged.
  const fault::Decision decision = fault::Decide(fault::Operation::kThread, "-");
  if (decision.fail) {
    fault::Log(fault::Operation::kThread, "-", 0, -1, decision.error);
    return decision.error;
  }
  return fault::Next(fault::next_pthread_create, "pthread_create")(thread, attributes, start,
                                                                   argument);
}

void* malloc(std::size_t size) {
  // The empty target merely gets past the null test in Decide; the size is what is compared.
  // Nothing is logged for an allocation.
  if (fault::Decide(fault::Operation::kMalloc, "", size).fail) {
    // ENOMEM whatever error the rule names, as a refused malloc reports.
    errno = ENOMEM;
    return nullptr;
  }
  // Blocks come from glibc's own allocator, so its free can take them back. calloc and realloc are
  // not defined here and aren't subject to the rules.
  return __libc_malloc(size);
}

}  // extern "C"
