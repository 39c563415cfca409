#include "common/record_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <array>
#include <exception>
#include <filesystem>
#include <fstream>

#include "common/test_support.h"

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

TEST(RecordFile, CreatingEmptiesAnExistingFile) {
  ScopedTempDirectory directory;
  std::ofstream("F.TMP") << "left over from an earlier run";
  RecordFile file("F.TMP", 1, Unit::OutputFile);
  file.WriteBytes(std::array<std::uint8_t, 2>{0x1B, 0x45});
  file.Close();
  EXPECT_EQ(ReadFileBytes("F.TMP"), (std::vector<std::uint8_t>{0x1B, 0x45}));
}

TEST(RecordFile, ReadingPastTheLastRecordIsAShortRead) {
  ScopedTempDirectory directory;
  RecordFile file("F.TMP", 2, Unit::ScratchFile);
  file.WriteRecord(0, std::array<std::uint8_t, 2>{1, 2});
  std::array<std::uint8_t, 2> record{};
  EXPECT_EQ(NumberOfFailure([&] { file.ReadRecord(1, record); }), error::ShortRead);
  // A record cut short by the end of the file is just as missing.
  file.WriteBytes(std::array<std::uint8_t, 1>{3});
  EXPECT_EQ(NumberOfFailure([&] { file.ReadRecord(1, record); }), error::ShortRead);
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

TEST(RecordFile, AFullDeviceIsAShortWrite) {
  RecordFile file("/dev/full", 1, Unit::OutputFile);
  try {
    file.WriteBytes(std::array<std::uint8_t, 4>{1, 2, 3, 4});
    FAIL() << "the write to a full device succeeded";
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.number(), error::ShortWrite);
    EXPECT_EQ(failure.unit(), Unit::OutputFile);
    EXPECT_EQ(failure.operation(), Operation::Write);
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
