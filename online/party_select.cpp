/*
 * Runs the overlay as a small state machine over one global state, reached everywhere through the
 * alias S. OpenPartySelect comes first: it clears the slots, builds the candidate list and makes
 * the font. UpdatePartySelect then polls the input and hands it to the slot mode or the list mode,
 * while DrawPartySelect shows the result. Decide on a slot opens the list, a chosen card leads
 * back to the slots, and Confirm copies them to the output through FinishPartySelect. The rarity,
 * level cap and party checks do not touch this state and work without an open overlay.
 */
#include "online/party_select.h"

#include <algorithm>
#include <cwchar>

#include "data/character_table.h"
#include "online/lobby_messages.h"
#include "platform/kit/kit.h"
#include "shell/audio.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/game_sounds.h"
#include "story/card_windows.h"
#include "story/story_queue.h"

CPartySelectState g_PartySelect;

const wchar_t* const PARTY_CANNOT_FIELD_TEXT = L"You need three different characters allowed in this lobby.";
const wchar_t* const PARTY_REFUSED_TEXT = L"The other player's party breaks the lobby's rules.";

namespace {

// Goes only into the output party, on an open with reset. An empty slot is told by its level, not
// by this id.
const wchar_t* const kNoCharacter = L"ID_NONE";

CPartySelectState& S = g_PartySelect;

bool Pressed(int32_t s) {
  return s == AS_PRESSED;
}
void Confirm() {
  PlaySoundEffect(kSoundDecideSmall, true, false);
}
unsigned White() {
  return PackScreenColor(255, 255, 255);
}
unsigned Grey(int v) {
  return PackScreenColor(v, v, v);
}
unsigned Black() {
  return PackScreenColor(0, 0, 0);
}

void Text(int x, int y, const std::wstring& text, unsigned colour) {
  DrawTextWithFont(x, y, text.c_str(), colour, S.font, Black());
}
// Halves the measured width with integer division: a text 51 wide centred on 160 starts at 160 -
// 25 = 135.
void CentredText(int centreX, int y, const std::wstring& text, unsigned colour) {
  const int width = MeasureStringWidth(text.c_str(), static_cast<int>(text.size()), S.font);
  Text(centreX - width / 2, y, text, colour);
}

// The level alone decides. A cleared slot holds -1, and a slot still zero from start-up counts as
// empty too.
bool IsFilled(const CPartySelectSlot& slot) {
  return slot.level >= 1;
}
bool AllFilled() {
  return std::all_of(std::begin(S.slots), std::end(S.slots),
                     [](const CPartySelectSlot& s) { return IsFilled(s); });
}
int32_t CandidateCount() {
  return static_cast<int32_t>(S.candidates.size());
}

// The blinking cursors are drawn from stateTimer, so a mode change starts their blink afresh.
void SetMode(int32_t mode) {
  S.mode = mode;
  S.stateTimer = 0;
}

void CopyId(wchar_t (&to)[BATTLE_ID_CHARS], const wchar_t* from) {
  std::wcsncpy(to, from, BATTLE_ID_CHARS - 1);
  // wcsncpy writes no terminator when the source fills the space, so the last element is set by
  // hand; a longer id is cut.
  to[BATTLE_ID_CHARS - 1] = L'\0';
}

// The cursor has two ranges: 0 to 3 run down the slots to Confirm, 1000 to 1002 run along the sort
// buttons. Up and Down work the first range, Left and Right the second.
void UpdateSlotMode() {
  const CActionStates& in = S.actions;
  int32_t& c = S.slotCursor;
  const bool onButton = c >= PARTY_CURSOR_NAME;
  const int32_t before = c;
  // Up from the first slot jumps to the Name button. Down from Confirm or from a sort button goes
  // to the first slot, so the vertical path is a ring that passes the sort row.
  if (Pressed(in.up) && !onButton) c = c == 0 ? PARTY_CURSOR_NAME : c - 1;
  if (Pressed(in.down)) c = onButton || c == PARTY_CURSOR_CONFIRM ? 0 : c + 1;
  // The sort row wraps at both ends: Left on 1000 gives 1002, Right on 1002 gives 1000.
  if (Pressed(in.left) && onButton) c = c == PARTY_CURSOR_NAME ? PARTY_CURSOR_RARITY : c - 1;
  if (Pressed(in.right) && onButton) c = c == PARTY_CURSOR_RARITY ? PARTY_CURSOR_NAME : c + 1;
  if (c != before) S.stateTimer = 0;

  if (Pressed(in.cancel) || Pressed(in.pause)) {
    // Cancel on a sort button only steps back to the first slot; the overlay closes from a slot or
    // from Confirm.
    if (c >= PARTY_CURSOR_NAME) {
      c = 0;
      S.stateTimer = 0;
      return;
    }
    // Leaving the selection must always be possible, whatever the collection holds.
    ReleaseFont(S.font);
    // A count of 0 is what marks the missing party; the ids and levels in the output stay as they
    // were.
    S.output->cardCount = 0;
    S.cancelled = 1;
    S.open = 0;
    return;
  }
  if (!Pressed(in.decide)) return;
  if (c == PARTY_CURSOR_CONFIRM) {
    if (!AllFilled()) return;
    Confirm();
    FinishPartySelect();
  } else if (c < PARTY_CURSOR_CONFIRM) {
    // The slot cursor keeps its place while the list is open, and the list mode uses it to know
    // which slot to fill.
    SetMode(PARTY_SELECT_LIST);
    Confirm();
  } else {
    // The order must follow the cursor constants: PARTY_CURSOR_RARITY gives 1002 - 1000 = 2, the
    // third entry. Sorting moves the candidates but leaves listCursor at its index, so it may then
    // stand on another card.
    const int32_t modes[3] = {CARD_SORT_BY_NAME, CARD_SORT_BY_LEVEL, CARD_SORT_BY_RARITY};
    SortCardCollection(S.candidates, modes[c - PARTY_CURSOR_NAME]);
    Confirm();
  }
}

// Fills the slot the slot cursor stands on, which is 0 to 2 because the list is entered from those
// positions alone. Cancel goes back and leaves the slot's former content in place.
void UpdateListMode() {
  const CActionStates& in = S.actions;
  if (MoveCardListCursor(in, S.listCursor, CandidateCount())) S.stateTimer = 0;
  if (Pressed(in.cancel) || Pressed(in.pause)) {
    SetMode(PARTY_SELECT_SLOTS);
    return;
  }
  // With no candidates the cursor 0 is not below the count 0, so Decide ends here before the
  // vector is indexed.
  if (!Pressed(in.decide) || S.listCursor >= CandidateCount()) return;
  const CCard& card = S.candidates[static_cast<size_t>(S.listCursor)];
  // The slot being filled is left out of the duplicate test, so its character can be exchanged for
  // the same one at another level.
  if (GetCharacterCategory(card.id) != CATEGORY_CHARACTER || !CanPlaceCandidate(S.slotCursor, card)) return;
  CPartySelectSlot& slot = S.slots[S.slotCursor];
  CopyId(slot.characterId, card.id);
  slot.level = card.level;
  slot.cardKey = card.key;
  SetMode(PARTY_SELECT_SLOTS);
  Confirm();
}

const wchar_t* Title() {
  if (S.mode == PARTY_SELECT_LIST) return L"Select member";
  static const wchar_t* const kTitles[4] = {L"Select first member", L"Select second member",
                                            L"Select third member", L"Confirm party"};
  // Positions 0 to 3 index the titles; the sort buttons start at 1000 and must not reach the
  // array.
  return S.slotCursor <= PARTY_CURSOR_CONFIRM ? kTitles[S.slotCursor] : L"Sort cards";
}

// The boxes are 128 high and stacked without a gap: slot 2 starts at 48 + 256 = 304 and ends at
// 432, where the Confirm box begins.
void DrawSlot(int c) {
  DrawFrameWindow(32, 48 + 128 * c, 256, 128, 192);
  const CPartySelectSlot& slot = S.slots[c];
  if (IsFilled(slot)) {
    const std::wstring level = L"LV. " + PadNumber(slot.level, 2);
    const std::wstring name = GetCharacterName(slot.characterId);
    // The whole face under the level and name, clear of the slot's frame.
    DrawCardFaceUnderLabels(96, 56 + 128 * c, 224, 162 + 128 * c, GetCharacterTexture(slot.characterId, 0),
                            62 + 128 * c, 2, 14, S.font);
    const int type = GetCharacterType(slot.characterId);
    // A type outside 0 to 3 has no icon, and the test keeps the index inside the four that are
    // used.
    if (type >= 0 && type < 4) DrawImage(44, 60 + 128 * c, g_AttributeIcons[type], 1);
    Text(80, 62 + 128 * c, level, White());
    Text(80, 76 + 128 * c, name, White());
  } else {
    CentredText(160, 106 + 128 * c, L"Empty", White());
  }
  if (S.slotCursor == c) DrawBlinkingCursor(1, 64, 96 + 128 * c, S.stateTimer);
}

void DrawList() {
  DrawFrameWindow(300, 48, 320, 432, 192);
  const int32_t n = CandidateCount();
  const int32_t first = CardListFirstRow(S.listCursor, n);
  const bool choosing = S.mode == PARTY_SELECT_LIST;
  // On Confirm or a sort button the cursor is no slot number; the clamp turns 3 or 1001 into 2 so
  // that the array access below stays valid.
  const int32_t slot = std::clamp(S.slotCursor, 0, PARTY_SELECT_SLOTS_COUNT - 1);
  for (int32_t j = 0; j < CARD_LIST_ROWS && first + j < n; ++j) {
    const CCard& card = S.candidates[static_cast<size_t>(first + j)];
    // The first test looks at all three slots and would reject the character the current slot
    // holds; the second lets it through. White rows are thus the ones UpdateListMode accepts for
    // this slot.
    const bool placeable =
        CanPlaceCandidate(-1, card) || std::wcscmp(card.id, S.slots[slot].characterId) == 0;
    Text(340, 72 + 16 * j, CardRowText(card, IsCandidateInParty(card)),
         choosing && placeable ? White() : Grey(128));
  }
  // The cursor row counts from the first visible row: list cursor 20 with first row 15 is drawn at
  // 72 + 16 * 5 = 152.
  if (choosing && n > 0)
    DrawBlinkingCursorOnLine(2, 312, 72 + 16 * (S.listCursor - first), S.font, S.stateTimer);
}

}  // namespace

