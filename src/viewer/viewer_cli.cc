#include "viewer/viewer_cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/failure_report.h"
#include "common/program_error.h"
#include "image/page_image.h"
#include "raster/page_bitmap.h"
#include "viewer/pcl_reader.h"

namespace tamblo {
namespace {

constexpr const char* kDefaultInput = "TAMBLO.LST";

constexpr std::string_view kUsage =
    "Usage: tamblo-view [OPTION]... [FILE]\n"
    "Rebuild the pages that tamblo printed into the PCL file FILE (TAMBLO.LST when\n"
    "not given, standard input when -) and write them as pictures to look at or to\n"
    "print on any printer.\n"
    "\n"
    "  -p, --png=OUT        write a page as a 1-bit PNG at 300 dpi\n"
    "  -s, --preview=OUT    write a page as a smaller greyscale PNG for the screen\n"
    "  -w, --width=PIXELS   width of the preview, 1 to 3296 (default 1100)\n"
    "  -n, --page=N         the page that --png and --preview show (default 1)\n"
    "  -d, --pdf=OUT        write every page into one landscape letter PDF\n"
    "  -i, --info           report on the file and each of its pages: rows, dots,\n"
    "                       picture, and whether tamblo could have written it (the\n"
    "                       default when nothing is to be written)\n"
    "      --strict         fail when the file holds content that is not drawn\n"
    "  -h, --help           display this help and exit\n"
    "  -V, --version        output version information and exit\n"
    "\n"
    "A page ends at a form feed, a printer reset or the end of a job. Content that\n"
    "is not drawn (text, HP-GL/2 vector graphics, fonts, other commands) is named\n"
    "on standard error, once for each kind. A file sent to a printer as a job is\n"
    "read past its job header; a PDF, PostScript, PCL XL or PNG file is named as\n"
    "such. An output is never the file being read, its name may not end in\n"
    "another format's extension (a PNG named .jpg), and it appears under its name\n"
    "only once it is complete.\n"
    "\n"
    "Exit status: 0 if all went well, 1 if a file could not be read or written\n"
    "(with --strict, also if content was not drawn), 2 if the command line is\n"
    "wrong.\n";

constexpr CommandLineProgram kProgram{"tamblo-view", kUsage, "not enough memory for a page"};

constexpr int kStrictOption = 0x100;

struct Options {
  std::string input = kDefaultInput;
  std::optional<std::string> png;
  std::optional<std::string> preview;
  std::optional<std::string> pdf;
  std::int32_t width = kDefaultPreviewWidth;
  bool width_given = false;
  int page = 1;
  bool page_given = false;
  bool info = false;
  bool strict = false;
  bool help = false;
  bool version = false;
};

[[noreturn]] void FailUsage(std::string message) { throw ProgramError::Usage(std::move(message)); }

std::int32_t ParseWidth(std::string_view text) {
  const std::optional<std::int32_t> width =
      ParseWholeNumber(text, kMinPreviewWidth, kMaxPreviewWidth);
  if (!width) {
    FailUsage("invalid preview width '" + std::string(text) +
              "': give a whole number of pixels from 1 to 3296");
  }
  return *width;
}

// An output's name may end in its format's extension or in none.
void CheckOutputName(std::string_view option, const std::optional<std::string>& path,
                     std::string_view format, std::string_view own_extension) {
  if (path) RefuseMisnamedOutput(option, *path, format, own_extension);
}

int ParsePage(std::string_view text) {
  const std::optional<int> page = ParseWholeNumber(text, 1, std::numeric_limits<int>::max());
  if (!page) FailUsage("invalid page number '" + std::string(text) + "': pages count from 1");
  return *page;
}

Options ParseOptions(std::span<char*> arguments) {
  static const option kLongOptions[] = {
      {"png", required_argument, nullptr, 'p'},        {"preview", required_argument, nullptr, 's'},
      {"width", required_argument, nullptr, 'w'},      {"page", required_argument, nullptr, 'n'},
      {"pdf", required_argument, nullptr, 'd'},        {"info", no_argument, nullptr, 'i'},
      {"strict", no_argument, nullptr, kStrictOption},
  };
  Options options;
  const ScannedLine line =
      ScanOptions(arguments, "p:s:w:n:d:i", kLongOptions, [&](int option, const char* value) {
        switch (option) {
          case 'p':
            options.png = value;
            break;
          case 's':
            options.preview = value;
            break;
          case 'd':
            options.pdf = value;
            break;
          case 'w':
            options.width = ParseWidth(value);
            options.width_given = true;
            break;
          case 'n':
            options.page = ParsePage(value);
            options.page_given = true;
            break;
          case 'i':
            options.info = true;
            break;
          case kStrictOption:
            options.strict = true;
            break;
        }
      });
  options.help = line.help;
  options.version = line.version;
  if (!line.operands.empty()) options.input = line.operands[0];
  if (line.operands.size() > 1) FailUsage("extra operand '" + line.operands[1] + "'");
  if (options.width_given && !options.preview) {
    FailUsage("--width sets the size of the preview: give --preview=OUT too");
  }
  if (options.page_given && !options.png && !options.preview) {
    FailUsage("--page picks the page for --png and --preview: give one of them too");
  }
  CheckOutputName("--png", options.png, "PNG", ".png");
  CheckOutputName("--preview", options.preview, "PNG", ".png");
  CheckOutputName("--pdf", options.pdf, "PDF", ".pdf");
  if (!options.png && !options.preview && !options.pdf) options.info = true;
  return options;
}

// The name a failure message gives the input.
std::string InputName(const Options& options) {
  return options.input == "-" ? "standard input" : options.input;
}

// The file being read, open from the start of the run to its end.
class InputFile {
 public:
  explicit InputFile(const Options& options) : name_(InputName(options)) {
    if (options.input != "-") {
      descriptor_ = ::open(options.input.c_str(), O_RDONLY | O_CLOEXEC);
      if (descriptor_ < 0) Fail("cannot open", errno);
      owned_ = true;
    }
    if (::fstat(descriptor_, &status_) != 0) Fail("cannot read", errno);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() {
    if (owned_) ::close(descriptor_);
  }

  int descriptor() const noexcept { return descriptor_; }
  const std::string& name() const noexcept { return name_; }

  // Whether `path` names this very file, through whatever links.
  bool IsFileAt(const std::string& path) const {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && status.st_dev == status_.st_dev &&
           status.st_ino == status_.st_ino;
  }

 private:
  [[noreturn]] void Fail(const char* what, int error) const {
    throw ProgramError::Reading(name_, std::string(what) + ": " + std::strerror(error));
  }

  std::string name_;
  int descriptor_ = STDIN_FILENO;
  bool owned_ = false;
  struct stat status_ {};
};

// Reads a file through the operating system a buffer at a time, so a file
// of any size costs no more memory than a page.
class FileSource : public ByteSource {
 public:
  explicit FileSource(const InputFile& input) : ByteSource(input.name()), input_(input) {}

