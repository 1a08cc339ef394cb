/*
 * Keeps the one record that the online screens share, with the helpers they have in common for
 * text editing, drawing and changes of sub-state. g_JoinScreen is bound to the base part of
 * g_Multiplayer, so a write through either name shows through the other. An edit runs as open,
 * poll until closed, then take the result. Its buffer and target exist only once, so edits cannot
 * overlap.
 */
#include "online/multiplayer_state.h"

#include <algorithm>
#include <cwchar>

#include "data/network_profile.h"
#include "online/services/steam_network.h"
#include "online/text_entry.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/fades_screenshots.h"
#include "story/notice_popup.h"

CMultiplayerState g_Multiplayer;
CLobbyJoinScreen& g_JoinScreen = g_Multiplayer;

namespace {

constexpr int kEditRoom = 256;

// At file scope because the text entry goes on using it after OpenSceneTextEntry has returned.
wchar_t g_EditBuffer[kEditRoom] = {};
// Not owned: the string must stay alive until the result is taken. Null means there is nothing to
// write back.
std::wstring* g_EditTarget = nullptr;
LobbyMemberCountHandler g_RoomMemberCountHandler = nullptr;

// room counts the terminator, so a room of 11 takes at most 10 characters. Clearing the whole
// buffer first terminates the copy and removes the rest of a longer earlier text.
void CopyToBuffer(const std::wstring& text, int room) {
  const size_t n = std::min(text.size(), static_cast<size_t>(std::max(room, 1) - 1));
  std::fill(std::begin(g_EditBuffer), std::end(g_EditBuffer), L'\0');
  std::copy_n(text.begin(), n, g_EditBuffer);
}

}  // namespace

void OpenSceneTextEntry(std::wstring* text, int32_t* codes, int maxGlyphs, int room, const wchar_t* title) {
  // Limited before both uses, so neither the copy nor the text entry is given more room than the
  // buffer has.
  room = std::clamp(room, 1, kEditRoom);
  g_EditTarget = text;
  CopyToBuffer(text ? *text : std::wstring(), room);
  OpenTextEntry(room, g_EditBuffer, codes, maxGlyphs, false, title ? title : L"", false);
}

bool IsSceneTextEntryOpen() {
  return g_TextEntry.active != 0;
}

bool TakeSceneTextEntryResult() {
  if (g_TextEntry.active) return false;
  const bool saved = g_TextEntry.cancelled == 0;
  if (g_EditTarget && saved) *g_EditTarget = g_EditBuffer;
  // Dropped after a cancel too, so a later call cannot write the string again; the return value
  // still follows the entry's cancelled flag.
  g_EditTarget = nullptr;
  return saved;
}

void RebuildPasswordMask(const std::wstring& password, wchar_t* mask) {
  // mask needs LOBBY_EDIT_GLYPHS + 1 places: a password of 3 characters fills three with stars and
  // the other eight with NUL.
  for (int i = 0; i < LOBBY_EDIT_GLYPHS; ++i) mask[i] = i < static_cast<int>(password.size()) ? L'*' : L'\0';
  mask[LOBBY_EDIT_GLYPHS] = L'\0';
}

void DarkenMultiplayerScreen() {
  DrawDimCover(64);
}

void DrawCentredMenuText(int y, const std::wstring& text) {
  const int width = MeasureStringWidth(text.c_str(), static_cast<int>(text.size()), g_Multiplayer.menuFont);
  DrawTextWithFont(320 - width / 2, y, text.c_str(), PackScreenColor(255, 255, 255), g_Multiplayer.menuFont,
                   PackScreenColor(0, 0, 0));
}

void DrawCentredFittingText(int y, const std::wstring& text, int maxWidth) {
  const int n = static_cast<int>(text.size());
  if (MeasureStringWidth(text.c_str(), n, g_Multiplayer.menuFont) <= maxWidth)
    return DrawCentredMenuText(y, text);
  const int font = g_Multiplayer.chatFont;
  DrawTextWithFont(320 - MeasureStringWidth(text.c_str(), n, font) / 2, y + 2, text.c_str(),
                   PackScreenColor(255, 255, 255), font, PackScreenColor(0, 0, 0));
}

