// Every failure that a run promises to survive, made to happen on demand:
// the fault injection library makes one chosen call of the real tamblo fail,
// and each case checks what the user is left with: the report on the
// console, the exit code, and the two files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numeric>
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
using testing::CallsOf;
using testing::FaultEnvironment;
using testing::LoggedCall;
using testing::ProgramOptions;
using testing::ProgramRun;
using testing::ReadFaultLog;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::ScopedTempDirectory;
using testing::Sha256OfFile;
using testing::TambloBinary;
using testing::TextOf;

constexpr const char* kEarlierPage = "the page of an earlier run";

// A run of tamblo with faults, in a directory of its own that holds the page
// of an earlier run to begin with.
struct FaultyRun {
  ProgramRun run;
  std::vector<LoggedCall> calls;
};

FaultyRun RunWithFaults(const std::string& rules, const std::string& typed = "abc\n") {
  std::ofstream("TAMBLO.LST") << kEarlierPage;
  const fs::path log = fs::current_path() / "calls.log";
  ProgramOptions options;
  options.environment = FaultEnvironment(rules, log);
  FaultyRun faulty;
  faulty.run = RunProgram(TambloBinary(), typed, options);
  faulty.calls = ReadFaultLog(log);
  return faulty;
}

// The files of a complete run of seed "abc", read once: the page, the
// scratch file (kept by a directory where the page should go), and the
// calls the run makes.
struct CompleteRun {
  std::vector<std::uint8_t> page;
  std::vector<std::uint8_t> scratch;
  std::vector<LoggedCall> calls;
};

const CompleteRun& Complete() {
  static const CompleteRun complete = [] {
    CompleteRun made;
    {
      ScopedTempDirectory directory;
      const FaultyRun faulty = RunWithFaults("");
      EXPECT_EQ(faulty.run.exit_code, 0);
      EXPECT_EQ(Sha256OfFile("TAMBLO.LST"), testing::PageSha256("abc"));
      made.page = ReadFileBytes("TAMBLO.LST");
      made.calls = faulty.calls;
    }
    ScopedTempDirectory directory;
    fs::create_directory("TAMBLO.LST");
    EXPECT_EQ(RunProgram(TambloBinary(), "abc\n").exit_code, 5);
    EXPECT_EQ(Sha256OfFile("TAMBLO.TMP"), testing::ScratchSha256("abc"));
    made.scratch = ReadFileBytes("TAMBLO.TMP");
    return made;
  }();
  return complete;
}

// The report a failure adds after the dialogue, and the exit code that goes
// with it: the error number of the report.
void ExpectReport(const ProgramRun& run, const std::string& shown_before,
                  const std::string& report) {
  EXPECT_EQ(run.output, testing::ReportAfter(shown_before, report));
  EXPECT_EQ(run.exit_code, std::stoi(report.substr(std::string("Runtime error ").size(), 3)));
}

void ExpectReport(const ProgramRun& run, const std::string& report) {
  ExpectReport(run, testing::kDialogue, report);
}

void ExpectScratchAbsent() { EXPECT_FALSE(fs::exists("TAMBLO.TMP")) << "TAMBLO.TMP was created"; }

void ExpectScratchComplete() {
  ASSERT_TRUE(fs::exists("TAMBLO.TMP")) << "TAMBLO.TMP was erased";
  EXPECT_EQ(Sha256OfFile("TAMBLO.TMP"), testing::ScratchSha256("abc"));
}

