/*
 * Turns argument strings into options and operands, and arbitrary bytes into text fit for a
 * terminal. ScanOptions drives getopt_long and passes options to the caller's callback, while
 * requests for help or the version are only recorded; the caller hands these on to
 * AnswerHelpOrVersion. WriteAsText walks a message character by character with Utf8CharacterAt,
 * and RefuseMisnamedOutput looks a lowered extension up in a fixed table. The scan uses getopt's
 * process-wide variables, so two scans must not run at once.
 */
#include "cli/command_line.h"

#include <filesystem>

#include "common/program_error.h"

#ifndef TAMBLO_VERSION
#define TAMBLO_VERSION "unknown"
#endif

namespace tamblo {
namespace {

// Each letter is both the short option and the code of the long one, so -h and --help reach the
// same case of the scan.
constexpr char kHelp = 'h';
constexpr char kVersion = 'V';

// The formats that a file's extension names, for the outputs' names.
struct NamedFormat {
  std::string_view extension;  // in lower case, with its dot
  std::string_view format;
};

// Formats are compared letter for letter with what the caller passes, so the spelling here
// matters: "PCL XL" is not "PCL", and a name in .pxl is refused for "PCL".
constexpr NamedFormat kNamedFormats[] = {
    {".png", "PNG"},        {".pdf", "PDF"},   {".jpg", "JPEG"},   {".jpeg", "JPEG"},
    {".jpe", "JPEG"},       {".jfif", "JPEG"}, {".gif", "GIF"},    {".bmp", "BMP"},
    {".tif", "TIFF"},       {".tiff", "TIFF"}, {".webp", "WebP"},  {".avif", "AVIF"},
    {".heic", "HEIF"},      {".svg", "SVG"},   {".ico", "ICO"},    {".pbm", "PBM"},
    {".pgm", "PGM"},        {".ppm", "PPM"},   {".pnm", "PNM"},    {".ps", "PostScript"},
    {".eps", "PostScript"}, {".pcl", "PCL"},   {".pxl", "PCL XL"},
};

}  // namespace

std::optional<Utf8Character> Utf8CharacterAt(std::string_view text) {
  // Where char is signed, a byte such as 0xC3 would be negative and miss the range tests below.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return Utf8Character{lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  // 0xC0 and 0xC1 could only begin overlong forms of codes below 0x80; leaving them out here
  // spares two-byte sequences the overlong test further down.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return std::nullopt;
  }
  // Must come before the loop, which reads up to `length` bytes.
  if (text.size() < length) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0u) != 0x80u) return std::nullopt;
    // Each continuation byte adds six bits: for C3 A9 the lead leaves 3, and 3 << 6 | 0x29 gives
    // 0xE9.
    code = code << 6 | (byte(k) & 0x3Fu);
  }
  // The lead byte alone does not rule these out: E0 80 80 decodes to 0, and F4 90 80 80 to
  // 0x110000.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return std::nullopt;
  return Utf8Character{code, length};
}

void WriteAsText(std::ostream& out, std::string_view message) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  while (!message.empty()) {
    const std::optional<Utf8Character> character = Utf8CharacterAt(message);
    // Where nothing decodes, one byte is taken, so the loop moves on and a good character right
    // after a stray byte is still shown as itself.
    const std::size_t length = character ? character->length : 1;
    if (character && !IsControlCharacter(character->code)) {
      out << message.substr(0, length);
    } else {
      // A control character can take two bytes, each shown on its own: U+0085 becomes \xC2\x85.
      for (const char c : message.substr(0, length)) {
        const auto value = static_cast<unsigned char>(c);
        out << "\\x" << kHex[value >> 4] << kHex[value & 0xFu];
      }
    }
    message.remove_prefix(length);
  }
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

void RefuseMisnamedOutput(std::string_view option, std::string_view path, std::string_view format,
                          std::string_view own_extension) {
  // Only the last extension counts, so "maze.pdf.png" is judged as .png; a name without one gives
  // an empty string, which matches no entry.
  const std::string extension = Lower(std::filesystem::path(path).extension().string());
  for (const NamedFormat& named : kNamedFormats) {
    if (named.extension == extension && named.format != format) {
      throw ProgramError::Usage("'" + std::string(path) + "': " + extension + " is for " +
                                std::string(named.format) + " files, but " + std::string(option) +
                                " writes " + std::string(format) + ": end the name in " +
                                std::string(own_extension) + ", or give it no extension");
    }
  }
}

ScannedLine ScanOptions(std::span<char*> arguments, std::string_view short_options,
                        std::span<const option> long_options, const OptionTaker& take,
                        bool operands_in_order) {
  // The leading ':' has getopt tell a missing value from an unknown option;
  // a '-' before it has getopt hand on each operand in its place.
  std::string letters = operands_in_order ? "-:" : ":";
  letters.append(short_options);
  letters += kHelp;
  letters += kVersion;
  // getopt_long finds the end of its table by an entry of zeros, so the caller's entries are
  // copied and that entry goes in last.
  std::vector<option> all(long_options.begin(), long_options.end());
  all.push_back({"help", no_argument, nullptr, kHelp});
  all.push_back({"version", no_argument, nullptr, kVersion});
  all.push_back({nullptr, 0, nullptr, 0});
  const int count = static_cast<int>(arguments.size());
  char** argv = arguments.data();
  optind = 0;  // a fresh scan, also when called again in one process
  opterr = 0;  // the messages are ours
  ScannedLine line;
  for (int option;
       (option = getopt_long(count, argv, letters.c_str(), all.data(), nullptr)) != -1;) {
    switch (option) {
      case kHelp:
        line.help = true;
        break;
      case kVersion:
        line.version = true;
        break;
      case ':':
        // A value can be missing only at the end of the line, and getopt has by then stepped past
        // the option, which leaves it just before optind.
        throw ProgramError::Usage("option '" + std::string(argv[optind - 1]) + "' needs a value");
      case '?':
        throw ProgramError::Usage("unrecognised option '" + std::string(argv[optind - 1]) + "'");
      // Comes only with the leading '-', when getopt returns 1 for an operand; an option of the
      // caller's must therefore not use 1 as its code.
      case kOperand:
        line.operands.emplace_back(optarg);
        take(kOperand, optarg);
        break;
      default:
        take(option, optarg);
    }
  }
  // Without the leading '-', getopt has moved all operands behind the options by now; with it,
  // only those after "--" are left.
  for (int k = optind; k < count; ++k) {
    line.operands.emplace_back(argv[k]);
    if (operands_in_order) take(kOperand, argv[k]);
  }
  return line;
}

bool AnswerHelpOrVersion(const CommandLineProgram& program, bool help, bool version,
                         std::ostream& out) {
  if (help) {
    out << program.usage;
  } else if (version) {
    out << program.name << " (tamblo) " << TAMBLO_VERSION << "\n";
  }
  return help || version;
}

}  // namespace tamblo
