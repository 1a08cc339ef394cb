// The lobby room drawn on the headless kit over the baked data tree, kept under
// build/captures/online/ to be looked at: the host's and the client's view with the chat, a host
// alone, the chat line being typed (and where it stops), the handshake's overlays, the VS screen
// and the exit question.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "capture_kit.h"
#include "support/face_check.h"
#include "data/network_profile.h"
#include "message_bytes.h"
#include "online/lobby_room.h"
#include "online/lobby_session.h"
#include "online/multiplayer_state.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/key_buffer.h"

namespace {

CBattleParty Party(const wchar_t* a, int la, const wchar_t* b, int lb, const wchar_t* c, int lc) {
  CBattleParty p{};
  p.cardCount = 3;
  const wchar_t* ids[3] = {a, b, c};
  const int levels[3] = {la, lb, lc};
  for (int i = 0; i < 3; ++i) {
    std::wcsncpy(p.characterIds[i], ids[i], BATTLE_ID_CHARS - 1);
    p.levels[i] = levels[i];
  }
  return p;
}

class RoomCaptures : public ::testing::Test, protected CCaptureKit {
 protected:
  void SetUp() override {
    BuildGameTables();
    ASSERT_TRUE(Start());
    CMultiplayerState& m = g_Multiplayer;
    m = CMultiplayerState{};
    m.menuFont = MakeFont(L"PixelMplus10 Regular", 20);
    m.smallFont = MakeFont(L"PixelMplus12 Regular", 12);
    m.chatFont = MakeFont(L"PixelMplus10 Regular", 16, 2, 1);
    ASSERT_GE(m.menuFont, 0);
    ASSERT_GE(m.chatFont, 0);
    m.subState = MP_SUBSTATE_ROOM;
    m.stateTimer = 0;
    m.lobbyNameEdit = L"Den";
    m.lobbyPasswordEdit = L"moss";
    RebuildPasswordMask(L"moss", m.passwordMask);
    g_KeyBuffer = &keys;

    CLobbySession& s = g_LobbySession;
    std::wcscpy(g_NetworkProfile.playerName, L"Alice");
    SetupLobbyChat();
    s.chat.GetPresentation().SetFont(m.chatFont);
    s.chat.AddSystemText(L"Lobby Den created!");
    s.chat.AddSystemText(L"Press Enter to write messages in chat.");
    s.chat.AddSystemText(L"Bob has joined the lobby!");
    CQMR_Chat_Presentation& p = s.chat.GetPresentation();
    s.chat.AddMessage(CQMR_ChatMessage(L"good luck!", L"Bob", p.GetTextColor(), p.GetNameColor()), false);
    s.isHost = true;
    s.hostSlot = 0;
    s.ownSlot = 0;
    s.gameType = GAME_TYPE_LV10;
    s.cardRarity = CARD_RARITY_UNCOMMON;
    s.lobbyName = L"Den";
    s.lobbyPassword = L"moss";
    s.slots[0] = MakePlayerSlot(CSteamID(0x0110000100000001ull), 0, STATUS_READY, L"Alice", CARD_A, 3, 10, 4);
    s.slots[1] =
        MakePlayerSlot(CSteamID(0x0110000100000002ull), 1, STATUS_NOT_READY, L"Bob", CARD_B, 7, 25, 13);
    s.slots[0].party = Party(L"CHR_ZUBBI", 5, L"CHR_UDRIK", 5, L"CHR_WIBBO", 3);
    s.slots[1].party = Party(L"CHR_HAZZELIND", 5, L"CHR_UDRIK", 4, L"CHR_PINDRA_D", 5);
  }
  void TearDown() override {
    CMultiplayerState& m = g_Multiplayer;
    for (int32_t font : {m.menuFont, m.smallFont, m.chatFont}) ReleaseHandle(font);
    m = CMultiplayerState{};
    g_KeyBuffer = nullptr;
    ResetSession();
    Stop();
  }
  std::vector<uint32_t> Capture(const char* name) {
    return CCaptureKit::Capture(name, [] { DrawLobbyRoom(); });
  }
  static constexpr uint32_t kWhite = 0xFFFFFF;
  static constexpr uint32_t kGrey = 0xC0C0C0;
  static constexpr uint32_t kRed = 0xF37070;
  static constexpr uint32_t kGreen = 0x71D161;

