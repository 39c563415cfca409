// Running a program as a user does: tamblo (or any binary) in the current
// directory with its standard input fed and its standard output kept, its
// exit code and peak memory; and a shell command whose output a test reads.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tamblo::testing {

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

// The tamblo binary under test, as the build tells the tests.
inline std::string TambloBinary() {
  const char* path = std::getenv("TAMBLO_BINARY");
  if (path == nullptr) throw std::runtime_error("TAMBLO_BINARY is not set");
  return path;
}

struct CommandResult {
  int exit_code = -1;
  std::string output;  // standard output
};

// Runs a shell command, capturing its standard output.
inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    result.output.append(chunk, got);
  }
  const int status = ::pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace tamblo::testing
