// The refusals a machine makes of its own accord, with nothing injected: a
// directory removed from under the run, descriptor and file-size limits,
// a full device or a closed pipe for standard output, standard input
// closed, files and directories the file system itself protects, a
// read-only or full file system. Permission bits do not stop root, who runs
// the continuous integration; these refusals stop root too. Where the
// machine cannot make one (no mount namespace, a file system without
// attributes), the case says so and is skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/dialogue.h"
#include "support/file_size_limit.h"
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

constexpr const char* kEarlierPage = "the page of an earlier run";

ProgramRun RunTamblo(const std::function<void()>& prepare) {
  ProgramOptions options;
  options.prepare = [&] {
    // Only the three standard descriptors go to the program.
    ::close_range(3, ~0U, 0);
    prepare();
  };
  return RunProgram(TambloBinary(), "abc\n", options);
}

void ExpectFailure(const ProgramRun& run, const std::string& report) {
  EXPECT_EQ(run.output, testing::ReportAfter(kDialogue, report));
  EXPECT_EQ(run.exit_code, std::stoi(report.substr(std::string("Runtime error ").size(), 3)));
}

void ExpectNoFileMade() {
  EXPECT_FALSE(fs::exists("TAMBLO.TMP"));
  EXPECT_EQ(TextOf(ReadFileBytes("TAMBLO.LST")), kEarlierPage);
}

class RefusalTest : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream("TAMBLO.LST") << kEarlierPage; }

  ScopedTempDirectory directory_;
};

TEST_F(RefusalTest, ADirectoryRemovedUnderTheRunIsAPathNotFound) {
  fs::create_directory("gone");
  const std::string gone = fs::absolute("gone").string();
  const ProgramRun run = RunTamblo([&] {
    if (::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) ::_exit(126);
  });
  // The lock file is the first file a run makes there.
  ExpectFailure(run, "Runtime error 003 at 0006:0009.");
  EXPECT_FALSE(fs::exists(gone));
}

// Whether `program` is waiting in a read of its standard input.
bool ReadingStandardInput(pid_t program) {
  std::ifstream calls("/proc/" + std::to_string(program) + "/syscall");
  std::string number, descriptor;
  calls >> number >> descriptor;
  return number == "0" && descriptor == "0x0";
}

// The descriptor limit lowered once the program is running and waits for
// the seed (the loader needs descriptors of its own): with 0 to 2 taken, a
// limit of 3 refuses the directory's lock, 4 the scratch file and 5 the page.
ProgramRun RunWithDescriptorLimit(rlim_t descriptors) {
  ProgramOptions options;
  options.prepare = [] { ::close_range(3, ~0U, 0); };
  options.feed = [descriptors](int input, pid_t program) {
    for (int waited = 0; waited < 10000 && !ReadingStandardInput(program); ++waited) {
      ::usleep(1000);
    }
    const rlimit limit = {descriptors, descriptors};
    if (::prlimit(program, RLIMIT_NOFILE, &limit, nullptr) != 0) ADD_FAILURE() << "prlimit";
    testing::WriteAllTo(input, "abc\n");
  };
  return RunProgram(TambloBinary(), "", options);
}

TEST_F(RefusalTest, TheDescriptorLimitIsTooManyOpenFiles) {
  if (testing::UnderSanitizers()) {
    GTEST_SKIP() << "the sanitizers open descriptors of their own when the program fails (a pipe "
                    "to check the type of the exception), which the limit refuses";
  }
  ExpectFailure(RunWithDescriptorLimit(3), "Runtime error 004 at 0006:0009.");
  ExpectNoFileMade();
  ExpectFailure(RunWithDescriptorLimit(4), "Runtime error 004 at 0002:0001.");
  ExpectNoFileMade();
  ExpectFailure(RunWithDescriptorLimit(5), "Runtime error 004 at 0003:0001.");
  EXPECT_EQ(Sha256OfFile("TAMBLO.TMP"), testing::ScratchSha256("abc"));
  EXPECT_EQ(TextOf(ReadFileBytes("TAMBLO.LST")), kEarlierPage);
}

