// The three-line message window with its blinking mark once everything is typed.
#include "battle/battle_records.h"
#include "battle/message_window.h"
#include "platform/kit/kit.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"

void DrawBattleMessageWindow() {
  const CBattleMessageWindow& w = g_BattleMessageWindow;
  if (!w.open) return;
  DrawFrameWindow(32, 352, 576, 128, 192);
  for (int i = 0; i < MESSAGE_WINDOW_LINES; ++i) {
    if (w.lines[i].empty()) continue;
    DrawTextWithFont(56, 372 + 30 * i, w.lines[i].c_str(), PackScreenColor(255, 255, 255), g_Battle.largeFont,
                     PackScreenColor(0, 0, 0));
  }
  // A text leaves the queue in the update that types its last character, so an empty queue means
  // nothing is left to type, and the mark never blinks beside a half-typed line.
  if (w.queue.empty()) DrawBlinkingCursor(3, 560, 446, w.cursorFrames);
}
