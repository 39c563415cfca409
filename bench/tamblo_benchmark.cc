// tamblo_benchmark: the run's phases timed one by one in process, the whole
// run through the program's pipeline with its two files beside the same run
// with records and page in memory, and the vertex file at larger lattices.
//
// Everything runs in a temporary directory of its own, which is removed at
// the end. Before any timing the benchmark checks that both ends give the
// same page. After the timings it prints the figures derived from them: the
// cost of the files as a ratio, the growth of the vertex file with the
// lattice, and what the four bands cost beside a walk of the list alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/pipeline.h"
#include "common/output_file.h"
#include "common/record_file.h"
#include "maze/maze_carving.h"
#include "maze/random_generator.h"
#include "page/file_page_ends.h"
#include "page/page_scene.h"
#include "page/pipeline.h"
#include "pcl/pcl_writer.h"
#include "raster/band_buffer.h"
#include "raster/quad_renderer.h"
#include "scene/scene_view.h"
#include "scene/vertex_file.h"
#include "scene/view_rotation.h"

namespace tamblo::bench {
namespace {

constexpr const char* kSeed = "abc";
constexpr int kBandCount = 4;  // 2550 page rows in bands of 638

const MazeGrid& TheMaze() {
  static const MazeGrid maze = SceneOf(kSeed).maze;
  return maze;
}

// The vertex file of the program's scene, built once in a real scratch file
// of its own and kept for the cases that only read it. It must not be
// TAMBLO.TMP: the cases that create that file empty it, and this one is
// mapped.
struct BuiltScene {
  SceneParams params;
  SceneView view;
  RecordFile file;
  ListEnds list;

