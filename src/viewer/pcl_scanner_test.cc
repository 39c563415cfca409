#include "viewer/pcl_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/pcl_by_hand.h"

namespace tamblo {
namespace {

using namespace std::string_literals;
using testing::Bytes;

// Hands out its bytes a few at a time, so that every command and every
// data run crosses the scanner's buffer boundaries somewhere.
class TrickleSource : public ByteSource {
 public:
  TrickleSource(std::span<const std::uint8_t> bytes, std::size_t step)
      : bytes_(bytes), step_(step) {}
  std::size_t Read(std::span<std::uint8_t> buffer, std::uint64_t offset) override {
    if (offset >= bytes_.size()) return 0;
    const std::size_t count = std::min({step_, buffer.size(), bytes_.size() - offset});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, buffer.begin());
    return count;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t step_;
};

// Each item on a line of its own: a command as spelled, "+" when it
// continues in the next command's sequence, then its data; "text N" for a
// run of N text bytes; "job line N" for a job line of N bytes.
std::string Describe(ByteSource& source) {
  PclScanner scanner(source);
  std::string description;
  for (PclItem item = scanner.Next(); item.kind != PclItem::Kind::kEnd; item = scanner.Next()) {
    // Appended piece by piece: gcc 12 at -O2 warns falsely (-Wrestrict) on
    // "literal" + std::string.
    description += '@';
    description +=
        std::to_string(item.kind == PclItem::Kind::kCommand ? item.command.offset : item.offset);
    if (item.kind == PclItem::Kind::kText) {
      description.append(" text ").append(std::to_string(item.length)).append("\n");
      continue;
    }
    if (item.kind == PclItem::Kind::kJobLine) {
      description.append(" job line ").append(std::to_string(item.length)).append("\n");
      continue;
    }
    if (item.kind == PclItem::Kind::kFormFeed) {
      description += " form feed\n";
      continue;
    }
    description.append(" ").append(item.command.Spelled());
    if (!item.command.last_in_sequence) description += '+';
    std::uint8_t byte = 0;
    while (scanner.ReadData({&byte, 1}) == 1) description.append(" ").append(HexByte(byte));
    description += '\n';
  }
  return description;
}

std::string Describe(std::string_view stream) {
  const std::vector<std::uint8_t> bytes = Bytes(stream);
  SpanSource source(bytes);
  return Describe(source);
}

TEST(PclScannerTest, SplitsStreamsIntoCommandsTextAndData) {
  struct Case {
    std::string_view stream;
    std::string_view items;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"\x1B&l1O\x1B*t300R\x1B*r0F", "@0 ESC&l1O\n@5 ESC*t300R\n@12 ESC*r0F\n"},
      // Two-character commands, a sequence without a group character, the
      // universal exit with its signed number.
      {"\x1B"
       "E\x1B(8U\x1B%-12345X",
       "@0 ESC E\n@2 ESC(8U\n@6 ESC%-12345X\n"},
      // A combined sequence gives one command per letter, all uppercase.
      {"\x1B*p8x100Y", "@0 ESC*p8X+\n@0 ESC*p100Y\n"},
      // An empty value field, and a letter at the ends of both ranges.
      {"\x1B*rB\x1B&a@\x1B&a~^", "@0 ESC*rB\n@4 ESC&a@\n@8 ESC&a^+\n@8 ESC&a^\n"},
      // Data may hold ESC; only the count ends it.
      {"\x1B*b3W\x1B*b\x1B*rB", "@0 ESC*b3W 0x1B 0x2A 0x62\n@8 ESC*rB\n"},
      // The data of a continued command comes straight after its letter.
      {"\x1B*b2w\x1B"
       "E1Y",
       "@0 ESC*b2W+ 0x1B 0x45\n@0 ESC*b1Y\n"},
      // Other commands that carry data: a font header, raster planes,
      // transparent print data. An empty count carries none.
      {"\x1B)s2W\x0C\x1B\x1B*b1V\xFF\x1B&p1X\x1B\x1B*b0W",
       "@0 ESC)s2W 0x0C 0x1B\n@7 ESC*b1V 0xFF\n@13 ESC&p1X 0x1B\n@19 ESC*b0W\n"},
      // ESC*p#X is a cursor move, not data: only & p X carries data.
      {"\x1B*p1X\x1B*rB", "@0 ESC*p1X\n@5 ESC*rB\n"},
      // A form feed ends a page, so it stands by itself.
      {"ab\r\n\x1B"
       "E\x0C\x0C\x0C\fx",
       "@0 text 4\n@4 ESC E\n@6 form feed\n@7 form feed\n@8 form feed\n@9 form feed\n"
       "@10 text 1\n"},
      {"a\x0C"
       "b",
       "@0 text 1\n@1 form feed\n@2 text 1\n"},
      // A job header: the lines that begin with @PJL straight after the
      // universal exit, each to its line feed or the next ESC; the first
      // byte that begins no such line ends it.
      {"\x1B%-12345X@PJL A\r\n@PJL B\n\x1B"
       "E@PJL C\n",
       "@0 ESC%-12345X\n@9 job line 8\n@17 job line 7\n@24 ESC E\n@26 text 7\n"},
      {"\x1B%-12345X@PJL\x1B%-12345X@PJL EOJ\n\x0C\x1B%-12345X",
       "@0 ESC%-12345X\n@9 job line 4\n@13 ESC%-12345X\n@22 job line 9\n@31 form feed\n"
       "@32 ESC%-12345X\n"},
      {"\x1B%-12345X\r\n@PJL\n", "@0 ESC%-12345X\n@9 text 7\n"},
      {"\x1B%-12345X@PJ", "@0 ESC%-12345X\n@9 text 3\n"},
      // Only the universal exit itself, alone in its sequence, opens one.
      {"\x1B%-1234X@PJL\n\x1B%-12345x0X@PJL\n",
       "@0 ESC%-1234X\n@8 text 5\n@13 ESC%-12345X+\n@13 ESC%0X\n@24 text 5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.stream)));
    EXPECT_EQ(Describe(c.stream), c.items);
  }
}

TEST(PclScannerTest, GivesTheSameItemsWhateverTheReadSizes) {
  const std::string stream = std::string("xy\x1B*p8x100Y\x1B*b5W\x1B\x1B\x1B\x1B\x1B\x1B") + "E" +
                             "\x1B*b2w\x01\x02"
                             "3W\x1B*r\x01\x1B(s12.5h-3B\x1B%-12345X@PJL\n@PJL X\n@PJ";
  const std::string whole = Describe(stream);
  EXPECT_EQ(whole,
            "@0 text 2\n@2 ESC*p8X+\n@2 ESC*p100Y\n@11 ESC*b5W 0x1B 0x1B 0x1B 0x1B 0x1B\n"
            "@21 ESC E\n@23 ESC*b2W+ 0x01 0x02\n@23 ESC*b3W 0x1B 0x2A 0x72\n@35 text 1\n"
            "@36 ESC(s12.5H+\n@36 ESC(s-3B\n@47 ESC%-12345X\n@56 job line 5\n@61 job line 7\n"
            "@68 text 3\n");
  const std::vector<std::uint8_t> bytes = Bytes(stream);
  for (const std::size_t step : {1u, 2u, 3u, 7u}) {
    SCOPED_TRACE(step);
    TrickleSource source(bytes, step);
    EXPECT_EQ(Describe(source), whole);
  }
}

TEST(PclScannerTest, ReadsValueFields) {
  struct Case {
    std::string_view field;
    bool has_sign;
    bool has_fraction;
    std::int64_t truncated;
    bool plain;
  };
  const std::vector<Case> cases = {
      {"", false, false, 0, false},           {"0", false, false, 0, true},
      {"3288", false, false, 3288, true},     {"0012", false, false, 12, false},
      {"+12", true, false, 12, false},        {"-3", true, false, -3, false},
      {"-12.75", true, true, -12, false},     {"4.", false, true, 4, false},
      {".5", false, true, 0, false},          {"65535", false, false, 65535, true},
      {"-32767", true, false, -32767, false}, {"-0000000000000000012", true, false, -12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field));
    const std::vector<std::uint8_t> bytes = Bytes("\x1B*p" + std::string(c.field) + "X");
    SpanSource source(bytes);
    PclScanner scanner(source);
    const PclValue value = scanner.Next().command.value;
    EXPECT_EQ(value.has_sign, c.has_sign);
    EXPECT_EQ(value.has_fraction, c.has_fraction);
    EXPECT_EQ(value.Truncated(), c.truncated);
    EXPECT_EQ(value.IsPlainNumber(), c.plain);
    EXPECT_EQ(value.length, c.field.size());
  }
}

TEST(PclScannerTest, NamesTheByteAtFaultInABrokenStream) {
  struct Case {
    std::string stream;
    std::uint64_t offset;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"\x1B", 0, "escape sequence cut off by the end of the file"},
      {"ab\x1B*p12", 2, "escape sequence cut off by the end of the file"},
      {"\x1B*p8x", 0, "escape sequence cut off by the end of the file"},
      {"\x1B\n", 1, "ESC followed by byte 0x0A starts no command"},
      {"\x1B\x80", 1, "ESC followed by byte 0x80 starts no command"},
      {"\x1B*p1.2.X", 6, "malformed number \"1.2.\""},
      {"\x1B*p1-2X", 4, "malformed number \"1-\""},
      {"\x1B*p+-1X", 4, "malformed number \"+-\""},
      {"\x1B*p+X", 4, "malformed number \"+\""},
      {"\x1B*p.Y", 4, "malformed number \".\""},
      {"\x1B*p12 X", 5, "byte 0x20 cannot follow ESC*p12"},
      {"\x1B*p12_", 5, "byte 0x5F cannot follow ESC*p12"},
      {"\x1B*p\x1B", 3, "byte 0x1B cannot follow ESC*p"},
      {"\x1B*b5W\x01\x02", 0,
       "truncated transfer: ESC*b5W announces 5 data bytes, the file ends after 2"},
      {"\x1B*rB\x1B*b1w", 4,
       "truncated transfer: ESC*b1W announces 1 data bytes, the file ends after 0"},
      {"\x1B*b-2W", 0, "ESC*b-2W: a data length must be a whole number of bytes"},
      {"\x1B*b1.5W", 0, "ESC*b1.5W: a data length must be a whole number of bytes"},
      // Beyond the range of PCL's value fields, shown as written, never cut
      // to size.
      {"\x1B*b65536W", 8, "malformed number \"65536\": PCL values run from -32767 to 65535"},
      {"\x1B*p-32768X", 9, "malformed number \"-32768\": PCL values run from -32767 to 65535"},
      {"\x1B*b1000000011W" + std::string(1000, '\x01'), 13,
       "malformed number \"1000000011\": PCL values run from -32767 to 65535"},
      {"\x1B*p99999999999999999999X", 23,
       "malformed number \"999999999999999...\": PCL values run from -32767 to 65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stream.substr(0, 40)));
    try {
      Describe(c.stream);
      ADD_FAILURE() << "no error";
    } catch (const ProgramError& error) {
      EXPECT_EQ(error.kind(), ProgramError::Kind::kFormat);
      EXPECT_EQ(error.offset(), c.offset);
      EXPECT_EQ(error.message(), c.message);
      EXPECT_EQ(error.what(), "byte " + std::to_string(c.offset) + ": " + c.message);
    }
  }
}

TEST(PclScannerTest, EveryCutOfAStreamEndsCleanlyOrWithAnErrorWithinIt) {
  const std::string stream =
      std::string(testing::kSetup) + "\x1B*p8x9Y" + "\x1B*b3W\x1B\x00\x01"s + "\x1B*rB" + "text";
  for (std::size_t length = 0; length <= stream.size(); ++length) {
    SCOPED_TRACE(length);
    try {
      Describe(std::string_view(stream).substr(0, length));
    } catch (const ProgramError& error) {
      EXPECT_LT(error.offset().value_or(length), length);
    }
  }
}

TEST(PclScannerTest, LongFieldsAreShortenedInMessages) {
  try {
    Describe("\x1B*p1234567890123456789.5.");
    ADD_FAILURE() << "no error";
  } catch (const ProgramError& error) {
    EXPECT_EQ(error.message(), "malformed number \"123456789012345...\"");
  }
}

// A read failure from the source is the reader's error, at the place where
// the input stopped.
TEST(PclScannerTest, PassesOnAFailingRead) {
  class FailingSource : public ByteSource {
   public:
    std::size_t Read(std::span<std::uint8_t> buffer, std::uint64_t offset) override {
      if (offset > 0) {
        throw ProgramError::Reading(name(), offset, "cannot read: Input/output error");
      }
      buffer[0] = kEscape;
      buffer[1] = 'E';
      return 2;
    }
  } source;
  PclScanner scanner(source);
  EXPECT_EQ(scanner.Next().command.Spelled(), "ESC E");
  try {
    scanner.Next();
    ADD_FAILURE() << "no error";
  } catch (const ProgramError& error) {
    EXPECT_EQ(error.kind(), ProgramError::Kind::kReading);
    EXPECT_EQ(error.what(), std::string("byte 2: cannot read: Input/output error"));
  }
}

}  // namespace
}  // namespace tamblo
