// tamblo_lattice_run: the program's page for one seed drawn at a chosen
// lattice, in the current directory with the real scratch file, so that a
// heap profiler can watch a run whose work is larger than the program's:
//
//   tamblo_lattice_run XSAMPLES YSAMPLES [SEED]
//
// It writes TAMBLO.LST, erases TAMBLO.TMP and prints the record and byte
// counts. The seed defaults to "abc".
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "bench/pipeline.h"
#include "common/run_error.h"
#include "page/file_page_ends.h"
#include "page/page_scene.h"
#include "page/pipeline.h"

namespace {

bool ParseSamples(const char* text, std::int16_t& samples) {
  const char* end = text + std::strlen(text);
  const auto [rest, failure] = std::from_chars(text, end, samples);
  return failure == std::errc() && rest == end && samples >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  tamblo::bench::Lattice lattice{};
  if (argc < 3 || argc > 4 || !ParseSamples(argv[1], lattice.XSamples) ||
      !ParseSamples(argv[2], lattice.YSamples)) {
    std::fprintf(stderr, "usage: %s XSAMPLES YSAMPLES [SEED]\n", argv[0]);
    return 2;
  }
  const std::string_view seed = argc == 4 ? argv[3] : "abc";
  try {
    const tamblo::PageScene scene = tamblo::SceneOf(seed, tamblo::bench::SceneFor(lattice));
    tamblo::FilePageEnds ends;
    tamblo::DrawPage(scene, ends);
    const tamblo::bench::PageCounts counts = tamblo::bench::CountsOf(ends);
    std::printf("lattice %d x %d: %lld records read, %lld written, %lld bytes of page\n",
                lattice.XSamples, lattice.YSamples, static_cast<long long>(counts.records_read),
                static_cast<long long>(counts.records_written),
                static_cast<long long>(counts.bytes_written));
    return 0;
  } catch (const tamblo::RunError& failure) {
    const tamblo::RunErrorReport report(failure);
    std::fwrite(report.text().data(), 1, report.text().size(), stdout);
    return failure.number();
  }
}
