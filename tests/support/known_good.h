// The known-good files: tests/known_good.txt, the size and SHA-256 of the
// page and the scratch file that each of its seeds must give, byte for byte.
// The build names the table's path (TAMBLO_KNOWN_GOOD); compare with
// sha256.h.
#pragma once

#include <cstdint>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tamblo::testing {

// One file that a seed must give, byte for byte.
struct KnownFile {
  std::string seed;
  std::string file;  // "TAMBLO.LST" or "TAMBLO.TMP"
  std::uint64_t size = 0;
  std::string sha256;
};

// The table: one file a line, the seed in double quotes, then the file's
// name, size and SHA-256; lines starting with # are comments.
inline const std::vector<KnownFile>& KnownGoodFiles() {
  static const std::vector<KnownFile> table = [] {
    std::ifstream in(TAMBLO_KNOWN_GOOD);
    if (!in) throw std::runtime_error("cannot open " TAMBLO_KNOWN_GOOD);
    std::vector<KnownFile> files;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      KnownFile known;
      fields >> std::quoted(known.seed) >> known.file >> known.size >> known.sha256;
      if (!fields || known.sha256.size() != 64) throw std::runtime_error("bad line: " + line);
      files.push_back(known);
    }
    return files;
  }();
  return table;
}

// The known-good `file` of `seed`; throws when the table has none.
inline const KnownFile& KnownGood(std::string_view seed, std::string_view file) {
  for (const KnownFile& known : KnownGoodFiles()) {
    if (known.seed == seed && known.file == file) return known;
  }
  throw std::runtime_error("no known " + std::string(file) + " for seed \"" + std::string(seed) +
                           "\"");
}

}  // namespace tamblo::testing
