// PresentFrame and its hook: the backend shows the back buffer.
#include "platform/kit/kit_backend.h"
#include "platform/kit/kit_state.h"

namespace {

PresentHook g_Hook = nullptr;

}  // namespace

void SetPresentHook(PresentHook hook) { g_Hook = hook; }

int PresentFrame() {
  KitImage* back = KitBackBufferImage();
  if (!IsKitInitialised() || !back) return -1;
  if (g_Hook) g_Hook(KitCurrentFrame());
  KitBackendNow().show(*back);
  return 0;
}