  CKeyBuffer keys;
};

TEST_F(RoomCaptures, TheHostAndTheClient) {
  auto host = Capture("room_host.png");
  EXPECT_TRUE(Has(host, kWhite, 40, 10, 600, 110));    // the chat lines
  EXPECT_TRUE(Has(host, kGreen, 60, 255, 260, 290));   // Alice is ready
  EXPECT_TRUE(Has(host, kRed, 380, 255, 580, 290));    // Bob is not
  EXPECT_TRUE(Has(host, kWhite, 380, 295, 580, 350));  // Bob's record
  EXPECT_TRUE(Has(host, kRed, 70, 378, 200, 402));     // "Start Game" waits for Bob
  EXPECT_TRUE(Has(host, kWhite, 70, 405, 260, 460));   // the host's settings

  CLobbySession& s = g_LobbySession;
  s.isHost = false;
  s.ownSlot = 1;
  s.slots[1].readyStatus = STATUS_READY;
  g_Multiplayer.menuCursor = 1;
  auto client = Capture("room_client.png");
  EXPECT_TRUE(Has(client, kGreen, 70, 378, 200, 402));   // "Ready"
  EXPECT_FALSE(Has(client, kWhite, 70, 405, 260, 460));  // the host's items are grey
  EXPECT_TRUE(Has(client, kGrey, 70, 405, 260, 460));
  EXPECT_FALSE(Has(client, kWhite, 290, 378, 500, 430));
  EXPECT_TRUE(Has(client, kWhite, 540, 434, 600, 460));  // "Exit"
}

TEST_F(RoomCaptures, AHostAloneAndTheChatLine) {
  ResetPlayerSlot(g_LobbySession.slots[1]);
  auto alone = Capture("room_host_alone.png");
  EXPECT_TRUE(Has(alone, kGrey, 330, 220, 600, 250));  // "Waiting for player."
  EXPECT_FALSE(Has(alone, kRed, 70, 378, 200, 402));   // "Start Game" grey
  EXPECT_TRUE(Has(alone, kGrey, 70, 378, 200, 402));

  // Typing: characters go in until the line would leave the panel.
  g_Multiplayer.subState = MP_SUBSTATE_ROOM_CHAT;
  CQMR_ChatInputMessage& input = g_LobbySession.chat.GetInput();
  input.SetActive(true);
  keys.Enable();
  g_LobbySession.lastSteamCheck = GetTickMs();  // no Steam here: the check stays away
  for (int i = 0; i < 200; ++i) keys.OnChar(L'W');
  UpdateLobbyRoom();
  const std::wstring typed = input.GetText();
  ASSERT_GT(typed.size(), 10u);
  ASSERT_LT(typed.size(), 200u);
  const std::wstring line = L"Alice: " + typed;
  const int limit = g_LobbySession.chat.GetPresentation().GetWidth() - 42;
  EXPECT_LE(MeasureStringWidth(line.c_str(), -1, g_Multiplayer.chatFont), limit);
  EXPECT_GT(MeasureStringWidth((line + L"W").c_str(), -1, g_Multiplayer.chatFont), limit);
  // Deleting makes room again.
  keys.OnChar(8);
  keys.OnChar(L'W');
  keys.OnChar(L'W');
  UpdateLobbyRoom();
  EXPECT_EQ(input.GetText(), typed);
  input.SetText(L"see you in the arena");
  input.CaretEnd();
  g_Multiplayer.stateTimer = 0;
  auto typing = Capture("room_chat_typing.png");
  EXPECT_TRUE(Has(typing, kWhite, 40, 10, 600, 110));
}

TEST_F(RoomCaptures, TheHandshakeOverlaysAndTheVsScreen) {
  g_Multiplayer.subState = MP_SUBSTATE_ROOM_PARTY_SENT;
  g_Multiplayer.stateTimer = 40;
  auto early = Capture("room_waiting_party.png");
  EXPECT_TRUE(Has(early, kWhite, 130, 220, 510, 260));   // "Waiting for party data."
  EXPECT_FALSE(Has(early, kWhite, 280, 278, 360, 310));  // "Cancel" grey before 100 updates
  g_Multiplayer.stateTimer = 100;
  auto late = Capture("room_waiting_party_cancel.png");
  EXPECT_TRUE(Has(late, kWhite, 280, 278, 360, 310));

  g_Multiplayer.subState = MP_SUBSTATE_ROOM_PARTIES_KNOWN;
  auto known = Capture("room_party_received.png");
  EXPECT_TRUE(Has(known, kWhite, 130, 220, 510, 260));
  EXPECT_FALSE(Has(known, kWhite, 40, 378, 600, 470));  // the menu is grey meanwhile

  g_Multiplayer.subState = MP_SUBSTATE_ROOM_GO_WAIT;
  auto preparing = Capture("room_preparing.png");
  EXPECT_TRUE(Has(preparing, kWhite, 250, 226, 400, 250));

  g_Multiplayer.subState = MP_SUBSTATE_ROOM_VS;
  auto vs = Capture("room_vs.png");
  EXPECT_TRUE(Has(vs, kWhite, 300, 226, 345, 252));  // "VS"
  EXPECT_TRUE(Has(vs, kWhite, 40, 66, 280, 92));     // "P1:" and Alice
  EXPECT_TRUE(Has(vs, kWhite, 360, 66, 600, 92));    // "P2:" and Bob
  EXPECT_TRUE(Has(vs, kWhite, 84, 112, 200, 140));   // the first member's level and name
  EXPECT_FALSE(Has(vs, kWhite, 40, 10, 600, 50));    // no chat on the VS screen
  // Each member's portrait fills its row.
  EXPECT_NE(At(vs, 160, 174), At(vs, 160, 230));

  g_Multiplayer.subState = MP_SUBSTATE_ROOM_PARTY;
  auto choosing = Capture("room_choosing.png");
  EXPECT_FALSE(Has(choosing, kWhite, 0, 0, 640, 480));  // the party selection draws itself
}

// Each member's level and name on the VS screen read as the labels drawn alone: every pixel of
// their box (edge and a pixel around it included) is that of the same screen drawn without the
// card pictures, so no picture, rarity badge or neighbour's face runs through them.
TEST_F(RoomCaptures, TheVsScreensLabelsAreNotCoveredByTheCardPictures) {
  g_Multiplayer.subState = MP_SUBSTATE_ROOM_VS;
  const auto vs = Capture("room_vs.png");
  ReleaseCharacterTextures();
  g_KnownCharacterLookup = [](const wchar_t*) { return false; };  // no picture file is named
  const auto alone = Capture("room_vs_labels_alone.png");
  g_KnownCharacterLookup = IsKnownCharacter;
  ReleaseCharacterTextures();
  EXPECT_NE(At(vs, 160, 174), At(alone, 160, 174));  // the pictures are there in the first

  const int font = g_Multiplayer.smallFont;
  const int rows[3] = {174, 284, 394};
  for (int panel = 0; panel < 2; ++panel) {
    const CBattleParty& party = g_LobbySession.slots[panel].party;
    const int centre = 160 + 320 * panel;
    for (int i = 0; i < 3; ++i) {
      const int level = party.levels[i];
      const std::wstring labels[2] = {(level < 10 ? L"LV.  " : L"LV. ") + std::to_wstring(level),
                                      GetCharacterName(party.characterIds[i])};
      int right = 0;
      for (const std::wstring& t : labels)
        right = std::max(right, MeasureStringWidth(t.c_str(), static_cast<int>(t.size()), font));
      const int x0 = centre - 77, y0 = rows[i] - 61;
      const int x1 = centre - 76 + right + 2, y1 = rows[i] - 46 + GetFontLineHeight(font) + 2;
      ASSERT_TRUE(HasWhite(alone, x0, y0, x1, y1)) << "the labels are drawn";
      int covered = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) covered += At(vs, x, y) != At(alone, x, y);
      EXPECT_EQ(covered, 0) << "panel " << panel << ", member " << i;
    }
  }
}

