// Command-line support: what tamblo-view and tamblo-book do alike around
// their own options, so that both speak and end the same way.
//
//   - The exit statuses: kExitDone 0, kExitFailed 1 (a file could not be
//     read or written, or the run could not be finished), kExitUsage 2 (the
//     command line is wrong).
//   - A wrong command line is a ProgramError of kind kUsage
//     (common/program_error.h), reported by cli/failure_report.h.
//   - Whole numbers in a range, as options take them: decimal digits (with a
//     minus sign where the type has one) and nothing else: no spaces, no
//     "+", nothing past the type's range.
//   - The option scan: getopt_long over the whole command line from its
//     start (also when called again in one process), the operands in their
//     order after it, and the programs' messages for an option that lacks
//     its value ("option '--pdf' needs a value") and one that is not known
//     ("unrecognised option '--frobnicate'"); getopt's own are never shown.
//     Every program has -h, --help and -V, --version: the scan knows them.
//   - --help and --version: the usage text, and "PROGRAM (tamblo) VERSION"
//     with the project's version.
//   - Output names that say what they hold: a name may end in its format's
//     extension, in any case, or in none, but not in one that names another
//     format (a PDF written as "maze.png" opens as a broken picture).
//
//   - Messages shown as text: every byte that a terminal would take for a
//     command rather than a character (a control character, C0 or C1,
//     DEL, a byte that is not UTF-8) is shown as \xNN, so that no argument
//     echoed in a message can move the cursor or clear the screen.
//
// Nothing here exits or touches the standard streams: every text goes to
// the stream the caller gives, every end is a return value or a
// ProgramError.
#pragma once

#include <getopt.h>

#include <charconv>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tamblo {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// A program as its command line shows it.
struct CommandLineProgram {
  std::string_view name;           // "tamblo-view"
  std::string_view usage;          // the whole text of --help
  std::string_view out_of_memory;  // what it says when memory runs out
};

// A whole number from `low` to `high`, or nothing.
template <typename Number>
std::optional<Number> ParseWholeNumber(std::string_view text, Number low, Number high) {
  Number number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number < low || number > high) {
    return std::nullopt;
  }
  return number;
}

// One character of UTF-8 text: its code point and the bytes it takes.
struct Utf8Character {
  char32_t code = 0;
  std::size_t length = 0;
};

// The UTF-8 character `text` begins with, or nothing where none does (a
// stray continuation byte, an overlong or cut sequence, a surrogate or a
// code point past U+10FFFF). REQUIRES: `text` is not empty.
std::optional<Utf8Character> Utf8CharacterAt(std::string_view text);

// Whether `code` is a control character, C0 (with DEL) or C1.
constexpr bool IsControlCharacter(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// Writes `message` to `out` with every byte that is not a printable
// character of UTF-8 text shown as \xNN; it takes no memory of its own, so
// it may word a lack of memory too.
void WriteAsText(std::ostream& out, std::string_view message);

// Called with each option as getopt_long gives it (its short letter or its
// code) and its value, nullptr for an option without one.
using OptionTaker = std::function<void(int option, const char* value)>;

// What the scan leaves: the operands in their order, and whether help or
// the version was asked for.
struct ScannedLine {
  std::vector<std::string> operands;
  bool help = false;
  bool version = false;
};

// The option code `take` is handed an operand with, when the operands are
// taken in their place among the options.
inline constexpr int kOperand = 1;

// Scans `arguments` (as main receives them, program name first; getopt_long
// reorders them, so they must be writable) for the options of
// `short_options` (getopt's letters, without the leading ':') and
// `long_options` (without the closing zero entry), handing each to `take`,
// and for --help and --version. With `operands_in_order`, each operand is
// handed to `take` too, as kOperand, where it stands among the options
// (those after "--" last), for options that apply to the operands after
// them. A missing value or an unknown option throws a usage error
// (ProgramError::Usage); whatever `take` throws goes on up.
ScannedLine ScanOptions(std::span<char*> arguments, std::string_view short_options,
                        std::span<const option> long_options, const OptionTaker& take,
                        bool operands_in_order = false);

// `text` in lower case, for words that any case may spell (ASCII letters
// alone: no locale is asked).
std::string Lower(std::string_view text);

// Throws a usage error (ProgramError::Usage) when `path`, the value of `option`, ends in the
// extension of another format than `format` ("PNG", "PDF", "PCL"), saying to
// end it in `own_extension` (".png") or in none. Extensions no format here
// claims (".lst", ".out") pass: the name is the user's to choose.
void RefuseMisnamedOutput(std::string_view option, std::string_view path, std::string_view format,
                          std::string_view own_extension);

// Writes what --help (the usage text) or else --version asks for to `out`,
// and says whether either was asked: the run then ends with kExitDone.
bool AnswerHelpOrVersion(const CommandLineProgram& program, bool help, bool version,
                         std::ostream& out);

}  // namespace tamblo
