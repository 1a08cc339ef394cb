/*
 * Runs the shop as a timed state machine over one shared state, S. Opening loads the fonts and the
 * picture, fixes the price, builds the card pool and then derives the rarity lottery from it. An
 * update reads the input, hands it to the menu, buying or selling step by the range of the state
 * number, and then advances the timers. Buying goes from the draw through payment and saving to
 * the reveal and its queued messages; selling goes from the list through a question to the removal
 * of the card. Drawing reads the state without changing it, and closing releases what opening
 * loaded.
 */
#include "story/card_shop.h"

#include <cwchar>

#include "data/character_table.h"
#include "data/save_data.h"
#include "data/save_slots.h"
#include "data/shop_pool.h"
#include "data/value_table.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/audio.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/game_sounds.h"
#include "story/card_windows.h"
#include "story/story_actions.h"

CCardShopState g_CardShop;
std::vector<std::wstring> g_ShopCardPool[6];
std::vector<int32_t> g_ShopRarityLottery;

namespace {

CCardShopState& S = g_CardShop;

const wchar_t* const kShopPicture = L".\\texture\\システム\\ドルバッズ.bmp";

// The order has to match CardShopMenuEntry, since menuCursor picks both the row drawn and the
// action taken.
const wchar_t kMenuEntries[3][256] = {L"Buy card", L"Sell card", L"Leave"};
const wchar_t* const kStarsCaption = L"Remaining stars";
const wchar_t* const kCardLimitText = L"Too many cards. Sell some to use Dorvazz.";
const wchar_t* const kStarLimitText = L"Too many stars. Spend some before selling.";
const wchar_t* const kSaveFailedText = L"The game could not be saved.";
const wchar_t* const kMultiplayerText = L"Multiplayer unlocked!";
const wchar_t* const kPartyHintLines[2] = {L"Only up to 3 characters can be used in battles.",
                                           L"You can change party members in the Cards menu."};
const wchar_t* const kSellTitle = L"Select a card to sell.";
const wchar_t* const kSellQuestion = L"Really sell this item?";
// Both answers are one centred string, so the cursor positions in DrawCardShop (214 for Yes, 336
// for No) are fitted to this text and must move with it.
const wchar_t* const kSellAnswers = L"Yes　／　　No";
const wchar_t* const kRarityNames[6] = {L"", L"Common", L"Uncommon", L"Rare", L"Super Rare", L"Ultra Rare"};

// Indexed by rarity. Entry 0 is null and must not be looked up; the lottery loop starts at 1 for
// that reason, and ShopSellValue turns away anything outside 1..5 before using the table below.
const wchar_t* const kWeightIds[6] = {nullptr,
                                      L"VLE_DORVAZZ_PROB_C",
                                      L"VLE_DORVAZZ_PROB_UC",
                                      L"VLE_DORVAZZ_PROB_R",
                                      L"VLE_DORVAZZ_PROB_SR",
                                      L"VLE_DORVAZZ_PROB_UR"};
const wchar_t* const kSellValueIds[6] = {nullptr,
                                         L"VLE_DORVAZZ_SELL_C",
                                         L"VLE_DORVAZZ_SELL_UC",
                                         L"VLE_DORVAZZ_SELL_R",
                                         L"VLE_DORVAZZ_SELL_SR",
                                         L"VLE_DORVAZZ_SELL_UR"};

bool Pressed(int32_t s) {
  return s == AS_PRESSED;
}

// The timer restarts with each change of state, because message lengths, the card's slide and the
// cursor blink are all counted from it.
void SetState(int32_t state) {
  S.state = state;
  S.stateTimer = 0;
}

void Confirm() {
  PlaySoundEffect(kSoundDecideSmall, true, false);
}

int32_t CardCount() {
  return static_cast<int32_t>(g_SaveData.cards.size());
}

// The messages a purchase leaves, one after another once the card has been shown.
void ShowNextPurchaseMessage() {
  // The order of these tests is the order in which messages appear. Each message state clears its
  // own flag before coming back here; a flag left set would show the same message again and again.
  if (S.saveFailedPending) {
    SetState(SHOP_STATE_SAVE_FAILED);
  } else if (S.multiplayerNoticePending) {
    PlaySoundEffect(kSoundKeftSparkle, true, false);
    SetState(SHOP_STATE_MULTIPLAYER_NOTICE);
  } else if (S.partyHintPending) {
    SetState(SHOP_STATE_PARTY_HINT);
  } else {
    SetState(SHOP_STATE_MENU);
  }
}

// Runs in the update after the menu accepted Buy. It relies on the menu having compared the price
// with the stars and does not check again.
void Purchase() {
  // With 949 cards a purchase still goes through and leaves 950; from 950 on it is refused before
  // anything is drawn or paid.
  if (CardCount() >= SHOP_CARD_LIMIT) {
    SetState(SHOP_STATE_CARD_LIMIT);
    Confirm();
    return;
  }
  S.lastCardId = PickShopCard();
  // The card is added before the stars are taken, so a card that cannot be added costs nothing.
  if (!AddCard(S.lastCardId.c_str(), false, 1, 0)) {
    OsLog("Card shop: card %s could not be added; nothing is bought", WideToUtf8(S.lastCardId).c_str());
    SetState(SHOP_STATE_MENU);
    return;
  }
  g_SaveData.stars -= S.price;
  int32_t common = 0;
  // The scan has to follow AddCard so that the new card counts toward the two thresholds below.
  const int32_t distinct = ScanCardCollection(&common);
  // The system flag lets each notice come up only once, while the pending flag in S holds it back
  // until the reveal is over. Both system flags are set before SaveSlot so that they are saved
  // along with the purchase.
  if (g_SaveData.systemFlags[SYSFLAG_MULTIPLAYER_UNLOCKED] != 1 && common >= 3) {
    g_SaveData.systemFlags[SYSFLAG_MULTIPLAYER_UNLOCKED] = 1;
    S.multiplayerNoticePending = 1;
  }
  if (g_SaveData.systemFlags[SYSFLAG_PARTY_TIP_SHOWN] != 1 && distinct >= 4) {
    g_SaveData.systemFlags[SYSFLAG_PARTY_TIP_SHOWN] = 1;
    S.partyHintPending = 1;
  }
  // Every purchase is saved at once; a failed save is told after the card has been shown.
  S.saveFailedPending = 0;
  // A failed save undoes nothing: the card and the payment stay in g_SaveData, and only the
  // message is queued.
  if (!SaveSlot(g_AppState.saveSlot)) {
    OsLog("Card shop: the purchase could not be saved to slot %d", g_AppState.saveSlot);
    S.saveFailedPending = 1;
  }
  SetState(SHOP_STATE_REVEAL);
}

// ---- drawing ----------------------------------------------------------------------------

const unsigned kWhite = 0xFFFFFF, kGrey = 0x808080, kBlack = 0x000000;

int TextWidth(const wchar_t* text, int font) {
  return MeasureStringWidth(text, static_cast<int>(std::wcslen(text)), font);
}

void DrawCentred(const wchar_t* text, int centreX, int y, int font, unsigned colour = kWhite) {
  DrawTextWithFont(centreX - TextWidth(text, font) / 2, y, text, colour, font, kBlack);
}

void DrawMessage(int x, int y, int w, int h, const wchar_t* text, int textX, int textY) {
  DrawFrameWindow(x, y, w, h, 192);
  DrawTextWithFont(textX, textY, text, kWhite, S.menuFont, kBlack);
}

void DrawStars() {
  DrawFrameWindow(0, 0, 352, 48, 192);
  DrawTextWithFont(28, FRAME_WINDOW_LINE_TOP, kStarsCaption, kWhite, S.menuFont, kBlack);
  const int32_t stars = g_SaveData.stars;
  // Aligns the number to the right in a field of five digits by moving it 12 pixels for each
  // missing one: 250 has three digits and starts at 270 + 12 * 2 = 294.
  DrawTextWithFont(270 + 12 * (5 - CountDigits(stars)), FRAME_WINDOW_LINE_TOP, IntToWString(stars).c_str(),
                   kWhite, S.menuFont, kBlack);
}

void DrawMenu() {
  DrawFrameWindow(48, 48, 224, 128, 192);
  const bool affordable = g_SaveData.stars >= S.price;
  for (int i = 0; i < 3; ++i) {
    const unsigned colour = i == SHOP_MENU_BUY && !affordable ? kGrey : kWhite;
    DrawTextWithFont(84, 72 + 28 * i, kMenuEntries[i], colour, S.menuFont, kBlack);
  }
  const std::wstring price = L"[" + IntToWString(S.price) + L"]";
  DrawTextWithFont(188, 72, price.c_str(), affordable ? kWhite : kGrey, S.menuFont, kBlack);
  // The cursor uses the same 28 pixel step as the rows, starting 4 pixels higher than their text.
  DrawBlinkingCursor(1, 56, 68 + 28 * S.menuCursor, S.stateTimer);
}

void DrawReveal() {
  DrawRectangle(0, 140, 640, 340, kBlack, 1);
  DrawRectangle(0, 138, 640, 140, kWhite, 1);
  DrawRectangle(0, 340, 640, 342, kWhite, 1);
  // The slot the card slides out of, while it slides; the card come to rest, it is gone.
  const bool sliding = S.stateTimer < SHOP_REVEAL_UPDATES;
  if (sliding) {
    DrawRectangle(154, 144, 166, 336, kWhite, 1);
    DrawRectangle(158, 148, 162, 332, kBlack, 1);
  }
  // Cuts off everything left of x = 160, so the card seems to come out of the slot instead of
  // crossing the band from the screen edge.
  SetClipRect(160, 0, 640, 480);
  // The centre moves 5 pixels per update and comes to rest at 320. At timer 4 it is 320 - 5 * 60 =
  // 20, so the right edge of the 288 wide picture, at 164, is just past the slot.
  const int x = sliding ? 320 - 5 * (SHOP_REVEAL_UPDATES - S.stateTimer) : 320;
  const int y = 240;
  DrawImagePart(x - 144, y - 96, 0, 0, 288, 192, S.shopPicture, 1);
  DrawImageStretched(x - 72, y - 76, x + 72, y + 68, GetCharacterTexture(S.lastCardId, 0), 1);
  // The name centred above the card, the kind and rarity below it, each a few rows clear of it.
  const wchar_t* id = S.lastCardId.c_str();
  const int room = 4;
  DrawCentred(GetCharacterName(id).c_str(), x, y - 76 - room - GetFontLineHeight(S.listFont), S.listFont);
  const int category = GetCharacterCategory(id);
  const wchar_t* kind = category == CATEGORY_CHARACTER ? L"【Character】"
                        : category == CATEGORY_ITEM    ? L"【Item】"
                                                       : L"";
  DrawCentred(kind, x - 64, y + 68 + room, S.listFont);
  const int rarity = GetCharacterRarity(id);
  DrawCentred(rarity >= 1 && rarity <= 5 ? kRarityNames[rarity] : L"", x + 64, y + 68 + room, S.listFont);
  // Puts the full 640 x 480 area back; otherwise whatever is drawn next would lose its left part.
  SetClipRect(0, 0, 640, 480);
}

void DrawSellList() {
  DrawFrameWindow(0, 0, 288, 48, 192);
  DrawTextWithFont(36, 16, kSellTitle, kWhite, S.listFont, kBlack);
  DrawFrameWindow(8, 40, 352, 432, 192);
  const int32_t count = CardCount();
  // The first visible row follows the cursor, and the loop ends at 24 rows or at the end of the
  // collection, so an empty collection draws no rows.
  const int32_t first = CardListFirstRow(S.sellCursor, count);
  for (int r = 0; r < SHOP_SELL_ROWS && first + r < count; ++r) {
    const int32_t index = first + r;
    const CCard& card = g_SaveData.cards[static_cast<size_t>(index)];
    bool lit = CanSellCard(card);
    // While the question is open, the chosen card alone stays lit, which shows what the answer
    // applies to.
    if (S.state == SHOP_STATE_SELL_QUESTION && index != S.sellCursor) lit = false;
    const unsigned colour = lit ? kWhite : kGrey;
    const int y = 64 + 16 * r;
    DrawTextWithFont(48, y, CardRowText(card, IsCardInParty(card.key)).c_str(), colour, S.listFont, kBlack);
    const int32_t value = ShopSellValue(GetCharacterRarity(card.id));
    DrawTextWithFont(300 + 8 * (5 - CountDigits(value)), y, IntToWString(value).c_str(), colour, S.listFont,
                     kBlack);
    if (S.state == SHOP_STATE_SELL_LIST && index == S.sellCursor)
      DrawBlinkingCursorOnLine(2, 20, y, S.listFont, S.stateTimer);
  }
}

}  // namespace

