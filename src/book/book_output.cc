#include "book/book_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

#include "book/set_stop.h"
#include "common/file_claim.h"
#include "common/program_error.h"
#include "common/run_error.h"
#include "image/ccitt_fax.h"
#include "pcl/pcl_writer.h"
#include "sheet/set_layout.h"

namespace tamblo {
namespace {

constexpr int kMaxPngWidth = 9;

// How far the pages of an earlier PNG set are looked for: past the most
// pages a set can have (a puzzle, an answer and a plan of 100000 seeds).
constexpr std::size_t kMostPngPagesLooked = 400000;

// The system's reason for a refusal that the turn lock reports by the
// program's own numbers.
std::string RefusalReason(const RunError& refusal) {
  switch (refusal.number()) {
    case error::PathNotFound:
      return std::strerror(ENOENT);
    case error::TooManyOpenFiles:
      return std::strerror(EMFILE);
    case error::AccessDenied:
      return std::strerror(EACCES);
    default:
      return std::strerror(refusal.number());
  }
}

[[noreturn]] void FailToWrite(const ImageFile& file) {
  file.Fail(std::string("cannot write: ") + std::strerror(errno));
}

void WriteBytes(ImageFile& file, const std::uint8_t* bytes, std::size_t count) {
  if (std::fwrite(bytes, 1, count, file.stream()) != count) FailToWrite(file);
}

ImageTarget TargetOf(const std::string& name) {
  return name == "-" ? StandardOutputTarget() : FindImageTarget(name);
}

[[noreturn]] void RefuseOneFile(const std::string& one, const std::string& other) {
  throw ProgramError::Usage(one + " and " + other +
                            " name one file: give each output a name of its own");
}

// Keys that tell targets apart as AreOneFile does, for the many PNGs.
std::string FileKey(const FileIdentity& file) {
  return std::to_string(file.device) + ":" + std::to_string(file.inode);
}

std::string PlaceKey(const ImageTarget& target) {
  return FileKey(target.directory) + "/" + target.entry;
}

}  // namespace

std::optional<PngPattern> PngPattern::Parse(std::string_view pattern) {
  PngPattern parsed;
  parsed.text_ = pattern;
  bool converted = false;
  std::string* text = &parsed.before_;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    if (pattern[k] != '%') {
      *text += pattern[k];
      continue;
    }
    ++k;
    if (k < pattern.size() && pattern[k] == '%') {
      *text += '%';
      continue;
    }
    if (converted) return std::nullopt;
    if (k < pattern.size() && pattern[k] == '0') {
      parsed.zero_padded_ = true;
      ++k;
    }
    while (k < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[k])) != 0) {
      parsed.width_ = parsed.width_ * 10 + (pattern[k] - '0');
      if (parsed.width_ > kMaxPngWidth) return std::nullopt;
      ++k;
    }
    if (k >= pattern.size() || pattern[k] != 'd') return std::nullopt;
    converted = true;
    text = &parsed.after_;
  }
  if (!converted) return std::nullopt;
  return parsed;
}

std::string PngPattern::NameOf(int number) const {
  std::string digits = std::to_string(number);
  if (digits.size() < static_cast<std::size_t>(width_)) {
    digits.insert(0, static_cast<std::size_t>(width_) - digits.size(), zero_padded_ ? '0' : ' ');
  }
  return before_ + digits + after_;
}

SetOutputs::SetOutputs(OutputNames names, std::optional<SeedFileShown> seed_file)
    : names_(std::move(names)), seed_file_(std::move(seed_file)) {
  if (names_.pcl) {
    pcl_found_ = Named{TargetOf(*names_.pcl), "--pcl=" + *names_.pcl};
    Refuse(*pcl_found_, {});
  }
  if (names_.pdf) {
    pdf_found_ = Named{TargetOf(*names_.pdf), "--pdf=" + *names_.pdf};
    Refuse(*pdf_found_, {pcl_found_ ? &*pcl_found_ : nullptr});
  }
}

SetOutputs::~SetOutputs() = default;

void SetOutputs::Refuse(const Named& output, const std::vector<const Named*>& others) const {
  for (const Named* other : others) {
    if (other != nullptr && AreOneFile(output.target, other->target)) {
      RefuseOneFile(other->option, output.option);
    }
  }
  if (seed_file_ && IsTheFile(output.target, seed_file_->file)) {
    throw ProgramError::Usage(output.option + " names the seed file being read (" +
                              seed_file_->option + "): give the output another name");
  }
}

void SetOutputs::Claim(std::size_t pages, const PdfLook& pdf, const TurnWaitNotice& waiting) {
  std::vector<ImageTarget> pngs = names_.png ? FindPngs(pages) : std::vector<ImageTarget>{};
  TakeTurns({pcl_found_ ? &pcl_found_->target : nullptr, pdf_found_ ? &pdf_found_->target : nullptr,
             pngs.empty() ? nullptr : &pngs.front()},
            waiting);
  pngs_.reserve(pngs.size());
  for (ImageTarget& target : pngs) {
    ThrowIfStopped();
    pngs_.push_back(std::make_unique<ImageFile>(std::move(target)));
    pngs_.back()->Park();
  }
  if (pcl_found_) pcl_ = std::make_unique<ImageFile>(pcl_found_->target);
  if (pdf_found_) {
    pdf_file_ = std::make_unique<ImageFile>(pdf_found_->target);
    pdf_ = std::make_unique<PdfDocument>(*pdf_file_, pdf.title, pdf.paper, pdf.creator);
    if (pdf.bleed) pdf_->SetBleed(*pdf.bleed);
  }
}

