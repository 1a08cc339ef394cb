// The card shop: the tier by story stage, the pool and the rarity lottery and how often each
// card comes out, buying (the price, the card limit, the reveal and its messages, the save),
// selling (refused cards, the star cap, the cursor), the music, and odd collections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "data/character_table.h"
#include "data/save_data.h"
#include "data/save_slots.h"
#include "data/shop_pool.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/audio.h"
#include "shell/display.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "story/card_shop.h"
#include "story_fixture.h"

namespace {

using namespace story_test;

const wchar_t* const kSoldSound = L".\\sound\\戦闘用\\match\\coin05（売却）.wav";
const wchar_t* const kCardSound = L".\\sound\\システム用\\A5_02036（カードゲット）.wav";
const wchar_t* const kUnlockSound = L".\\sound\\戦闘用\\Keft\\web-kirarinkeft2（キラキラ）.wav";
const wchar_t* const kShopTune = L".\\bgm\\システム用\\BGM097（ショップ）.wav";

class CardShop : public StoryFixture {
 protected:
  void SetUp() override {
    StoryFixture::SetUp();
    g_CardShop = CCardShopState{};
  }
  void TearDown() override {
    if (g_CardShop.active) CloseCardShop();
    StoryFixture::TearDown();
  }
  static void Update(int times = 1) {
    for (int i = 0; i < times; ++i) UpdateCardShop(), DrawCardShop(), EndOfUpdate();
  }
  static void Tap(int32_t CActionStates::*action) {
    Press(action);
    Update();
  }
  static int Played(const wchar_t* sound) {
    int n = 0;
    for (const std::wstring& s : PlayedSounds()) n += s == sound;
    return n;
  }
  // The next purchase gives this card: the lottery and the pool hold nothing else.
  static void Rig(const wchar_t* id) {
    const int rarity = GetCharacterRarity(id);
    g_ShopRarityLottery.assign(1, rarity);
    g_ShopCardPool[rarity].assign(1, id);
  }
  // From the menu: Buy card, the purchase, the card slid in; the shop waits for Decide.
  static void Buy() {
    g_CardShop.menuCursor = SHOP_MENU_BUY;
    Tap(&CActionStates::decide);
    Update(SHOP_REVEAL_UPDATES + 1);
  }
};

TEST_F(CardShop, TheTierFollowsTheStoryAndIsTopFromTheSecondPlaythrough) {
  struct Case {
    int32_t stage, playthrough, tier;
  };
  const Case cases[] = {{0, 1, 1},  {1, 1, 1},  {3, 1, 1},  {4, 1, 2},  {6, 1, 2},  {7, 1, 3},
                        {9, 1, 3},  {10, 1, 4}, {12, 1, 4}, {13, 1, 5}, {15, 1, 5}, {16, 1, 6},
                        {20, 1, 6}, {21, 1, 7}, {25, 1, 7}, {1, 2, 7},  {4, 3, 7}};
  for (const Case& c : cases)
    EXPECT_EQ(ShopTier(c.stage, c.playthrough), c.tier) << c.stage << " " << c.playthrough;
}

TEST_F(CardShop, ACardSellsForItsRaritysValueAndAnUnknownRarityForNothing) {
  struct Case {
    int32_t rarity, stars;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 5}, Case{2, 10}, Case{3, 50}, Case{4, 100}, Case{5, 500},
                        Case{6, 0}, Case{-1, 0}})
    EXPECT_EQ(ShopSellValue(c.rarity), c.stars) << c.rarity;
}

