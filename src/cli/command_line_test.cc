/*
 * Checks number parsing, the option scan and the answers to --help and --version against exact
 * results, messages included. ScanLine runs ScanOptions with one small set of options and records
 * each call of the callback as a string, so the tests see the order of the calls as well as the
 * operands. Since many scans run in one process, state left over from an earlier one would show up
 * here too.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/program_error.h"

namespace tamblo {
namespace {

constexpr CommandLineProgram kProgram{"tamblo-test", "Usage: tamblo-test [OPTION]...\n",
                                      "not enough memory"};

TEST(ParseWholeNumber, TakesDecimalDigitsInTheRangeAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<int> number;
  };
  // The range is 1 to 3296, so 0 and 3297 lie one step outside it. "0x10" parses as 0 and stops at
  // the x, which leaves text over; "007" is 7, as leading zeros are digits like others.
  const std::vector<Case> cases = {
      {"1", 1},
      {"3296", 3296},
      {"3297", std::nullopt},
      {"0", std::nullopt},
      {"-1", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5x", std::nullopt},
      {"", std::nullopt},
      {"0x10", std::nullopt},
      {"007", 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseWholeNumber(c.text, 1, 3296), c.number) << '"' << c.text << '"';
  }
  // Past the type's range is no number, not a wrapped one.
  EXPECT_EQ(ParseWholeNumber("2147483648", 1, INT_MAX), std::nullopt);
  EXPECT_EQ(ParseWholeNumber("2147483647", 1, INT_MAX), INT_MAX);
  // The minus sign itself is accepted for a signed type: "-1" above fails by its range, not by its
  // sign.
  EXPECT_EQ(ParseWholeNumber<std::int32_t>("-7", -10, 10), -7);
}

struct Scan {
  std::vector<std::string> taken;  // "o=value" or "o"
  ScannedLine line;
};

Scan ScanLine(std::vector<std::string> arguments, bool operands_in_order = false) {
  // 0x100 is larger than any single-byte character, so --strict has no short letter and cannot be
  // mistaken for one.
  static const option kLongOptions[] = {
      {"pdf", required_argument, nullptr, 'd'},
      {"info", no_argument, nullptr, 'i'},
      {"strict", no_argument, nullptr, 0x100},
  };
  // Goes in before any pointer is taken, because inserting moves the strings; getopt skips this
  // first entry as the program's name.
  arguments.insert(arguments.begin(), "tamblo-test");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  Scan scan;
  scan.line = ScanOptions(
      argv, "d:i", kLongOptions,
      [&](int option, const char* value) {
        // The two codes that are no printable letter are given words first; whatever remains fits
        // in a char.
        std::string taken = option == 0x100      ? "strict"
                            : option == kOperand ? "operand"
                                                 : std::string(1, static_cast<char>(option));
        // The value is copied at once, since it points into `arguments`, which is gone when
        // ScanLine returns. An option without a value is recorded without "=", as in "i".
        if (value != nullptr) taken.append("=").append(value);
        scan.taken.push_back(taken);
      },
      operands_in_order);
  return scan;
}

TEST(ScanOptions, HandsOnEveryOptionInOrderAndReturnsTheOperands) {
  // Covers a value after "=", one joined to its short letter, and "-c" after "--", which is an
  // operand although it looks like an option.
  const Scan scan = ScanLine({"a", "--pdf=x.pdf", "-i", "b", "--strict", "-dy.pdf", "--", "-c"});
  EXPECT_EQ(scan.taken, (std::vector<std::string>{"d=x.pdf", "i", "strict", "d=y.pdf"}));
  EXPECT_EQ(scan.line.operands, (std::vector<std::string>{"a", "b", "-c"}));
  EXPECT_FALSE(scan.line.help);
  EXPECT_FALSE(scan.line.version);
  // A second scan in the same process starts afresh.
  EXPECT_EQ(ScanLine({"-i", "c"}).line.operands, (std::vector<std::string>{"c"}));
}

TEST(ScanOptions, HandsOnTheOperandsInTheirPlaceWhenAsked) {
  const Scan scan =
      ScanLine({"a", "--pdf=x.pdf", "-i", "b", "--strict", "-dy.pdf", "--", "-c"}, true);
  EXPECT_EQ(scan.taken, (std::vector<std::string>{"operand=a", "d=x.pdf", "i", "operand=b",
                                                  "strict", "d=y.pdf", "operand=-c"}));
  EXPECT_EQ(scan.line.operands, (std::vector<std::string>{"a", "b", "-c"}));
  // Here the letters begin with "-:" instead of ":", and getopt must still tell a missing value
  // from an unknown option.
  try {
    ScanLine({"a", "--pdf"}, true);
    ADD_FAILURE() << "no error for a missing value";
  } catch (const ProgramError& error) {
    EXPECT_STREQ(error.what(), "option '--pdf' needs a value");
  }
}

TEST(ScanOptions, KnowsHelpAndVersionForEveryProgram) {
  // The last line asks for both, and the scan records both; which one wins is settled in
  // AnswerHelpOrVersion.
  for (const auto& [arguments, help, version] :
       {std::tuple{std::vector<std::string>{"--help"}, true, false},
        std::tuple{std::vector<std::string>{"-h", "a"}, true, false},
        std::tuple{std::vector<std::string>{"--version"}, false, true},
        std::tuple{std::vector<std::string>{"-V", "--help"}, true, true}}) {
    const Scan scan = ScanLine(arguments);
    EXPECT_EQ(scan.line.help, help) << arguments[0];
    EXPECT_EQ(scan.line.version, version) << arguments[0];
    // Help and version are kept from the callback, and an operand such as "a" reaches it only when
    // operands are taken in order.
    EXPECT_TRUE(scan.taken.empty());
  }
}

TEST(ScanOptions, NamesAMissingValueAndAnUnknownOption) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // getopt answers '?' also for a value given to an option that takes none, so "--info=yes" gets
  // the message for an unknown option, with the whole argument quoted.
  const std::vector<Case> cases = {
      {{"a", "--pdf"}, "option '--pdf' needs a value"},
      {{"-d"}, "option '-d' needs a value"},
      {{"--frobnicate", "a"}, "unrecognised option '--frobnicate'"},
      {{"--info=yes"}, "unrecognised option '--info=yes'"},
  };
  for (const Case& c : cases) {
    try {
      ScanLine(c.arguments);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const ProgramError& error) {
      EXPECT_EQ(error.kind(), ProgramError::Kind::kUsage);
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(CommandLineEnds, HelpOrVersion) {
  std::ostringstream help, version, neither;
  // With both asked for, the usage text alone is written.
  EXPECT_TRUE(AnswerHelpOrVersion(kProgram, true, true, help));
  EXPECT_EQ(help.str(), kProgram.usage);
  EXPECT_TRUE(AnswerHelpOrVersion(kProgram, false, true, version));
  // TAMBLO_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
  EXPECT_EQ(version.str(), "tamblo-test (tamblo) " TAMBLO_VERSION "\n");
  EXPECT_FALSE(AnswerHelpOrVersion(kProgram, false, false, neither));
  EXPECT_EQ(neither.str(), "");
}

}  // namespace
}  // namespace tamblo
