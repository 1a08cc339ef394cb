// The card windows and card mixing in the real game: a loaded slot opens the party switch window
// and the card list window from the map's Cards menu and the mixing screen from the hub's
// Character Mixer, the player's choices reach the slot file, and a slot with an odd collection
// opens all three and the shop's sell list without a crash or a lost card. Captures in
// build/captures/story/cards/.
#include <map>
#include <set>
#include <tuple>

#include "story_e2e_fixture.h"

namespace {

using namespace story_e2e;

// The title's Load Game on slot 1; the map is interactive by frame 1110.
constexpr int kLoad = 1020, kMenu = 1110;

class CardWindowsE2e : public StoryE2e {
 protected:
  void SetUp() override {
    StoryE2e::SetUp();
    BuildCharacterTable();
  }
  static void LoadGame(Keys& keys) { keys.At(kLoad, "Z").At(kLoad + 10, "Z"); }
  static fs::path Shot(const fs::path& folder, int frame) { return Frame(folder, frame); }
  static int32_t FileCardCount(const std::string& slot) { return Field(slot, SlotOffset::cardCount); }
  static int32_t FileCardField(const std::string& slot, int i, size_t offset) {
    return Field(slot, SlotOffset::cards + SAVE_CARD_RECORD_SIZE * static_cast<size_t>(i) + offset);
  }
  // (identifier, key) of every card of a slot file, in no order.
  static std::multiset<std::pair<std::wstring, int32_t>> FileCards(const std::string& slot) {
    std::multiset<std::pair<std::wstring, int32_t>> out;
    for (int i = 0; i < FileCardCount(slot); ++i)
      out.emplace(FileCardId(slot, i), FileCardField(slot, i, CardOffset::key));
    return out;
  }
};

TEST_F(CardWindowsE2e, TheCardsMenuSwitchesThePartyBrowsesPagesAndSortsTheSavedCollection) {
  AddScripts("map");
  // Stage 2 with thirty cards of the table, ZUBBI in slot 0, slot 1 empty and slot 2 naming a
  // card the collection does not hold.
  NewGameData(2);
  std::memset(g_SaveData.placeFlags, 0, sizeof g_SaveData.placeFlags);
  for (int i = 0; i < 30; ++i) {
    const CCharacterRow row = GetCharacterRow(i);
    ASSERT_TRUE(AddCard(row.id.c_str(), false, 1 + (i * 7) % 30, i * 40));
  }
  g_SaveData.partyKeys[0] = g_SaveData.cards[0].key;  // ZUBBI
  g_SaveData.partyKeys[1] = 0;
  g_SaveData.partyKeys[2] = 99999;
  const int fennory = 8;  // CHR_FENNORY, a character card no slot holds
  ASSERT_EQ(std::wstring(g_SaveData.cards[fennory].id), L"CHR_FENNORY");
  ASSERT_EQ(std::wstring(g_SaveData.cards[6].id), L"ITM_MASTER");
  const int32_t fennoryKey = g_SaveData.cards[fennory].key;
  WriteSlot();

  Keys keys;
  LoadGame(keys);
  // Cards, Change Members; slot 1; the card choice; down to Fennory; take it; close.
  keys.At(kMenu, "Down").At(1120, "Z").At(1130, "Z");
  const int partySlots = 1150, cardChoice = 1180, partyDone = 1240;
  keys.At(1160, "Down").At(1170, "Z");
  int f = keys.Repeat(1190, "Down", fennory);
  keys.At(f, "Z");  // frame 1270
  keys.At(f + 30, "X");
  // View Cards: the list; a page down; Fennory's page, a skill's description; the item page.
  keys.At(f + 40, "Down").At(f + 50, "Z");
  const int browse = f + 70;
  keys.At(f + 80, "PageDown");
  const int scrolled = f + 90;
  keys.At(f + 100, "Home");
  f = keys.Repeat(f + 110, "Down", fennory);
  keys.At(f, "Z");
  const int page = f + 10;
  keys.At(f + 20, "Z");
  const int detail = f + 30;
  keys.At(f + 40, "X").At(f + 50, "X").At(f + 60, "Up").At(f + 70, "Up").At(f + 80, "Z");
  const int itemPage = f + 90;
  keys.At(f + 100, "X").At(f + 110, "X");
  // The menu: Order by Level, and close.
  keys.At(f + 130, "Right").At(f + 140, "Right").At(f + 150, "Z");
  keys.At(f + 170, "X");
  const int end = f + 200;

  const fs::path shots = CaptureFolder("cards/windows");
  ASSERT_EQ(Run("cards", end, keys.Text(), shots), 3) << output_;

  const CCapture slots = ReadCapture(Shot(shots, partySlots));
  const CCapture choice = ReadCapture(Shot(shots, cardChoice));
  const CCapture done = ReadCapture(Shot(shots, partyDone + 40));
  const CCapture list = ReadCapture(Shot(shots, browse));
  const CCapture down = ReadCapture(Shot(shots, scrolled));
  const CCapture pageShot = ReadCapture(Shot(shots, page));
  const CCapture detailShot = ReadCapture(Shot(shots, detail));
  const CCapture item = ReadCapture(Shot(shots, itemPage));
  for (const CCapture* c : {&slots, &choice, &done, &list, &down, &pageShot, &detailShot, &item})
    ASSERT_EQ(c->width, 640);
  // The windows are drawn over the school's map, which shows wherever they are not.
  const CCapture map = ReadCapture(fs::path(VELLAMOR_GAME_DIR) / "texture/背景/マップ用/マップ１話.bmp");
  ASSERT_EQ(map.width, 640);
  // The party window: the prompt, ZUBBI's picture in slot 0, the two empty slots' words.
  EXPECT_GT(slots.CountDrawnOver(map, 10, 8, 310, 40, 200), 100) << "the prompt";
  EXPECT_GT(slots.CountDrawnOver(map, 96, 64, 224, 192, 60), 3000) << "slot 0's picture";
  EXPECT_GT(slots.CountDrawnOver(map, 130, 245, 190, 270, 200), 20) << "\"Empty\" in slot 1";
  EXPECT_GT(slots.CountDrawnOver(map, 130, 373, 190, 398, 200), 20) << "\"Empty\" for a key no card has";
  EXPECT_LT(slots.CountDrawnOver(map, 300, 48, 620, 480), 50) << "no card list yet";
  EXPECT_GT(choice.CountDrawnOver(map, 330, 64, 610, 460, 200), 1500) << "the card list";
  EXPECT_GT(done.CountDrawnOver(map, 96, 192, 224, 320, 60), 3000) << "Fennory's picture in slot 1";
  // The card list: the menu row, the list, then a page with its values and the description box.
  EXPECT_GT(list.CountDrawnOver(map, 40, 8, 600, 36, 100), 300) << "the menu";
  EXPECT_GT(list.CountDrawnOver(map, 40, 56, 320, 460, 200), 1500) << "24 rows";
  EXPECT_NE(list.pixels, down.pixels) << "Page Down shows the later rows";
  EXPECT_GT(pageShot.CountDrawnOver(map, 360, 80, 470, 250, 200), 500) << "the values";
  EXPECT_GT(pageShot.CountDrawnOver(map, 488, 130, 616, 258, 60), 3000) << "the portrait";
  EXPECT_GT(detailShot.CountDrawnOver(map, 330, 356, 630, 470, 200), 200) << "the skill's description";
  EXPECT_LT(item.CountDrawnOver(map, 370, 120, 480, 250, 200), 50) << "an item's page has no values";

  // The slot: Fennory in slot 1, the collection sorted by level, every card kept.
  const std::string slot = ReadBytes(SlotPath());
  ASSERT_EQ(slot.size(), SAVE_SLOT_FILE_SIZE);
  EXPECT_EQ(Field(slot, SlotOffset::partyKeys + 4), fennoryKey);
  EXPECT_EQ(Field(slot, SlotOffset::partyKeys), g_SaveData.partyKeys[0]);
  ASSERT_EQ(FileCardCount(slot), 30);
  for (int i = 1; i < 30; ++i)
    EXPECT_GE(FileCardField(slot, i - 1, CardOffset::level), FileCardField(slot, i, CardOffset::level)) << i;
  std::multiset<std::pair<std::wstring, int32_t>> before;
  for (const CCard& c : g_SaveData.cards) before.emplace(c.id, c.key);
  EXPECT_EQ(FileCards(slot), before);
}

TEST_F(CardWindowsE2e, TheCharacterMixerMixesARecipesPairAndRefusesAnotherAndTheMapSavesIt) {
  // Stage 17, the hub: ZUBBI in the party, a second ZUBBI, a pudding, Wibbo, Fennory.
  NewGameData(17);
  std::memset(g_SaveData.placeFlags, 0, sizeof g_SaveData.placeFlags);
  ASSERT_TRUE(AddCard(L"CHR_ZUBBI", false, 5, 300));
  ASSERT_TRUE(AddCard(L"CHR_ZUBBI", false, 12, 5000));
  ASSERT_TRUE(AddCard(L"ITM_PUDDING", true, 1, 0));
  ASSERT_TRUE(AddCard(L"CHR_WIBBO", false, 3, 90));
  ASSERT_TRUE(AddCard(L"CHR_FENNORY", false, 4, 120));
  g_SaveData.partyKeys[0] = g_SaveData.cards[0].key, g_SaveData.partyKeys[1] = 0, g_SaveData.partyKeys[2] = 0;
  WriteSlot();

  Keys keys;
  LoadGame(keys);
  // Move, Character Mixer: its conversation is not in the tree and ends at once.
  keys.At(kMenu, "Z").At(1120, "Down").At(1130, "Z");
  keys.At(1150, "Down").At(1160, "Z");
  const int firstChosen = 1170;
  keys.At(1180, "Down").At(1190, "Z");
  const int question = 1200;
  keys.At(1210, "Z");
  const int starting = 1240, mixing = 1300, success = 1420, shown = 1470;
  keys.At(1480, "Z");
  // Wibbo and Fennory have no recipe.
  keys.At(1500, "Down").At(1510, "Z").At(1520, "Down").At(1530, "Z").At(1540, "Z");
  const int failure = 1760;
  keys.At(1780, "Z").At(1790, "X");
  const int end = 1900;

  const fs::path shots = CaptureFolder("cards/mixing");
  ASSERT_EQ(Run("mixing", end, keys.Text(), shots), 3) << output_;
  const CCapture one = ReadCapture(Shot(shots, firstChosen));
  const CCapture ask = ReadCapture(Shot(shots, question));
  const CCapture start = ReadCapture(Shot(shots, starting));
  const CCapture mix = ReadCapture(Shot(shots, mixing));
  const CCapture made = ReadCapture(Shot(shots, success));
  const CCapture result = ReadCapture(Shot(shots, shown));
  const CCapture refused = ReadCapture(Shot(shots, failure));
  for (const CCapture* c : {&one, &ask, &start, &mix, &made, &result, &refused}) ASSERT_EQ(c->width, 640);
  EXPECT_GT(one.CountBrighter(10, 8, 280, 40, 200), 100) << "the title";
  EXPECT_GT(one.CountBrighter(384, 40, 512, 168, 60), 3000) << "source 1's picture";
  EXPECT_GT(one.CountBrighter(390, 216, 480, 240, 200), 20) << "\"Source Card 2\" is empty";
  EXPECT_GT(ask.CountBrighter(330, 308, 570, 346, 200), 200) << "the question";
  EXPECT_GT(ask.CountBrighter(330, 356, 570, 400, 150), 100) << "the note";
  EXPECT_GT(start.CountBrighter(230, 156, 410, 190, 200), 50) << "\"Mixing!\"";
  EXPECT_GT(start.CountBrighter(192, 200, 448, 360, 60), 1000) << "the first frame";
  EXPECT_LT(start.CountBrighter(0, 210, 150, 350, 30), 10) << "a black band";
  EXPECT_GT(mix.CountBrighter(0, 210, 150, 350, 30), 10000) << "the band whitens";
  EXPECT_GT(result.CountBrighter(120, 156, 520, 190, 200), 200) << "the created line";
  EXPECT_GT(result.CountBrighter(248, 208, 392, 352, 60), 5000) << "the result's picture";
  EXPECT_GT(refused.CountBrighter(136, 156, 504, 190, 200), 200) << "the refusal";
  (void)made;

  // The map's autosave after the screen closed: the two sources gone, the result with the
  // second ZUBBI's level and experience, locked by the pudding; the failed pair kept.
  const std::string slot = ReadBytes(SlotPath());
  ASSERT_EQ(slot.size(), SAVE_SLOT_FILE_SIZE);
  ASSERT_EQ(FileCardCount(slot), 4);
  const std::wstring ids[4] = {L"CHR_ZUBBI", L"CHR_WIBBO", L"CHR_FENNORY", L"CHR_ZUBBI_D"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(FileCardId(slot, i), ids[i]) << i;
  EXPECT_EQ(FileCardField(slot, 3, CardOffset::level), 12);
  EXPECT_EQ(FileCardField(slot, 3, CardOffset::exp), 5000);
  EXPECT_EQ(static_cast<uint8_t>(slot[SlotOffset::cards + 3 * SAVE_CARD_RECORD_SIZE + CardOffset::locked]),
            1);
}

TEST_F(CardWindowsE2e, AnOddCollectionOpensEveryWindowAndKeepsItsCards) {
  // A thousand cards: keys shared and 0, identifiers the table does not hold, levels outside
  // 1..30, and a party key that names no card.
  NewGameData(17);
  std::memset(g_SaveData.placeFlags, 0, sizeof g_SaveData.placeFlags);
  const wchar_t* const ids[] = {L"CHR_ZUBBI", L"CHR_NOT_A_CARD", L"ITM_MASTER", L"CHR_WIBBO",
                                L"",          L"ITM_PUDDING"};
  for (int i = 0; i < SAVE_CARD_CAPACITY; ++i) {
    CCard c{};
    std::wcsncpy(c.id, ids[i % 6], CARD_ID_CHARS - 1);
    c.level = i % 7 == 0 ? 999 : i % 11 == 0 ? -5 : 1 + i % 30;
    c.key = i % 5 == 0 ? 0 : 200 + i % 50;
    c.exp = i;
    g_SaveData.cards.push_back(c);
  }
  g_SaveData.partyKeys[0] = 201, g_SaveData.partyKeys[1] = 777777, g_SaveData.partyKeys[2] = 0;
  std::multiset<std::pair<std::wstring, int32_t>> before;
  for (const CCard& c : g_SaveData.cards) before.emplace(c.id, c.key);
  WriteSlot();

  Keys keys;
  LoadGame(keys);
  // Cards: the party window's card choice at the end of the list and Decide; the card list at
  // its end, a page, back to the menu and Order by Name.
  keys.At(kMenu, "Down").At(1120, "Z").At(1130, "Z").At(1150, "Z").At(1160, "End");
  const int party = 1170;
  keys.At(1180, "Z").At(1190, "X");
  keys.At(1200, "Down").At(1210, "Z").At(1230, "End").At(1240, "Z");
  const int page = 1250;
  keys.At(1260, "Z").At(1270, "X").At(1280, "X").At(1290, "X").At(1300, "Right").At(1310, "Z").At(1320, "X");
  // Back to the menu, Move, Character Mixer; the list's end; Cancel out.
  keys.At(1330, "X").At(1340, "Up").At(1350, "Z").At(1360, "Down").At(1370, "Z").At(1390, "End");
  const int mixer = 1400;
  keys.At(1410, "X");
  // The map grows in again: Move, Dorvazz (its talk is not in this tree); Sell card at the
  // list's end (a purchase is refused at this many cards); Cancel, Leave.
  keys.At(1540, "Z").At(1560, "Z").At(1590, "Down").At(1600, "Z").At(1620, "End");
  const int shop = 1630;
  keys.At(1640, "X").At(1650, "X").At(1660, "Z");
  const int end = 1800;

  const fs::path shots = CaptureFolder("cards/odd");
  ASSERT_EQ(Run("odd", end, keys.Text(), shots), 3) << output_;
  const CCapture hub = ReadCapture(fs::path(VELLAMOR_GAME_DIR) / "texture/背景/マップ用/マップ６話.bmp");
  ASSERT_EQ(hub.width, 640);
  for (int frame : {party, page, mixer, shop}) {
    const CCapture c = ReadCapture(Shot(shots, frame));
    ASSERT_EQ(c.width, 640) << frame;
    EXPECT_GT(c.CountDrawnOver(hub, 40, 56, 620, 460, 100), 1000)
        << "rows over the hub's map at frame " << frame;
  }
  const std::string slot = ReadBytes(SlotPath());
  ASSERT_EQ(slot.size(), SAVE_SLOT_FILE_SIZE);
  EXPECT_EQ(FileCards(slot), before) << "every card is still there";
}

}  // namespace