std::vector<ImageTarget> SetOutputs::FindPngs(std::size_t pages) const {
  // Every name is found and told apart from the others before any is made.
  std::vector<ImageTarget> targets;
  targets.reserve(pages);
  std::unordered_map<std::string, std::size_t> by_place;
  std::unordered_map<std::string, std::size_t> by_file;
  const auto option = [&](std::size_t index) {
    return "--png=" + names_.png->text() + " (page " + std::to_string(index + 1) + ")";
  };
  for (std::size_t index = 0; index < pages; ++index) {
    ThrowIfStopped();
    Named page{FindImageTarget(names_.png->NameOf(static_cast<int>(index + 1))), option(index)};
    Refuse(page, {pcl_found_ ? &*pcl_found_ : nullptr, pdf_found_ ? &*pdf_found_ : nullptr});
    if (page.target.way == ImageTarget::Way::kReplaced) {
      const auto [at, fresh] = by_place.try_emplace(PlaceKey(page.target), index);
      if (!fresh) RefuseOneFile(option(at->second), page.option);
    }
    if (page.target.file) {
      const auto [at, fresh] = by_file.try_emplace(FileKey(*page.target.file), index);
      if (!fresh) RefuseOneFile(option(at->second), page.option);
    }
    targets.push_back(std::move(page.target));
  }
  return targets;
}

void SetOutputs::TakeTurns(const std::vector<const ImageTarget*>& outputs,
                           const TurnWaitNotice& waiting) {
  // One lock a directory, taken in the order of the directories' identities.
  std::map<std::pair<dev_t, ino_t>, const ImageTarget*> directories;
  for (const ImageTarget* output : outputs) {
    if (output == nullptr || output->way != ImageTarget::Way::kReplaced) continue;
    directories.try_emplace({output->directory.device, output->directory.inode}, output);
  }
  for (const auto& held : directories) {
    const ImageTarget* output = held.second;
    const std::string directory = DirectoryOf(output->path);
    const std::string name = ".tamblo-book." + std::to_string(::geteuid()) + ".lock";
    const std::string lock = directory == "." ? name : directory + "/" + name;
    try {
      turns_.push_back(std::make_unique<TurnLock>(
          lock, Unit::Directory,
          [&] {
            ThrowIfStopped();
            if (waiting) waiting(output->name);
          },
          ThrowIfStopped));
    } catch (const RunError& refusal) {
      throw ProgramError::Writing(lock, "cannot lock: " + RefusalReason(refusal));
    }
  }
}

void SetOutputs::Finish(std::size_t index, DrawnPage& page) {
  if (!pngs_.empty()) {
    ImageFile& png = *pngs_[index];
    png.Resume();
    if (page.answer_ink && page.answer_colour) {
      WriteColouredPagePng(*page.dots, *page.answer_ink, *page.answer_colour, png);
    } else {
      WritePagePng(*page.dots, png);
    }
  }
  // What the page keeps until its turn is what its outputs still need: the
  // PNG is written, and a picture in group 4 needs its dots no more.
  page.dots.reset();
  page.answer_ink.reset();
  if (!pdf_) return;
  for (PdfPicture& picture : page.pdf.pictures) {
    if (picture.dots == nullptr) continue;  // shown again: the document has it
    picture.ccitt_g4 = CompressCcittG4(*picture.dots);
    if (!picture.ccitt_g4.empty()) picture.dots.reset();
  }
}

void SetOutputs::Take(DrawnPage& page) {
  // A printer or a pipe gets each page as it comes.
  if (pcl_) {
    if (!first_pcl_page_) WriteBytes(*pcl_, PclPageBreak().data(), PclPageBreak().size());
    first_pcl_page_ = false;
    WriteBytes(*pcl_, page.pcl.data(), page.pcl.size());
    if (std::fflush(pcl_->stream()) != 0) FailToWrite(*pcl_);
  }
  if (pdf_) {
    SheetPage sheet{.paper = page.pdf.paper,
                    .images = {},
                    .boxes = std::move(page.pdf.boxes),
                    .lines = {},
                    .texts = std::move(page.pdf.texts)};
    for (PdfPicture& picture : page.pdf.pictures) {
      sheet.images.push_back({.dots = picture.dots.get(),
                              .left = picture.left,
                              .top = picture.top,
                              .ccitt_g4 = std::move(picture.ccitt_g4),
                              .width = picture.size.width,
                              .height = picture.size.height,
                              .name = std::move(picture.name),
                              .same_as = std::move(picture.same_as),
                              .white = picture.white,
                              .colour = picture.colour});
    }
    pdf_->AddSheet(sheet, page.title);
    if (std::fflush(pdf_file_->stream()) != 0) FailToWrite(*pdf_file_);
  }
}

void SetOutputs::Commit() {
  if (pcl_) pcl_->Close();
  if (pdf_) pdf_->Finish();
  const StopSignalsHeldOff held_off;
  ThrowIfStopped();
  if (pcl_) pcl_->Commit();
  if (pdf_file_) pdf_file_->Commit();
  for (const std::unique_ptr<ImageFile>& png : pngs_) png->Commit();
  // Every output is under its name: the next set may take its turn.
  for (const std::unique_ptr<TurnLock>& turn : turns_) {
    try {
      turn->Release();
    } catch (const RunError& refusal) {
      throw ProgramError::Writing(turn->path(), "cannot erase: " + RefusalReason(refusal));
    }
  }
}

std::vector<std::string> EarlierPngPages(const PngPattern& pattern, std::size_t pages) {
  std::vector<std::string> left;
  for (std::size_t number = pages + 1; number <= kMostPngPagesLooked; ++number) {
    const std::string name = pattern.NameOf(static_cast<int>(number));
    struct stat status;
    if (::lstat(name.c_str(), &status) != 0) break;
    left.push_back(name);
  }
  return left;
}

}  // namespace tamblo