// The rule is an upper bound: rule 2 admits rarities 1 and 2 but not 3. A rarity below 1 fails
// under rules 1 to 3 and passes under any other.
bool IsRarityAllowed(int cardRarityRule, int rarity) {
  switch (cardRarityRule) {
    case CARD_RARITY_COMMON:
    case CARD_RARITY_UNCOMMON:
    case CARD_RARITY_RARE:
      return rarity >= 1 && rarity <= cardRarityRule;
    default:
      return true;
  }
}

const wchar_t* CardRarityRuleName(int cardRarityRule) {
  static const wchar_t* const kNames[4] = {L"Common", L"Uncommon", L"Rare", L"Any"};
  return cardRarityRule >= 1 && cardRarityRule <= 3 ? kNames[cardRarityRule - 1] : kNames[3];
}

// Game type 3 reads kCaps[2], which is 10. A type outside 1 to 4 is limited only by the top card
// level.
int GameTypeLevelCap(int gameType) {
  static const int kCaps[4] = {1, 5, 10, 20};
  return gameType >= 1 && gameType <= 4 ? kCaps[gameType - 1] : CARD_LEVEL_TOP;
}

const wchar_t* GameTypeName(int gameType) {
  static const wchar_t* const kNames[5] = {L"Lv 1 Tier", L"Lv 5 Tier", L"Lv 10 Tier", L"Lv 20 Tier",
                                           L"Free Tier"};
  return gameType >= 1 && gameType <= 4 ? kNames[gameType - 1] : kNames[4];
}