// The top tier is tested first, so a second playthrough gets it at any story stage. Stages 16 to
// 20 are held at 6 by their own line; the formula at the end would already give 7 for stage 19.
int32_t ShopTier(int32_t storyStage, int32_t playthrough) {
  if (playthrough >= 2 || storyStage >= 21) return SHOP_TIER_TOP;
  if (storyStage >= 16) return 6;
  if (storyStage <= 3) return 1;
  return (storyStage - 1) / 3 + 1;  // 4..6 -> 2, 7..9 -> 3, 10..12 -> 4, 13..15 -> 5
}

int32_t ShopSellValue(int32_t rarity) {
  if (rarity < 1 || rarity > 5) return 0;
  return static_cast<int32_t>(GetValue(kSellValueIds[rarity]));
}

// Tiers add up: tier 3 offers the rows of tiers 1, 2 and 3. Rows whose rarity is outside 1..5 are
// left out, so pool 0 stays empty. A card listed in two rows is entered twice and is twice as
// likely within its rarity.
void BuildShopCardPool(int32_t tier) {
  for (std::vector<std::wstring>& pool : g_ShopCardPool) pool.clear();
  for (int i = 0; i < SHOP_POOL_COUNT; ++i) {
    const CShopPoolRow row = GetShopPoolRow(i);
    if (row.tier > tier) continue;
    const int rarity = GetCharacterRarity(row.id.c_str());
    if (rarity >= 1 && rarity <= 5) g_ShopCardPool[rarity].push_back(row.id);
  }
}

