// The message window types its queued texts one character per update, a line each, scrolling
// up once the three lines are full.
#include "battle/message_window.h"

CBattleMessageWindow g_BattleMessageWindow;

void PushBattleMessage(std::wstring text) {
  CBattleMessageWindow& w = g_BattleMessageWindow;
  if (!w.open) {
    w.open = 1;
    w.cursorFrames = 0;
    for (std::wstring& line : w.lines) line.clear();
    w.queue.clear();
    w.lineIndex = 0;
  }
  w.queue.push_back(std::move(text));
}

void CloseBattleMessageWindow() {
  g_BattleMessageWindow.open = 0;
}

void UpdateBattleMessageWindow() {
  CBattleMessageWindow& w = g_BattleMessageWindow;
  if (!w.open) return;
  if (!w.queue.empty()) {
    std::wstring& front = w.queue.front();
    if (!front.empty()) {
      w.lines[w.lineIndex].push_back(front.front());
      front.erase(0, 1);
    }
    if (front.empty()) {
      w.queue.erase(w.queue.begin());
      if (w.queue.empty()) return;  // the last text is used up: nothing else this update
      if (++w.lineIndex >= MESSAGE_WINDOW_LINES) {
        w.lineIndex = MESSAGE_WINDOW_LINES - 1;
        w.lines[0] = std::move(w.lines[1]);
        w.lines[1] = std::move(w.lines[2]);
        w.lines[2].clear();
      }
    }
  }
  ++w.cursorFrames;
}