ProgramRun RunWithFileSizeLimit(rlim_t bytes) {
  return RunTamblo([bytes] {
    const rlimit limit = {bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  });
}

// A file-size limit below the scratch file's size stops it growing, as a
// full disk would.
TEST_F(RefusalTest, AFileSizeLimitStopsTheScratchFileAsAFullDisk) {
  constexpr rlim_t kLimit = 100000;
  const ProgramRun run = RunWithFileSizeLimit(kLimit);
  ExpectFailure(run, "Runtime error 101 at 0002:0004.");
  ASSERT_TRUE(fs::exists("TAMBLO.TMP"));
  const std::uintmax_t kept = fs::file_size("TAMBLO.TMP");
  EXPECT_GT(kept, 0u);
  EXPECT_LE(kept, kLimit);
  EXPECT_EQ(kept % testing::kVertexRecordBytes, 0u) << "a record cut in half";
  EXPECT_EQ(TextOf(ReadFileBytes("TAMBLO.LST")), kEarlierPage);
}

// A limit that each file fits under, 400 KiB, with 355,368 bytes of records
// and a page of about 304 KiB: the scratch file reserves no more than its
// records need.
TEST_F(RefusalTest, AFileSizeLimitThatBothFilesFitUnderIsNoFailure) {
  const ProgramRun run = RunWithFileSizeLimit(400 * 1024);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(Sha256OfFile("TAMBLO.LST"), testing::PageSha256("abc"));
  EXPECT_FALSE(fs::exists("TAMBLO.TMP"));
}

// Standard output that takes nothing: the report cannot be shown either,
// the exit code still tells.
TEST_F(RefusalTest, StandardOutputThatTakesNothingEndsTheRunAtOnce) {
  const ProgramRun full = RunTamblo([] {
    const int device = ::open("/dev/full", O_WRONLY);
    if (device < 0 || ::dup2(device, STDOUT_FILENO) < 0) ::_exit(126);
  });
  EXPECT_EQ(full.exit_code, 101);
  EXPECT_EQ(full.output, "");
  ExpectNoFileMade();
  const ProgramRun unread = RunTamblo([] {
    int unread_pipe[2];
    if (::pipe(unread_pipe) != 0 || ::dup2(unread_pipe[1], STDOUT_FILENO) < 0) ::_exit(126);
    ::close(unread_pipe[0]);
  });
  EXPECT_EQ(unread.exit_code, EPIPE);
  ExpectNoFileMade();
}

TEST_F(RefusalTest, StandardInputClosedIsAFailedRead) {
  const ProgramRun run = RunTamblo([] { ::close(STDIN_FILENO); });
  ExpectFailure(run, "Runtime error 009 at 0001:0003.");
  ExpectNoFileMade();
}

// File attributes that even root must clear first: an immutable file, a
// directory whose entries can only be added.
class ScopedAttribute {
 public:
  ScopedAttribute(const fs::path& path, int flag) : path_(path), flag_(flag) {
    set_ = Change(flag, 0);
  }
  ScopedAttribute(const ScopedAttribute&) = delete;
  ScopedAttribute& operator=(const ScopedAttribute&) = delete;
  ~ScopedAttribute() {
    if (set_) Change(0, flag_);
  }

  bool set() const { return set_; }

 private:
  bool Change(int add, int remove) {
    const int descriptor = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    if (descriptor < 0) return false;
    int flags = 0;
    bool changed = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (changed) {
      flags = (flags | add) & ~remove;
      changed = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(descriptor);
    return changed;
  }

  fs::path path_;
  int flag_;
  bool set_ = false;
};

TEST_F(RefusalTest, AnImmutableFileRefusesItsCreation) {
  std::ofstream("TAMBLO.TMP") << "an earlier scratch file";
  {
    ScopedAttribute immutable("TAMBLO.TMP", FS_IMMUTABLE_FL);
    if (!immutable.set()) GTEST_SKIP() << "this file system keeps no immutable attribute";
    ExpectFailure(RunTamblo([] {}), "Runtime error 005 at 0002:0001.");
  }
  EXPECT_EQ(TextOf(ReadFileBytes("TAMBLO.TMP")), "an earlier scratch file");
  EXPECT_EQ(TextOf(ReadFileBytes("TAMBLO.LST")), kEarlierPage);
  fs::remove("TAMBLO.TMP");
  {
    ScopedAttribute immutable("TAMBLO.LST", FS_IMMUTABLE_FL);
    ExpectFailure(RunTamblo([] {}), "Runtime error 005 at 0003:0001.");
  }
  EXPECT_EQ(Sha256OfFile("TAMBLO.TMP"), testing::ScratchSha256("abc"));
  EXPECT_EQ(TextOf(ReadFileBytes("TAMBLO.LST")), kEarlierPage);
}

TEST_F(RefusalTest, ADirectoryThatOnlyGrowsRefusesTheErase) {
  fs::remove("TAMBLO.LST");
  ScopedAttribute append_only(fs::current_path(), FS_APPEND_FL);
  if (!append_only.set()) GTEST_SKIP() << "this file system keeps no append-only attribute";
  ExpectFailure(RunTamblo([] {}), "Runtime error 005 at 0002:0006.");
  EXPECT_EQ(Sha256OfFile("TAMBLO.TMP"), testing::ScratchSha256("abc"));
  EXPECT_EQ(Sha256OfFile("TAMBLO.LST"), testing::PageSha256("abc"));
}

// A file system of its own, in a mount namespace of this test process: the
// mount goes when the process does.
class FileSystemTest : public RefusalTest {
 protected:
  void SetUp() override {
    RefusalTest::SetUp();
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      GTEST_SKIP() << "no mount namespace here: " << std::strerror(errno);
    }
    fs::create_directory("disk");
    disk_ = fs::absolute("disk");
  }
  void TearDown() override {
    if (mounted_) ::umount2(disk_.c_str(), MNT_DETACH);
  }

  void Mount(const std::string& options, unsigned long flags = 0) {
    ASSERT_EQ(::mount("tamblo-test", disk_.c_str(), "tmpfs", flags, options.c_str()), 0)
        << std::strerror(errno);
    mounted_ = true;
  }

  ProgramRun RunOnDisk() {
    const std::string disk = disk_.string();
    return RunTamblo([disk] {
      if (::chdir(disk.c_str()) != 0) ::_exit(126);
    });
  }

  fs::path disk_;
  bool mounted_ = false;
};

TEST_F(FileSystemTest, AReadOnlyFileSystemRefusesTheLockFile) {
  Mount("size=1m", MS_RDONLY);
  ExpectFailure(RunOnDisk(), "Runtime error 005 at 0006:0009.");
  EXPECT_TRUE(fs::is_empty(disk_));
}

// Room for both files, 700 KiB, with 656 KiB taken at the most (the page and
// the scratch file to a whole page of memory): the run completes.
TEST_F(FileSystemTest, ADiskWithRoomForBothFilesIsEnough) {
  Mount("size=700k");
  const ProgramRun run = RunOnDisk();
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(Sha256OfFile(disk_ / "TAMBLO.LST"), testing::PageSha256("abc"));
}

// Room for part of the scratch file alone, 200 KiB: the step that takes the
// room it does not have is refused as a full disk's write, and the file keeps
// the whole records that went before it; no page is made.
TEST_F(FileSystemTest, AFullDiskStopsTheScratchFileAtAStep) {
  Mount("size=200k");
  ExpectFailure(RunOnDisk(), "Runtime error 101 at 0002:0004.");
  ASSERT_TRUE(fs::exists(disk_ / "TAMBLO.TMP"));
  const std::uintmax_t kept = fs::file_size(disk_ / "TAMBLO.TMP");
  EXPECT_GT(kept, 0u);
  EXPECT_LE(kept, 200u * 1024);
  EXPECT_EQ(kept % testing::kVertexRecordBytes, 0u) << "a record cut in half";
  EXPECT_FALSE(fs::exists(disk_ / "TAMBLO.LST"));
}

// Room for the scratch file and part of the page: the page keeps what the
// disk took, exactly the beginning of the complete page.
TEST_F(FileSystemTest, AFullDiskCutsThePageShort) {
  std::vector<std::uint8_t> complete;
  {
    ScopedTempDirectory elsewhere;
    ASSERT_EQ(RunProgram(TambloBinary(), "abc\n").exit_code, 0);
    complete = ReadFileBytes("TAMBLO.LST");
  }
  // The scratch file holds 348 KiB while the page is written, which needs 304.
  Mount("size=640k");
  ExpectFailure(RunOnDisk(), "Runtime error 101 at 0003:0004.");
  const std::vector<std::uint8_t> page = ReadFileBytes(disk_ / "TAMBLO.LST");
  EXPECT_GT(page.size(), testing::kPageSetupBytes);
  EXPECT_LT(page.size(), complete.size());
  EXPECT_TRUE(std::equal(page.begin(), page.end(), complete.begin()));
  EXPECT_EQ(Sha256OfFile(disk_ / "TAMBLO.TMP"), testing::ScratchSha256("abc"));
}

}  // namespace
}  // namespace tamblo