std::wstring FitTextToWidth(const std::wstring& text, int font, int maxWidth) {
  auto width = [font](const std::wstring& t) {
    return MeasureStringWidth(t.c_str(), static_cast<int>(t.size()), font);
  };
  if (width(text) <= maxWidth) return text;
  // The widths grow with the length, so the longest start that fits is found by halving.
  size_t fits = 0, tooLong = text.size();
  // tooLong never fits and fits is the best start so far. With 8 characters of which 5 fit, the
  // tries are 4, 6, 5. The start of 0 is not measured, so a very small maxWidth still gives "...".
  while (tooLong - fits > 1) {
    const size_t mid = (fits + tooLong) / 2;
    (width(text.substr(0, mid) + L"...") <= maxWidth ? fits : tooLong) = mid;
  }
  return text.substr(0, fits) + L"...";
}

std::wstring ProfileText(const wchar_t (&field)[64]) {
  return std::wstring(field, wcsnlen(field, 64));
}

void SaveProfileOrTell() {
  if (!SaveNetworkProfile()) ShowNotice(L"The profile could not be saved.", 448, 320, 240);
}

void SetSceneSubState(int32_t subState) {
  g_JoinScreen.subState = subState;
  g_JoinScreen.stateTimer = 0;
}

void RestartWaitDots() {
  g_JoinScreen.waitDots = 0;
  g_JoinScreen.waitDotsRising = 1;
}

void AnimateWaitDots() {
  CMultiplayerState& m = g_Multiplayer;
  if (m.stateTimer % 40 != 0) return;
  // The count is one less than the dots drawn and turns at its ends: 0, 1, 2, 1, 0.
  m.waitDots += m.waitDotsRising ? 1 : -1;
  if (m.waitDots >= 2) m.waitDotsRising = 0;
  if (m.waitDots <= 0) m.waitDotsRising = 1;
}

void DrawWaitingText(const std::wstring& text) {
  CMultiplayerState& m = g_Multiplayer;
  DarkenMultiplayerScreen();
  DrawFrameWindow(64, 216, 512, 48, 192);
  AnimateWaitDots();
  // Measured with all three dots, so the text does not shift sideways as their number changes.
  const std::wstring full = text + L"...";
  const int width = MeasureStringWidth(full.c_str(), static_cast<int>(full.size()), m.menuFont);
  const std::wstring shown = text + std::wstring(static_cast<size_t>(1 + std::clamp(m.waitDots, 0, 2)), L'.');
  DrawTextWithFont(320 - width / 2, 216 + FRAME_WINDOW_LINE_TOP, shown.c_str(),
                   PackScreenColor(255, 255, 255), m.menuFont, PackScreenColor(0, 0, 0));
}

void ShowLostConnection(const std::wstring& message) {
  CMultiplayerState& m = g_Multiplayer;
  DebugLog("Disconnected.");
  m.steamOnline = 0;
  m.errorText = message;
  m.steamCheckTick = OsGetTickCount64();
  SetSceneSubState(MP_SUBSTATE_LOST);
  // A key already down when the message opens must be let go and pressed again to close it.
  m.actions.decide = AS_HELD;
  m.actions.cancel = AS_HELD;
  m.actions.pause = AS_HELD;
}

// Only stores the handler; a lobby gets it at the next InstallRoomMemberCountHandler.
void SetRoomMemberCountHandler(LobbyMemberCountHandler handler) {
  g_RoomMemberCountHandler = handler;
}

void InstallRoomMemberCountHandler() {
  // Without a network or a lobby nothing is installed or remembered, so the call has to come once
  // the lobby exists.
  if (g_Network && g_Network->GetLobby())
    g_Network->GetLobby()->SetMemberCountHandler(g_RoomMemberCountHandler);
}