TEST_F(RoomCaptures, APeersLongNameStaysInsideItsPanel) {
  // The client's view: the host's 63-character name and lobby name, drawn beside a short one.
  CLobbySession& s = g_LobbySession;
  s.isHost = false;
  s.ownSlot = 1;
  std::wcscpy(s.slots[0].name, L"Al");
  s.lobbyName = L"Den";
  const auto plainRoom = Capture("room_short_names.png");
  g_Multiplayer.subState = MP_SUBSTATE_ROOM_VS;
  const auto plainVs = Capture("room_vs_short_names.png");
  const std::wstring longName(NAME_CHARS - 1, L'W');
  std::wcscpy(s.slots[0].name, longName.c_str());
  s.lobbyName = longName;
  s.chat.AddSystemText(longName + L" has joined the lobby!");
  CQMR_Chat_Presentation& p = s.chat.GetPresentation();
  s.chat.AddMessage(CQMR_ChatMessage(L"hello", longName, p.GetTextColor(), p.GetNameColor()), false);
  g_Multiplayer.subState = MP_SUBSTATE_ROOM;
  const auto room = Capture("room_long_names.png");
  g_Multiplayer.subState = MP_SUBSTATE_ROOM_VS;
  const auto vs = Capture("room_vs_long_names.png");

  // The chat's lines end inside the chat panel.
  EXPECT_FALSE(Same(plainRoom, room, 40, 10, 596, 110));
  EXPECT_TRUE(Same(plainRoom, room, 600, 30, 640, 118));
  // The panel's name row changes between its "P1" box and its right edge only.
  EXPECT_FALSE(Same(plainRoom, room, 88, 126, 288, 154));
  EXPECT_TRUE(Same(plainRoom, room, 0, 126, 88, 154));
  EXPECT_TRUE(Same(plainRoom, room, 286, 126, 640, 154));
  // The lobby's name stops short of the menu window's edge.
  EXPECT_FALSE(Same(plainRoom, room, 370, 378, 600, 404));
  EXPECT_TRUE(Same(plainRoom, room, 600, 378, 640, 404));
  // The VS header: after "P1:" up to its window's edge.
  EXPECT_FALSE(Same(plainVs, vs, 110, 60, 286, 100));
  EXPECT_TRUE(Same(plainVs, vs, 0, 60, 108, 100));
  EXPECT_TRUE(Same(plainVs, vs, 286, 60, 640, 100));
}

