// Paper: the sheets a page is printed on, and their size in the units each
// output needs, in one place.
//
// Two papers, letter (8.5 x 11 in) and A4 (210 x 297 mm), each in landscape
// (its long side across) or portrait. A sheet's size is given
//   - in dots at 300 dpi, the page's own unit: the whole dots that fit on it
//     (letter 2550 x 3300; A4 2480 x 3507, the part of a dot left over at
//     the far edges being too small to hold one);
//   - in PDF points of 1/72 inch, exactly (A4 841.89 x 595.28 rounded).
// Everything that places ink on a sheet counts in its dots from the sheet's
// top left corner, across then down.
//
// Each paper has one name, as command lines and the browser page spell it:
// "letter", "a4".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace tamblo {

enum class Paper : std::uint8_t { kLetter, kA4 };
enum class Orientation : std::uint8_t { kLandscape, kPortrait };

// Every paper by its name, letter (the default) first.
inline constexpr std::array<std::pair<std::string_view, Paper>, 2> kPaperNames = {{
    {"letter", Paper::kLetter},
    {"a4", Paper::kA4},
}};

constexpr std::string_view NameOf(Paper paper) {
  for (const auto& [name, named] : kPaperNames) {
    if (named == paper) return name;
  }
  return {};
}

// The paper of that name, exactly as kPaperNames spells it, or nothing.
constexpr std::optional<Paper> PaperNamed(std::string_view name) {
  for (const auto& [known, paper] : kPaperNames) {
    if (known == name) return paper;
  }
  return std::nullopt;
}

struct Sheet {
  Paper paper = Paper::kLetter;
  Orientation orientation = Orientation::kLandscape;
  friend bool operator==(const Sheet&, const Sheet&) = default;
};

// The sheet tamblo's page is made for: letter in landscape, 11 x 8.5 in.
// The page's dots keep their size on any sheet (300 dpi), from the sheet's
// top left corner, as the PCL page places them.
inline constexpr Sheet kProgramSheet = {Paper::kLetter, Orientation::kLandscape};

inline constexpr std::int32_t kSheetDotsPerInch = 300;

// A size in dots, across then down.
struct DotSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const DotSize&, const DotSize&) = default;
};

// A size in PDF points, across then down.
struct PointSize {
  double width = 0.0;
  double height = 0.0;
};

// The paper's short and long side in dots, and in points.
constexpr DotSize PortraitDots(Paper paper) {
  // 210 mm and 297 mm at 300 dpi are 2480.3 and 3507.9 dots.
  return paper == Paper::kA4 ? DotSize{2480, 3507} : DotSize{2550, 3300};
}
constexpr PointSize PortraitPoints(Paper paper) {
  constexpr double kPointsPerMillimetre = 72.0 / 25.4;
  return paper == Paper::kA4 ? PointSize{210.0 * kPointsPerMillimetre, 297.0 * kPointsPerMillimetre}
                             : PointSize{612.0, 792.0};
}

constexpr DotSize SheetDots(const Sheet& sheet) {
  const DotSize portrait = PortraitDots(sheet.paper);
  return sheet.orientation == Orientation::kPortrait ? portrait
                                                     : DotSize{portrait.height, portrait.width};
}
constexpr PointSize SheetPoints(const Sheet& sheet) {
  const PointSize portrait = PortraitPoints(sheet.paper);
  return sheet.orientation == Orientation::kPortrait ? portrait
                                                     : PointSize{portrait.height, portrait.width};
}

}  // namespace tamblo