TEST_F(CardShop, ThePoolHoldsTheTiersRowsByRarityAndTheLotteryOnlyFilledRarities) {
  for (int tier = 1; tier <= SHOP_TIER_TOP; ++tier) {
    BuildShopCardPool(tier);
    BuildShopRarityLottery();
    std::vector<std::wstring> expect[6];
    for (int i = 0; i < SHOP_POOL_COUNT; ++i) {
      const CShopPoolRow row = GetShopPoolRow(i);
      if (row.tier <= tier) expect[GetCharacterRarity(row.id.c_str())].push_back(row.id);
    }
    std::map<int32_t, int> entries;
    for (int32_t r : g_ShopRarityLottery) ++entries[r];
    const int weights[6] = {0, 300, 150, 75, 20, 5};
    for (int r = 1; r <= 5; ++r) {
      EXPECT_EQ(g_ShopCardPool[r], expect[r]) << "tier " << tier << " rarity " << r << ", in table order";
      EXPECT_EQ(entries[r], expect[r].empty() ? 0 : weights[r]) << "tier " << tier << " rarity " << r;
    }
    EXPECT_TRUE(g_ShopCardPool[0].empty());
  }
  EXPECT_EQ(g_ShopRarityLottery.size(), 550u) << "every pool is filled at the top tier";
}

TEST_F(CardShop, CardsComeOutAsOftenAsTheirRarityWeightAndPoolShareSay) {
  // Draws of the kit's generator from a fixed seed: each card's count against its chance, the
  // weight of its rarity times its share of that rarity's pool (a card listed twice has twice
  // the share).
  for (int tier : {1, SHOP_TIER_TOP}) {
    SeedRandom(20261219 + tier);
    BuildShopCardPool(tier);
    BuildShopRarityLottery();
    const double weights[6] = {0, 300, 150, 75, 20, 5};
    double totalWeight = 0;
    for (int r = 1; r <= 5; ++r) totalWeight += g_ShopCardPool[r].empty() ? 0 : weights[r];
    std::map<std::wstring, double> chance;
    for (int r = 1; r <= 5; ++r)
      for (const std::wstring& id : g_ShopCardPool[r])
        chance[id] += weights[r] / totalWeight / g_ShopCardPool[r].size();
    const int draws = 200000;
    std::map<std::wstring, int> counts;
    std::map<int, int> byRarity;
    for (int i = 0; i < draws; ++i) {
      const std::wstring id = PickShopCard();
      ++counts[id];
      ++byRarity[GetCharacterRarity(id.c_str())];
    }
    double chi = 0;
    for (const auto& [id, p] : chance) {
      const double expected = p * draws;
      chi += (counts[id] - expected) * (counts[id] - expected) / expected;
    }
    for (const auto& [id, n] : counts)
      EXPECT_TRUE(chance.count(id)) << "tier " << tier << " gave " << WideToUtf8(id);
    // Far beyond any fluke of a fair draw (the mean is the number of cards less one, the spread
    // about the square root of twice that).
    const double freedom = static_cast<double>(chance.size() - 1);
    EXPECT_LT(chi, freedom + 6 * std::sqrt(2 * freedom)) << "tier " << tier;
    // The first card of the lottery and of each pool has no extra chance.
    const std::wstring& first = g_ShopCardPool[1].front();
    EXPECT_NEAR(counts[first] / (chance[first] * draws), 1.0, 0.08) << WideToUtf8(first);
    for (int r = 1; r <= 5; ++r)
      EXPECT_NEAR(static_cast<double>(byRarity[r]) / draws,
                  g_ShopCardPool[r].empty() ? 0.0 : weights[r] / totalWeight, 0.005)
          << "tier " << tier << " rarity " << r;
  }
}

