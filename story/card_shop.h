// The card shop: stars turn into a card drawn by a weighted lottery of rarities from a pool
// that grows with the story, and sellable cards turn back into stars. An overlay with its own
// input, opened by the story (with the shop tune) and by the multiplayer hub (without).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/input_actions.h"

enum CardShopStateId {
  SHOP_STATE_MENU = 0,
  SHOP_STATE_PURCHASE = 100,
  SHOP_STATE_CARD_LIMIT = 105,
  SHOP_STATE_MULTIPLAYER_NOTICE = 106,
  SHOP_STATE_PARTY_HINT = 107,
  SHOP_STATE_SAVE_FAILED = 108,
  SHOP_STATE_REVEAL = 110,
  SHOP_STATE_SELL_LIST = 200,
  SHOP_STATE_STAR_LIMIT = 205,
  SHOP_STATE_SELL_QUESTION = 210,
};

enum CardShopMenuEntry { SHOP_MENU_BUY = 0, SHOP_MENU_SELL = 1, SHOP_MENU_LEAVE = 2 };

constexpr int SHOP_TIER_TOP = 7;
constexpr int SHOP_CARD_LIMIT = 950;       // a purchase needs fewer cards than this
constexpr int SHOP_MESSAGE_UPDATES = 150;  // the card limit, star limit, save and unlock messages
constexpr int SHOP_PARTY_HINT_UPDATES = 250;
constexpr int SHOP_REVEAL_UPDATES = 64;  // the card slides in, then Decide goes on
constexpr int SHOP_SELL_ROWS = 24;

struct CCardShopState {
  uint8_t active = 0;
  int32_t frameCounter = 0;
  int32_t state = 0;
  int32_t stateTimer = 0;
  CActionStates actions{};
  int32_t price = 0;
  int32_t menuCursor = 0;     // CardShopMenuEntry
  int32_t sellCursor = 0;     // index in the collection
  int32_t confirmCursor = 0;  // sell question: 0 Yes, 1 No
  std::wstring lastCardId;
  int32_t listFont = -1;
  int32_t menuFont = -1;
  int32_t shopPicture = -1;
  uint8_t musicStarted = 0;
  uint8_t multiplayerNoticePending = 0;
  uint8_t partyHintPending = 0;
  uint8_t saveFailedPending = 0;  // the last purchase could not be saved
};

extern CCardShopState g_CardShop;
// Card identifiers on sale by rarity 0..5 (1 Common .. 5 Ultra Rare are used).
extern std::vector<std::wstring> g_ShopCardPool[6];
// Each rarity with a filled pool, as many times as its weight.
extern std::vector<int32_t> g_ShopRarityLottery;

// The tier of the shop pool on sale: by story stage, 7 from the second playthrough on.
int32_t ShopTier(int32_t storyStage, int32_t playthrough);
// Stars paid for a card of a rarity; 0 for a rarity outside 1..5.
int32_t ShopSellValue(int32_t rarity);

void OpenCardShop(bool withMusic);
void UpdateCardShop();
void DrawCardShop();
void CloseCardShop();
bool UpdateCardShopMenu();  // false: the shop closes
void UpdateCardShopBuy();
void UpdateCardShopSell();
std::wstring PickShopCard();
void BuildShopCardPool(int32_t tier);
void BuildShopRarityLottery();
