#include "common/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <vector>

#include "support/file_size_limit.h"
#include "support/temp_directory.h"

namespace tamblo {
namespace {

using testing::ReadFileBytes;
using testing::ScopedTempDirectory;

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<std::uint8_t>(seed + k * 7);
  return bytes;
}

TEST(OutputFile, WritesEveryByteInOrderWhateverTheSizesOfTheRuns) {
  ScopedTempDirectory directory;
  std::ofstream("OUT") << "an earlier file, longer than what follows it";
  std::vector<std::uint8_t> expected;
  {
    OutputFile output("OUT", Unit::OutputFile);
    for (std::size_t size : {std::size_t{17}, OutputFile::kBufferSize - 17, std::size_t{1},
                             3 * OutputFile::kBufferSize + 5, std::size_t{0}, std::size_t{448}}) {
      const std::vector<std::uint8_t> run = Pattern(size, static_cast<std::uint8_t>(size));
      output.Write(run);
      expected.insert(expected.end(), run.begin(), run.end());
    }
    output.Close();
    EXPECT_EQ(output.bytes_written(), static_cast<std::int64_t>(expected.size()));
  }
  EXPECT_EQ(ReadFileBytes("OUT"), expected);
}

TEST(OutputFile, HoldsWhatWasFlushedWhileItIsOpen) {
  ScopedTempDirectory directory;
  OutputFile output("OUT", Unit::OutputFile);
  output.Write(Pattern(100, 1));
  EXPECT_TRUE(ReadFileBytes("OUT").empty()) << "a hundred bytes do not fill the buffer";
  output.Flush();
  EXPECT_EQ(ReadFileBytes("OUT"), Pattern(100, 1));
  EXPECT_EQ(output.system_writes(), 1);
}

TEST(OutputFile, AFullDeviceIsAShortWrite) {
  OutputFile output("/dev/full", Unit::OutputFile);
  output.Write(Pattern(10, 0));
  try {
    output.Flush();
    FAIL() << "the write to a full device succeeded";
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.number(), error::ShortWrite);
    EXPECT_EQ(failure.unit(), Unit::OutputFile);
    EXPECT_EQ(failure.operation(), Operation::Write);
  }
}

TEST(OutputFile, AFileSizeLimitKeepsEveryByteBeforeIt) {
  ScopedTempDirectory directory;
  OutputFile output("OUT", Unit::OutputFile);
  std::exception_ptr failure;
  {
    const testing::FileSizeLimit limit(1000);
    try {
      output.Write(Pattern(3000, 5));
      output.Flush();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  ASSERT_TRUE(failure);
  try {
    std::rethrow_exception(failure);
  } catch (const RunError& refused) {
    EXPECT_EQ(refused.number(), error::ShortWrite);
  }
  const std::vector<std::uint8_t> all = Pattern(3000, 5);
  EXPECT_EQ(ReadFileBytes("OUT"), std::vector<std::uint8_t>(all.begin(), all.begin() + 1000));
}

TEST(OutputFile, ADirectoryInTheWayIsAccessDenied) {
  ScopedTempDirectory directory;
  std::filesystem::create_directory("OUT");
  try {
    OutputFile output("OUT", Unit::OutputFile);
    FAIL() << "a directory was opened as the output file";
  } catch (const RunError& failure) {
    EXPECT_EQ(failure.number(), error::AccessDenied);
    EXPECT_EQ(failure.operation(), Operation::Create);
  }
}

}  // namespace
}  // namespace tamblo