TEST_F(CardShop, BuyingTakesThePriceAddsAnUnlockedLevelOneCardAndSavesIt) {
  g_SaveData.stars = 50;  // exactly the price
  OpenCardShop(true);
  EXPECT_EQ(g_CardShop.price, 50);
  Rig(L"CHR_WIBBO");
  Buy();
  ASSERT_EQ(g_SaveData.cards.size(), 1u);
  const CCard& card = g_SaveData.cards[0];
  EXPECT_EQ(std::wstring(card.id), L"CHR_WIBBO");
  EXPECT_EQ(card.level, 1);
  EXPECT_EQ(card.exp, 0);
  EXPECT_EQ(card.locked, 0);
  EXPECT_EQ(g_SaveData.stars, 0);
  EXPECT_EQ(g_CardShop.lastCardId, L"CHR_WIBBO");
  // The slot on disk holds the purchase at once.
  auto image = std::make_unique<CSaveSlotImage>();
  ASSERT_TRUE(LoadSlotImage(0, image.get()));
  ApplySlotImage(image.get());
  ASSERT_EQ(g_SaveData.cards.size(), 1u);
  EXPECT_EQ(g_SaveData.stars, 0);
  // Decide leaves the reveal; without stars for another, Buy card does nothing.
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_CardShop.state, SHOP_STATE_MENU);
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_CardShop.state, SHOP_STATE_MENU);
  EXPECT_EQ(g_SaveData.cards.size(), 1u);
}

TEST_F(CardShop, TheRevealSoundsAtUpdate64AndTakesDecideOnlyFromThen) {
  g_SaveData.stars = 500;
  OpenCardShop(false);
  Rig(L"CHR_WIBBO");
  Tap(&CActionStates::decide);
  Update();
  ASSERT_EQ(g_CardShop.state, SHOP_STATE_REVEAL);
  Update(SHOP_REVEAL_UPDATES - 2);
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_CardShop.state, SHOP_STATE_REVEAL) << "the card is still sliding in";
  EXPECT_EQ(Played(kCardSound), 0);
  Update();
  EXPECT_EQ(Played(kCardSound), 1) << "in the reveal's 64th update";
  Update(3);
  EXPECT_EQ(Played(kCardSound), 1) << "once";
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_CardShop.state, SHOP_STATE_MENU);
}

TEST_F(CardShop, APurchaseAt950CardsIsRefusedWithTheCardLimitFor150Updates) {
  for (int i = 0; i < SHOP_CARD_LIMIT - 1; ++i) ASSERT_TRUE(AddCard(L"CHR_FENNORY", false, 1, 0));
  g_SaveData.stars = 200;
  OpenCardShop(false);
  Rig(L"CHR_WIBBO");
  Buy();
  EXPECT_EQ(g_SaveData.cards.size(), 950u) << "949 cards still buy one";
  Tap(&CActionStates::decide);
  const int32_t stars = g_SaveData.stars;
  Tap(&CActionStates::decide);
  Update();
  EXPECT_EQ(g_CardShop.state, SHOP_STATE_CARD_LIMIT);
  Update(SHOP_MESSAGE_UPDATES - 1);
  EXPECT_EQ(g_CardShop.state, SHOP_STATE_CARD_LIMIT);
  Update();
  EXPECT_EQ(g_CardShop.state, SHOP_STATE_MENU);
  EXPECT_EQ(g_SaveData.stars, stars);
  EXPECT_EQ(g_SaveData.cards.size(), 950u);
}

TEST_F(CardShop, ThePurchaseThatUnlocksMultiplayerShowsItThenThePartyHint) {
  // Two distinct commons and a third character: the third common makes both messages due.
  for (const wchar_t* id : {L"CHR_FENNORY", L"CHR_UDRIK", L"CHR_ZENK"}) AddCard(id, false, 1, 0);
  g_SaveData.stars = 100;
  OpenCardShop(false);
  Rig(L"CHR_WIBBO");
  Buy();
  EXPECT_EQ(g_SaveData.systemFlags[SYSFLAG_MULTIPLAYER_UNLOCKED], 1);
  EXPECT_EQ(g_SaveData.systemFlags[SYSFLAG_PARTY_TIP_SHOWN], 1);
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_CardShop.state, SHOP_STATE_MULTIPLAYER_NOTICE);
  EXPECT_EQ(Played(kUnlockSound), 1);
  Update(SHOP_MESSAGE_UPDATES - 1);
  EXPECT_EQ(g_CardShop.state, SHOP_STATE_MULTIPLAYER_NOTICE);
  Update();
  EXPECT_EQ(g_CardShop.state, SHOP_STATE_PARTY_HINT);
  Update(SHOP_PARTY_HINT_UPDATES - 1);
  EXPECT_EQ(g_CardShop.state, SHOP_STATE_PARTY_HINT);
  Update();
  EXPECT_EQ(g_CardShop.state, SHOP_STATE_MENU);
  // Both are told once: the next purchase goes straight back to the menu.
  Rig(L"CHR_ORVANE");
  Buy();
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_CardShop.state, SHOP_STATE_MENU);
}

