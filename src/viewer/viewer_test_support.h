// Test support for the viewer: PCL streams written by tamblo's own PCL
// writer from a page, streams spelled out by hand, pages with known
// patterns, and running an external program.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_support.h"
#include "support/written_page.h"
#include "viewer/page_bitmap.h"

namespace tamblo::testing {

inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// tamblo's page set-up: landscape, 300 dpi, presentation mode 0.
inline constexpr std::string_view kSetup = "\x1B&l1O\x1B*t300R\x1B*r0F";

// One row as tamblo writes it.
inline std::string Block(int x, int y, std::string_view data) {
  return "\x1B*p" + std::to_string(x) + "X\x1B*p" + std::to_string(y) + "Y\x1B*r1A\x1B*b" +
         std::to_string(data.size()) + "W" + std::string(data) + "\x1B*rB";
}

// Each dot black with the given chance, the same dots on every machine.
inline PageBitmap RandomPage(std::uint32_t seed, double black_chance) {
  std::mt19937 random(seed);
  const auto threshold = static_cast<std::uint32_t>(black_chance * 4294967295.0);
  PageBitmap page;
  for (std::int32_t y = 0; y < kPageHeight; ++y) {
    for (std::int32_t x = 0; x < kPageWidth; ++x) {
      if (random() < threshold) page.SetBlack(x, y);
    }
  }
  return page;
}

struct CommandResult {
  int exit_code = -1;
  std::string output;  // standard output
};

// Runs a shell command, capturing its standard output.
inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    result.output.append(chunk, got);
  }
  const int status = ::pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace tamblo::testing
