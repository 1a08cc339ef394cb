// The world map's background picture: it grows from the centre when set, and shrinks away
// before a new picture grows in its place (41 updates each way).
#pragma once

// Pictures are ".\texture\背景\<name>".
void SetMapBackground(const wchar_t* name);
void UpdateMapBackground();
void DrawMapBackground();
void ResetMapBackground();
void DeleteMapBackgroundGraphic();
void InitMapBackground();
