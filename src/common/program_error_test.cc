#include "common/program_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tamblo {
namespace {

using Kind = ProgramError::Kind;

// The text each program prints after its name, for every way a failure
// names its file and place.
TEST(ProgramError, WhatIsTheFileThePlaceAndTheMessageThatAreGiven) {
  struct Case {
    ProgramError error;
    Kind kind;
    std::optional<std::uint64_t> offset;
    const char* what;
  };
  const Case cases[] = {
      {ProgramError::Usage("no seeds"), Kind::kUsage, {}, "no seeds"},
      {ProgramError::Reading("TAMBLO.LST", "cannot open: No such file or directory"),
       Kind::kReading,
       {},
       "TAMBLO.LST: cannot open: No such file or directory"},
      {ProgramError::Reading("-", 4096, "cannot read: Input/output error"), Kind::kReading, 4096,
       "-: byte 4096: cannot read: Input/output error"},
      {ProgramError::Format("page.lst", 0, "the job is in PostScript, not PCL"), Kind::kFormat, 0,
       "page.lst: byte 0: the job is in PostScript, not PCL"},
      {ProgramError::Format("seeds.txt", "holds no seed"),
       Kind::kFormat,
       {},
       "seeds.txt: holds no seed"},
      {ProgramError::Writing("/dev/full", "cannot write: No space left on device"),
       Kind::kWriting,
       {},
       "/dev/full: cannot write: No space left on device"},
      {ProgramError::Warning("--order changes nothing (--strict)"),
       Kind::kWarning,
       {},
       "--order changes nothing (--strict)"},
      // Bytes in memory have no name: the place alone.
      {ProgramError(Kind::kFormat, "", 17, "unterminated command"), Kind::kFormat, 17,
       "byte 17: unterminated command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.error.kind(), c.kind);
    EXPECT_EQ(c.error.offset(), c.offset);
    EXPECT_STREQ(c.error.what(), c.what);
    EXPECT_TRUE(std::string(c.what).ends_with(c.error.message()));
    EXPECT_TRUE(std::string(c.what).starts_with(c.error.file()));
  }
}

}  // namespace
}  // namespace tamblo
