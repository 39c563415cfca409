#include "common/record_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/file_size_limit.h"
#include "support/temp_directory.h"

namespace tamblo {
namespace {

using testing::ReadFileBytes;
using testing::ScopedTempDirectory;

int NumberOfFailure(auto&& operation) {
  try {
    operation();
  } catch (const RunError& failure) {
    return failure.number();
  }
  return 0;
}

TEST(RecordFile, RecordNumberNStartsAtByteNTimesRecordSize) {
  ScopedTempDirectory directory;
  RecordFile file("F.TMP", 3, Unit::ScratchFile);
  file.WriteRecord(0, std::array<std::uint8_t, 3>{1, 2, 3});
  file.WriteRecord(1, std::array<std::uint8_t, 3>{4, 5, 6});
  file.WriteRecord(0, std::array<std::uint8_t, 3>{7, 8, 9});
  std::array<std::uint8_t, 3> record{};
  file.ReadRecord(1, record);
  EXPECT_EQ(record, (std::array<std::uint8_t, 3>{4, 5, 6}));
  EXPECT_EQ(file.records_read(), 1);
  EXPECT_EQ(file.records_written(), 3);
  file.Close();
  EXPECT_EQ(ReadFileBytes("F.TMP"), (std::vector<std::uint8_t>{7, 8, 9, 4, 5, 6}));
}

TEST(RecordFile, HoldsEachRecordAsSoonAsItIsWritten) {
  ScopedTempDirectory directory;
  RecordFile file("F.TMP", 2, Unit::ScratchFile);
  file.WriteRecord(0, std::array<std::uint8_t, 2>{0xAB, 0xCD});
  // Another reader of the file sees the record while the file is open.
  const std::vector<std::uint8_t> seen = ReadFileBytes("F.TMP");
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], 0xAB);
  EXPECT_EQ(seen[1], 0xCD);
}

TEST(RecordFile, GrowsPastItsReservationsAndSkippedRecordsReadAsZeros) {
  ScopedTempDirectory directory;
  RecordFile file("F.TMP", 26, Unit::ScratchFile);
  std::array<std::uint8_t, 26> record{};
  for (std::int32_t n = 0; n < 20000; ++n) {
    record[0] = static_cast<std::uint8_t>(n);
    record[25] = static_cast<std::uint8_t>(n >> 8);
    file.WriteRecord(n, record);
  }
  file.WriteRecord(20005, record);
  file.ReadRecord(12345, record);
  EXPECT_EQ(record[0], static_cast<std::uint8_t>(12345));
  EXPECT_EQ(record[25], static_cast<std::uint8_t>(12345 >> 8));
  file.ReadRecord(20002, record);
  EXPECT_EQ(record, (std::array<std::uint8_t, 26>{}));
  EXPECT_EQ(file.record_count(), 20006);
  file.Close();
  EXPECT_EQ(std::filesystem::file_size("F.TMP"), 20006u * 26u);
}

// Told how many records are to come, the file grows in its steps up to them
// and no further: a disk with room for the records is enough. Records past
// them still go in.
TEST(RecordFile, ReservesNoMoreThanTheRecordsItExpects) {
  ScopedTempDirectory directory;
  RecordFile file("F.TMP", 26, Unit::ScratchFile);
  constexpr std::int32_t kExpected = 13668;
  file.ExpectRecords(kExpected);
  const std::array<std::uint8_t, 26> record{};
  for (std::int32_t n = 0; n < kExpected; ++n) file.WriteRecord(n, record);
  const auto page = static_cast<std::uintmax_t>(::sysconf(_SC_PAGESIZE));
  const std::uintmax_t records = std::uintmax_t{kExpected} * 26;
  EXPECT_EQ(std::filesystem::file_size("F.TMP"), (records + page - 1) / page * page);
  file.WriteRecord(kExpected + 1000, record);
  EXPECT_EQ(file.record_count(), kExpected + 1001);
  file.Close();
  EXPECT_EQ(std::filesystem::file_size("F.TMP"), (records + 1001 * 26));
}

TEST(RecordFile, CreatingEmptiesAnExistingFile) {
  ScopedTempDirectory directory;
  std::ofstream("F.TMP") << "left over from an earlier run";
  RecordFile file("F.TMP", 26, Unit::ScratchFile);
  EXPECT_EQ(file.record_count(), 0);
  file.Close();
  EXPECT_EQ(std::filesystem::file_size("F.TMP"), 0u);
}

