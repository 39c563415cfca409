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
    : SetOutputs(std::move(names), std::nullopt, "", std::move(seed_file)) {}

SetOutputs::SetOutputs(OutputNames names, std::optional<OutputNames> key, std::string key_option,
                       std::optional<SeedFileShown> seed_file)
    : seed_file_(std::move(seed_file)) {
  set_.names = std::move(names);
  Find(set_);
  if (key) {
    key_ = Destination{};
    key_->names = std::move(*key);
    key_->option = std::move(key_option);
    Find(*key_);
  }
}

SetOutputs::~SetOutputs() = default;

std::vector<SetOutputs::Destination*> SetOutputs::Destinations() {
  std::vector<Destination*> all = {&set_};
  if (key_) all.push_back(&*key_);
  return all;
}

std::vector<const SetOutputs::Destination*> SetOutputs::Destinations() const {
  std::vector<const Destination*> all = {&set_};
  if (key_) all.push_back(&*key_);
  return all;
}

void SetOutputs::Find(Destination& destination) {
  const auto option = [&](const char* format, const std::string& name) {
    return destination.option.value_or(std::string(format) + name);
  };
  if (destination.names.pcl) {
    destination.pcl_found =
        Named{TargetOf(*destination.names.pcl), option("--pcl=", *destination.names.pcl)};
    Refuse(*destination.pcl_found);
  }
  if (destination.names.pdf) {
    destination.pdf_found =
        Named{TargetOf(*destination.names.pdf), option("--pdf=", *destination.names.pdf)};
    Refuse(*destination.pdf_found);
  }
}

// Refused when it is the seed file, or one file with an output found
// before it.
void SetOutputs::Refuse(const Named& output) const {
  for (const Destination* destination : Destinations()) {
    for (const std::optional<Named>* other : {&destination->pcl_found, &destination->pdf_found}) {
      if (*other && &**other != &output && AreOneFile(output.target, (*other)->target)) {
        RefuseOneFile((*other)->option, output.option);
      }
    }
  }
  if (seed_file_ && IsTheFile(output.target, seed_file_->file)) {
    throw ProgramError::Usage(output.option + " names the seed file being read (" +
                              seed_file_->option + "): give the output another name");
  }
}

void SetOutputs::Claim(std::size_t pages, const PdfLook& pdf, const TurnWaitNotice& waiting) {
  Claim(std::vector<bool>(pages, false), pdf, pdf, waiting);
}

void SetOutputs::Claim(const std::vector<bool>& in_key, const PdfLook& pdf, const PdfLook& key_pdf,
                       const TurnWaitNotice& waiting) {
  place_.clear();
  for (const bool to_key : in_key) {
    Destination& destination = to_key && key_ ? *key_ : set_;
    place_.emplace_back(&destination != &set_, destination.pages++);
  }
  std::vector<std::vector<ImageTarget>> pngs = FindPngs();
  std::vector<const ImageTarget*> outputs;
  for (std::size_t k = 0; k < pngs.size(); ++k) {
    const Destination& destination = *Destinations()[k];
    outputs.push_back(destination.pcl_found ? &destination.pcl_found->target : nullptr);
    outputs.push_back(destination.pdf_found ? &destination.pdf_found->target : nullptr);
    outputs.push_back(pngs[k].empty() ? nullptr : &pngs[k].front());
  }
  TakeTurns(outputs, waiting);
  Open(set_, pngs.front(), pdf);
  if (key_) Open(*key_, pngs.back(), key_pdf);
}

