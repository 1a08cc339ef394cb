// The effect module on its own, on the headless backend: the update and draw in which a
// 30-frame animation is first shown (nothing of it cached), and 1,000
// mover steps over objects of every mover at mixed ages. Median, 99th percentile and maximum
// are printed as counters (milliseconds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "skills/effects/effect_output.h"
#include "skills/effects/effect_services.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

void Figures(benchmark::State& state, std::vector<double>& ms) {
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["max_ms"] = ms.back();
}

// A data tree in a temporary folder holding the 30 frames of the blue slash (animation 3),
// each a 128x128 picture of its own.
std::string WriteSlashFrames() {
  const fs::path root = fs::temp_directory_path() / ("vellamor_bench_effects_" + std::to_string(::getpid()));
  const fs::path folder = root / fs::u8path("texture/アニメーション/slash");
  fs::create_directories(folder);
  for (int i = 0; i < 30; ++i) {
    std::vector<uint32_t> rgb(128 * 128);
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 128; ++x) rgb[y * 128 + x] = (x + y) % 128 < 4 * i ? 0x3060F0u + (x << 8) : 0;
    }
    const std::vector<uint8_t> bmp = EncodeBmp(rgb, 128, 128);
    char name[16];
    std::snprintf(name, sizeof name, "blue%02d.bmp", i);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  }
  return root.string();
}

void BM_FirstShownAnimationUpdate(benchmark::State& state) {
  const std::string root = WriteSlashFrames();
  OsSetProgramFolder(Utf8ToWide(root));
  OsSetCurrentDirectory(Utf8ToWide(root));
  SetKitBackend(KIT_BACKEND_HEADLESS);
  if (InitKit() != 0) {
    state.SkipWithError("kit did not start");
    return;
  }
  const int target = MakeScreenImage(640, 480, 0);
  SelectDrawTarget(target);
  LoadEffectAnimationTable();
  std::vector<double> ms;
  for (auto _ : state) {
    ReleaseEffectAnimations();  // nothing cached: the frames come from the files
    const Clock::time_point start = Clock::now();
    SpawnEffectAnimation(3, 0, nullptr, 2.0f, 0, false);
    UpdateEffectAnimations();
    DrawEffectAnimations();
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ms.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000.0);
  }
  if (g_AnimationFrameCache.at(3).frames[0] < 0) state.SkipWithError("the frames did not load");
  ReleaseEffectAnimations();
  Figures(state, ms);
  ShutdownKit();
  fs::remove_all(root);
}
BENCHMARK(BM_FirstShownAnimationUpdate)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// Every mover, as the update pass calls them.
const EffectMover kMovers[] = {
    MoverStepInOut,
    MoverHoverHigh,
    MoverDriveThrough,
    MoverJumpStompQuake,
    MoverDropBoing,
    MoverLungeFast,
    MoverSlideDashBurst,
    MoverTakeOffUp,
    MoverSwoopWide,
    MoverOrbitEllipse,
    MoverBounceDice,
    MoverBounceSpin,
    MoverHop,
    MoverFallPopBlue,
    MoverStarFallGreen,
    MoverLobBomb,
    MoverLobBlueLevel,
    MoverRocketSmoke,
    MoverLobBombRise,
    MoverSpiralOutPhase3,
    MoverBombTickRed,
    MoverRocketTrail,
    MoverShotSpin,
    MoverAimedShotHeart,
    MoverMissileLaunch,
    MoverDartOut,
    MoverSpreadThenTurn,
    MoverSortieRed,
    MoverConvergeSlashHeavy,
    MoverSwirlPink,
    MoverCircleSelf,
    MoverCircleFoeRed,
    MoverSpiralOut,
    MoverSpin,
    MoverBoomerangReturn,
    MoverFadeInOutBlink,
    MoverFlash,
    MoverBob,
    MoverPlayOnceHold,
    MoverSwell,
    MoverBeam,
    MoverStripCycle,
};

void BM_ThousandMoverSteps(benchmark::State& state) {
  // Nothing is loaded, drawn or played: the steps alone are measured.
  CEffectOutput quiet = g_RealEffectOutput;
  quiet.LoadImageFile = [](const wchar_t*, int) { return -1; };
  quiet.PlaySoundEffect = [](const wchar_t*, bool, bool) {};
  g_EffectOutput = quiet;
  LoadEffectAnimationTable();
  std::vector<double> ms;
  for (auto _ : state) {
    ClearEffectObjects();
    g_EffectAnimations.clear();
    for (int i = 0; i < 1000; ++i) {
      SpawnEffectObject(i % 2, L"bench\\none", 1, false, kMovers[i % std::size(kMovers)], nullptr, 0.5f);
    }
    UpdateEffectObjects();  // the first calls
    for (size_t i = 0; i < g_EffectObjects.size(); ++i) g_EffectObjects[i].age = static_cast<int>(i % 17);
    const Clock::time_point start = Clock::now();
    UpdateEffectObjects();
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ms.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000.0);
  }
  ClearEffectObjects();
  ReleaseEffectAnimations();
  g_EffectOutput = g_RealEffectOutput;
  Figures(state, ms);
}
BENCHMARK(BM_ThousandMoverSteps)->Iterations(500)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