// Needs the pools already built. A rarity without cards gets no entries, so its share passes to
// the others in proportion: with weights 50, 30 and 20 and the last pool empty, the chances become
// 50/80 and 30/80.
void BuildShopRarityLottery() {
  g_ShopRarityLottery.clear();
  for (int rarity = 1; rarity <= 5; ++rarity) {
    if (g_ShopCardPool[rarity].empty()) continue;
    const int32_t weight = static_cast<int32_t>(GetValue(kWeightIds[rarity]));
    for (int32_t k = 0; k < weight; ++k) g_ShopRarityLottery.push_back(rarity);
  }
  // Fisher-Yates on the kit's generator: the draw below is uniform, so the order only keeps
  // the lottery from reading like its table.
  for (size_t i = g_ShopRarityLottery.size(); i > 1; --i) {
    // The argument is the highest index wanted, not a count.
    const size_t j = static_cast<size_t>(RandomUpTo(static_cast<int>(i - 1)));
    std::swap(g_ShopRarityLottery[i - 1], g_ShopRarityLottery[j]);
  }
}

// Draws the rarity first and then a card within it, so a card's chance is the share of its rarity
// divided by the size of that pool: 60 entries of 100 and 20 cards give 3% each. Returns an empty
// string when there is nothing to draw.
std::wstring PickShopCard() {
  if (g_ShopRarityLottery.empty()) return L"";
  // Every entry of the lottery, and then of the pool, is equally likely.
  const int32_t n = static_cast<int32_t>(g_ShopRarityLottery.size());
  const int32_t rarity = g_ShopRarityLottery[static_cast<size_t>(RandomUpTo(n - 1))];
  const std::vector<std::wstring>& pool = g_ShopCardPool[rarity];
  if (pool.empty()) return L"";
  return pool[static_cast<size_t>(RandomUpTo(static_cast<int32_t>(pool.size()) - 1))];
}