void SetOutputs::Open(Destination& destination, std::vector<ImageTarget>& pngs,
                      const PdfLook& pdf) {
  destination.pngs.reserve(pngs.size());
  for (ImageTarget& target : pngs) {
    ThrowIfStopped();
    destination.pngs.push_back(std::make_unique<ImageFile>(std::move(target)));
    destination.pngs.back()->Park();
  }
  if (destination.pcl_found) {
    destination.pcl = std::make_unique<ImageFile>(destination.pcl_found->target);
  }
  if (destination.pdf_found) {
    destination.pdf_file = std::make_unique<ImageFile>(destination.pdf_found->target);
    destination.pdf =
        std::make_unique<PdfDocument>(*destination.pdf_file, pdf.title, pdf.paper, pdf.creator);
    if (pdf.bleed) destination.pdf->SetBleed(*pdf.bleed);
  }
}

std::string SetOutputs::PngOption(const Destination& destination, std::size_t index) const {
  return destination.option.value_or("--png=" + destination.names.png->text()) + " (page " +
         std::to_string(index + 1) + ")";
}

std::vector<std::vector<ImageTarget>> SetOutputs::FindPngs() const {
  // Every name of either output is found and told apart from the others
  // before any is made.
  std::unordered_map<std::string, std::string> by_place;
  std::unordered_map<std::string, std::string> by_file;
  std::vector<std::vector<ImageTarget>> found;
  for (const Destination* destination : Destinations()) {
    std::vector<ImageTarget>& targets = found.emplace_back();
    if (!destination->names.png) continue;
    targets.reserve(destination->pages);
    for (std::size_t index = 0; index < destination->pages; ++index) {
      ThrowIfStopped();
      Named page{FindImageTarget(destination->names.png->NameOf(static_cast<int>(index + 1))),
                 PngOption(*destination, index)};
      Refuse(page);
      if (page.target.way == ImageTarget::Way::kReplaced) {
        const auto [at, fresh] = by_place.try_emplace(PlaceKey(page.target), page.option);
        if (!fresh) RefuseOneFile(at->second, page.option);
      }
      if (page.target.file) {
        const auto [at, fresh] = by_file.try_emplace(FileKey(*page.target.file), page.option);
        if (!fresh) RefuseOneFile(at->second, page.option);
      }
      targets.push_back(std::move(page.target));
    }
  }
  return found;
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
  const auto [to_key, at] = place_[index];
  const Destination& destination = to_key ? *key_ : set_;
  if (!destination.pngs.empty()) {
    ImageFile& png = *destination.pngs[at];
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
  if (!destination.pdf) return;
  for (PdfPicture& picture : page.pdf.pictures) {
    if (picture.dots == nullptr) continue;  // shown again: the document has it
    picture.ccitt_g4 = CompressCcittG4(*picture.dots);
    if (!picture.ccitt_g4.empty()) picture.dots.reset();
  }
}

void SetOutputs::Take(std::size_t index, DrawnPage& page) {
  Destination& destination = place_[index].first ? *key_ : set_;
  // A printer or a pipe gets each page as it comes.
  if (destination.pcl) {
    ImageFile& pcl = *destination.pcl;
    if (!destination.first_pcl_page) WriteBytes(pcl, PclPageBreak().data(), PclPageBreak().size());
    destination.first_pcl_page = false;
    WriteBytes(pcl, page.pcl.data(), page.pcl.size());
    if (std::fflush(pcl.stream()) != 0) FailToWrite(pcl);
  }
  if (destination.pdf) {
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
    destination.pdf->AddSheet(sheet, page.title);
    if (std::fflush(destination.pdf_file->stream()) != 0) FailToWrite(*destination.pdf_file);
  }
}

void SetOutputs::Commit() {
  for (Destination* destination : Destinations()) {
    if (destination->pcl) destination->pcl->Close();
    if (destination->pdf) destination->pdf->Finish();
  }
  const StopSignalsHeldOff held_off;
  ThrowIfStopped();
  for (Destination* destination : Destinations()) {
    if (destination->pcl) destination->pcl->Commit();
    if (destination->pdf_file) destination->pdf_file->Commit();
    for (const std::unique_ptr<ImageFile>& png : destination->pngs) png->Commit();
  }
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
