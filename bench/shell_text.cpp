// The word wrapper on the texts the game wraps, and one frame of 20 framed panels with
// wrapped text drawn into the 640x480 render target on the headless kit.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/display.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"

namespace {

const std::wstring kConversationLine =
    L"The lighthouse keeper says the tide will turn before dawn, and that nobody should cross the causeway "
    L"tonight.";
const std::wstring kJapaneseLine =
    L"灯台守は、夜明け前に潮が変わると言った。今夜は誰も土手道を渡ってはいけない。嵐が近づいている。";
const std::wstring kSkillDescription = L"Deals heavy damage to one enemy. Low chance to paralyse the target.";

void BM_WrapConversationLine(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(WrapText(kConversationLine, 436, 14, 4));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kConversationLine.size()));
}
BENCHMARK(BM_WrapConversationLine);

void BM_WrapJapaneseLine(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(WrapText(kJapaneseLine, 436, 14, 3));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kJapaneseLine.size()));
}
BENCHMARK(BM_WrapJapaneseLine);

void BM_WrapLongText(benchmark::State& state) {
  std::wstring text;
  while (text.size() < static_cast<size_t>(state.range(0))) text += kConversationLine + L" ";
  for (auto _ : state) benchmark::DoNotOptimize(WrapText(text, 436, 14, 1 << 20));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WrapLongText)->Arg(1000)->Arg(10000);

void BM_TwentyFramedPanelsFrame(benchmark::State& state) {
  OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
  SetKitBackend(KIT_BACKEND_HEADLESS);
  if (InitKit() != 0) {
    state.SkipWithError("the headless kit did not start");
    return;
  }
  CreateRenderTarget();
  SelectDrawTarget(g_RenderTarget);
  LoadFrameSheet();
  const int font = MakeFont(L"PixelMplus10 Regular", 10, -1, 0);
  if (g_FrameSheet == -1) state.SetLabel("no frame sheet in the game folder: dark boxes only");

  for (auto _ : state) {
    SetClearColor(0, 0, 0);
    ClearDrawTarget();
    for (int i = 0; i < 20; ++i) {
      const int x = (i % 4) * 160, y = (i / 4) * 96;
      DrawFrameWindow(x, y, 160, 96, 192);
      const std::wstring wrapped = WrapText(kSkillDescription, 136, 6, 4);
      size_t start = 0;
      for (int line = 0; start <= wrapped.size(); ++line) {
        const size_t end = wrapped.find(L'\n', start);
        const std::wstring text =
            wrapped.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        DrawTextWithFont(x + 12, y + 12 + 16 * line, text.c_str(), PackScreenColor(255, 255, 255), font);
        if (end == std::wstring::npos) break;
        start = end + 1;
      }
    }
  }
  ReleaseHandle(font);
  ReleaseFrameSheet();
  ReleaseRenderTarget();
  ShutdownKit();
}
BENCHMARK(BM_TwentyFramedPanelsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