// Each opening needs its CloseCardShop, which releases the two fonts and the picture made here.
void OpenCardShop(bool withMusic) {
  S.frameCounter = 0;
  S.active = 1;
  SetState(SHOP_STATE_MENU);
  // The price is read once and holds until the shop is opened again, as do the pool and the
  // lottery below.
  S.price = static_cast<int32_t>(GetValue(L"VLE_DORVAZZ_PRICE"));
  S.menuCursor = SHOP_MENU_BUY;
  S.sellCursor = 0;
  S.confirmCursor = 0;
  S.listFont = MakeFont(L"PixelMplus12 Regular", 12, 2, 1);
  S.menuFont = MakeFont(L"PixelMplus10 Regular", 20, 2, 1);
  S.shopPicture = LoadImageFile(kShopPicture, 0);
  S.multiplayerNoticePending = 0;
  S.partyHintPending = 0;
  S.saveFailedPending = 0;
  // The pool comes first, because the lottery looks at which rarities have cards.
  BuildShopCardPool(ShopTier(g_SaveData.storyStage, g_SaveData.playthrough));
  BuildShopRarityLottery();
  // The press that opened the shop is not a choice on its menu.
  S.actions.decide = AS_HELD;
  if (withMusic) {
    S.musicStarted = 1;
    RequestBgm(kBgmShop, BGM_LOOP | BGM_STOP_NOW);
  } else {
    S.musicStarted = 0;
  }
}