// Searches the result so far for each card, so the first stored copy stands for its duplicates and
// its key is the one a slot receives. Two copies at level 5 and one at level 7 of a character give
// two entries.
std::vector<CCard> CollectPartyCandidates(int cardRarityRule) {
  std::vector<CCard> out;
  for (const CCard& card : g_SaveData.cards) {
    if (GetCharacterCategory(card.id) != CATEGORY_CHARACTER) continue;
    if (!IsRarityAllowed(cardRarityRule, GetCharacterRarity(card.id))) continue;
    const bool seen = std::any_of(out.begin(), out.end(), [&](const CCard& c) {
      return c.level == card.level && std::wcscmp(c.id, card.id) == 0;
    });
    if (!seen) out.push_back(card);
  }
  return out;
}

// Candidates of one character at different levels count once here, since a party may not repeat a
// character.
bool CanFieldParty(int cardRarityRule) {
  std::vector<std::wstring> characters;
  for (const CCard& card : CollectPartyCandidates(cardRarityRule)) {
    if (std::find(characters.begin(), characters.end(), card.id) == characters.end())
      characters.push_back(card.id);
  }
  return characters.size() >= PARTY_SELECT_SLOTS_COUNT;
}

bool IsAcceptableParty(const CBattleParty& party, int cardRarityRule) {
  if (party.cardCount != PARTY_SELECT_SLOTS_COUNT) return false;
  for (int i = 0; i < PARTY_SELECT_SLOTS_COUNT; ++i) {
    const wchar_t* id = party.characterIds[i];
    // This has to come before the other checks: they read the id as a string and would run past
    // the array if it had no terminator.
    if (std::wmemchr(id, L'\0', BATTLE_ID_CHARS) == nullptr) return false;
    if (!IsKnownCharacter(id) || GetCharacterCategory(id) != CATEGORY_CHARACTER) return false;
    if (!IsRarityAllowed(cardRarityRule, GetCharacterRarity(id))) return false;
    if (party.levels[i] < 1 || party.levels[i] > CARD_LEVEL_TOP) return false;
    // Comparing with the earlier members is enough to cover each pair, and those ids have already
    // passed the terminator check.
    for (int j = 0; j < i; ++j) {
      if (std::wcscmp(id, party.characterIds[j]) == 0) return false;
    }
  }
  return true;
}