TEST_F(CardShop, APurchaseWhoseSaveFailsTellsThePlayerAndKeepsTheCard) {
  const std::filesystem::path blocked = saves_ / "not-a-folder";
  WriteBytes("../saves/not-a-folder", "x");
  const std::wstring folder = Utf8ToWide((blocked / "inner").string());
  std::wcsncpy(g_AppState.saveFolder, folder.c_str(), SAVE_FOLDER_CHARS - 1);
  g_SaveData.stars = 100;
  OpenCardShop(false);
  Rig(L"CHR_WIBBO");
  Buy();
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_CardShop.state, SHOP_STATE_SAVE_FAILED);
  Update(SHOP_MESSAGE_UPDATES);
  EXPECT_EQ(g_CardShop.state, SHOP_STATE_MENU);
  ASSERT_EQ(g_SaveData.cards.size(), 1u) << "the card stays for the next save";
  EXPECT_EQ(g_SaveData.stars, 50);
}

TEST_F(CardShop, OnlySellableCardsSellForTheirRaritysValue) {
  AddCard(L"CHR_ZUBBI", false, 5, 0);     // takes a party slot
  AddCard(L"CHR_FENNORY", true, 3, 0);    // locked
  AddCard(L"CHR_PINDRA_D", false, 1, 0);  // rare, sellable
  AddCard(L"ITM_HEVELIN", false, 1, 0);   // common item, sellable
  g_SaveData.partyKeys[1] = g_SaveData.partyKeys[2] = 0;
  ASSERT_TRUE(IsCardInParty(g_SaveData.cards[0].key));
  g_SaveData.stars = 10;
  OpenCardShop(false);
  g_CardShop.menuCursor = SHOP_MENU_SELL;
  Tap(&CActionStates::decide);
  ASSERT_EQ(g_CardShop.state, SHOP_STATE_SELL_LIST);
  struct Case {
    int32_t cursor;
    bool asks;
  };
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
    g_CardShop.sellCursor = c.cursor;
    Tap(&CActionStates::decide);
    EXPECT_EQ(g_CardShop.state == SHOP_STATE_SELL_QUESTION, c.asks) << c.cursor;
    if (c.asks) Tap(&CActionStates::cancel);
  }
  // No, then Yes on the rare card.
  Tap(&CActionStates::decide);
  Tap(&CActionStates::right);
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_SaveData.cards.size(), 4u);
  EXPECT_EQ(g_CardShop.state, SHOP_STATE_SELL_LIST);
  Tap(&CActionStates::decide);
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_SaveData.stars, 60);
  ASSERT_EQ(g_SaveData.cards.size(), 3u);
  EXPECT_EQ(std::wstring(g_SaveData.cards[2].id), L"ITM_HEVELIN");
  EXPECT_EQ(Played(kSoldSound), 1);
  EXPECT_EQ(g_CardShop.sellCursor, 2);
  // The last row sold: the cursor moves to the new last row.
  Tap(&CActionStates::decide);
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_SaveData.stars, 65);
  EXPECT_EQ(g_CardShop.sellCursor, 1);
  // A sale does not save; the caller's next save takes it.
  EXPECT_FALSE(std::filesystem::exists(SlotPath(0)));
}

