/*
 * Checks the texts and numbers that stand for a run-time error. Some tests build a RunError from a
 * number, a unit and an operation and compare the short report and the longer description with
 * exact strings; a sweep over many combinations checks length and ending. The rest cover the
 * functions that turn an errno value into an error number, and the prefix that depends on an
 * installed query. That query outlives a test, so its test ends by removing it.
 */
#include "common/run_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tamblo {
namespace {

TEST(RunErrorReport, SpellsNumberInThreeDigitsAndPlaceInHex) {
  EXPECT_EQ(RunErrorReport(RunError(5, Unit::ScratchFile, Operation::Create)).text(),
            "Runtime error 005 at 0002:0001.\r\n");
  EXPECT_EQ(RunErrorReport(RunError(101, Unit::OutputFile, Operation::Write)).text(),
            "Runtime error 101 at 0003:0004.\r\n");
  // ArcTangent is 26, so 001A shows the place in upper-case hexadecimal while the number stays
  // decimal.
  EXPECT_EQ(RunErrorReport(RunError(205, Unit::RealArithmetic, Operation::ArcTangent)).text(),
            "Runtime error 205 at 0005:001A.\r\n");
}

TEST(RunErrorDescription, SaysWhatWentWrongAndWhatFailedThenTheReportsNumberAndPlace) {
  struct Case {
    RunError failure;
    const char* text;
  };
  // The first three cases differ only in unit: it picks the noun after "not enough memory", and
  // Program adds none. EINVAL has no wording of its own, so it reads as a general refusal, its
  // value 22 padded to 022.
  const Case cases[] = {
      {RunError(203, Unit::BandMemory, Operation::Allocate),
       "not enough memory for the band rows (run-time error 203 at 0004:0007)"},
      {RunError(203, Unit::Program, Operation::Allocate),
       "not enough memory (run-time error 203 at 0000:0007)"},
      {RunError(203, Unit::ScratchFile, Operation::Allocate),
       "not enough memory for the vertex records (run-time error 203 at 0002:0007)"},
      {RunError(200, Unit::RealArithmetic, Operation::Divide),
       "division by zero in the picture's arithmetic (run-time error 200 at 0005:0014)"},
      {RunError(207, Unit::RealArithmetic, Operation::SquareRoot),
       "invalid operation in the picture's arithmetic (run-time error 207 at 0005:0017)"},
      {RunError(100, Unit::ScratchFile, Operation::Read),
       "the vertex records could not be read: a read returned fewer bytes than asked (run-time "
       "error 100 at 0002:0003)"},
      {RunError(5, Unit::OutputFile, Operation::Create),
       "the page could not be created: access denied (run-time error 005 at 0003:0001)"},
      {RunError(EINVAL, Unit::ScratchFile, Operation::Position),
       "the vertex records could not be positioned in: refused by the operating system "
       "(run-time error 022 at 0002:0002)"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunErrorDescription(c.failure).text(), c.text);
}

// Every text fits the object's own room; under AddressSanitizer a longer one
// would be caught as it is written.
TEST(RunErrorDescription, FitsItsRoomForEveryNumberPlaceAndOperation) {
  const int numbers[] = {2, 3, 4, 5, 100, 101, 200, 203, 205, 207, 999};
  // The three loops make 7 * 26 * 11 = 2002 failures.
  for (std::uint16_t unit = 0; unit <= 6; ++unit) {
    for (std::uint16_t operation = 1; operation <= 0x1A; ++operation) {
      for (const int number : numbers) {
        const RunError failure(number, static_cast<Unit>(unit), static_cast<Operation>(operation));
        const RunErrorDescription description(failure);
        const std::string_view text = description.text();
        EXPECT_LT(text.size(), RunErrorDescription::kCapacity);
        // The closing parenthesis comes last, so a text that lost its end fails here.
        EXPECT_TRUE(text.ends_with(")")) << text;
      }
    }
  }
}

TEST(RunErrorNumbers, MapTheRefusalsTheProgramNames) {
  struct Case {
    int (*map)(int);
    int os_error;
    int number;
  };
  // One errno can map differently by function: ENOENT gives 3 from create but 2 from erase. EIO
  // and EPIPE show values that pass through unchanged.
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
  // Holds only while no earlier test in the process has left a query installed.
  EXPECT_EQ(ReportPrefix(), "") << "nothing installed: the output is taken at a line start";
  SetAtLineStartQuery([]() noexcept { return false; });
  EXPECT_EQ(ReportPrefix(), "\r\n");
  SetAtLineStartQuery([]() noexcept { return true; });
  EXPECT_EQ(ReportPrefix(), "");
  SetAtLineStartQuery(nullptr);
}

}  // namespace
}  // namespace tamblo