  explicit BuiltScene(Lattice lattice)
      : params(SceneFor(lattice)),
        view(params, TheMaze()),
        file("SCENE.TMP", VertexRecordSize, Unit::ScratchFile),
        list(BuildVertexFile(params, TheMaze(), view, file)) {}
};

BuiltScene& TheScene() {
  static BuiltScene scene(kProgramLattice);
  return scene;
}

void SetBandNumber(BandBuffer& band, const SceneParams& params, int number) {
  const std::int32_t BandStart = number * BandRows;
  const std::int32_t BandEnd = std::min<std::int32_t>(BandStart + BandRows - 1, params.PageMaxY);
  band.SetBand(static_cast<std::int16_t>(BandStart), static_cast<std::int16_t>(BandEnd));
}

using PageBands = std::array<BandBuffer, kBandCount>;

// The four bands of the page, each cleared and rendered as the run does.
void RenderFourBands(BuiltScene& scene, PageBands& bands) {
  for (int b = 0; b < kBandCount; ++b) {
    BandBuffer& band = bands[static_cast<std::size_t>(b)];
    SetBandNumber(band, scene.params, b);
    band.Clear();
    RenderBand(scene.file, scene.list.DrawFirst, scene.view, scene.params, band);
  }
}

// ---------------------------------------------------------------------------
// The phases, one by one.

void BM_Maze(benchmark::State& state) {
  const DirectionOrders orders = BuildDirectionOrders();
  for (auto _ : state) {
    GeneratorCells cells = SeedRandom(kSeed);
    MazeGrid maze = GenerateMaze(cells, orders);
    benchmark::DoNotOptimize(maze);
  }
}
BENCHMARK(BM_Maze)->Unit(benchmark::kMicrosecond);

void BM_SceneView(benchmark::State& state) {
  const SceneParams params = SceneFor(kProgramLattice);
  for (auto _ : state) {
    SceneView view(params, TheMaze());
    benchmark::DoNotOptimize(view);
  }
}
BENCHMARK(BM_SceneView)->Unit(benchmark::kMillisecond);

// The vertex file at 1, 2, 4, 8 and 16 times the program's lattice, in the real
// scratch file (arg 0) or in memory (arg 1). Only BuildVertexFile is timed;
// creating and closing the file are not.
void BM_VertexFile(benchmark::State& state) {
  const Lattice lattice = LatticeForScale(static_cast<int>(state.range(0)));
  const bool in_memory = state.range(1) != 0;
  const SceneParams params = SceneFor(lattice);
  const SceneView view(params, TheMaze());
  std::int64_t read = 0;
  std::int64_t written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RecordFile file = in_memory ? RecordFile::InMemory(VertexRecordSize)
                                : RecordFile(kScratchFileName, VertexRecordSize, Unit::ScratchFile);
    state.ResumeTiming();
    benchmark::DoNotOptimize(BuildVertexFile(params, TheMaze(), view, file));
    state.PauseTiming();
    read += file.records_read();
    written += file.records_written();
    file.Close();
    state.ResumeTiming();
  }
  if (!in_memory) RecordFile::Erase(kScratchFileName, Unit::ScratchFile);
  state.counters["points"] = static_cast<double>(PointsOf(lattice));
  state.counters["rec_read"] =
      benchmark::Counter(static_cast<double>(read), benchmark::Counter::kAvgIterations);
  state.counters["rec_written"] =
      benchmark::Counter(static_cast<double>(written), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VertexFile)
    ->ArgNames({"scale", "in_memory"})
    ->ArgsProduct({{1, 2, 4, 8, 16}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// One band: cleared and the whole mesh rendered into it, as the run does.
void BM_RenderBand(benchmark::State& state) {
  BuiltScene& scene = TheScene();
  BandBuffer band;
  const std::int64_t read_before = scene.file.records_read();
  for (auto _ : state) {
    SetBandNumber(band, scene.params, static_cast<int>(state.range(0)));
    band.Clear();
    RenderBand(scene.file, scene.list.DrawFirst, scene.view, scene.params, band);
    benchmark::ClobberMemory();
  }
  state.counters["rec_read"] =
      benchmark::Counter(static_cast<double>(scene.file.records_read() - read_before),
                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderBand)
    ->ArgName("band")
    ->DenseRange(0, kBandCount - 1)
    ->Unit(benchmark::kMillisecond);

// A band that no quad reaches: what one walk of the list costs by itself,
// the part of every band that does not depend on what it draws.
void BM_RenderWalkOnly(benchmark::State& state) {
  BuiltScene& scene = TheScene();
  BandBuffer band;
  for (auto _ : state) {
    band.SetBand(-2 * BandRows, -BandRows - 1);
    band.Clear();
    RenderBand(scene.file, scene.list.DrawFirst, scene.view, scene.params, band);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderWalkOnly)->Unit(benchmark::kMillisecond);

// The four bands of the page, one after the other.
void BM_RenderFourBands(benchmark::State& state) {
  BuiltScene& scene = TheScene();
  auto bands = std::make_unique<PageBands>();
  for (auto _ : state) {
    RenderFourBands(scene, *bands);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderFourBands)->Unit(benchmark::kMillisecond);

// Writing the PCL page from its four painted bands: the file created, the
// set-up, every band's rows, the file closed.
void BM_WritePcl(benchmark::State& state) {
  BuiltScene& scene = TheScene();
  auto bands = std::make_unique<PageBands>();
  RenderFourBands(scene, *bands);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    OutputFile output(kOutputFileName, Unit::OutputFile);
    WritePageSetup(output);
    for (const BandBuffer& band : *bands) WriteBandRows(output, band);
    output.Close();
    bytes += output.bytes_written();
  }
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WritePcl)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The whole run: the scene and the page, through the program's pipeline.
// The two variants differ only in their ends: the program's TAMBLO.TMP and
// TAMBLO.LST, or records and page in memory.

template <typename Ends>
void BM_WholeRun(benchmark::State& state) {
  PageCounts totals;
  for (auto _ : state) {
    const PageScene scene = SceneOf(kSeed);
    Ends ends;
    DrawPage(scene, ends);
    const PageCounts counts = CountsOf(ends);
    totals.records_read += counts.records_read;
    totals.records_written += counts.records_written;
    totals.bytes_written += counts.bytes_written;
  }
  const auto per_run = [](std::int64_t total) {
    return benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
  };
  state.counters["rec_read"] = per_run(totals.records_read);
  state.counters["rec_written"] = per_run(totals.records_written);
  state.counters["bytes"] = per_run(totals.bytes_written);
}
BENCHMARK(BM_WholeRun<FilePageEnds>)->Name("BM_WholeRun/files")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRun<MemoryPageEnds>)
    ->Name("BM_WholeRun/in_memory")
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The checks before timing, and the derived figures after it.

std::vector<std::uint8_t> FileBytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns false, saying why, when the two ends of the timed run do not give
// the same page.
bool CheckPipeline() {
  const PageScene scene = SceneOf(kSeed);
  {
    FilePageEnds files;
    DrawPage(scene, files);
  }
  MemoryPageEnds memory;
  DrawPage(scene, memory);
  const std::vector<std::uint8_t> page = FileBytes(kOutputFileName);
  if (page.empty() || page != memory.sink().bytes()) {
    std::fprintf(stderr, "the page drawn in memory is not the page of the files\n");
    return false;
  }
  std::printf("check: both ends give the same page (%zu bytes, seed \"%s\")\n", page.size(), kSeed);
  // The library writes its header to the error stream; this line goes first.
  std::fflush(stdout);
  return true;
}

// Shows the runs as usual and keeps each case's time (the median when there
// are repetitions) for the derived figures.
class Recorder : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string name = run.run_name.str();
      if (!median && medians_.count(name) != 0) continue;
      const double seconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      (median ? medians_ : times_)[name] = seconds;
    }
    ConsoleReporter::ReportRuns(reports);
  }

  // Seconds per iteration of case `name`, or a negative number when it did
  // not run.
  double Seconds(const std::string& name) const {
    if (const auto found = medians_.find(name); found != medians_.end()) return found->second;
    if (const auto found = times_.find(name); found != times_.end()) return found->second;
    return -1.0;
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, double> medians_;
};

// One line of the derived figures: what, how much, and against what.
void PrintFigure(const std::string& label, double value, const char* unit,
                 const std::string& note = "") {
  char amount[32];
  std::snprintf(amount, sizeof amount, "%.3f%s", value, unit);
  std::printf("%-46s %14s   %s\n", label.c_str(), amount, note.c_str());
}

void PrintDerivedFigures(const Recorder& recorder) {
  std::printf("\nDerived figures (seed \"%s\")\n", kSeed);
  const double file_run = recorder.Seconds("BM_WholeRun/files");
  const double memory_run = recorder.Seconds("BM_WholeRun/in_memory");
  if (file_run > 0 && memory_run > 0) {
    PrintFigure("whole run in process, the program's files", file_run * 1e3, " ms");
    PrintFigure("whole run in process, all in memory", memory_run * 1e3, " ms");
    PrintFigure("whole run, files / in memory", file_run / memory_run, "", "target <= 1.3");
  }
  for (const int in_memory : {0, 1}) {
    const auto name = [&](int scale) {
      return "BM_VertexFile/scale:" + std::to_string(scale) +
             "/in_memory:" + std::to_string(in_memory);
    };
    const double base = recorder.Seconds(name(1));
    if (base <= 0) continue;
    const double base_points = static_cast<double>(PointsOf(kProgramLattice));
    for (const int scale : {1, 2, 4, 8, 16}) {
      const double seconds = recorder.Seconds(name(scale));
      if (seconds <= 0) continue;
      const Lattice lattice = LatticeForScale(scale);
      const double points = static_cast<double>(PointsOf(lattice));
      const std::string label =
          "vertex file " + std::to_string(scale) + "x " + std::to_string(lattice.XSamples) + " x " +
          std::to_string(lattice.YSamples) + (in_memory != 0 ? ", in memory" : ", scratch file");
      std::string note;
      if (scale != 1) {
        // Beside it the exponent that n log n growth would have over the
        // same step: the time may grow by no more than that.
        const double growth = points / base_points;
        const double n_log_n = growth * std::log(points) / std::log(base_points);
        char exponent[96];
        std::snprintf(exponent, sizeof exponent, "growth exponent %.2f (n log n: %.2f)",
                      std::log(seconds / base) / std::log(growth),
                      std::log(n_log_n) / std::log(growth));
        note = exponent;
      }
      PrintFigure(label, seconds * 1e3, " ms", note);
    }
  }
  const double four_bands = recorder.Seconds("BM_RenderFourBands");
  const double walk_only = recorder.Seconds("BM_RenderWalkOnly");
  if (four_bands > 0) PrintFigure("four bands rendered", four_bands * 1e3, " ms");
  if (walk_only > 0) PrintFigure("one walk of the list drawing nothing", walk_only * 1e3, " ms");
}

// The benchmark's own directory, removed at the end.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamblo-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::filesystem::filesystem_error("mkdtemp",
                                              std::error_code(errno, std::generic_category()));
    }
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace
}  // namespace tamblo::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int status = 0;
  {
    tamblo::bench::ScratchDirectory directory;
    if (!tamblo::bench::CheckPipeline()) {
      status = 1;
    } else {
      tamblo::bench::Recorder recorder(::isatty(STDOUT_FILENO) != 0
                                           ? benchmark::ConsoleReporter::OO_Defaults
                                           : benchmark::ConsoleReporter::OO_Tabular);
      benchmark::RunSpecifiedBenchmarks(&recorder);
      tamblo::bench::PrintDerivedFigures(recorder);
    }
  }
  benchmark::Shutdown();
  return status;
}