void CloseCardShop() {
  ReleaseHandle(S.listFont);
  ReleaseHandle(S.menuFont);
  FreeGraphic(S.shopPicture);
  S.listFont = S.menuFont = S.shopPicture = -1;
  S.active = 0;
  // Music is faded only when this shop started it; opened without music, it leaves the caller's
  // tune playing.
  if (S.musicStarted == 1) FadeOutBgm();
}

// The timers advance after the state's step, so a state entered in one update first runs in the
// next with its timer at 1. A message of 150 updates therefore ends in the 150th update after the
// one that entered it.
void UpdateCardShop() {
  g_StoryInput(&S.actions);
  if (!S.active) return;
  if (S.state == SHOP_STATE_MENU) {
    if (!UpdateCardShopMenu()) {
      CloseCardShop();
      return;
    }
  } else if (S.state >= SHOP_STATE_PURCHASE && S.state <= SHOP_STATE_REVEAL) {
    // The range 100 to 110 covers the messages as well as the purchase and the reveal; a new
    // buying state needs a number inside it.
    UpdateCardShopBuy();
  } else if (S.state >= SHOP_STATE_SELL_LIST && S.state <= SHOP_STATE_SELL_QUESTION) {
    // The star limit message, 205, lies between the list and the question and is handled here too.
    UpdateCardShopSell();
  }
  ++S.frameCounter;
  ++S.stateTimer;
}

