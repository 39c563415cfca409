// The seeds of a set: given on the command line, read from a file (one a
// line), or drawn at random.
//
// A seed is taken as the program takes the line typed at its prompt:
// SeedOfLine (page/seed_text.h), so a seed gives the same maze here as
// there. Empty lines of a seed file are skipped: a set of mazes has no use
// for a blank line at its end, and the empty seed is given as '' instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "page/seed_text.h"

namespace tamblo {

// The letters and digits random seeds are drawn from: none that reads as
// another (no 0, O, 1, l or I).
inline constexpr std::string_view kSeedAlphabet =
    "23456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

// The seeds of every non-empty line of `text`.
std::vector<std::string> SeedsOfText(std::string_view text);

// The seeds of the file `path`, or of standard input for "-". A file that
// cannot be read throws BookError (book/book_error.h) naming it and the
// system's reason.
std::vector<std::string> ReadSeedFile(const std::string& path);

// `count` seeds of kSeedLength characters from kSeedAlphabet, drawn from the
// operating system's random source; throws BookError when it gives none.
std::vector<std::string> RandomSeeds(std::size_t count);

}  // namespace tamblo
