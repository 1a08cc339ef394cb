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

void DrawTutorialGuide(TutorialBoxPlace place) {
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
  // Above the skill list the box is 16 pixels shorter and its lines start 6 higher, clear of its
  // bottom border: it fills the band from under the status panels (y 112) to over the list's
  // boxes (y 272).
  const bool above = place == TUTORIAL_BOX_ABOVE_SKILL_LIST;
  const int top = above ? 120 : 312;
  const int height = above ? 144 : 160;
  const int firstLine = top + (above ? 18 : 24);
  if (g_Battle.guidePortrait > 0) {
    const int portraitTop = top + height - 144;
    DrawFrameWindow(12, portraitTop, 144, 144, 192);
    DrawImageMirrored(20, portraitTop + 8, g_Battle.guidePortrait, 1);
  }
  DrawFrameWindow(148, top, 480, height, 192);
  for (int i = 0; i < TUTORIAL_GUIDE_LINES; ++i) {
    if (guide.lines[i].empty()) continue;
    DrawTextWithFont(168, firstLine + 30 * i, guide.lines[i].c_str(), PackScreenColor(255, 255, 255),
                     g_Battle.largeFont, PackScreenColor(0, 0, 0));
  }
  if (guide.position >= guide.pageText.size())
    DrawBlinkingCursor(3, 580, top + height - 40, guide.frameCounter);
}
