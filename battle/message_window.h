// The battle's three-line message window at the bottom of the screen.
#pragma once

#include <string>

// Queues a text, opening (and clearing) the window first when it is closed.
void PushBattleMessage(std::wstring text);
void CloseBattleMessageWindow();
void UpdateBattleMessageWindow();
