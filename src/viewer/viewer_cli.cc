#include "viewer/viewer_cli.h"

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "viewer/page_bitmap.h"
#include "viewer/page_image.h"
#include "viewer/pcl_reader.h"
#include "viewer/viewer_error.h"

#ifndef TAMBLO_VERSION
#define TAMBLO_VERSION "unknown"
#endif

namespace tamblo {
namespace {

constexpr std::string_view kProgram = "tamblo-view";
constexpr const char* kDefaultInput = "TAMBLO.LST";

constexpr std::string_view kUsage =
    "Usage: tamblo-view [OPTION]... [FILE]\n"
    "Rebuild the page that tamblo printed into the PCL file FILE (TAMBLO.LST when\n"
    "not given, standard input when -) and write it as pictures to look at or to\n"
    "print on any printer.\n"
    "\n"
    "  -p, --png=OUT        write the whole page as a 1-bit PNG at 300 dpi\n"
    "  -s, --preview=OUT    write a smaller greyscale PNG for the screen\n"
    "  -w, --width=PIXELS   width of the preview, 1 to 3296 (default 1100)\n"
    "  -d, --pdf=OUT        write the page as a one-page landscape letter PDF\n"
    "  -i, --info           report on the file: rows, dots, picture, size and\n"
    "                       whether tamblo could have written it (the default\n"
    "                       when nothing is to be written)\n"
    "  -h, --help           display this help and exit\n"
    "  -V, --version        output version information and exit\n"
    "\n"
    "Exit status: 0 if all went well, 1 if a file could not be read or written,\n"
    "2 if the command line is wrong.\n";

struct Options {
  std::string input = kDefaultInput;
  std::optional<std::string> png;
  std::optional<std::string> preview;
  std::optional<std::string> pdf;
  std::int32_t width = kDefaultPreviewWidth;
  bool width_given = false;
  bool info = false;
  bool help = false;
  bool version = false;
};

// A wrong command line, with the message to show.
struct UsageError {
  std::string message;
};

std::int32_t ParseWidth(std::string_view text) {
  std::int32_t width = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), width);
  if (error != std::errc() || end != text.data() + text.size() || width < kMinPreviewWidth ||
      width > kMaxPreviewWidth) {
    throw UsageError{"invalid preview width '" + std::string(text) +
                     "': give a whole number of pixels from 1 to 3296"};
  }
  return width;
}

Options ParseOptions(std::span<char*> arguments) {
  static const option kLongOptions[] = {
      {"png", required_argument, nullptr, 'p'},   {"preview", required_argument, nullptr, 's'},
      {"width", required_argument, nullptr, 'w'}, {"pdf", required_argument, nullptr, 'd'},
      {"info", no_argument, nullptr, 'i'},        {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},     {nullptr, 0, nullptr, 0},
  };
  Options options;
  const int count = static_cast<int>(arguments.size());
  char** argv = arguments.data();
  optind = 0;  // a fresh scan, also when called again in one process
  opterr = 0;  // the messages are ours
  for (int option;
       (option = getopt_long(count, argv, ":p:s:w:d:ihV", kLongOptions, nullptr)) != -1;) {
    switch (option) {
      case 'p':
        options.png = optarg;
        break;
      case 's':
        options.preview = optarg;
        break;
      case 'd':
        options.pdf = optarg;
        break;
      case 'w':
        options.width = ParseWidth(optarg);
        options.width_given = true;
        break;
      case 'i':
        options.info = true;
        break;
      case 'h':
        options.help = true;
        break;
      case 'V':
        options.version = true;
        break;
      case ':':
        throw UsageError{"option '" + std::string(argv[optind - 1]) + "' needs a value"};
      default:
        throw UsageError{"unrecognised option '" + std::string(argv[optind - 1]) + "'"};
    }
  }
  if (optind < count) options.input = argv[optind++];
  if (optind < count) throw UsageError{"extra operand '" + std::string(argv[optind]) + "'"};
  if (options.width_given && !options.preview) {
    throw UsageError{"--width sets the size of the preview: give --preview=OUT too"};
  }
  if (!options.png && !options.preview && !options.pdf) options.info = true;
  return options;
}

