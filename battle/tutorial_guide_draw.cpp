// The guide's box: the battle dimmed, the portrait in its own frame and the typed lines.
#include "battle/battle_records.h"
#include "battle/tutorial_guide.h"
#include "platform/kit/kit.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"

namespace {

void Darken(int alpha) {
  if (alpha <= 0) return;
  SetBlendState(1, alpha > 255 ? 255 : alpha);
  DrawRectangle(0, 0, 640, 480, PackScreenColor(0, 0, 0), 1);
  SetBlendState(0, 255);
}

}  // namespace

void DrawTutorialGuide() {
  const CTutorialGuide& guide = g_TutorialGuide;
  if (guide.state <= TUTORIAL_STATE_OFF) return;
  if (guide.state == TUTORIAL_STATE_FADE_IN) {
    if (guide.frameCounter > 30) Darken(2 * guide.frameCounter - 60);
    return;
  }
  if (guide.state == TUTORIAL_STATE_FADE_OUT) {
    Darken(64 - guide.frameCounter);
    return;
  }
  Darken(64);
  if (g_Battle.guidePortrait > 0) {
    DrawFrameWindow(12, 328, 144, 144, 192);
    DrawImageMirrored(20, 336, g_Battle.guidePortrait, 1);
  }
  DrawFrameWindow(148, 312, 480, 160, 192);
  for (int i = 0; i < TUTORIAL_GUIDE_LINES; ++i) {
    if (guide.lines[i].empty()) continue;
    DrawTextWithFont(168, 336 + 30 * i, guide.lines[i].c_str(), PackScreenColor(255, 255, 255),
                     g_Battle.largeFont, PackScreenColor(0, 0, 0));
  }
  if (guide.position >= guide.pageText.size()) DrawBlinkingCursor(3, 580, 432, guide.frameCounter);
}