TEST(RecordFile, AFailureLeavesExactlyTheRecordsWritten) {
  ScopedTempDirectory directory;
  {
    RecordFile file("F.TMP", 2, Unit::ScratchFile);
    file.WriteRecord(0, std::array<std::uint8_t, 2>{1, 2});
    file.WriteRecord(1, std::array<std::uint8_t, 2>{3, 4});
    // Not closed: a failure ends the run here.
  }
  EXPECT_EQ(ReadFileBytes("F.TMP"), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST(RecordFile, ReadingPastTheLastRecordIsAShortRead) {
  ScopedTempDirectory directory;
  RecordFile file("F.TMP", 2, Unit::ScratchFile);
  file.WriteRecord(0, std::array<std::uint8_t, 2>{1, 2});
  std::array<std::uint8_t, 2> record{};
  EXPECT_EQ(NumberOfFailure([&] { file.ReadRecord(1, record); }), error::ShortRead);
  EXPECT_EQ(NumberOfFailure([&] { file.ReadRecord(-1, record); }), EINVAL);
  EXPECT_EQ(NumberOfFailure([&] { file.WriteRecord(-1, record); }), EINVAL);
}

TEST(RecordFile, AFileCutShortUnderneathEndsTheRunAsAShortRead) {
  ScopedTempDirectory directory;
  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(output[1], STDOUT_FILENO);
    RecordFile file("F.TMP", 26, Unit::ScratchFile);
    std::array<std::uint8_t, 26> record{};
    for (std::int32_t n = 0; n < 1000; ++n) file.WriteRecord(n, record);
    // Another program empties the file while it is open.
    if (::truncate("F.TMP", 0) != 0) ::_exit(1);
    file.ReadRecord(999, record);
    // The record read is used, so that an optimised build keeps the read.
    ::_exit(record[0]);
  }
  ::close(output[1]);
  std::string shown;
  char chunk[128];
  ssize_t got;
  while ((got = ::read(output[0], chunk, sizeof chunk)) > 0) {
    shown.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(output[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), error::ShortRead);
  EXPECT_EQ(shown, "Runtime error 100 at 0002:0003.\r\n");
}

TEST(RecordFile, InMemoryHoldsTheSameRecordsWithoutAFile) {
  ScopedTempDirectory directory;
  RecordFile memory = RecordFile::InMemory(4);
  std::array<std::uint8_t, 4> record{9, 8, 7, 6};
  for (std::int32_t n = 0; n < 50000; n += 7) memory.WriteRecord(n, record);
  std::array<std::uint8_t, 4> back{};
  memory.ReadRecord(49994, back);
  EXPECT_EQ(back, record);
  memory.ReadRecord(49993, back);
  EXPECT_EQ(back, (std::array<std::uint8_t, 4>{}));
  EXPECT_EQ(NumberOfFailure([&] { memory.ReadRecord(49995, back); }), error::ShortRead);
  memory.Close();
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST(RecordFile, CreateRefusalsHaveTheirOwnNumbers) {
  ScopedTempDirectory directory;
  std::filesystem::create_directory("TAMBLO.LST");
  std::ofstream("plain") << "x";
  EXPECT_EQ(NumberOfFailure([] { RecordFile("missing/F.TMP", 1, Unit::OutputFile); }),
            error::PathNotFound);
  EXPECT_EQ(NumberOfFailure([] { RecordFile("plain/F.TMP", 1, Unit::OutputFile); }),
            error::PathNotFound);
  EXPECT_EQ(NumberOfFailure([] { RecordFile("TAMBLO.LST", 1, Unit::OutputFile); }),
            error::AccessDenied);
}

TEST(RecordFile, RunningOutOfDescriptorsIsTooManyOpenFiles) {
  ScopedTempDirectory directory;
  // The undefined-behaviour sanitizer checks the type of every RunError it
  // sees made and needs a descriptor to do it the first time: one made here,
  // before the limit, lets it remember the type.
  const RunError seen_before(0, Unit::Program, Operation::Create);
  EXPECT_EQ(seen_before.number(), 0);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit tight = saved;
  tight.rlim_cur = 3;  // standard input, output and error only
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::exception_ptr failure;
  try {
    RecordFile("F.TMP", 1, Unit::ScratchFile);
  } catch (...) {
    failure = std::current_exception();
  }
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  // Looked at only now, with descriptors to spare for the sanitizer again.
  ASSERT_TRUE(failure) << "the file was created with no descriptor to spare";
  EXPECT_EQ(NumberOfFailure([&] { std::rethrow_exception(failure); }), error::TooManyOpenFiles);
}

TEST(RecordFile, NoRoomForTheRecordsIsAShortWrite) {
  ScopedTempDirectory directory;
  RecordFile file("F.TMP", 26, Unit::ScratchFile);
  std::exception_ptr failure;
  {
    const testing::FileSizeLimit limit(4096);
    try {
      file.WriteRecord(0, std::array<std::uint8_t, 26>{});
    } catch (...) {
      failure = std::current_exception();
    }
  }
  ASSERT_TRUE(failure) << "a record went beyond the file-size limit";
  try {
    std::rethrow_exception(failure);
  } catch (const RunError& refused) {
    EXPECT_EQ(refused.number(), error::ShortWrite);
    EXPECT_EQ(refused.unit(), Unit::ScratchFile);
    EXPECT_EQ(refused.operation(), Operation::Write);
  }
}

TEST(RecordFile, EraseRemovesTheFileAndReportsRefusals) {
  ScopedTempDirectory directory;
  RecordFile("F.TMP", 26, Unit::ScratchFile).Close();
  RecordFile::Erase("F.TMP", Unit::ScratchFile);
  EXPECT_FALSE(std::filesystem::exists("F.TMP"));
  EXPECT_EQ(NumberOfFailure([] { RecordFile::Erase("F.TMP", Unit::ScratchFile); }),
            error::FileNotFound);
  std::filesystem::create_directory("D.TMP");
  EXPECT_EQ(NumberOfFailure([] { RecordFile::Erase("D.TMP", Unit::ScratchFile); }),
            error::AccessDenied);
}

}  // namespace
}  // namespace tamblo