// Reads a file through the operating system a buffer at a time, so a file
// of any size costs no more memory than the page.
class FileSource : public ByteSource {
 public:
  explicit FileSource(int descriptor) noexcept : descriptor_(descriptor) {}

  std::size_t Read(std::span<std::uint8_t> buffer, std::uint64_t offset) override {
    for (;;) {
      const ssize_t got = ::read(descriptor_, buffer.data(), buffer.size());
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR)
        throw PclError(offset, std::string("cannot read: ") + std::strerror(errno));
    }
  }

 private:
  int descriptor_;
};

// An input file that cannot be opened.
struct OpenError {
  std::string reason;
};

// The name a failure message gives the input.
std::string InputName(const Options& options) {
  return options.input == "-" ? "standard input" : options.input;
}

// Throws OpenError if the file cannot be opened, PclError if it cannot be
// read as a page.
PclReading ReadInput(const Options& options) {
  if (options.input == "-") {
    FileSource source(STDIN_FILENO);
    return ReadPclPage(source);
  }
  const int descriptor = ::open(options.input.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) throw OpenError{std::string("cannot open: ") + std::strerror(errno)};
  FileSource source(descriptor);
  try {
    PclReading reading = ReadPclPage(source);
    ::close(descriptor);
    return reading;
  } catch (...) {
    ::close(descriptor);
    throw;
  }
}

void WriteInfo(const Options& options, const PclReading& reading, std::ostream& out) {
  out << "file:          " << InputName(options) << "\n"
      << "size:          " << reading.stream_bytes << " bytes\n"
      << "tamblo stream: " << (reading.in_tamblo_form ? "yes" : "no, " + reading.form_deviation)
      << "\n"
      << "raster rows:   " << reading.raster_rows << "\n"
      << "black dots:    " << CountBlackDots(reading.page) << "\n"
      << "picture:       ";
  if (const std::optional<DotBox> box = FindPictureBox(reading.page)) {
    out << "columns " << box->left << " to " << box->right << ", rows " << box->top << " to "
        << box->bottom << " (" << box->right - box->left + 1 << " x " << box->bottom - box->top + 1
        << " dots)\n";
  } else {
    out << "none, the page is blank\n";
  }
  out << "page:          3296 x 2550 dots at 300 dpi, landscape (10.99 x 8.50 in)\n";
}

void WriteOutputs(const Options& options, const PclReading& reading) {
  if (options.png) {
    ImageFile output(*options.png);
    WritePagePng(reading.page, output);
    output.Commit();
  }
  if (options.preview) {
    ImageFile output(*options.preview);
    WritePreviewPng(MakePreview(reading.page, options.width), output);
    output.Commit();
  }
  if (options.pdf) {
    const std::string title = options.input == "-"
                                  ? std::string(kDefaultInput)
                                  : std::filesystem::path(options.input).filename().string();
    PdfDocument document(*options.pdf, title);
    document.AddPage(reading.page, "Page 1");
    document.Finish();
  }
}

}  // namespace

int RunViewer(std::span<char*> arguments, std::ostream& out, std::ostream& err) {
  Options options;
  try {
    options = ParseOptions(arguments);
  } catch (const UsageError& usage) {
    err << kProgram << ": " << usage.message << "\n"
        << "Try 'tamblo-view --help' for more information.\n";
    return kExitUsage;
  }
  if (options.help) {
    out << kUsage;
    return kExitDone;
  }
  if (options.version) {
    out << kProgram << " (tamblo) " << TAMBLO_VERSION << "\n";
    return kExitDone;
  }
  try {
    const PclReading reading = ReadInput(options);
    WriteOutputs(options, reading);
    if (options.info) WriteInfo(options, reading, out);
  } catch (const OpenError& error) {
    err << kProgram << ": " << InputName(options) << ": " << error.reason << "\n";
    return kExitFileFailed;
  } catch (const PclError& error) {
    err << kProgram << ": " << InputName(options) << ": " << error.what() << "\n";
    return kExitFileFailed;
  } catch (const ViewerError& error) {
    err << kProgram << ": " << error.what() << "\n";
    return kExitFileFailed;
  } catch (const std::bad_alloc&) {
    err << kProgram << ": " << InputName(options) << ": not enough memory for the page\n";
    return kExitFileFailed;
  }
  return kExitDone;
}

}  // namespace tamblo
