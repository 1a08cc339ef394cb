// The chat's window: the chat panel of the lobby room, drawn from the chat and its presentation:
// a translucent frame across the top of the screen with the four newest lines, scroll arrows
// and, while the player types, the typed line with its blinking caret. The chat knows nothing
// of it; the panel reads the chat through its public operations.
#pragma once

#include <string>
#include <vector>

class CQMR_Chat;

// What the panel draws besides its frame, in drawing order.
struct CChatPanelText {
  int x, y;
  std::wstring text;
  int colour;
};
struct CChatPanelLayout {
  bool moreAbove = false;  // the up arrow
  bool moreBelow = false;  // the down arrow
  std::vector<CChatPanelText> texts;
};

// typing: the lobby room's typing state, which shows the typed line in the lowest place.
// blinkTimer: the scene's state timer; the caret shows while (blinkTimer / 32) is even.
CChatPanelLayout LayoutChatPanel(CQMR_Chat& chat, bool typing, int blinkTimer);
void DrawChatPanel(CQMR_Chat& chat, bool typing, int blinkTimer);
