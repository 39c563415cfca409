#include "book/book_output.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace tamblo {
namespace {

// Ends the page before it and starts the next from the printer's defaults.
constexpr std::array<std::uint8_t, 3> kPageBreak = {0x0C, 0x1B, 'E'};

constexpr int kMaxPngWidth = 9;

void WriteBytes(ImageFile& file, const std::uint8_t* bytes, std::size_t count) {
  if (std::fwrite(bytes, 1, count, file.stream()) != count) file.Fail("cannot write");
}

}  // namespace

void PclSetFile::Add(const DrawnPage& page) {
  if (!first_) WriteBytes(file_, kPageBreak.data(), kPageBreak.size());
  first_ = false;
  WriteBytes(file_, page.pcl.data(), page.pcl.size());
}

std::optional<PngPattern> PngPattern::Parse(std::string_view pattern) {
  PngPattern parsed;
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

void WritePagePngFile(const DrawnPage& page, const std::string& path) {
  ImageFile file(path);
  WritePagePng(*page.dots, file);
  file.Commit();
}

}  // namespace tamblo
