// A page read back from the exact stream that tamblo writes, dot by dot, for
// the tests that look at the picture rather than at its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tamblo::testing {

// A page read back from the exact stream that tamblo writes: the 17 set-up
// bytes, then one positioned raster block per row. Anything else in the
// stream throws, naming the byte offset.
struct PrintedPage {
  static constexpr int kColumns = 3296;
  static constexpr int kRows = 2550;
  static constexpr int kRowBytes = kColumns / 8;

  std::vector<std::uint8_t> bits = std::vector<std::uint8_t>(kRows * kRowBytes, 0);
  std::vector<int> rows;  // the page rows in the order of the file

  bool IsBlack(int column, int row) const {
    return (bits[static_cast<std::size_t>(row * kRowBytes + column / 8)] &
            (0x80 >> (column % 8))) != 0;
  }
};

inline PrintedPage ReadPrintedPage(const std::vector<std::uint8_t>& stream) {
  PrintedPage page;
  std::size_t at = 0;
  const auto fail = [&](const std::string& what) {
    throw std::runtime_error(what + " at byte " + std::to_string(at));
  };
  const auto expect = [&](std::string_view bytes) {
    for (char c : bytes) {
      if (at >= stream.size() || stream[at] != static_cast<std::uint8_t>(c))
        fail("unexpected byte");
      ++at;
    }
  };
  const auto number = [&] {
    const std::size_t start = at;
    int value = 0;
    while (at < stream.size() && stream[at] >= '0' && stream[at] <= '9' && at - start < 5) {
      value = value * 10 + (stream[at++] - '0');
    }
    if (at == start || (stream[start] == '0' && at - start > 1)) fail("malformed number");
    return value;
  };
  expect("\x1b&l1O\x1b*t300R\x1b*r0F");
  while (at < stream.size()) {
    expect("\x1b*p");
    const int x = number();
    expect("X\x1b*p");
    const int y = number();
    expect("Y\x1b*r1A\x1b*b");
    const int count = number();
    expect("W");
    if (x % 8 != 0 || y >= PrintedPage::kRows || count < 1 ||
        x / 8 + count > PrintedPage::kRowBytes ||
        at + static_cast<std::size_t>(count) > stream.size()) {
      fail("raster block off the page");
    }
    for (int k = 0; k < count; ++k) {
      page.bits[static_cast<std::size_t>(y * PrintedPage::kRowBytes + x / 8 + k)] = stream[at++];
    }
    expect("\x1b*rB");
    page.rows.push_back(y);
  }
  return page;
}

}  // namespace tamblo::testing
