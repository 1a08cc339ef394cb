// The lobby room's picture: the chat panel, the two player panels, the menu or the VS screen,
// and the overlays of the start handshake and the exit question.
#include <string>

#include "data/character_table.h"
#include "online/chat_window.h"
#include "online/lobby_room.h"
#include "online/lobby_session.h"
#include "online/multiplayer_state.h"
#include "online/party_select.h"
#include "platform/kit/kit.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"

namespace {

constexpr int kWindowAlpha = 192;
// The room other machines' names may take: a player's centred in the panel clear of its "P1"
// box, a player's after "P2:" in the VS header, the lobby's to the menu window's edge.
constexpr int kPanelNameWidth = 140;
// The name starts at centre - 50, so 166 pixels end it at centre + 116, 12 pixels short of the
// header window's right edge.
constexpr int kVersusNameWidth = 166;
// The name starts at x 370 and so ends by 598, 10 pixels inside the menu window, which runs from
// 32 to 608.
constexpr int kLobbyNameWidth = 228;

CMultiplayerState& M = g_Multiplayer;
CLobbySession& S = g_LobbySession;

unsigned Rgb(int r, int g, int b) {
  return PackScreenColor(r, g, b);
}
unsigned White() {
  return Rgb(255, 255, 255);
}
unsigned Grey() {
  return Rgb(192, 192, 192);
}
// The bright shade is for the menu while it has the input; the pale one keeps the colour's meaning
// readable while the chat or an overlay has it.
unsigned Green(bool bright) {
  return bright ? Rgb(113, 209, 97) : Rgb(164, 209, 157);
}
unsigned Red(bool bright) {
  return bright ? Rgb(243, 112, 112) : Rgb(230, 170, 170);
}

void Window(int x, int y, int w, int h) {
  DrawFrameWindow(x, y, w, h, kWindowAlpha);
}

int Width(const std::wstring& text, int font) {
  return MeasureStringWidth(text.c_str(), static_cast<int>(text.size()), font);
}
void Text(int x, int y, const std::wstring& text, unsigned colour, int font) {
  DrawTextWithFont(x, y, text.c_str(), colour, font, Rgb(0, 0, 0));
}
void CentredText(int centreX, int y, const std::wstring& text, unsigned colour, int font) {
  Text(centreX - Width(text, font) / 2, y, text, colour, font);
}

bool IsOccupied(const CPlayerSlot& slot) {
  return slot.index >= 0;
}
// The own slot number is -1 after a session reset, so callers test it here before they index the
// slots with it.
bool IsSlotNumber(int slot) {
  return slot >= 0 && slot < SESSION_SLOTS;
}

// "text." to "text..." by the waiting dots.
std::wstring WithDots(const wchar_t* text) {
  // The clamp keeps the count at one to three dots. Without it, a value below -1 would turn into a
  // huge size_t in the string's constructor.
  const int dots = M.waitDots < 0 ? 0 : M.waitDots > 2 ? 2 : M.waitDots;
  return std::wstring(text) + std::wstring(static_cast<size_t>(dots + 1), L'.');
}

// Draws up to three members, one per row. A face reaches from y - 64 to y + 46, and the rows are
// 110 apart, so each picture starts where the one above ends: 174 + 46 and 284 - 64 are both 220.
void DrawPartyMembers(const CPlayerSlot& slot, int centre) {
  const int rows[3] = {174, 284, 394};
  const int count = slot.party.cardCount < 3 ? slot.party.cardCount : 3;
  for (int i = 0; i < count; ++i) {
    const wchar_t* id = slot.party.characterIds[i];
    const int y = rows[i];
    const int value = slot.party.levels[i];
    // A one-digit level gets a second space, so "LV.  7" and "LV. 12" take the same number of
    // characters.
    const std::wstring level =
        std::wstring(value >= 0 && value < 10 ? L"LV.  " : L"LV. ") + std::to_wstring(value);
    // The whole face under the level and name, above the next member's labels.
    DrawCardFaceUnderLabels(centre - 64, y - 64, centre + 64, y + 46, GetCharacterTexture(id, 0), y - 60, 2,
                            14, M.smallFont);
    const int type = GetCharacterType(id);
    // Only types 0 to 3 have an entry in the icon table; a character of any other type is drawn
    // without an icon.
    if (type >= 0 && type < 4) DrawImage(centre - 112, y - 62, g_AttributeIcons[type], 1);
    Text(centre - 76, y - 60, level, White(), M.smallFont);
    Text(centre - 76, y - 46, GetCharacterName(id), White(), M.smallFont);
  }
}

void DrawPlayerCard(const CPlayerSlot& slot, int centre) {
  // The name goes over the portrait's top edge, so it is drawn last to stay readable.
  if (slot.avatarId[0] != L'\0')
    DrawImageStretched(centre - 64, 144, centre + 64, 272, GetCharacterTexture(slot.avatarId, 0), 1);
  // Between the "P1" box and the panel's right edge.
  CentredText(centre, 130, FitTextToWidth(slot.name, M.menuFont, kPanelNameWidth), White(), M.menuFont);
  const bool ready = slot.readyStatus == STATUS_READY;
  CentredText(centre, 266, ready ? L"Ready" : L"Not ready", ready ? Green(true) : Red(true), M.menuFont);
  // ReadPlayerStats yields -1 for stats it cannot get, and the record carries that value to the
  // other machine. The whole block is left out then, rather than showing a negative number.
  if (slot.level < 1 || slot.onlineGames < 0 || slot.onlineWins < 0) return;
  const bool lit = M.subState == MP_SUBSTATE_ROOM || M.subState == MP_SUBSTATE_ROOM_CHAT;
  const std::wstring games = L"Games: " + std::to_wstring(slot.onlineGames);
  // Only the "Games" line is truly centred; the other two lines take its left edge, so that the
  // three labels stand in one column.
  const int x = centre - Width(games, M.chatFont) / 2;
  Text(x, 297, L"Level: " + std::to_wstring(slot.level), lit ? White() : Grey(), M.chatFont);
  Text(x, 313, games, lit ? White() : Grey(), M.chatFont);
  Text(x, 329, L"Wins:  " + std::to_wstring(slot.onlineWins), lit ? White() : Grey(), M.chatFont);
}

void DrawPlayerPanel(int index) {
  const CPlayerSlot& slot = S.slots[index];
  const bool versus = M.subState == MP_SUBSTATE_ROOM_VS;
  // Each panel is centred in its half of the 640-pixel screen: 160 for slot 0 and 480 for slot 1.
  const int centre = 160 + 320 * index;
  const int baseY = versus ? 276 : 308;
  if (versus) {
    Window(centre - 128, 56, 256, 48);
    Text(centre - 100, 70, index == 0 ? L"P1:" : L"P2:", White(), M.chatFont);
    Text(centre - 50, 70, FitTextToWidth(slot.name, M.chatFont, kVersusNameWidth), White(), M.chatFont);
    Window(centre - 128, 92, 256, 368);
  } else {
    Window(centre - 128, 112, 256, 256);
    Window(centre - 122, 118, 48, 48);
    Text(index == 0 ? centre - 108 : centre - 109, 130, index == 0 ? L"P1" : L"P2",
         IsOccupied(slot) ? White() : Grey(), M.menuFont);
  }
  if (!IsOccupied(slot)) {
    AnimateWaitDots();
    Text(centre - 104, baseY - 76, WithDots(L"Waiting for player"), Grey(), M.chatFont);
  } else if (versus) {
    DrawPartyMembers(slot, centre);
  } else {
    DrawPlayerCard(slot, centre);
  }
}

// On the host the item shows whether a match can start: grey without a second player, green when
// both are ready, red otherwise. On a client it shows that player's own ready status. The lit flag
// picks only the shade.
unsigned StartItemColour(bool lit) {
  if (S.isHost) {
    if (!IsOccupied(S.slots[1])) return Grey();
    const bool bothReady = S.slots[0].readyStatus == STATUS_READY && S.slots[1].readyStatus == STATUS_READY;
    return bothReady ? Green(lit) : Red(lit);
  }
  const bool ready = IsSlotNumber(S.ownSlot) && S.slots[S.ownSlot].readyStatus == STATUS_READY;
  return ready ? Green(lit) : Red(lit);
}

void DrawMenu() {
  const bool lit = M.subState == MP_SUBSTATE_ROOM;
  const unsigned plain = lit ? White() : Grey();
  // These rows are the host's to change, so on a client they stay grey even while the menu is
  // active.
  const unsigned hostOnly = S.isHost ? plain : Grey();
  const int font = M.menuFont;
  Window(32, 365, 576, 112);
  const bool ownReady = IsSlotNumber(S.ownSlot) && S.slots[S.ownSlot].readyStatus == STATUS_READY;
  Text(72, 381, S.isHost ? L"Start Game" : ownReady ? L"Ready" : L"Not Ready", StartItemColour(lit), font);
  Text(72, 409, L"Match: ", hostOnly, font);
  // The game type and the card rarity are -1 after a session reset; the label then stands without
  // a name, as the name lookup is not asked for an invalid value.
  if (IsValidGameType(S.gameType)) Text(148, 409, GameTypeName(S.gameType), hostOnly, font);
  Text(72, 437, L"Cards: ", hostOnly, font);
  if (IsValidCardRarity(S.cardRarity)) Text(148, 437, CardRarityRuleName(S.cardRarity), hostOnly, font);
  Text(294, 381, L"Lobby:", hostOnly, font);
  Text(370, 381, FitTextToWidth(S.lobbyName, font, kLobbyNameWidth), hostOnly, font);
  Text(294, 409, L"Pass:", hostOnly, font);
  Text(370, 409, M.passwordMask, hostOnly, font);
  Text(542, 437, L"Exit", plain, font);
  if (!lit) return;
  // Ordered as menuCursor counts: start, match, cards, lobby, password, exit. Each cursor stands
  // 30 pixels left of its label and 6 above it, so a label that moves needs its entry moved too.
  const int cursors[6][2] = {{42, 375}, {42, 403}, {42, 431}, {264, 375}, {264, 403}, {512, 431}};
  const int item = M.menuCursor < 0 || M.menuCursor > 5 ? 0 : M.menuCursor;
  DrawBlinkingCursor(1, cursors[item][0], cursors[item][1], M.stateTimer);
}

void DrawOverlay() {
  const int font = M.menuFont;
  switch (M.subState) {
    case MP_SUBSTATE_ROOM_PARTY_SENT: {
      DarkenMultiplayerScreen();
      Window(128, 216, 384, 48);
      AnimateWaitDots();
      // Placed for the three-dot text, so the text grows to the right.
      const int x = 320 - Width(L"Waiting for party data...", font) / 2;
      Text(x, 216 + FRAME_WINDOW_LINE_TOP, WithDots(L"Waiting for party data"), White(), font);
      Window(224, 272, 192, 48);
      // Cancel turns white once the state timer reaches 100; until then it is grey, although the
      // cursor may already stand on it.
      CentredText(320, 284, L"Cancel", M.stateTimer >= 100 ? White() : Grey(), font);
      if (M.menuCursor == 0) DrawBlinkingCursor(1, 256, 280, M.stateTimer);
      break;
    }
    case MP_SUBSTATE_ROOM_PARTIES_KNOWN:
      DarkenMultiplayerScreen();
      Window(128, 216, 384, 48);
      CentredText(320, 216 + FRAME_WINDOW_LINE_TOP, L"Party data received!", White(), font);
      break;
    case MP_SUBSTATE_ROOM_GO_WAIT:
      DarkenMultiplayerScreen();
      Window(128, 216, 384, 48);
      AnimateWaitDots();
      Text(250, 216 + FRAME_WINDOW_LINE_TOP, WithDots(L"Preparing"), White(), font);
      break;
    case MP_SUBSTATE_ROOM_EXIT:
      DarkenMultiplayerScreen();
      Window(176, 192, 288, 96);
      CentredText(320, 214, L"Really exit lobby?", White(), font);
      CentredText(320, 242, L"Yes  ／  No", White(), font);
      // The two answers are one centred string, so these cursor positions depend on its text and
      // font: 223 is for Yes, 331 for No.
      DrawBlinkingCursor(1, M.menuCursor == 0 ? 223 : 331, 238, M.stateTimer);
      break;
    default:
      break;
  }
}

}  // namespace

// Draws from back to front. The overlay comes last because it darkens what is already on the
// screen before it opens its own window; anything drawn after it would stay bright. The VS screen
// has neither chat, menu nor overlay and returns early.
void DrawLobbyRoom() {
  // The party selection draws itself.
  if (M.subState == MP_SUBSTATE_ROOM_PARTY) return;
  const bool versus = M.subState == MP_SUBSTATE_ROOM_VS;
  if (!versus) DrawChatPanel(S.chat, M.subState == MP_SUBSTATE_ROOM_CHAT, M.stateTimer);
  for (int i = 0; i < SESSION_SLOTS; ++i) DrawPlayerPanel(i);
  if (versus) {
    // Narrow enough that its frame stops short of the second member's attribute icon on the
    // right panel, which stands 16 pixels inside that panel's edge.
    Window(272, 216, 96, 48);
    CentredText(320, 230, L"VS", White(), M.menuFont);
    return;
  }
  DrawMenu();
  DrawOverlay();
}