bool UpdateCardShopMenu() {
  const CActionStates& in = S.actions;
  // The cursor wraps at both ends. The comma keeps the timer reset under the same if, so the blink
  // restarts only when the cursor moves.
  if (Pressed(in.up)) S.menuCursor = S.menuCursor == 0 ? 2 : S.menuCursor - 1, S.stateTimer = 0;
  if (Pressed(in.down)) S.menuCursor = S.menuCursor == 2 ? 0 : S.menuCursor + 1, S.stateTimer = 0;
  // Cancel leaves the shop as Pause does, as it leaves the sell list and the question.
  if (Pressed(in.cancel) || Pressed(in.pause)) return false;
  if (!Pressed(in.decide)) return true;
  switch (S.menuCursor) {
    case SHOP_MENU_BUY:
      // Without enough stars Decide does nothing and makes no sound, matching the grey row in
      // DrawMenu.
      if (S.price <= g_SaveData.stars) {
        SetState(SHOP_STATE_PURCHASE);
        Confirm();
      }
      return true;
    case SHOP_MENU_SELL:
      SetState(SHOP_STATE_SELL_LIST);
      Confirm();
      return true;
    default:
      Confirm();
      return false;
  }
}

void UpdateCardShopBuy() {
  switch (S.state) {
    case SHOP_STATE_PURCHASE:
      Purchase();
      break;
    case SHOP_STATE_CARD_LIMIT:
      if (S.stateTimer >= SHOP_MESSAGE_UPDATES) SetState(SHOP_STATE_MENU);
      break;
    case SHOP_STATE_REVEAL:
      // The timer passes this value once per reveal, so the sound plays once; the test below uses
      // >= because the card then waits for Decide as long as needed. Presses during the slide are
      // ignored.
      if (S.stateTimer == SHOP_REVEAL_UPDATES) PlaySoundEffect(kSoundCardGet, true, false);
      if (S.stateTimer >= SHOP_REVEAL_UPDATES && Pressed(S.actions.decide)) ShowNextPurchaseMessage();
      break;
    case SHOP_STATE_SAVE_FAILED:
      if (S.stateTimer >= SHOP_MESSAGE_UPDATES) {
        S.saveFailedPending = 0;
        ShowNextPurchaseMessage();
      }
      break;
    case SHOP_STATE_MULTIPLAYER_NOTICE:
      if (S.stateTimer >= SHOP_MESSAGE_UPDATES) {
        S.multiplayerNoticePending = 0;
        ShowNextPurchaseMessage();
      }
      break;
    case SHOP_STATE_PARTY_HINT:
      if (S.stateTimer >= SHOP_PARTY_HINT_UPDATES) {
        S.partyHintPending = 0;
        // The hint is the last message in the queue, so it goes straight back to the menu.
        SetState(SHOP_STATE_MENU);
      }
      break;
    default:
      break;
  }
}

