// The battle's three-line message window at the bottom of the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int MESSAGE_WINDOW_LINES = 3;

struct CBattleMessageWindow {
  uint8_t open;
  int cursorFrames;  // drives the blinking mark
  std::wstring lines[MESSAGE_WINDOW_LINES];
  int lineIndex;  // 0..2
  std::vector<std::wstring> queue;
};

extern CBattleMessageWindow g_BattleMessageWindow;

// Queues a text, opening (and clearing) the window first when it is closed.
void PushBattleMessage(std::wstring text);
void CloseBattleMessageWindow();
void UpdateBattleMessageWindow();
void DrawBattleMessageWindow();