// A scratch file that holds its first `records` records and nothing more:
// each with the coordinates it has in the complete file (its links may
// still change as later records go into the list).
void ExpectScratchRecords(std::int64_t records) {
  ASSERT_TRUE(fs::exists("TAMBLO.TMP")) << "TAMBLO.TMP was erased";
  const std::vector<std::uint8_t> scratch = ReadFileBytes("TAMBLO.TMP");
  ASSERT_EQ(scratch.size(), static_cast<std::size_t>(records) * testing::kVertexRecordBytes);
  const std::vector<std::uint8_t>& complete = Complete().scratch;
  for (std::size_t at = 0; at < scratch.size(); at += testing::kVertexRecordBytes) {
    const auto coordinates = static_cast<std::ptrdiff_t>(18);
    ASSERT_TRUE(std::equal(scratch.begin() + static_cast<std::ptrdiff_t>(at),
                           scratch.begin() + static_cast<std::ptrdiff_t>(at) + coordinates,
                           complete.begin() + static_cast<std::ptrdiff_t>(at)))
        << "record " << at / testing::kVertexRecordBytes << " differs";
  }
}

void ExpectPageEarlier() { EXPECT_EQ(TextOf(ReadFileBytes("TAMBLO.LST")), kEarlierPage); }

// The page holds exactly the first `bytes` bytes of the complete page.
void ExpectPagePrefix(std::size_t bytes) {
  const std::vector<std::uint8_t> page = ReadFileBytes("TAMBLO.LST");
  const std::vector<std::uint8_t>& complete = Complete().page;
  ASSERT_EQ(page.size(), bytes);
  EXPECT_TRUE(std::equal(page.begin(), page.end(), complete.begin()))
      << "the page is not what the complete page begins with";
}

void ExpectPageComplete() { EXPECT_EQ(Sha256OfFile("TAMBLO.LST"), testing::PageSha256("abc")); }

// The bytes that the first `count` logged calls moved.
std::size_t BytesMoved(const std::vector<LoggedCall>& calls, std::size_t count) {
  std::size_t moved = 0;
  for (std::size_t k = 0; k < count && k < calls.size(); ++k) {
    moved += static_cast<std::size_t>(std::max<std::int64_t>(calls[k].value(), 0));
  }
  return moved;
}

// Where each raster block of a page in tamblo's form begins, with its row.
struct Block {
  std::size_t offset;
  int row;
};

std::vector<Block> BlocksOf(const std::vector<std::uint8_t>& page) {
  std::vector<Block> blocks;
  std::size_t at = testing::kPageSetupBytes;
  const auto number = [&] {
    int value = 0;
    while (page[at] >= '0' && page[at] <= '9') value = value * 10 + (page[at++] - '0');
    return value;
  };
  while (at < page.size()) {
    const std::size_t start = at;
    at += 3;  // ESC*p
    number();
    at += 4;  // X ESC*p
    const int row = number();
    at += 9;  // Y ESC*r1A ESC*b
    const int count = number();
    at += 1 + static_cast<std::size_t>(count) + 4;  // W, the data, ESC*rB
    blocks.push_back({start, row});
  }
  return blocks;
}

// The run's lock file (driver/run_lock.h), named after the running user.
std::string LockFile() { return "TAMBLO." + std::to_string(::geteuid()) + ".LCK"; }

class FailureTest : public ::testing::Test {
 protected:
  void SetUp() override { Complete(); }
};

