// PresentFrame and its hook: the backend shows the back buffer.
#include "platform/kit/kit_backend.h"
#include "platform/kit/kit_drawlist.h"
#include "platform/kit/kit_state.h"

namespace {

PresentHook g_Hook = nullptr;

}  // namespace

void SetPresentHook(PresentHook hook) {
  g_Hook = hook;
}

int PresentFrame() {
  KitImage* back = KitBackBufferImage();
  if (!IsKitInitialised() || !back) return -1;
  // The window's renderer scales the picture itself where it can (on the GPU): the back
  // buffer's draws are then kept back and run only if its pixels are read.
  static std::vector<KitPresentStep> steps;
  const KitBackendCalls& backend = KitBackendNow();
  const bool gpu = backend.gpuPresent() && KitTakeGpuPresent(KitShareImage(KIT_BACK_BUFFER), steps);
  KitFlushDraws();
  if (!gpu || !backend.showSteps(steps, back->width, back->height)) {
    KitFlushFor(back);
    backend.show(*back);
  }
  if (g_Hook) g_Hook(KitCurrentFrame());
  return 0;
}
