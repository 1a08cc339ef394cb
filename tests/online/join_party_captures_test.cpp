// The join screens and the party selection drawn on the headless kit over the baked data tree,
// kept under build/captures/online/ to be looked at.
#include <gtest/gtest.h>

#include <cwchar>

#include "capture_kit.h"
#include "message_bytes.h"
#include "online/lobby_join.h"
#include "online/party_select.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"

namespace {

// Draws the join screen and the party selection into picture files and checks chosen rectangles
// for white pixels, the colour of lit text and of rows that can be picked. Each test writes the
// global screen state directly and calls the draw function, so no lobby, packet or key press is
// involved. Those globals outlive a test, so the fixture resets the join screen with its font
// before each one, and closes an open selection and clears the cards afterwards.
class JoinPartyCaptures : public ::testing::Test, protected CCaptureKit {
 protected:
  void SetUp() override {
    BuildGameTables();
    ASSERT_TRUE(Start());
    g_JoinScreen = CLobbyJoinScreen{};
    g_JoinScreen.menuFont = MakeFont(L"PixelMplus12 Regular", 20);
    ASSERT_GE(g_JoinScreen.menuFont, 0);
  }
  // The font is released while the kit still runs, so Stop has to come last.
  void TearDown() override {
    if (g_PartySelect.open) FinishPartySelect();
    g_SaveData.cards.clear();
    ReleaseHandle(g_JoinScreen.menuFont);
    Stop();
  }
};

TEST_F(JoinPartyCaptures, TheJoinScreens) {
  g_JoinScreen.subState = JOIN_SUBSTATE_WAITING;
  auto waiting = Capture("join_waiting.png", [] { DrawLobbyJoin(); });
  EXPECT_TRUE(HasWhite(waiting, 64, 216, 576, 264));
  EXPECT_FALSE(HasWhite(waiting, 0, 0, 640, 200));

  g_JoinScreen.subState = JOIN_SUBSTATE_ERROR;
  g_JoinScreen.errorText = L"Wrong password.";
  g_JoinScreen.joinRetryOffered = 1;
  auto retry = Capture("join_error_retry.png", [] { DrawLobbyJoin(); });
  EXPECT_TRUE(HasWhite(retry, 64, 200, 576, 270));   // the title and the text
  EXPECT_TRUE(HasWhite(retry, 176, 290, 464, 330));  // Retry / Cancel

  // Without a retry the dialog has one centred button: white is expected from x 256 to 384 and
  // none from 176 to 250, where the left of the two buttons stood.
  g_JoinScreen.errorText = L"Lobby is full.";
  g_JoinScreen.joinRetryOffered = 0;
  auto ok = Capture("join_error_ok.png", [] { DrawLobbyJoin(); });
  EXPECT_TRUE(HasWhite(ok, 256, 290, 384, 330));
  EXPECT_FALSE(HasWhite(ok, 176, 290, 250, 330));

  g_JoinScreen.errorText.clear();
  auto plain = Capture("join_error_plain.png", [] { DrawLobbyJoin(); });
  EXPECT_TRUE(HasWhite(plain, 64, 216, 576, 250));
  EXPECT_FALSE(HasWhite(plain, 64, 192, 576, 214));
}

TEST_F(JoinPartyCaptures, ThePartySelection) {
  g_SaveData.cards = {CollectionCard(L"CHR_ZUBBI", 5, 1),  CollectionCard(L"CHR_WIBBO", 3, 2),
                      CollectionCard(L"CHR_ZUBBI", 7, 4),  CollectionCard(L"CHR_HAZZELIND", 10, 5),
                      CollectionCard(L"CHR_UDRIK", 12, 6), CollectionCard(L"CHR_ODEK", 1, 8)};
  CBattleParty party{};
  OpenPartySelect(&party, CARD_RARITY_ANY, true);
  auto empty = Capture("party_empty.png", [] { DrawPartySelect(); });
  EXPECT_TRUE(HasWhite(empty, 0, 0, 192, 48));       // the title
  EXPECT_TRUE(HasWhite(empty, 32, 90, 288, 130));    // "Empty"
  EXPECT_FALSE(HasWhite(empty, 340, 72, 620, 480));  // the list is grey in slot mode

  // These keys match the third argument of the first two cards above, so the two slots are filled
  // as if those cards had been picked.
  const int keys[2] = {1, 2};
  for (int i = 0; i < 2; ++i) {
    const CCard& c = g_PartySelect.candidates[static_cast<size_t>(i)];
    std::wcscpy(g_PartySelect.slots[i].characterId, c.id);
    g_PartySelect.slots[i].level = c.level;
    g_PartySelect.slots[i].cardKey = keys[i];
  }
  g_PartySelect.slotCursor = 2;
  g_PartySelect.mode = PARTY_SELECT_LIST;
  g_PartySelect.listCursor = 3;
  auto choosing = Capture("party_choosing.png", [] { DrawPartySelect(); });
  // The first slot shows its card's picture where the third, empty one shows its frame.
  EXPECT_NE(At(choosing, 160, 130), At(choosing, 160, 130 + 256));
  // Rows are 16 pixels high from y 72, so row 3 spans 120 to 136 and row 2 spans 104 to 120. Row 2
  // is a second ZUBBI, grey because one already stands in a slot.
  EXPECT_TRUE(HasWhite(choosing, 340, 72 + 16 * 3, 620, 88 + 16 * 3));   // a placeable row
  EXPECT_FALSE(HasWhite(choosing, 340, 72 + 16 * 2, 620, 88 + 16 * 2));  // ZUBBI 7: grey
}

}  // namespace