// Each member's face on the VS screen is drawn whole, stars and all: neither the labels nor the
// next member's face covers any of it. The face is where the screen differs from the screen drawn
// without pictures, and the member's part of the panel is that screen with the picture laid there.
TEST_F(RoomCaptures, TheVsScreensFacesShowWhole) {
  g_Multiplayer.subState = MP_SUBSTATE_ROOM_VS;
  const auto vs = Capture("room_vs.png");
  ReleaseCharacterTextures();
  g_KnownCharacterLookup = [](const wchar_t*) { return false; };
  const auto alone = Capture("room_vs_labels_alone.png");
  const int rows[3] = {174, 284, 394};
  for (int panel = 0; panel < 2; ++panel) {
    const CBattleParty& party = g_LobbySession.slots[panel].party;
    const int centre = 160 + 320 * panel;
    for (int i = 0; i < 3; ++i) {
      // From this member's labels to the next one's.
      const int x0 = centre - 120, x1 = centre + 120, y0 = rows[i] - 62, y1 = rows[i] + 48;
      const std::string where = "panel " + std::to_string(panel) + ", member " + std::to_string(i);
      const face_check::CBox f = face_check::DifferingBox(vs, alone, x0, y0, x1, y1);
      ASSERT_GE(f.x1 - f.x0, 64) << where << ": the face is drawn";
      EXPECT_NEAR(f.y1 - f.y0, f.x1 - f.x0, 1) << where << ": the face is square";
      const auto whole = CCaptureKit::Capture("room_vs_face_whole.png", [&] {
        DrawLobbyRoom();
        g_KnownCharacterLookup = IsKnownCharacter;
        DrawImageStretched(f.x0, f.y0, f.x1, f.y1, GetCharacterTexture(party.characterIds[i], 0), 1);
        ReleaseCharacterTextures();
        g_KnownCharacterLookup = [](const wchar_t*) { return false; };
      });
      EXPECT_EQ(face_check::Differing(vs, whole, x0, y0, x1, y1), 0)
          << where << ": the face is not drawn whole";
    }
  }
  g_KnownCharacterLookup = IsKnownCharacter;
  ReleaseCharacterTextures();
}

TEST_F(RoomCaptures, TheExitQuestion) {
  const auto room = Capture("room_host.png");
  g_Multiplayer.subState = MP_SUBSTATE_ROOM_EXIT;
  g_Multiplayer.menuCursor = 1;
  auto exit = Capture("room_exit.png");
  EXPECT_TRUE(Has(exit, kWhite, 180, 205, 460, 235));  // "Really exit lobby?"
  EXPECT_TRUE(Has(exit, kWhite, 240, 236, 400, 265));  // "Yes / No"
  // The room behind the question is darkened.
  EXPECT_EQ(At(room, 5, 470), 0x2878C8u);
  EXPECT_NE(At(exit, 5, 470), At(room, 5, 470));
}

}  // namespace