  std::size_t Read(std::span<std::uint8_t> buffer, std::uint64_t offset) override {
    for (;;) {
      const ssize_t got = ::read(input_.descriptor(), buffer.data(), buffer.size());
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) {
        throw ProgramError::Reading(name(), offset,
                                    std::string("cannot read: ") + std::strerror(errno));
      }
    }
  }

 private:
  const InputFile& input_;
};

// Every output, created before the first byte is read, so that a name that
// cannot be written ends the run before anything else is written.
struct Outputs {
  std::optional<ImageFile> png;
  std::optional<ImageFile> preview;
  std::optional<PdfDocument> pdf;
  bool page_shown = false;  // the page for the PNG and the preview came by

  Outputs(const Options& options, const InputFile& input) {
    for (const std::optional<std::string>& path : {options.png, options.preview, options.pdf}) {
      if (path && input.IsFileAt(*path)) {
        throw ProgramError::Writing(*path, "is the file being read: give the picture another name");
      }
    }
    if (options.png) png.emplace(*options.png);
    if (options.preview) preview.emplace(*options.preview);
    if (options.pdf) {
      const std::string title = options.input == "-"
                                    ? std::string(kDefaultInput)
                                    : std::filesystem::path(options.input).filename().string();
      pdf.emplace(*options.pdf, title, SheetPoints(kProgramSheet), std::string(kProgram.name));
    }
  }

  void Add(const Options& options, const PclPage& page) {
    if (page.number == options.page) {
      if (png) WritePagePng(page.bitmap, *png);
      if (preview) WritePreviewPng(MakePreview(page.bitmap, options.width), *preview);
      page_shown = true;
    }
    if (pdf) pdf->AddPage(page.bitmap, "Page " + std::to_string(page.number));
  }

  // "page.png", "page.png and small.png".
  std::string PageOutputNames() const {
    if (png && preview) return png->path() + " and " + preview->path();
    return png ? png->path() : preview ? preview->path() : std::string();
  }