TEST_F(CardShop, ASaleThatWouldPassTheStarCapIsRefusedAndTheCardKept) {
  AddCard(L"CHR_ZUBBI", false, 1, 0);
  AddCard(L"CHR_ZUBBI_SG", false, 1, 0);  // super rare: 100 stars
  for (int32_t& key : g_SaveData.partyKeys) key = 0;
  struct Case {
    int32_t stars;
    bool sold;
  };
  for (const Case& c : {Case{STARS_MAX - 99, false}, Case{STARS_MAX - 100, true}}) {
    g_SaveData.stars = c.stars;
    OpenCardShop(false);
    g_CardShop.menuCursor = SHOP_MENU_SELL;
    Tap(&CActionStates::decide);
    g_CardShop.sellCursor = 1;
    Tap(&CActionStates::decide);
    Tap(&CActionStates::decide);
    EXPECT_EQ(g_SaveData.cards.size(), c.sold ? 1u : 2u) << c.stars;
    EXPECT_EQ(g_SaveData.stars, c.sold ? STARS_MAX : c.stars);
    if (!c.sold) {
      EXPECT_EQ(g_CardShop.state, SHOP_STATE_STAR_LIMIT);
      Update(SHOP_MESSAGE_UPDATES);
      EXPECT_EQ(g_CardShop.state, SHOP_STATE_SELL_LIST);
    }
    CloseCardShop();
  }
}

TEST_F(CardShop, TheSellCursorWrapsScrollsAndStaysAtZeroOnAnEmptyList) {
  OpenCardShop(false);
  g_CardShop.menuCursor = SHOP_MENU_SELL;
  Tap(&CActionStates::decide);
  for (int32_t CActionStates::*key :
       {&CActionStates::up, &CActionStates::down, &CActionStates::scrollUp, &CActionStates::scrollDown,
        &CActionStates::scrollEnd, &CActionStates::decide}) {
    Tap(key);
    EXPECT_EQ(g_CardShop.sellCursor, 0);
    EXPECT_EQ(g_CardShop.state, SHOP_STATE_SELL_LIST);
  }
  Tap(&CActionStates::cancel);
  CloseCardShop();

  for (int i = 0; i < 30; ++i) AddCard(L"ITM_HEVELIN", false, 1, 0);
  OpenCardShop(false);
  g_CardShop.menuCursor = SHOP_MENU_SELL;
  Tap(&CActionStates::decide);
  struct Step {
    int32_t CActionStates::*key;
    int32_t cursor;
  };
  const Step steps[] = {{&CActionStates::up, 29},         {&CActionStates::down, 0},
                        {&CActionStates::scrollDown, 24}, {&CActionStates::scrollDown, 29},
                        {&CActionStates::scrollUp, 5},    {&CActionStates::scrollUp, 0},
                        {&CActionStates::scrollEnd, 29},  {&CActionStates::scrollTop, 0}};
  for (const Step& s : steps) {
    Tap(s.key);
    EXPECT_EQ(g_CardShop.sellCursor, s.cursor);
  }
  Tap(&CActionStates::pause);
  EXPECT_EQ(g_CardShop.state, SHOP_STATE_MENU);
}

