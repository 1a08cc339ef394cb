// Text and panel helpers shared by the battle's drawing files.
#pragma once

#include <string>

// White (or grey) with a black edge.
void DrawPanelText(int x, int y, const std::wstring& text, int font, bool grey);
void DrawCentredText(int centreX, int y, const std::wstring& text, int font);
// The side's status panel (frame, type icon, level and HP, name, HP bar) with its top-left at (x, y).
void DrawSideStatus(int side, int x, int y);
