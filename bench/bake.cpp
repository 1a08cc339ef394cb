// The data bake as the build runs it: a full bake of the game's content from nothing, and a
// rebuild when nothing changed (stamps current). Both with 8 workers, as on the smallest
// machine the project builds on.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string BakeBinary() {
  // bench/ has no VELLAMOR_BIN_DIR; the bake sits beside the game tree's build folder.
  return (fs::path(VELLAMOR_GAME_DIR).parent_path() / "bin" / "vellamor-bake").string();
}

int Bake(const fs::path& scratch, const std::string& extra) {
  std::string cmd = "'" + BakeBinary() + "' --source '" + VELLAMOR_SOURCE_DIR + "/content' --out '" +
                    (scratch / "game").string() + "' --stamps '" + (scratch / "stamps").string() +
                    "' --jobs 8 " + extra + " >/dev/null";
  return std::system(cmd.c_str());
}

fs::path Scratch() {
  std::string pattern = (fs::temp_directory_path() / "bake-bench-XXXXXX").string();
  return mkdtemp(pattern.data());
}

void BM_FullBake(benchmark::State& state) {
  const std::string extra = state.range(0) ? "--with-awaiting" : "";
  for (auto _ : state) {
    state.PauseTiming();
    fs::path scratch = Scratch();
    state.ResumeTiming();
    if (Bake(scratch, extra) != 0) state.SkipWithError("the bake failed");
    state.PauseTiming();
    fs::remove_all(scratch);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FullBake)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("with_awaiting")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_NoChangeRebuild(benchmark::State& state) {
  fs::path scratch = Scratch();
  if (Bake(scratch, "") != 0) state.SkipWithError("the bake failed");
  for (auto _ : state)
    if (Bake(scratch, "") != 0) state.SkipWithError("the bake failed");
  fs::remove_all(scratch);
}
BENCHMARK(BM_NoChangeRebuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