TEST_F(CardShop, TheMenuWrapsAndLeaveCancelOrPauseClosesTheShopAndItsTune) {
  OpenCardShop(true);
  EXPECT_EQ(GetRequestedBgmPath(), kShopTune);
  EXPECT_EQ(g_CardShop.actions.decide, AS_HELD) << "the press that opened the shop";
  struct Step {
    int32_t CActionStates::*key;
    int32_t cursor;
  };
  for (const Step& s : {Step{&CActionStates::up, 2}, Step{&CActionStates::down, 0},
                        Step{&CActionStates::down, 1}, Step{&CActionStates::down, 2}}) {
    Tap(s.key);
    EXPECT_EQ(g_CardShop.menuCursor, s.cursor);
  }
  Tap(&CActionStates::decide);
  EXPECT_EQ(g_CardShop.active, 0);
  EXPECT_EQ(g_CardShop.menuFont, -1);
  EXPECT_EQ(GetRequestedBgmPath(), L"") << "the shop's own tune fades out";

  // Cancel closes it from any entry, as Pause does and as it leaves the sell list.
  OpenCardShop(true);
  Tap(&CActionStates::cancel);
  EXPECT_EQ(g_CardShop.active, 0);
  EXPECT_EQ(GetRequestedBgmPath(), L"");

  // Opened without music (the multiplayer hub), it leaves the tune alone both ways.
  for (int32_t CActionStates::*close : {&CActionStates::pause, &CActionStates::cancel}) {
    RequestBgm(L".\\bgm\\lobby.mp3", BGM_LOOP);
    OpenCardShop(false);
    EXPECT_EQ(GetRequestedBgmPath(), L".\\bgm\\lobby.mp3");
    Tap(close);
    EXPECT_EQ(g_CardShop.active, 0);
    EXPECT_EQ(GetRequestedBgmPath(), L".\\bgm\\lobby.mp3");
  }
}

TEST_F(CardShop, AnOddCollectionOpensDrawsAndKeepsEveryCard) {
  // A thousand cards: duplicate keys, identifiers the table does not hold, levels out of range.
  for (int i = 0; i < SAVE_CARD_CAPACITY; ++i) {
    CCard card{};
    const wchar_t* id = i % 3 == 0 ? L"CHR_NOBODY" : i % 3 == 1 ? L"ITM_HEVELIN" : L"CHR_ZUBBI";
    std::wcsncpy(card.id, id, CARD_ID_CHARS - 1);
    card.level = i % 4 == 0 ? 1000 : i % 4 == 1 ? -5 : 0;
    card.key = 200 + i % 7;
    g_SaveData.cards.push_back(card);
  }
  g_SaveData.partyKeys[0] = 201;
  g_SaveData.stars = 1000;
  const std::vector<CCard> before = g_SaveData.cards;
  OpenCardShop(false);
  Tap(&CActionStates::decide);  // Buy card: refused at the card limit
  Update(SHOP_MESSAGE_UPDATES + 1);
  g_CardShop.menuCursor = SHOP_MENU_SELL;
  Tap(&CActionStates::decide);
  for (int32_t cursor : {0, 1, 12, 500, 987, 999}) {
    g_CardShop.sellCursor = cursor;
    Update();
  }
  Tap(&CActionStates::cancel);
  Tap(&CActionStates::pause);
  EXPECT_EQ(g_CardShop.active, 0);
  ASSERT_EQ(g_SaveData.cards.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    const CCard &a = g_SaveData.cards[i], &b = before[i];
    EXPECT_TRUE(std::wstring(a.id) == b.id && a.level == b.level && a.key == b.key && a.locked == b.locked &&
                a.exp == b.exp)
        << i;
  }
  EXPECT_EQ(g_SaveData.stars, 1000);
}