// Keeps the output pointer until the overlay closes, so the party must live that long. The slots
// start empty on each open, with or without reset.
void OpenPartySelect(CBattleParty* output, int cardRarityRule, bool reset) {
  S.frameCounter = 0;
  S.open = 1;
  S.cancelled = 0;
  S.mode = PARTY_SELECT_SLOTS;
  S.stateTimer = 0;
  S.output = output;
  // The count is already 3 while the player is still choosing; only cancelling lowers it to 0.
  output->cardCount = PARTY_SELECT_SLOTS_COUNT;
  S.slotCursor = 0;
  S.listCursor = 0;
  if (reset) {
    for (auto& id : output->characterIds) CopyId(id, kNoCharacter);
  }
  for (int i = 0; i < PARTY_SELECT_SLOTS_COUNT; ++i) ClearPartySlot(i);
  S.candidates = CollectPartyCandidates(cardRarityRule);
  ReleaseFont(S.font);
  S.font = MakeFont(L"PixelMplus12 Regular", 12, 2, 1);
}

// Input is polled even while the overlay is closed, so the action states are current on the first
// update after opening.
void UpdatePartySelect() {
  g_StoryInput(&S.actions);
  if (!S.open) return;
  if (S.mode == PARTY_SELECT_SLOTS) {
    UpdateSlotMode();
  } else if (S.mode == PARTY_SELECT_LIST) {
    UpdateListMode();
  }
  ++S.frameCounter;
  ++S.stateTimer;
}

