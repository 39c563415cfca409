#include "common/run_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tamblo {
namespace {

TEST(RunErrorReport, SpellsNumberInThreeDigitsAndPlaceInHex) {
  EXPECT_EQ(RunErrorReport(RunError(5, Unit::ScratchFile, Operation::Create)),
            "Runtime error 005 at 0002:0001.\r\n");
  EXPECT_EQ(RunErrorReport(RunError(101, Unit::OutputFile, Operation::Write)),
            "Runtime error 101 at 0003:0004.\r\n");
  EXPECT_EQ(RunErrorReport(RunError(205, Unit::RealArithmetic, Operation::ArcTangent)),
            "Runtime error 205 at 0005:001A.\r\n");
}

TEST(RunErrorNumbers, MapTheRefusalsTheProgramNames) {
  struct Case {
    int (*map)(int);
    int os_error;
    int number;
  };
  const Case cases[] = {
      {CreateErrorNumber, ENOENT, 3},  {CreateErrorNumber, ENOTDIR, 3},
      {CreateErrorNumber, EMFILE, 4},  {CreateErrorNumber, ENFILE, 4},
      {CreateErrorNumber, EACCES, 5},  {CreateErrorNumber, EROFS, 5},
      {CreateErrorNumber, EISDIR, 5},  {CreateErrorNumber, EIO, EIO},
      {EraseErrorNumber, ENOENT, 2},   {EraseErrorNumber, EACCES, 5},
      {EraseErrorNumber, EPERM, 5},    {EraseErrorNumber, EIO, EIO},
      {WriteErrorNumber, ENOSPC, 101}, {WriteErrorNumber, EDQUOT, 101},
      {WriteErrorNumber, EFBIG, 101},  {WriteErrorNumber, EPIPE, EPIPE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.map(c.os_error), c.number) << "errno " << c.os_error;
  }
}

TEST(ReportPrefix, EndsTheLineTheInstalledQuerySaysIsOpen) {
  EXPECT_EQ(ReportPrefix(), "") << "nothing installed: the output is taken at a line start";
  SetAtLineStartQuery([]() noexcept { return false; });
  EXPECT_EQ(ReportPrefix(), "\r\n");
  SetAtLineStartQuery([]() noexcept { return true; });
  EXPECT_EQ(ReportPrefix(), "");
  SetAtLineStartQuery(nullptr);
}

}  // namespace
}  // namespace tamblo