void UpdateCardShopSell() {
  CActionStates& in = S.actions;
  // This is -1 for an empty collection, which makes the range checks below fail even with the
  // cursor at 0.
  const int32_t last = CardCount() - 1;
  if (S.state == SHOP_STATE_STAR_LIMIT) {
    if (S.stateTimer >= SHOP_MESSAGE_UPDATES) SetState(SHOP_STATE_SELL_LIST);
    return;
  }
  if (S.state == SHOP_STATE_SELL_LIST) {
    // An empty list keeps the cursor at 0 and takes no Decide.
    if (MoveCardListCursor(in, S.sellCursor, last + 1)) S.stateTimer = 0;
    if (Pressed(in.cancel) || Pressed(in.pause)) {
      SetState(SHOP_STATE_MENU);
      return;
    }
    if (Pressed(in.decide) && S.sellCursor >= 0 && S.sellCursor <= last &&
        CanSellCard(g_SaveData.cards[static_cast<size_t>(S.sellCursor)])) {
      SetState(SHOP_STATE_SELL_QUESTION);
      // The question starts on Yes each time.
      S.confirmCursor = 0;
    }
    return;
  }
  // The question.
  if (Pressed(in.left)) S.confirmCursor = S.confirmCursor == 0 ? 1 : 0, S.stateTimer = 0;
  // With two answers, left and right both just switch to the other one.
  if (Pressed(in.right)) S.confirmCursor = S.confirmCursor == 1 ? 0 : 1, S.stateTimer = 0;
  if (Pressed(in.cancel)) {
    SetState(SHOP_STATE_SELL_LIST);
  } else if (Pressed(in.decide) && S.confirmCursor == 1) {
    SetState(SHOP_STATE_SELL_LIST);
  } else if (Pressed(in.decide)) {
    if (S.sellCursor < 0 || S.sellCursor > last) {
      SetState(SHOP_STATE_SELL_LIST);
      return;
    }
    // A reference into the collection, valid only until the erase below, so the value is worked
    // out first.
    const CCard& card = g_SaveData.cards[static_cast<size_t>(S.sellCursor)];
    const int32_t value = ShopSellValue(GetCharacterRarity(card.id));
    // The stars stop at their cap; a sale past it would take the card for less than its worth.
    if (static_cast<int64_t>(g_SaveData.stars) + value > STARS_MAX) {
      // Neither the card nor the stars have changed at this point. The sum is taken in 64 bits so
      // that it cannot overflow before it is compared.
      SetState(SHOP_STATE_STAR_LIMIT);
      return;
    }
    AddStars(value);
    g_SaveData.cards.erase(g_SaveData.cards.begin() + S.sellCursor);
    PlaySoundEffect(kSoundMatchCoinSell, true, false);
    // The cursor stays in place and so lands on the next card. Selling the last row moves it up
    // one: with 5 cards and the cursor at 4, it becomes 3. An emptied list puts it at 0.
    if (S.sellCursor > CardCount() - 1) S.sellCursor = CardCount() > 0 ? CardCount() - 1 : 0;
    SetState(SHOP_STATE_SELL_LIST);
  }
}

// Windows drawn later cover earlier ones, so the sell list comes before the question and the star
// limit message that lie on top of it.
void DrawCardShop() {
  if (!S.active) return;
  const int32_t state = S.state;
  if (state == SHOP_STATE_MENU) DrawMenu();
  if (state == SHOP_STATE_MENU || state == SHOP_STATE_PURCHASE || state == SHOP_STATE_CARD_LIMIT ||
      state == SHOP_STATE_MULTIPLAYER_NOTICE || state == SHOP_STATE_SAVE_FAILED || state == SHOP_STATE_REVEAL)
    DrawStars();
  if (state == SHOP_STATE_CARD_LIMIT) DrawMessage(50, 216, 544, 48, kCardLimitText, 78, 230);
  if (state == SHOP_STATE_SAVE_FAILED) {
    DrawFrameWindow(128, 216, 384, 48, 192);
    DrawCentred(kSaveFailedText, 320, 228, S.menuFont);
  }
  if (state == SHOP_STATE_MULTIPLAYER_NOTICE) {
    DrawFrameWindow(128, 216, 384, 48, 192);
    DrawCentred(kMultiplayerText, 320, 228, S.menuFont);
  }
  if (state == SHOP_STATE_PARTY_HINT) {
    DrawFrameWindow(16, 192, 608, 96, 192);
    DrawCentred(kPartyHintLines[0], 320, 214, S.menuFont);
    DrawCentred(kPartyHintLines[1], 320, 242, S.menuFont);
  }
  if (state == SHOP_STATE_REVEAL) DrawReveal();
  if (state == SHOP_STATE_SELL_LIST || state == SHOP_STATE_SELL_QUESTION || state == SHOP_STATE_STAR_LIMIT)
    DrawSellList();
  if (state == SHOP_STATE_SELL_QUESTION) {
    DrawFrameWindow(160, 176, 320, 128, 192);
    DrawCentred(kSellQuestion, 320, 208, S.menuFont);
    DrawCentred(kSellAnswers, 320, 248, S.menuFont);
    DrawBlinkingCursor(1, S.confirmCursor == 0 ? 214 : 336, 244, S.stateTimer);
  }
  if (state == SHOP_STATE_STAR_LIMIT) DrawMessage(50, 216, 544, 48, kStarLimitText, 78, 230);
}
