// The seed line: how a line of text becomes the seed of a page, the same
// wherever it was typed or read, so that one line gives one maze in the
// program, in the book and anywhere else.
//
// The bytes of a line follow these rules:
//   - bytes with codes 32 to 255 are characters of the line;
//   - Backspace (08 or 7F) removes the last character, where a character is a
//     byte or a complete UTF-8 sequence (what one key put on the screen);
//   - any other control code is ignored;
//   - the line ends at CR, LF or the end of the text;
//   - at most kLineLimit characters are kept: further typing is ignored, so an
//     endless line never exhausts memory.
// Of the line, the seed is its CountedSeed (maze/random_generator.h): the
// first kSeedLength characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tamblo {

// The letters and digits random seeds are drawn from, by the book and the
// browser's page alike: none that reads as another (no 0, O, 1, l or I).
inline constexpr std::string_view kSeedAlphabet =
    "23456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

// The line being typed, byte by byte, by the rules above, and the echo that
// shows it on a terminal.
class LineEditor {
 public:
  static constexpr std::size_t kLineLimit = 256;

  // Takes one byte of input and appends its echo to `echo`: the character
  // itself, "\b \b" for a character rubbed out, CR LF for the line end,
  // nothing for a byte ignored. Returns true when the byte ends the line.
  bool Take(unsigned char byte, std::string& echo);

  const std::string& line() const noexcept { return line_; }
  std::string TakeLine() { return std::move(line_); }

 private:
  std::string line_;
};

// The line a text gives by the rules above, before its seed is cut from it:
// what the seed box of the browser's page shows as left off.
std::string EditedLine(std::string_view line);

// The seed a line of text gives, by the rules above: CountedSeed of its
// EditedLine.
std::string SeedOfLine(std::string_view line);

}  // namespace tamblo