// The shop's messages drawn with the game's fonts and frame: each text stands inside its box,
// none runs past it. The drawings are kept in build/captures/story/shop_messages/.
TEST_F(CardShop, EveryMessageFitsItsBox) {
  OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
  CreateRenderTarget();
  LoadFrameSheet();
  const std::filesystem::path folder =
      std::filesystem::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "story" / "shop_messages";
  std::filesystem::create_directories(folder);
  for (int i = 0; i < 3; ++i) AddCard(L"CHR_FENNORY", i == 1, 12, 0);
  OpenCardShop(false);
  struct Box {
    int32_t state;
    int x, y, w, h;
  };
  const Box boxes[] = {
      {SHOP_STATE_CARD_LIMIT, 50, 216, 544, 48}, {SHOP_STATE_MULTIPLAYER_NOTICE, 128, 216, 384, 48},
      {SHOP_STATE_PARTY_HINT, 16, 192, 608, 96}, {SHOP_STATE_SAVE_FAILED, 128, 216, 384, 48},
      {SHOP_STATE_STAR_LIMIT, 50, 216, 544, 48}, {SHOP_STATE_SELL_QUESTION, 160, 176, 320, 128}};
  for (const Box& b : boxes) {
    g_CardShop.state = b.state;
    const std::vector<uint32_t> pixels = DrawnPixels(g_RenderTarget, 0, 0, 0, DrawCardShop);
    ASSERT_EQ(pixels.size(), 640u * 480u);
    const int w = 640;
    SaveImagePng(g_RenderTarget, (folder / ("message" + std::to_string(b.state) + ".png")).string().c_str());
    int inside = 0, beside = 0;
    for (int y = b.y; y < b.y + b.h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
        if ((p >> 16 & 255) < 200 || (p >> 8 & 255) < 200 || (p & 255) < 200) continue;
        if (x >= b.x + 12 && x < b.x + b.w - 12)
          ++inside;
        else if (x < 8 || x >= 352 || b.state != SHOP_STATE_SELL_QUESTION)
          ++beside;  // the sell list is beside the question
      }
    EXPECT_GT(inside, 150) << b.state;
    EXPECT_EQ(beside, 0) << b.state;
  }
  CloseCardShop();
  ReleaseFrameSheet();
  ReleaseRenderTarget();
}

// The card come to rest in the reveal: nothing is left beside the panel of the slot it slid out
// of, and its name, kind and rarity stand clear of it: the card with a ring of three pixels round
// it reads as the panel and the card drawn alone, for a short name and a long one.
TEST_F(CardShop, TheRevealedCardStandsClearOfItsLabelsWithNothingBesideThePanel) {
  OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
  CreateRenderTarget();
  LoadFrameSheet();
  const auto lookup = g_KnownCharacterLookup;
  g_KnownCharacterLookup = IsKnownCharacter;
  const std::filesystem::path folder =
      std::filesystem::path(VELLAMOR_GAME_DIR).parent_path() / "captures" / "story";
  std::filesystem::create_directories(folder);
  OpenCardShop(false);
  const auto draw = [](const std::function<void()>& paint) {
    return DrawnPixels(g_RenderTarget, 0, 0, 0, paint);
  };
  for (const wchar_t* id : {L"CHR_GADDU", L"CHR_FENNORY_F"}) {
    g_CardShop.state = SHOP_STATE_REVEAL;
    g_CardShop.stateTimer = SHOP_REVEAL_UPDATES;
    g_CardShop.lastCardId = id;
    const auto reveal = draw(DrawCardShop);
    SaveImagePng(g_RenderTarget, (folder / ("shop_reveal_" + WideToUtf8(id) + ".png")).string().c_str());
    const auto alone = draw([id] {
      DrawImagePart(176, 144, 0, 0, 288, 192, g_CardShop.shopPicture, 1);
      DrawImageStretched(248, 164, 392, 308, GetCharacterTexture(id, 0), 1);
    });
    int covered = 0, beside = 0;
    for (int y = 161; y < 311; ++y)
      for (int x = 245; x < 395; ++x)
        covered += (reveal[y * 640 + x] & 0xFFFFFF) != (alone[y * 640 + x] & 0xFFFFFF);
    EXPECT_EQ(covered, 0) << WideToUtf8(id) << ": a label touches the card";
    for (int y = 142; y < 338; ++y)
      for (int x = 0; x < 176; ++x) beside += (reveal[y * 640 + x] & 0xFFFFFF) != 0;
    EXPECT_EQ(beside, 0) << WideToUtf8(id) << ": something is drawn left of the panel";
  }
  CloseCardShop();
  g_KnownCharacterLookup = lookup;
  ReleaseCharacterTextures();
  ReleaseFrameSheet();
  ReleaseRenderTarget();
}

}  // namespace