  void Commit() {
    if (png) png->Commit();
    if (preview) preview->Commit();
    if (pdf) pdf->Finish();
  }
};

std::string FormOf(const TambloForm& form) {
  switch (form.verdict) {
    case TambloForm::Verdict::kYes:
      return "yes";
    case TambloForm::Verdict::kIncomplete:
      return "incomplete, " + form.detail;
    case TambloForm::Verdict::kOtherPicture:
      return "in tamblo's form, but not its picture: " + form.detail;
    case TambloForm::Verdict::kNo:
      break;
  }
  return "no, " + form.detail;
}

void WritePageInfo(const PclPage& page, std::ostream& out) {
  // The label in the column of the others, "page 1:        ".
  std::string label = "page " + std::to_string(page.number) + ":";
  label.resize(std::max<std::size_t>(label.size() + 1, 15), ' ');
  out << "\n"
      << label << page.end_byte - page.first_byte << " bytes from byte " << page.first_byte << "\n"
      << "tamblo stream: " << FormOf(page.form) << "\n"
      << "raster rows:   " << page.raster_rows << "\n"
      << "black dots:    " << page.black_dots << "\n"
      << "picture:       ";
  if (const std::optional<DotBox>& box = page.picture) {
    out << "columns " << box->left << " to " << box->right << ", rows " << box->top << " to "
        << box->bottom << " (" << box->right - box->left + 1 << " x " << box->bottom - box->top + 1
        << " dots)\n";
  } else {
    out << "none, the page is blank\n";
  }
}

// The pages' part of the report. It follows the file's size and page count,
// so it goes out only once the whole file is read; beyond kHeldReportBytes
// it is kept in an anonymous temporary file rather than in memory, which
// would otherwise grow with the page count (a megabyte of empty pages has a
// report of 130 MB).
class PagesReport {
 public:
  static constexpr std::size_t kHeldReportBytes = 1 << 20;

  PagesReport() = default;
  PagesReport(const PagesReport&) = delete;
  PagesReport& operator=(const PagesReport&) = delete;
  ~PagesReport() {
    if (spill_ != nullptr) std::fclose(spill_);
  }

  void Add(const PclPage& page) {
    std::ostringstream block;
    WritePageInfo(page, block);
    held_ += block.str();
    if (held_.size() >= kHeldReportBytes) Spill();
  }

  void WriteTo(std::ostream& out) {
    if (spill_ != nullptr) {
      Spill();
      if (std::fflush(spill_) != 0 || std::fseek(spill_, 0, SEEK_SET) != 0) Fail("cannot read");
      std::vector<char> chunk(kScanBufferBytes);
      for (std::size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), spill_)) > 0;) {
        out.write(chunk.data(), static_cast<std::streamsize>(got));
      }
      if (std::ferror(spill_) != 0) Fail("cannot read");
    }
    out << held_;
  }

 private:
  void Spill() {
    if (spill_ == nullptr && (spill_ = std::tmpfile()) == nullptr) Fail("cannot create");
    if (std::fwrite(held_.data(), 1, held_.size(), spill_) != held_.size()) Fail("cannot write");
    held_.clear();
  }

  [[noreturn]] static void Fail(const char* what) {
    throw ProgramError::Writing("the report's temporary file",
                                std::string(what) + ": " + std::strerror(errno));
  }

  std::string held_;
  std::FILE* spill_ = nullptr;
};

// Reads every page and hands each to the outputs and the report, names what
// was not drawn, and puts the outputs in place; says whether content went
// undrawn.
bool View(const Options& options, std::ostream& out, std::ostream& err) {
  const InputFile input(options);
  Outputs outputs(options, input);
  FileSource source(input);
  PclPageReader reader(source);
  PagesReport pages_report;
  int pages = 0;
  for (const PclPage* page; (page = reader.NextPage()) != nullptr;) {
    pages = page->number;
    outputs.Add(options, *page);
    if (options.info) pages_report.Add(*page);
  }
  if ((outputs.png || outputs.preview) && !outputs.page_shown) {
    throw ProgramError::Reading(input.name(), "there is no page " + std::to_string(options.page) +
                                                  ": the file holds " + std::to_string(pages) +
                                                  (pages == 1 ? " page" : " pages"));
  }
  for (const UndrawnContent& content : reader.undrawn()) {
    err << kProgram.name << ": " << input.name() << ": " << AtByte(content.offset)
        << content.description << "\n";
  }
  outputs.Commit();
  if (pages > 1 && !options.page_given && (outputs.png || outputs.preview)) {
    err << kProgram.name << ": " << input.name() << ": page 1 of " << pages << " written to "
        << outputs.PageOutputNames() << "; --page=N picks another\n";
  }
  if (options.info) {
    out << "file:          " << input.name() << "\n"
        << "size:          " << reader.offset() << " bytes\n"
        << "pages:         " << pages << (pages == 1 ? ", " : ", each ")
        << "3296 x 2550 dots at 300 dpi, landscape (10.99 x 8.50 in)\n";
    pages_report.WriteTo(out);
  }
  return !reader.undrawn().empty();
}

}  // namespace

int RunViewer(std::span<char*> arguments, std::ostream& out, std::ostream& err) {
  try {
    const Options options = ParseOptions(arguments);
    if (AnswerHelpOrVersion(kProgram, options.help, options.version, out)) return kExitDone;
    const bool undrawn = View(options, out, err);
    return undrawn && options.strict ? kExitFailed : kExitDone;
  } catch (...) {
    return ReportFailure(kProgram, std::current_exception(), err);
  }
}

}  // namespace tamblo
