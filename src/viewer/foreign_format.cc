#include "viewer/foreign_format.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tamblo {
namespace {

struct Signature {
  std::string_view opening;
  std::string_view format;
};

using namespace std::string_view_literals;

// PCL XL's stream header begins with its binding: ' for ASCII, ( and ) for
// binary big- and little-endian.
constexpr std::array<Signature, 8> kSignatures = {{
    {"%PDF-"sv, "PDF"sv},
    {"%!"sv, "PostScript"sv},
    {"\x04%!"sv, "PostScript"sv},
    {"\xC5\xD0\xD3\xC6"sv, "PostScript"sv},
    {"' HP-PCL XL;"sv, "PCL XL"sv},
    {"( HP-PCL XL;"sv, "PCL XL"sv},
    {") HP-PCL XL;"sv, "PCL XL"sv},
    {"\x89PNG\r\n\x1A\n"sv, "PNG"sv},
}};

struct Language {
  std::string_view name;
  std::string_view format;
};

constexpr std::array<Language, 3> kLanguages = {{
    {"POSTSCRIPT"sv, "PostScript"sv},
    {"PCLXL"sv, "PCL XL"sv},
    {"PDF"sv, "PDF"sv},
}};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// Takes `word`, in any case, off the front of `text`.
bool TakeWord(std::string_view& text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (std::toupper(static_cast<unsigned char>(text[k])) != word[k]) return false;
  }
  text.remove_prefix(word.size());
  return true;
}

}  // namespace

std::optional<std::string_view> ForeignFormatOf(std::span<const std::uint8_t> head) {
  for (const Signature& signature : kSignatures) {
    if (head.size() < signature.opening.size()) continue;
    if (std::equal(
            signature.opening.begin(), signature.opening.end(), head.begin(),
            [](char want, std::uint8_t got) { return static_cast<std::uint8_t>(want) == got; })) {
      return signature.format;
    }
  }
  return std::nullopt;
}

std::optional<std::string> LanguageEntered(std::string_view job_line) {
  std::string_view rest = job_line;
  if (!rest.starts_with("@PJL")) return std::nullopt;
  rest.remove_prefix(4);
  const std::size_t before = rest.size();
  rest = SkipBlanks(rest);
  if (rest.size() == before || !TakeWord(rest, "ENTER")) return std::nullopt;
  const std::size_t after_enter = rest.size();
  rest = SkipBlanks(rest);
  if (rest.size() == after_enter || !TakeWord(rest, "LANGUAGE")) return std::nullopt;
  rest = SkipBlanks(rest);
  if (!TakeWord(rest, "=")) return std::nullopt;
  rest = SkipBlanks(rest);
  std::string language;
  for (const char c : rest) {
    if (c <= ' ' || c > '~') break;
    language += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (language.empty()) return std::nullopt;
  return language;
}

std::string FormatOfLanguage(std::string_view language) {
  const auto known = std::find_if(kLanguages.begin(), kLanguages.end(),
                                  [language](const Language& l) { return l.name == language; });
  return std::string(known == kLanguages.end() ? language : known->format);
}

}  // namespace tamblo
