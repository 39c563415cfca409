// tamblo where others can reach its files: names planted by another user of
// a shared directory, the two names leading to one file, a second run in the
// same directory, and memory limits narrow enough to leave the C++ runtime
// without its own reserve.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/dialogue.h"
#include "support/program_run.h"
#include "support/sha256.h"
#include "support/tamblo_facts.h"
#include "support/temp_directory.h"

namespace tamblo {
namespace {

namespace fs = std::filesystem;
using testing::kDialogue;
using testing::ProgramOptions;
using testing::ProgramRun;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::ScopedTempDirectory;
using testing::Sha256OfFile;
using testing::TambloBinary;
using testing::TextOf;

// Long enough for any run, even under the sanitizers; a run that takes
// longer hangs, and the alarm ends it (exit code 128 + SIGALRM).
constexpr unsigned kHangSeconds = 60;

void EndAHangingRun() { ::alarm(kHangSeconds); }

ProgramRun RunAbc(const std::function<void()>& prepare = EndAHangingRun) {
  ProgramOptions options;
  options.prepare = prepare;
  return RunProgram(TambloBinary(), "abc\n", options);
}

std::string ContentsOf(const fs::path& path) { return TextOf(ReadFileBytes(path)); }

// Does `plant` in a child process that runs as the user nobody (65534), the
// way another user of a shared directory could; false if it failed.
constexpr uid_t kNobody = 65534;

bool BecomeNobody() {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
         ::setresuid(kNobody, kNobody, kNobody) == 0;
}

bool AsAnotherUser(const std::function<bool()>& plant) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (!BecomeNobody()) ::_exit(126);
    ::_exit(plant() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A process of the user nobody that does `take` (plants names, takes locks)
// and then stays, holding what it took, until the object goes.
class AnotherUsersProcess {
 public:
  explicit AnotherUsersProcess(const std::function<bool()>& take) {
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      if (!BecomeNobody() || !take()) ::_exit(1);
      const char taken = 't';
      if (::write(ready[1], &taken, 1) != 1) ::_exit(1);
      while (true) ::pause();
    }
    ::close(ready[1]);
    char taken = 0;
    ready_ = pid_ > 0 && ::read(ready[0], &taken, 1) == 1;
    ::close(ready[0]);
  }
  AnotherUsersProcess(const AnotherUsersProcess&) = delete;
  AnotherUsersProcess& operator=(const AnotherUsersProcess&) = delete;
  ~AnotherUsersProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

  // Whether it did what it was to do and holds it now.
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

constexpr const char* kVictimBytes = "the bytes of one of the user's own files";
constexpr const char* kTheirBytes = "the bytes of another user's file";

// Names put in a directory that every user may write and that is not sticky,
// where anyone may put names and take them away.
TEST(SharedDirectoryTest, NamesPlantedByAnotherUserAreNotWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting names as another user needs root";
  const auto own_file = [] {
    std::ofstream("theirs") << kTheirBytes;
    return fs::exists("theirs");
  };
  struct Case {
    const char* what;
    std::function<bool()> plant;
    const char* report;                 // nullptr: the run completes
    const char* own_link_to = nullptr;  // the user's own link as the page, made afterwards
  } const cases[] = {
      {"a symbolic link as the scratch file", [] { return ::symlink("victim", "TAMBLO.TMP") == 0; },
       nullptr},
      {"a hard link to their own file as the scratch file",
       [&] { return own_file() && ::link("theirs", "TAMBLO.TMP") == 0; }, nullptr},
      {"a symbolic link as the page", [] { return ::symlink("victim", "TAMBLO.LST") == 0; },
       "Runtime error 005 at 0003:0001."},
      {"a symbolic link to a device as the page",
       [] { return ::symlink("/dev/null", "TAMBLO.LST") == 0; }, "Runtime error 005 at 0003:0001."},
      {"a hard link to their own file as the page",
       [&] { return own_file() && ::link("theirs", "TAMBLO.LST") == 0; },
       "Runtime error 005 at 0003:0001."},
      {"a symbolic link behind one of the user's own as the page",
       [] { return ::symlink("victim", "their-link") == 0; }, "Runtime error 005 at 0003:0001.",
       "their-link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDirectory directory;
    fs::permissions(directory.path(), fs::perms::all);
    std::ofstream("victim") << kVictimBytes;
    ASSERT_TRUE(AsAnotherUser(c.plant));
    if (c.own_link_to != nullptr) fs::create_symlink(c.own_link_to, "TAMBLO.LST");
    const fs::file_status planted = fs::symlink_status(c.report ? "TAMBLO.LST" : "TAMBLO.TMP");

    const ProgramRun run = RunAbc();
    EXPECT_EQ(ContentsOf("victim"), kVictimBytes);
    if (fs::exists("theirs")) {
      EXPECT_EQ(ContentsOf("theirs"), kTheirBytes);
    }
    if (c.report == nullptr) {
      EXPECT_EQ(run.exit_code, 0) << run.output;
      EXPECT_EQ(Sha256OfFile("TAMBLO.LST"), testing::PageSha256("abc"));
      EXPECT_FALSE(fs::exists(fs::symlink_status("TAMBLO.TMP")));
    } else {
      EXPECT_EQ(run.output, testing::ReportAfter(kDialogue, c.report));
      EXPECT_EQ(run.exit_code, 5);
      EXPECT_EQ(fs::symlink_status("TAMBLO.LST").type(), planted.type()) << "left as it was";
      EXPECT_EQ(Sha256OfFile("TAMBLO.TMP"), testing::ScratchSha256("abc"));
      EXPECT_EQ(fs::status("TAMBLO.TMP").permissions(),
                fs::perms::owner_read | fs::perms::owner_write)
          << "a scratch file others may open";
    }
  }
}

// The user's own links: a page sent on to a file or a device goes through,
// and so does one to standard output, a pipe here, by each of the names that
// lead there through /proc; a second name of a file does not.
TEST(SharedDirectoryTest, TheUsersOwnLinksLeadThePageOnExceptAHardLink) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* page;    // where the complete page is found; nullptr: nowhere to look
    const char* report;  // nullptr: the run completes
    bool page_on_standard_output = false;
  } const cases[] = {
      {"a symbolic link to a file yet to be made",
       [] { fs::create_symlink("elsewhere.lst", "TAMBLO.LST"); }, "elsewhere.lst", nullptr},
      {"a symbolic link to a device", [] { fs::create_symlink("/dev/null", "TAMBLO.LST"); },
       nullptr, nullptr},
      {"a symbolic link to /dev/stdout", [] { fs::create_symlink("/dev/stdout", "TAMBLO.LST"); },
       nullptr, nullptr, true},
      {"a symbolic link to /dev/fd/1", [] { fs::create_symlink("/dev/fd/1", "TAMBLO.LST"); },
       nullptr, nullptr, true},
      {"a symbolic link to /proc/self/fd/1",
       [] { fs::create_symlink("/proc/self/fd/1", "TAMBLO.LST"); }, nullptr, nullptr, true},
      {"a hard link to one of the user's files",
       [] { fs::create_hard_link("victim", "TAMBLO.LST"); }, nullptr,
       "Runtime error 005 at 0003:0001."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDirectory directory;
    std::ofstream("victim") << kVictimBytes;
    c.make();
    const ProgramRun run = RunAbc();
    EXPECT_EQ(ContentsOf("victim"), kVictimBytes);
    if (c.report == nullptr) {
      EXPECT_EQ(run.exit_code, 0) << run.output;
      if (c.page != nullptr) {
        EXPECT_EQ(Sha256OfFile(c.page), testing::PageSha256("abc"));
      }
    } else {
      EXPECT_EQ(run.output, testing::ReportAfter(kDialogue, c.report));
      EXPECT_EQ(run.exit_code, 5);
    }
    if (c.page_on_standard_output) {
      ASSERT_TRUE(run.output.starts_with(kDialogue)) << run.output;
      const std::string page = run.output.substr(kDialogue.size());
      EXPECT_EQ(testing::Sha256Of(
                    std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size())),
                testing::PageSha256("abc"));
    }
  }
}

std::string LockFileName() { return "TAMBLO." + std::to_string(::geteuid()) + ".LCK"; }

// Takes a lock (flock) on `name` and keeps it: the descriptor stays open
// until the process ends.
bool Lock(const std::string& name, int how) {
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
  return descriptor >= 0 && ::flock(descriptor, how) == 0;
}

// Their own file under `name`, mode 0666, with their bytes.
bool PlantTheirFile(const std::string& name) {
  std::ofstream(name) << kTheirBytes;
  return ::chmod(name.c_str(), 0666) == 0;
}

bool PlantTheirPipe(const std::string& name) {
  return ::mkfifo(name.c_str(), 0666) == 0 && ::chmod(name.c_str(), 0666) == 0;
}

constexpr fs::perms kUsersOwn = static_cast<fs::perms>(0755);
constexpr fs::perms kWritableByAll = fs::perms::all;
constexpr fs::perms kSticky = fs::perms::all | fs::perms::sticky_bit;

// A user who is not root, whose runs the user nobody tries to hold: root may
// remove any name, even in a sticky directory.
constexpr uid_t kPlainUser = 4000;

// A copy of the program where every user may run it, for as long as the
// test binary runs: the build tree may lie in a directory that only its
// owner may enter (a home directory, a folder made by mktemp -d).
class ProgramOthersReach {
 public:
  ProgramOthersReach() {
    std::string pattern = (fs::temp_directory_path() / "tamblo-program-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
    fs::permissions(directory_, static_cast<fs::perms>(0755));
    program_ = directory_ / "tamblo";
    fs::copy_file(TambloBinary(), program_);
    fs::permissions(program_, static_cast<fs::perms>(0755));
  }
  ProgramOthersReach(const ProgramOthersReach&) = delete;
  ProgramOthersReach& operator=(const ProgramOthersReach&) = delete;
  ~ProgramOthersReach() {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }

  const fs::path& program() const { return program_; }

 private:
  fs::path directory_;
  fs::path program_;
};

ProgramRun RunAbcAsPlainUser() {
  static const ProgramOthersReach copy;
  ProgramOptions options;
  // The sanitizers' suppressions lie in the source tree, which the user may
  // not read either, and the program needs none.
  options.environment = {"LSAN_OPTIONS="};
  options.prepare = [] {
    EndAHangingRun();
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kPlainUser, kPlainUser, kPlainUser) != 0 ||
        ::setresuid(kPlainUser, kPlainUser, kPlainUser) != 0) {
      ::_exit(126);
    }
  };
  return RunProgram(copy.program(), "abc\n", options);
}

// Another user's locks and names where a run takes its lock, held while the
// run starts: a lock on the directory itself, which anyone who may read it
// can take, and where they may write, a file, a pipe or a link under the
// lock file's name. None of them makes the run wait: it completes with the
// dialogue alone on the console, or, where their name cannot be taken from
// them (a sticky directory of root's), ends at once with the lock's report.
TEST(SharedDirectoryTest, NoOtherUserCanHoldTheUsersRuns) {
  if (::geteuid() != 0) GTEST_SKIP() << "locking and planting as other users needs root";
  const std::string lock_file = "TAMBLO." + std::to_string(kPlainUser) + ".LCK";
  struct Case {
    const char* what;
    fs::perms directory_mode;
    bool the_users_directory;  // otherwise root's
    std::function<bool()> take;
    const char* report = nullptr;              // nullptr: the run completes
    bool a_lock_file_others_may_read = false;  // the user's, left before the run
  } const cases[] = {
      {"a shared lock on the user's own directory", kUsersOwn, true,
       [] { return Lock(".", LOCK_SH); }},
      {"an exclusive lock on the user's own directory", kUsersOwn, true,
       [] { return Lock(".", LOCK_EX); }},
      {"their file under the lock file's name, locked", kWritableByAll, false,
       [&] { return PlantTheirFile(lock_file) && Lock(lock_file, LOCK_EX); }},
      {"their pipe under the lock file's name", kWritableByAll, false,
       [&] { return PlantTheirPipe(lock_file); }},
      {"their link to the user's file under the lock file's name", kWritableByAll, false,
       [&] { return ::symlink("victim", lock_file.c_str()) == 0; }},
      {"their file under the lock file's name, locked, in a sticky directory", kSticky, false,
       [&] { return PlantTheirFile(lock_file) && Lock(lock_file, LOCK_EX); },
       "Runtime error 005 at 0006:0009."},
      {"a lock file of the user's that others may read, locked by them", kUsersOwn, true,
       [&] { return Lock(lock_file, LOCK_EX); }, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDirectory directory;
    fs::permissions(directory.path(), c.directory_mode);
    if (c.the_users_directory) {
      ASSERT_EQ(::chown(directory.path().c_str(), kPlainUser, kPlainUser), 0);
    }
    std::ofstream("victim") << kVictimBytes;
    ASSERT_EQ(::chown("victim", kPlainUser, kPlainUser), 0);
    if (c.a_lock_file_others_may_read) {
      std::ofstream{lock_file};
      ASSERT_EQ(::chown(lock_file.c_str(), kPlainUser, kPlainUser), 0);
      ASSERT_EQ(::chmod(lock_file.c_str(), 0644), 0);
    }
    const AnotherUsersProcess other(c.take);
    ASSERT_TRUE(other.ready());
    const ProgramRun run = RunAbcAsPlainUser();
    EXPECT_EQ(ContentsOf("victim"), kVictimBytes);
    if (c.report == nullptr) {
      EXPECT_EQ(run.exit_code, 0) << run.output;
      EXPECT_EQ(run.output, kDialogue) << "the run waited";
      EXPECT_EQ(Sha256OfFile("TAMBLO.LST"), testing::PageSha256("abc"));
      EXPECT_FALSE(fs::exists(fs::symlink_status(lock_file))) << "the lock file was left";
    } else {
      EXPECT_EQ(run.output, testing::ReportAfter(kDialogue, c.report));
      EXPECT_EQ(run.exit_code, 5);
      EXPECT_FALSE(fs::exists("TAMBLO.TMP"));
    }
  }
}

// Someone else's file or pipe as the page, in a directory every user may
// write, sticky or not: refused before it is opened, so their file keeps
// its bytes, and a pipe gets nothing and keeps no run waiting for a reader.
// The same file of the directory's owner takes the page.
TEST(SharedDirectoryTest, APageNamePlantedAsAFileOrAPipeIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting names as another user needs root";
  struct Case {
    const char* what;
    std::function<bool()> plant;
    bool read = false;  // someone holds the pipe open for reading
  } const cases[] = {
      {"their file", [] { return PlantTheirFile("TAMBLO.LST"); }},
      {"their pipe, nobody reading", [] { return PlantTheirPipe("TAMBLO.LST"); }},
      {"their pipe, read", [] { return PlantTheirPipe("TAMBLO.LST"); }, true},
  };
  for (const fs::perms mode : {kWritableByAll, kSticky}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (mode == kSticky ? ", sticky" : ", not sticky"));
      ScopedTempDirectory directory;
      fs::permissions(directory.path(), mode);
      ASSERT_TRUE(AsAnotherUser(c.plant));
      const int reader = c.read ? ::open("TAMBLO.LST", O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
      const ProgramRun run = RunAbc();
      EXPECT_EQ(run.output, testing::ReportAfter(kDialogue, "Runtime error 005 at 0003:0001."));
      EXPECT_EQ(run.exit_code, 5);
      EXPECT_EQ(Sha256OfFile("TAMBLO.TMP"), testing::ScratchSha256("abc"));
      if (fs::is_regular_file("TAMBLO.LST")) {
        EXPECT_EQ(ContentsOf("TAMBLO.LST"), kTheirBytes);
      }
      if (reader >= 0) {
        char byte = 0;
        EXPECT_LE(::read(reader, &byte, 1), 0) << "the pipe got the page";
        ::close(reader);
      }
    }
  }
  ScopedTempDirectory directory;
  fs::permissions(directory.path(), kWritableByAll);
  ASSERT_EQ(::chown(directory.path().c_str(), kNobody, kNobody), 0);
  ASSERT_TRUE(AsAnotherUser([] { return PlantTheirFile("TAMBLO.LST"); }));
  const ProgramRun run = RunAbc();
  EXPECT_EQ(run.exit_code, 0) << "the directory's owner's file: " << run.output;
  EXPECT_EQ(Sha256OfFile("TAMBLO.LST"), testing::PageSha256("abc"));
}

// Each name a link to the other. The page leading to the scratch file would
// empty the records under the run; it is refused before anything is
// written. The scratch file leading to the page is replaced by a file of its
// own, and the page is written as usual.
TEST(SharedDirectoryTest, TheTwoNamesAreNeverOneFile) {
  ScopedTempDirectory directory;
  {
    fs::create_symlink("TAMBLO.TMP", "TAMBLO.LST");
    const ProgramRun run = RunAbc();
    EXPECT_EQ(run.output, testing::ReportAfter(kDialogue, "Runtime error 005 at 0003:0001."));
    EXPECT_EQ(run.exit_code, 5);
    EXPECT_EQ(Sha256OfFile("TAMBLO.TMP"), testing::ScratchSha256("abc"));
    EXPECT_TRUE(fs::is_symlink("TAMBLO.LST"));
  }
  fs::remove("TAMBLO.LST");
  fs::remove("TAMBLO.TMP");
  {
    std::ofstream("TAMBLO.LST") << "the page of an earlier run";
    fs::create_symlink("TAMBLO.LST", "TAMBLO.TMP");
    const ProgramRun run = RunAbc();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(Sha256OfFile("TAMBLO.LST"), testing::PageSha256("abc"));
    EXPECT_FALSE(fs::exists(fs::symlink_status("TAMBLO.TMP")));
  }
}

// A run started without waiting for it: its standard input holds the seed
// line already, and its output is read when it has ended.
struct StartedRun {
  pid_t pid;
  int output;
};

StartedRun Start(const std::string& typed, const fs::path& directory) {
  int input[2], output[2];
  if (::pipe(input) != 0 || ::pipe(output) != 0) throw std::runtime_error("pipe failed");
  testing::WriteAllTo(input[1], typed);
  ::close(input[1]);
  const std::string program = TambloBinary();
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::close_range(3, ~0U, 0);
    EndAHangingRun();
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::execl(program.c_str(), program.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  if (child < 0) throw std::runtime_error("fork failed");
  return {child, output[0]};
}

ProgramRun Finish(const StartedRun& started) {
  ProgramRun run;
  run.output = testing::ReadAllFrom(started.output);
  ::close(started.output);
  int status = 0;
  ::waitpid(started.pid, &status, 0);
  run.exit_code = testing::ExitCodeOf(status);
  return run;
}

// Whether the run has ended, without waiting for it.
bool HasEnded(const StartedRun& started) {
  siginfo_t info = {};
  return ::waitid(P_PID, static_cast<id_t>(started.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == started.pid;
}

// What a run that had to wait for another shows, off a terminal: the
// dialogue, then the notice on a line of its own.
const std::string kDialogueThenWaiting =
    kDialogue + "\r\nwaiting for another tamblo run in this directory\r\n";

// What `descriptor` gives until it has given `expected` or `milliseconds`
// have passed, whichever comes first.
std::string ReadFor(int descriptor, const std::string& expected, int milliseconds) {
  std::string bytes;
  pollfd ready = {descriptor, POLLIN, 0};
  for (int waited = 0; waited < milliseconds && bytes != expected; waited += 10) {
    if (::poll(&ready, 1, 10) <= 0) continue;
    char chunk[4096];
    const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
    if (got <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

// Pairs of runs of two seeds a few milliseconds apart, in several
// directories at once. Sharing one directory, the two would share both
// files; each pair must end with both runs complete and the page the
// complete page of one of them, and nothing left of the scratch file or the
// lock file. A run that had to wait says so, and nothing else.
TEST(TwoRunsTest, RunsStartedTogetherInOneDirectoryTakeTurns) {
  constexpr std::size_t kDirectories = 10;
  constexpr int kRounds = 30;
  ScopedTempDirectory top;
  std::vector<fs::path> directories;
  for (std::size_t d = 0; d < kDirectories; ++d) {
    directories.push_back(top.path() / std::to_string(d));
    fs::create_directory(directories.back());
  }
  const std::string pages[] = {testing::PageSha256("abc"), testing::PageSha256("Maze1234")};
  int failed_pairs = 0;
  for (int round = 0; round < kRounds && failed_pairs < 3; ++round) {
    std::vector<StartedRun> first, second;
    for (std::size_t d = 0; d < kDirectories; ++d) {
      const bool abc_first = (static_cast<std::size_t>(round) + d) % 2 == 0;
      first.push_back(Start(abc_first ? "abc\n" : "Maze1234\n", directories[d]));
      ::usleep(static_cast<useconds_t>(1000 * ((static_cast<std::size_t>(round) + d) % 4)));
      second.push_back(Start(abc_first ? "Maze1234\n" : "abc\n", directories[d]));
    }
    for (std::size_t d = 0; d < kDirectories; ++d) {
      const ProgramRun a = Finish(first[d]);
      const ProgramRun b = Finish(second[d]);
      const fs::path page = directories[d] / "TAMBLO.LST";
      const std::string hash = Sha256OfFile(page);
      const auto quiet = [](const ProgramRun& run) {
        return run.output == kDialogue || run.output == kDialogueThenWaiting;
      };
      const bool sound = a.exit_code == 0 && b.exit_code == 0 && quiet(a) && quiet(b) &&
                         (hash == pages[0] || hash == pages[1]) &&
                         !fs::exists(directories[d] / "TAMBLO.TMP") &&
                         !fs::exists(directories[d] / LockFileName());
      EXPECT_TRUE(sound) << "round " << round << ", directory " << d << ": exit codes "
                         << a.exit_code << " and " << b.exit_code << ", "
                         << a.output.substr(kDialogue.size()) << b.output.substr(kDialogue.size())
                         << ", page " << hash;
      if (!sound) ++failed_pairs;
    }
  }
}

// What writers send through the pipe at `path` until the last of them closes
// it. Waiting for a writer is bounded, so that one that never comes fails the
// test rather than hanging it.
std::string ReadPipe(const fs::path& path) {
  // Opened without waiting; poll then tells of data, or of the writer gone,
  // only once a writer has come.
  const int pipe = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  std::string bytes;
  pollfd ready = {pipe, POLLIN, 0};
  while (pipe >= 0 && ::poll(&ready, 1, kHangSeconds * 1000) > 0) {
    char chunk[1 << 16];
    const ssize_t got = ::read(pipe, chunk, sizeof chunk);
    if (got == 0 || (got < 0 && errno != EAGAIN)) break;
    if (got > 0) bytes.append(chunk, static_cast<std::size_t>(got));
  }
  if (pipe >= 0) ::close(pipe);
  return bytes;
}

// A run that cannot finish holds its directory: here its page is a pipe that
// nobody reads yet. A second run in that directory waits, and says so within
// a second; a run in another directory does not wait and says nothing. Each
// time the pipe is read, the run that holds the directory sends its own
// complete page through it and ends, and the next takes its turn: a third
// run started meanwhile waits for the second.
TEST(TwoRunsTest, ASecondRunWaitsForTheFirstAndRunsElsewhereDoNot) {
  ScopedTempDirectory top;
  const fs::path busy = top.path() / "busy";
  const fs::path other = top.path() / "other";
  fs::create_directory(busy);
  fs::create_directory(other);
  ASSERT_EQ(::mkfifo((busy / "TAMBLO.LST").c_str(), 0600), 0);

  const StartedRun first = Start("abc\n", busy);
  // The first run holds the directory once its scratch file is there.
  for (int waited = 0; waited < 20000 && !fs::exists(busy / "TAMBLO.TMP"); ++waited) ::usleep(1000);
  const StartedRun second = Start("Maze1234\n", busy);
  const std::string shown_while_waiting = ReadFor(second.output, kDialogueThenWaiting, 1000);
  EXPECT_EQ(shown_while_waiting, kDialogueThenWaiting) << "within a second";
  const ProgramRun elsewhere = Finish(Start("abc\n", other));
  EXPECT_EQ(elsewhere.exit_code, 0) << elsewhere.output;
  EXPECT_EQ(elsewhere.output, kDialogue);
  EXPECT_EQ(Sha256OfFile(other / "TAMBLO.LST"), testing::PageSha256("abc"));
  EXPECT_FALSE(HasEnded(first));
  EXPECT_FALSE(HasEnded(second));

  const fs::path received = top.path() / "received";
  std::ofstream(received, std::ios::binary) << ReadPipe(busy / "TAMBLO.LST");
  EXPECT_EQ(Sha256OfFile(received), testing::PageSha256("abc")) << "the first run's page";
  const ProgramRun first_run = Finish(first);
  EXPECT_EQ(first_run.exit_code, 0);
  EXPECT_EQ(first_run.output, kDialogue);
  // The second run now holds the directory, its page waiting for the pipe's
  // next reader, though the lock file it waited on went with the first run:
  // a third run waits for the second.
  for (int waited = 0; waited < 20000 && !fs::exists(busy / "TAMBLO.TMP"); ++waited) ::usleep(1000);
  const StartedRun third = Start("abc\n", busy);
  const std::string third_shown = ReadFor(third.output, kDialogueThenWaiting, 1000);
  EXPECT_EQ(third_shown, kDialogueThenWaiting) << "the third run did not wait";
  std::ofstream(received, std::ios::binary) << ReadPipe(busy / "TAMBLO.LST");
  EXPECT_EQ(Sha256OfFile(received), testing::PageSha256("Maze1234")) << "the second run's page";
  const ProgramRun second_run = Finish(second);
  EXPECT_EQ(second_run.exit_code, 0);
  EXPECT_EQ(shown_while_waiting + second_run.output, kDialogueThenWaiting);
  std::ofstream(received, std::ios::binary) << ReadPipe(busy / "TAMBLO.LST");
  EXPECT_EQ(Sha256OfFile(received), testing::PageSha256("abc")) << "the third run's page";
  const ProgramRun third_run = Finish(third);
  EXPECT_EQ(third_run.exit_code, 0);
  EXPECT_EQ(third_shown + third_run.output, kDialogueThenWaiting);
  EXPECT_FALSE(fs::exists(busy / LockFileName()));
}

// Every address-space limit from where the program cannot even be loaded to
// where it completes: each run ends with a complete page or with the report
// of memory running out, never with a signal.
TEST(MemoryLimitTest, AnyLimitEndsInACompletePageOrTheReport) {
  if (testing::UnderSanitizers()) {
    GTEST_SKIP() << "the sanitizers reserve terabytes of address space, which no limit admits";
  }
  ScopedTempDirectory directory;
  const auto run_within = [](rlim_t kib) {
    return RunAbc([kib] {
      EndAHangingRun();
      const rlimit limit = {kib * 1024, kib * 1024};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    });
  };
  // The smallest limit at which the program is loaded at all, and the
  // smallest at which a run completes, each to 4 KiB.
  const auto loaded = [&](rlim_t kib) {
    const ProgramRun run = run_within(kib);
    return run.exit_code != 127 || !run.output.empty();
  };
  const auto completes = [&](rlim_t kib) { return run_within(kib).exit_code == 0; };
  const auto smallest = [](const std::function<bool(rlim_t)>& holds) {
    rlim_t below = 256, enough = 256 * 1024;
    if (!holds(enough)) throw std::runtime_error("not even within 256 MiB");
    while (enough - below > 4) {
      const rlim_t middle = (below + enough) / 2;
      (holds(middle) ? enough : below) = middle;
    }
    return enough;
  };
  const rlim_t lowest = smallest(loaded);
  const rlim_t enough = smallest(completes);
  const std::string report_end = ":0007.\r\n";
  for (rlim_t kib = lowest; kib <= enough; kib += 4) {
    fs::remove("TAMBLO.LST");
    const ProgramRun run = run_within(kib);
    SCOPED_TRACE("limit " + std::to_string(kib) + " KiB: exit code " +
                 std::to_string(run.exit_code) + ", output " + run.output);
    if (run.exit_code == 127 && run.output.empty()) continue;  // the loader gave up first
    if (run.exit_code == 0) {
      EXPECT_EQ(Sha256OfFile("TAMBLO.LST"), testing::PageSha256("abc"));
    } else {
      ASSERT_EQ(run.exit_code, 203);
      EXPECT_TRUE(run.output.ends_with(report_end));
      EXPECT_NE(run.output.find("Runtime error 203 at 000"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace tamblo