// Does not check that the slots are filled; UpdateSlotMode does so before calling. An empty slot
// would be written as a member of level -1. Without an output it just closes.
void FinishPartySelect() {
  ReleaseFont(S.font);
  if (S.output) {
    for (int i = 0; i < PARTY_SELECT_SLOTS_COUNT; ++i) {
      CopyId(S.output->characterIds[i], S.slots[i].characterId);
      S.output->levels[i] = S.slots[i].level;
      S.output->cardKeys[i] = S.slots[i].cardKey;
    }
    S.output->cardCount = PARTY_SELECT_SLOTS_COUNT;
  }
  S.open = 0;
}

// Compares the character and ignores the level: a character in slot 0 at level 5 blocks its level
// 9 card for slot 1, but not for slot 0.
bool CanPlaceCandidate(int slot, const CCard& candidate) {
  for (int i = 0; i < PARTY_SELECT_SLOTS_COUNT; ++i) {
    if (i == slot || !IsFilled(S.slots[i])) continue;
    if (std::wcscmp(S.slots[i].characterId, candidate.id) == 0) return false;
  }
  return true;
}

// Goes by the card's key, so another level of a chosen character is not marked as in the party.
bool IsCandidateInParty(const CCard& candidate) {
  return std::any_of(std::begin(S.slots), std::end(S.slots),
                     [&](const CPartySelectSlot& s) { return IsFilled(s) && s.cardKey == candidate.key; });
}

void ClearPartySlot(int slot) {
  if (slot < 0 || slot >= PARTY_SELECT_SLOTS_COUNT) return;
  S.slots[slot].characterId[0] = L'\0';
  S.slots[slot].level = -1;
  S.slots[slot].cardKey = 0;
}

// With game type 2 the cap is 5, and levels 3, 9 and 20 become 3, 5 and 5. The clamp keeps the
// loop within 0 to BATTLE_PARTY_MAX whatever count the party carries.
void CapPartyLevels(CBattleParty& party, int gameType) {
  const int cap = GameTypeLevelCap(gameType);
  const int count = std::clamp(party.cardCount, 0, BATTLE_PARTY_MAX);
  for (int i = 0; i < count; ++i) party.levels[i] = std::min(party.levels[i], cap);
}

void DrawPartySelect() {
  if (!S.open) return;
  DrawFrameWindow(0, 0, 192, 48, 192);
  CentredText(96, 16, Title(), White());
  for (int c = 0; c < PARTY_SELECT_SLOTS_COUNT; ++c) DrawSlot(c);
  DrawFrameWindow(32, 432, 256, 48, 192);
  CentredText(160, 448, L"Confirm", !AllFilled() || S.mode == PARTY_SELECT_LIST ? Grey(192) : White());
  if (S.mode == PARTY_SELECT_SLOTS && S.slotCursor == PARTY_CURSOR_CONFIRM)
    DrawBlinkingCursor(1, 64, 440, S.stateTimer);
  DrawList();
  DrawFrameWindow(300, 0, 320, 48, 192);
  const unsigned sortColour = S.mode == PARTY_SELECT_SLOTS ? White() : Grey(128);
  Text(320, 16, L"Sort by:", sortColour);
  Text(416, 16, L"Name", sortColour);
  Text(480, 16, L"Level", sortColour);
  Text(544, 16, L"Rarity", sortColour);
  if (S.mode == PARTY_SELECT_SLOTS && S.slotCursor >= PARTY_CURSOR_NAME) {
    // The cursor stands 24 left of its label: 392, 456 and 520 for the labels at 416, 480 and 544.
    DrawBlinkingCursorOnLine(2, 392 + 64 * (S.slotCursor - PARTY_CURSOR_NAME), 16, S.font, S.stateTimer);
  }
}
