// The browser's one way into the page library: a seed line and the page's
// options in, the page's PCL stream and its dots out, as the program and the
// book draw them. Everything browser-specific stays here and in the page's
// script; the picture is the library's own, byte for byte.
//
// tamblo_web.d.ts beside this file states the interface as JavaScript sees
// it. Results are views straight into WebAssembly memory, valid until the
// next call: the caller copies what it keeps before asking again.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "book/picture_page.h"
#include "book/seed_list.h"
#include "common/run_error.h"
#include "maze/random_generator.h"
#include "page/seed_text.h"

namespace tamblo {
namespace {

using emscripten::val;

// The page's dots: every column of a band row, and the rows 0 to the
// program's PageMaxY (page/page_scene.h), 8.5 inches at 300 dpi.
constexpr std::int32_t kDotsAcross = kLastPageColumn + 1;
constexpr std::int32_t kDotsDown = 2550;

// How a page is asked for: one plain object, bound field by field. New
// choices (the maze's size, a level, the view's elevation, the doors'
// marks) come as new fields, each with the value that gives today's page.
struct PageOptions {
  std::string seed;     // as the program takes it: TakeSeed's bytes
  bool answer = false;  // the solution's line, over the picture or the plan
  bool plan = false;    // the maze from straight above instead of the picture:
                        // with the answer, the book's plan page
};

// The page's dots as they leave each band, rows of RowBytes bytes, the most
// significant bit the leftmost dot, a set bit black.
class DotsCapture final : public BandPass {
 public:
  explicit DotsCapture(std::vector<std::uint8_t>& dots) : dots_(dots) {}

  void Paint(BandBuffer& band) override {
    const std::int32_t last = std::min<std::int32_t>(band.BandEnd(), kDotsDown - 1);
    for (std::int32_t y = band.BandStart(); y <= last; ++y) {
      const auto row = band.RowOfPage(y);
      std::copy(row.begin(), row.end(), dots_.begin() + y * RowBytes);
    }
  }

 private:
  std::vector<std::uint8_t>& dots_;
};

// The last page drawn, which the views handed out point into.
std::vector<std::uint8_t> page_pcl;
std::vector<std::uint8_t> page_dots(static_cast<std::size_t>(kDotsDown) * RowBytes);
std::vector<std::uint8_t> taken_seed;

val BytesView(const std::vector<std::uint8_t>& bytes) {
  return val(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

// The seed `line` gives by the program's rules: its bytes as typed, the
// line edited as the console edits it, then its first kSeedLength
// characters. `cut` tells that characters were left off.
val TakeSeed(const std::string& line) {
  const std::string edited = EditedLine(line);
  const std::string_view seed = CountedSeed(edited);
  taken_seed.assign(seed.begin(), seed.end());
  val result = val::object();
  result.set("seed", BytesView(taken_seed));
  result.set("cut", seed.size() < edited.size());
  return result;
}

// The page of `options`: {pcl, dots, width, height}, or {error} with the
// run-time error's report when the arithmetic fails (no seed does).
val DrawPageView(const PageOptions& options) {
  val result = val::object();
  try {
    DotsCapture capture(page_dots);
    page_pcl = DrawPicturePage(options.seed, {.plan = options.plan, .answer = options.answer},
                               &capture);
  } catch (const RunError& failure) {
    result.set("error", std::string(RunErrorReport(failure).text()));
    return result;
  }
  result.set("pcl", BytesView(page_pcl));
  result.set("dots", BytesView(page_dots));
  result.set("width", kDotsAcross);
  result.set("height", kDotsDown);
  result.set("rowBytes", static_cast<int>(RowBytes));
  return result;
}

}  // namespace
}  // namespace tamblo

EMSCRIPTEN_BINDINGS(tamblo) {
  using tamblo::PageOptions;
  emscripten::value_object<PageOptions>("PageOptions")
      .field("seed", &PageOptions::seed)
      .field("answer", &PageOptions::answer)
      .field("plan", &PageOptions::plan);
  emscripten::function("takeSeed", &tamblo::TakeSeed);
  emscripten::function("drawPage", &tamblo::DrawPageView);
  emscripten::constant("seedLength", tamblo::kSeedLength);
  emscripten::constant("seedAlphabet", std::string(tamblo::kSeedAlphabet));
}