// Creating either file, or the lock file before them: path not found 3, too
// many open files 4, access denied 5, any other refusal its own number. A
// refused lock or scratch file stops the run before anything is written; a
// refused page leaves the complete scratch file and the earlier page.
TEST_F(FailureTest, ACreationRefusedIsReportedByItsNumber) {
  struct Case {
    std::string rules;
    const char* report;
  } const cases[] = {
      {"open:" + LockFile() + ":1:EMFILE", "Runtime error 004 at 0006:0009."},
      {"open:" + LockFile() + ":1:EACCES", "Runtime error 005 at 0006:0009."},
      {"open:" + LockFile() + ":1:ENOSPC", "Runtime error 028 at 0006:0009."},
      {"open:TAMBLO.TMP:1:ENOENT", "Runtime error 003 at 0002:0001."},
      {"open:TAMBLO.TMP:1:EMFILE", "Runtime error 004 at 0002:0001."},
      {"open:TAMBLO.TMP:1:EACCES", "Runtime error 005 at 0002:0001."},
      {"open:TAMBLO.TMP:1:EROFS", "Runtime error 005 at 0002:0001."},
      {"open:TAMBLO.TMP:1:ENOSPC", "Runtime error 028 at 0002:0001."},
      {"open:TAMBLO.LST:1:ENOTDIR", "Runtime error 003 at 0003:0001."},
      {"open:TAMBLO.LST:1:ENFILE", "Runtime error 004 at 0003:0001."},
      {"open:TAMBLO.LST:1:EPERM", "Runtime error 005 at 0003:0001."},
      {"open:TAMBLO.LST:1:EISDIR", "Runtime error 005 at 0003:0001."},
      {"open:TAMBLO.LST:1:EDQUOT", "Runtime error 122 at 0003:0001."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    ScopedTempDirectory directory;
    const FaultyRun faulty = RunWithFaults(c.rules);
    ExpectReport(faulty.run, c.report);
    if (c.rules.find("TAMBLO.LST") == std::string::npos) {
      ExpectScratchAbsent();
    } else {
      ExpectScratchComplete();
    }
    ExpectPageEarlier();
  }
}

// A lock the file system refuses (37 where it keeps no locks) is reported
// by its number, and the lock file the run made for it is gone again: every
// way a run ends leaves the directory without it.
TEST_F(FailureTest, ALockRefusedLeavesNoLockFile) {
  for (const char* error : {"ENOLCK", "EINVAL"}) {
    SCOPED_TRACE(error);
    ScopedTempDirectory directory;
    const FaultyRun faulty = RunWithFaults("flock:" + LockFile() + ":1:" + error);
    ExpectReport(faulty.run, std::string("Runtime error 0") +
                                 (std::string_view(error) == "ENOLCK" ? "37" : "22") +
                                 " at 0006:0009.");
    EXPECT_FALSE(fs::exists(LockFile()));
    ExpectScratchAbsent();
    ExpectPageEarlier();
  }
}

// The erase at the very end: file not found 2, access denied 5, any other
// refusal its own number; both files stay complete. The lock file goes
// last, after the scratch file.
TEST_F(FailureTest, AnEraseRefusedLeavesBothFilesComplete) {
  struct Case {
    std::string rules;
    const char* report;
    bool scratch_left;
  } const cases[] = {
      {"unlink:TAMBLO.TMP:1:ENOENT", "Runtime error 002 at 0002:0006.", true},
      {"unlink:TAMBLO.TMP:1:EACCES", "Runtime error 005 at 0002:0006.", true},
      {"unlink:TAMBLO.TMP:1:EPERM", "Runtime error 005 at 0002:0006.", true},
      {"unlink:TAMBLO.TMP:1:EBUSY", "Runtime error 005 at 0002:0006.", true},
      {"unlink:TAMBLO.TMP:1:ELOOP", "Runtime error 040 at 0002:0006.", true},
      // Someone else erases it first: the system's own "not found".
      {"close:TAMBLO.TMP:1:remove:TAMBLO.TMP", "Runtime error 002 at 0002:0006.", false},
      {"unlink:" + LockFile() + ":1:EACCES", "Runtime error 005 at 0006:0006.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    ScopedTempDirectory directory;
    const FaultyRun faulty = RunWithFaults(c.rules);
    ExpectReport(faulty.run, c.report);
    if (c.scratch_left) {
      ExpectScratchComplete();
    } else {
      ExpectScratchAbsent();
    }
    ExpectPageComplete();
  }
}

// Closing the files at the end: the system's own number; both files stay,
// complete, and the scratch file is not erased.
TEST_F(FailureTest, ACloseRefusedLeavesBothFilesComplete) {
  struct Case {
    const char* rules;
    const char* report;
  } const cases[] = {
      // EIO's own number, which is 5 on Linux.
      {"close:TAMBLO.LST:1:EIO", "Runtime error 005 at 0003:0005."},
      {"close:TAMBLO.TMP:1:EIO", "Runtime error 005 at 0002:0005."},
      {"ftruncate:TAMBLO.TMP:1:EPERM", "Runtime error 001 at 0002:0005."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    ScopedTempDirectory directory;
    const FaultyRun faulty = RunWithFaults(c.rules);
    ExpectReport(faulty.run, c.report);
    ExpectScratchComplete();
    ExpectPageComplete();
    EXPECT_TRUE(CallsOf(faulty.calls, "unlink", "TAMBLO.TMP").empty());
  }
}

// A write to the page that stores fewer bytes than given, at several points
// of the file: 101 (a full disk, quota or file-size limit), any other
// refusal its own number. The page keeps exactly every byte stored before the
// failing write, the scratch file stays complete, and the failing write is
// the last one: nothing is retried.
TEST_F(FailureTest, AFullDiskLeavesThePageAsFarAsItWasWritten) {
  const std::vector<LoggedCall> writes = CallsOf(Complete().calls, "write", "TAMBLO.LST");
  ASSERT_GE(writes.size(), 4u);
  const std::size_t last = writes.size();
  struct Case {
    std::size_t write;  // counted from 1
    std::string error;
    long keep;  // bytes the failing write still stores; -1 none
    const char* report;
  } const cases[] = {
      {1, "ENOSPC", -1, "Runtime error 101 at 0003:0004."},  // the page set-up
      {1, "ENOSPC", 10, "Runtime error 101 at 0003:0004."},  // within the set-up
      {2, "EDQUOT", -1, "Runtime error 101 at 0003:0004."},
      {3, "ENOSPC", 1000, "Runtime error 101 at 0003:0004."},
      {last / 2, "0", 0, "Runtime error 101 at 0003:0004."},  // a write that stores nothing
      {last, "EFBIG", static_cast<long>(writes[last - 1].size) - 1,
       "Runtime error 101 at 0003:0004."},                // one byte short of the complete page
      {4, "EIO", -1, "Runtime error 005 at 0003:0004."},  // EIO's own number, 5
  };
  for (const Case& c : cases) {
    std::string rules = "write:TAMBLO.LST:" + std::to_string(c.write) + ":" + c.error;
    // Appended in two steps: gcc 12 at -O2 warns falsely (-Wrestrict) on
    // "literal" + std::string.
    if (c.keep >= 0) rules.append(":").append(std::to_string(c.keep));
    SCOPED_TRACE(rules);
    ScopedTempDirectory directory;
    const FaultyRun faulty = RunWithFaults(rules);
    ExpectReport(faulty.run, c.report);
    ExpectPagePrefix(BytesMoved(writes, c.write - 1) +
                     static_cast<std::size_t>(std::max(c.keep, 0L)));
    ExpectScratchComplete();
    // A write cut short is followed by one for the rest, which finds the
    // disk full; after the failure nothing more is written.
    const std::size_t tries = c.write + (c.keep > 0 ? 1 : 0);
    const std::vector<LoggedCall> made = CallsOf(faulty.calls, "write", "TAMBLO.LST");
    ASSERT_EQ(made.size(), tries);
    EXPECT_TRUE(made.back().failed() || made.back().value() == 0);
  }
}

// The scratch file while the vertex file is built: no room for it, 101; a
// mapping refused, 203; a file cut short underneath, the short read 100;
// any other refusal its own number. The file stays with every record
// written before the failure; an earlier page is left alone.
TEST_F(FailureTest, AScratchFileFailingDuringTheBuildKeepsItsRecords) {
  // Each step the file grows by is taken by one write of zeros past the
  // records.
  const std::vector<LoggedCall> reserved = CallsOf(Complete().calls, "write", "TAMBLO.TMP");
  ASSERT_GE(reserved.size(), 3u) << "the file no longer grows in steps";
  struct Case {
    const char* rules;
    const char* report;
    std::size_t reservation;  // the reservation that fails, from 1
    long cut_to = -1;         // the size the file was cut to
  } const cases[] = {
      {"write:TAMBLO.TMP:1:ENOSPC", "Runtime error 101 at 0002:0004.", 1},
      {"write:TAMBLO.TMP:2:EDQUOT", "Runtime error 101 at 0002:0004.", 2},
      {"write:TAMBLO.TMP:3:EFBIG", "Runtime error 101 at 0002:0004.", 3},
      {"write:TAMBLO.TMP:2:EIO", "Runtime error 005 at 0002:0004.", 2},
      // A disk that fills up within a step: the zeros it took are given back.
      {"write:TAMBLO.TMP:3:ENOSPC:1000", "Runtime error 101 at 0002:0004.", 3},
      // The first reservation maps the file, each later one grows the mapping.
      {"mmap:TAMBLO.TMP:1:ENOMEM", "Runtime error 203 at 0002:0007.", 1},
      {"mremap:TAMBLO.TMP:2:ENOMEM", "Runtime error 203 at 0002:0007.", 3},
      {"mremap:TAMBLO.TMP:1:EAGAIN", "Runtime error 011 at 0002:0007.", 2},
      // Cut at a page boundary: every record past it is gone, none reads
      // as zeros.
      {"write:TAMBLO.TMP:2:cut:TAMBLO.TMP:0", "Runtime error 100 at 0002:0003.", 2, 0},
      {"write:TAMBLO.TMP:3:cut:TAMBLO.TMP:65536", "Runtime error 100 at 0002:0003.", 3, 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    ScopedTempDirectory directory;
    const FaultyRun faulty = RunWithFaults(c.rules);
    ExpectReport(faulty.run, c.report);
    if (c.cut_to >= 0) {
      EXPECT_EQ(fs::file_size("TAMBLO.TMP"), static_cast<std::uintmax_t>(c.cut_to));
    } else {
      // The records that fitted the reservations before the failing one.
      std::int64_t room = 0;
      for (std::size_t k = 0; k + 1 < c.reservation; ++k) room += reserved[k].size;
      ExpectScratchRecords(room / static_cast<std::int64_t>(testing::kVertexRecordBytes));
    }
    ExpectPageEarlier();
  }
}

// The scratch file cut short while the bands are painted: the walk of the
// list meets the missing records, 100. The page holds exactly the bands
// written before, the scratch file stays as it was cut, not erased.
TEST_F(FailureTest, AScratchFileCutShortInABandEndsTheRunAsAShortRead) {
  const std::vector<std::uint8_t>& page = Complete().page;
  const std::vector<LoggedCall> writes = CallsOf(Complete().calls, "write", "TAMBLO.LST");
  const std::vector<Block> blocks = BlocksOf(page);
  // Where the rows of a band begin in the page, bands 1 to 4 and the end.
  std::vector<std::size_t> band_starts;
  for (int band = 0; band <= 4; ++band) {
    const auto first = std::find_if(blocks.begin(), blocks.end(),
                                    [&](const Block& block) { return block.row >= band * 638; });
    band_starts.push_back(first == blocks.end() ? page.size() : first->offset);
  }
  // No maze reaches the top band: a cut made after the page set-up is met in
  // band 1, and equally it would be in band 2.
  ASSERT_EQ(band_starts[1], testing::kPageSetupBytes);
  struct Case {
    int band;     // from 1
    long cut_to;  // a page boundary
  } const cases[] = {{1, 0}, {3, 40 * 4096}, {4, 4096}};
  for (const Case& c : cases) {
    // The write that ends the band before, and with it the page so far.
    const std::size_t written = band_starts[static_cast<std::size_t>(c.band - 1)];
    std::size_t write = 0;
    while (write < writes.size() && BytesMoved(writes, write) < written) ++write;
    ASSERT_EQ(BytesMoved(writes, write), written) << "no write ends band " << c.band - 1;
    const std::string rules =
        "write:TAMBLO.LST:" + std::to_string(write) + ":cut:TAMBLO.TMP:" + std::to_string(c.cut_to);
    SCOPED_TRACE(rules);
    ScopedTempDirectory directory;
    const FaultyRun faulty = RunWithFaults(rules);
    ExpectReport(faulty.run, "Runtime error 100 at 0002:0003.");
    ExpectPagePrefix(written);
    EXPECT_EQ(fs::file_size("TAMBLO.TMP"), static_cast<std::uintmax_t>(c.cut_to));
  }
}

// The band rows, 638 blocks of 412 bytes taken one after the other: any of
// them refused is 203, with the scratch file complete and the earlier page
// not touched. The page's own buffer, taken before the page is created,
// likewise.
TEST_F(FailureTest, MemoryRefusedLeavesTheEarlierPageUntouched) {
  if (!testing::AllocationsInjectable()) {
    GTEST_SKIP() << "under AddressSanitizer its allocator serves every block; the plain build "
                    "runs this test";
  }
  struct Case {
    const char* rules;
    const char* report;
  } const cases[] = {
      {"malloc:412:1:ENOMEM", "Runtime error 203 at 0004:0007."},
      {"malloc:412:300:ENOMEM", "Runtime error 203 at 0004:0007."},
      {"malloc:412:638:ENOMEM", "Runtime error 203 at 0004:0007."},
      {"malloc:32768:1:ENOMEM", "Runtime error 203 at 0003:0007."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    ScopedTempDirectory directory;
    const FaultyRun faulty = RunWithFaults(c.rules);
    ExpectReport(faulty.run, c.report);
    ExpectScratchComplete();
    ExpectPageEarlier();
  }
  // Exactly 638 blocks of that size: a 639th refusal is never met.
  ScopedTempDirectory directory;
  const FaultyRun faulty = RunWithFaults("malloc:412:639:ENOMEM");
  EXPECT_EQ(faulty.run.exit_code, 0);
  ExpectPageComplete();
}

// The console: a write or a read refused ends the run before any file is
// made, with what was shown so far and then the report.
TEST_F(FailureTest, AConsoleFailureEndsTheRunBeforeAnyFile) {
  const std::vector<LoggedCall> shown = CallsOf(Complete().calls, "write", "stdout");
  ASSERT_GE(shown.size(), 3u);
  const std::size_t prompt = shown.size();
  struct Case {
    std::string rules;
    std::string typed;
    std::size_t shown_before;  // bytes of the dialogue shown before the report
    const char* report;
  } const cases[] = {
      {"write:stdout:1:ENOSPC", "abc\n", 0, "Runtime error 101 at 0001:0004."},
      {"write:stdout:2:EPIPE", "abc\n", BytesMoved(shown, 1), "Runtime error 032 at 0001:0004."},
      {"write:stdout:" + std::to_string(prompt) + ":ENOSPC:5", "abc\n",
       BytesMoved(shown, prompt - 1) + 5, "Runtime error 101 at 0001:0004."},
      {"write:stdout:3:0:0", "abc\n", BytesMoved(shown, 2), "Runtime error 101 at 0001:0004."},
      {"read:stdin:1:EIO", "abc\n", testing::kDialogue.size(), "Runtime error 005 at 0001:0003."},
      // The line's end had not come yet.
      {"read:stdin:2:EBADF", "abc", testing::kDialogue.size(), "Runtime error 009 at 0001:0003."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    ScopedTempDirectory directory;
    const FaultyRun faulty = RunWithFaults(c.rules, c.typed);
    ExpectReport(faulty.run, testing::kDialogue.substr(0, c.shown_before), c.report);
    ExpectScratchAbsent();
    ExpectPageEarlier();
  }
}

}  // namespace
}  // namespace tamblo
