// Paper: the sheets a page is printed on, and their size in the units each
// output needs, in one place.
//
// A paper is a size in inches or millimetres, held exactly in thousandths of
// its unit: the named papers letter (8.5 x 11 in), A4 (210 x 297 mm) and A5
// (148 x 210 mm), or any other within kSmallestPaperSide and
// kLargestPaperSide, given as WIDTHxHEIGHT with its unit (6x9in, 8.5x8.5in,
// 210x210mm). A sheet is a paper in landscape (its long side across) or
// portrait. Its size is given
//   - in dots at 300 dpi, the page's own unit: the whole dots that fit on it
//     (letter 2550 x 3300; A4 2480 x 3507, the part of a dot left over at
//     the far edges being too small to hold one);
//   - in PDF points of 1/72 inch, exactly (A4 841.89 x 595.28 rounded).
// Everything that places ink on a sheet counts in its dots from the sheet's
// top left corner, across then down.
//
// Each named paper has one name, as command lines and the browser page spell
// it: "letter", "a4", "a5". A paper given by its size keeps the way round it
// was given (GivenOrientation): 6x9in is 6 in across and 9 in down, unless
// the sheet is turned on purpose. A size that is a named paper is that paper.
//
// The largest side is what a picture's rows can hold across (3296 dots) with
// the sheet's margins, on either side of the paper: A4's long side.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace tamblo {

enum class LengthUnit : std::uint8_t { kInch, kMillimetre };

// A length in thousandths of its unit.
struct Length {
  LengthUnit unit = LengthUnit::kInch;
  std::int32_t thousandths = 0;
  friend bool operator==(const Length&, const Length&) = default;
};

inline constexpr std::int32_t kSheetDotsPerInch = 300;

// The whole dots at 300 dpi within the length.
constexpr std::int32_t DotsOf(Length length) {
  const std::int64_t per_inch = length.unit == LengthUnit::kInch ? 1000 : 25400;
  return static_cast<std::int32_t>(std::int64_t{length.thousandths} * kSheetDotsPerInch / per_inch);
}

// The length in PDF points, 72 to the inch.
constexpr double PointsOf(Length length) {
  constexpr double kPointsPerMillimetre = 72.0 / 25.4;
  const double whole = length.thousandths / 1000.0;
  return length.unit == LengthUnit::kInch ? whole * 72.0 : whole * kPointsPerMillimetre;
}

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

// A paper's sides as given: across, then down, in thousandths of `unit`.
struct Paper {
  LengthUnit unit = LengthUnit::kInch;
  std::int32_t width = 8500;
  std::int32_t height = 11000;
  friend bool operator==(const Paper&, const Paper&) = default;

  static const Paper kLetter;
  static const Paper kA4;
  static const Paper kA5;
};

inline constexpr Paper Paper::kLetter = {LengthUnit::kInch, 8500, 11000};
inline constexpr Paper Paper::kA4 = {LengthUnit::kMillimetre, 210000, 297000};
inline constexpr Paper Paper::kA5 = {LengthUnit::kMillimetre, 148000, 210000};

// Every named paper by its name, letter (the default) first.
inline constexpr std::array<std::pair<std::string_view, Paper>, 3> kPaperNames = {{
    {"letter", Paper::kLetter},
    {"a4", Paper::kA4},
    {"a5", Paper::kA5},
}};

// The sides every paper keeps to: 3 in to 11.7 in (76.2 mm to 297.18 mm).
inline constexpr std::int32_t kSmallestPaperSide = 900;  // dots
inline constexpr std::int32_t kLargestPaperSide = 3510;  // dots

// The paper's name, or nothing for a size that is no named paper.
constexpr std::string_view NameOf(const Paper& paper) {
  for (const auto& [name, named] : kPaperNames) {
    if (named.unit == paper.unit &&
        ((named.width == paper.width && named.height == paper.height) ||
         (named.width == paper.height && named.height == paper.width))) {
      return name;
    }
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

// A positive decimal number with at most three decimals, in thousandths:
// "8.5" is 8500. Nothing for anything else, or above a million.
constexpr std::optional<std::int32_t> ThousandthsOf(std::string_view text) {
  std::int64_t value = 0;
  int decimals = -1;  // none until the point
  bool digits = false;
  for (const char c : text) {
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (c < '0' || c > '9' || decimals == 3) return std::nullopt;
    value = value * 10 + (c - '0');
    digits = true;
    if (decimals >= 0) ++decimals;
    if (value > 1'000'000'000) return std::nullopt;
  }
  if (!digits) return std::nullopt;
  for (int k = decimals < 0 ? 0 : decimals; k < 3; ++k) value *= 10;
  if (value > 1'000'000'000) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// The unit a text ends in, "in" or "mm", and the text before it.
constexpr std::optional<std::pair<LengthUnit, std::string_view>> SplitUnit(std::string_view text) {
  if (text.ends_with("in")) return std::pair{LengthUnit::kInch, text.substr(0, text.size() - 2)};
  if (text.ends_with("mm")) {
    return std::pair{LengthUnit::kMillimetre, text.substr(0, text.size() - 2)};
  }
  return std::nullopt;
}

// A length written with its unit: "0.125in", "3mm". Nothing for any other
// text; its size is the caller's to judge.
constexpr std::optional<Length> LengthWritten(std::string_view text) {
  const auto split = SplitUnit(text);
  if (!split) return std::nullopt;
  const std::optional<std::int32_t> thousandths = ThousandthsOf(split->second);
  if (!thousandths) return std::nullopt;
  return Length{split->first, *thousandths};
}

// A paper written as WIDTHxHEIGHT and one unit after both ("6x9in",
// "210x210mm"), whatever its size; nothing for any other text.
constexpr std::optional<Paper> PaperWritten(std::string_view text) {
  const auto split = SplitUnit(text);
  if (!split) return std::nullopt;
  const std::size_t x = split->second.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<std::int32_t> width = ThousandthsOf(split->second.substr(0, x));
  const std::optional<std::int32_t> height = ThousandthsOf(split->second.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return Paper{split->first, *width, *height};
}

// Whether both sides lie within kSmallestPaperSide to kLargestPaperSide.
constexpr bool IsPaperSize(const Paper& paper) {
  const auto fits = [](std::int32_t side) {
    return side >= kSmallestPaperSide && side <= kLargestPaperSide;
  };
  return fits(DotsOf({paper.unit, paper.width})) && fits(DotsOf({paper.unit, paper.height}));
}

enum class Orientation : std::uint8_t { kLandscape, kPortrait };

// The way round a paper given by its size lies as given: portrait when it
// is taller than wide, landscape when wider. Nothing for a named paper,
// which the page turns as it needs, nor for a square.
constexpr std::optional<Orientation> GivenOrientation(const Paper& paper) {
  if (!NameOf(paper).empty() || paper.width == paper.height) return std::nullopt;
  return paper.width < paper.height ? Orientation::kPortrait : Orientation::kLandscape;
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

// The paper's short and long side in dots, and in points.
constexpr DotSize PortraitDots(const Paper& paper) {
  const std::int32_t a = DotsOf({paper.unit, paper.width});
  const std::int32_t b = DotsOf({paper.unit, paper.height});
  return a <= b ? DotSize{a, b} : DotSize{b, a};
}
constexpr PointSize PortraitPoints(const Paper& paper) {
  const double a = PointsOf({paper.unit, paper.width});
  const double b = PointsOf({paper.unit, paper.height});
  return a <= b ? PointSize{a, b} : PointSize{b, a};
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
