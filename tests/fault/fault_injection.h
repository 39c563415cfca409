// Fault injection: makes one chosen operating-system call of a tamblo run
// fail, for tests of what the program does when the machine refuses it.
//
// The library built from fault_injection.cc is loaded into the real tamblo
// binary with LD_PRELOAD by the tests only; it is never installed and the
// program itself carries no hook. It stands between the program and the C
// library for open, read, write (and pwrite, which counts as a write),
// close, unlink, ftruncate, posix_fallocate, mmap, mremap, munmap, flock,
// pthread_create and malloc, and does what the rules in the environment variable
// kFaultRulesVariable ask; with no rule every call goes straight through.
//
// Rules are separated by ';', each a list of fields separated by ':':
//
//   OPERATION:TARGET:N:ERROR[:KEEP]
//       The N-th call (counting from 1) of OPERATION on TARGET fails with
//       ERROR, an errno name such as ENOSPC or a number, and does nothing.
//       With KEEP, a read or write moves only its first KEEP bytes and
//       returns KEEP, and the next call on TARGET fails with ERROR: how a
//       disk fills up in the middle of a write. ERROR 0 with KEEP is a
//       short transfer and nothing more ("write:TAMBLO.LST:2:0:0" returns 0).
//   OPERATION:TARGET:N:cut:FILE:SIZE
//       The N-th call goes through, then FILE is cut to SIZE bytes, as if
//       another program had truncated it at that moment.
//   OPERATION:TARGET:N:remove:FILE
//       The N-th call goes through, then FILE is removed.
//
// OPERATION is one of open, read, write, close, unlink, ftruncate,
// fallocate, mmap, mremap, munmap, flock, thread, malloc. TARGET is a file in
// the current directory by its name (TAMBLO.LST), "stdin" or "stdout"; for
// malloc it is the size of the block asked for, and a failing malloc returns
// nullptr; for thread (pthread_create, which returns ERROR) it is "-".
//
// With kFaultLogVariable set to a path, every call on a target (a file
// opened by a name without a directory, standard input and output; malloc
// is not logged) appends a line "OPERATION TARGET SIZE RESULT" to that file:
// SIZE the bytes asked for (0 where there are none), RESULT the call's
// return value, or "-ERRNAME" for a failure.
//
// A rule the library cannot read ends the program before it starts, with a
// message on standard error and exit code 125.
#pragma once

#include <cerrno>
#include <string_view>

namespace tamblo::fault {

inline constexpr const char* kFaultRulesVariable = "TAMBLO_FAULT";
inline constexpr const char* kFaultLogVariable = "TAMBLO_FAULT_LOG";

// The errno names the rules and the log use.
struct ErrorName {
  const char* name;
  int number;
};

inline constexpr ErrorName kErrorNames[] = {
    {"EPERM", EPERM},   {"ENOENT", ENOENT},   {"EINTR", EINTR},     {"EIO", EIO},
    {"EBADF", EBADF},   {"EAGAIN", EAGAIN},   {"ENOMEM", ENOMEM},   {"EACCES", EACCES},
    {"EBUSY", EBUSY},   {"ENOTDIR", ENOTDIR}, {"EISDIR", EISDIR},   {"EINVAL", EINVAL},
    {"ENFILE", ENFILE}, {"EMFILE", EMFILE},   {"ETXTBSY", ETXTBSY}, {"EFBIG", EFBIG},
    {"ENOSPC", ENOSPC}, {"EROFS", EROFS},     {"EPIPE", EPIPE},     {"ENAMETOOLONG", ENAMETOOLONG},
    {"ELOOP", ELOOP},   {"EDQUOT", EDQUOT},   {"ENOLCK", ENOLCK},
};

// The number of an errno name ("ENOSPC") or of a number written in decimal;
// -1 for anything else.
constexpr int ErrorNumberOf(std::string_view text) {
  for (const ErrorName& known : kErrorNames) {
    if (text == known.name) return known.number;
  }
  if (text.empty()) return -1;
  int number = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9' || number > 9999) return -1;
    number = number * 10 + (digit - '0');
  }
  return number;
}

// The name of an errno value, or nullptr for one not named here.
constexpr const char* ErrorNameOf(int number) {
  for (const ErrorName& known : kErrorNames) {
    if (number == known.number) return known.name;
  }
  return nullptr;
}

}  // namespace tamblo::fault
