/*
 * Runs and draws two windows over the saved card collection: one puts a card's key into a party
 * slot, the other browses, inspects and sorts the cards. Each window is a small state machine:
 * opening sets the first mode and makes the font, the update reads keys through g_StoryInput and
 * changes mode, drawing only reads the state, and closing releases the font. The cursors are
 * indexes into g_SaveData.cards, while the party holds card keys, so a sort changes which card a
 * cursor stands on but leaves the party as it was. List drawing and cursor drawing both take their
 * scroll position from CardListFirstRow.
 */
#include "story/card_windows.h"

#include <algorithm>
#include <cwchar>

#include "data/character_table.h"
#include "data/skill_table.h"
#include "platform/kit/kit.h"
#include "shell/audio.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/game_sounds.h"
#include "story/story_queue.h"

CPartySwitchWindowState g_PartySwitchWindow;
CCardListWindowState g_CardListWindow;

namespace {

// The order is that of CardListMenuEntry. UpdateCardListWindow compares the menu cursor with
// CLM_LOOK and uses it as the index into kSorts, so moving a word here means moving its enum value
// and its sort as well.
const wchar_t* const kMenuEntries[4] = {L"Look at Cards", L"Order by Name", L"Order by Level",
                                        L"Order by Rarity"};
const wchar_t* const kTypeWords[4] = {L"", L"Power", L"Speed", L"Technique"};
const wchar_t* const kRarityWords[6] = {L"", L"Common", L"Uncommon", L"Rare", L"Super Rare", L"Ultra Rare"};
// Indexed by a skill record's kind, so the order has to follow the kind values. DrawSkillDetail
// writes a label only from SKILL_KIND_BOOST on and uses entry 0 for a number out of range.
const wchar_t* const kKindLabels[SKILL_KIND_COUNT] = {L"",
                                                      L"",
                                                      L"",
                                                      L"",
                                                      L"",
                                                      L"[Type: Boost]",
                                                      L"[Type: Debuff]",
                                                      L"[Type: Support]",
                                                      L"[Type: Disrupt]",
                                                      L"[Type: Recovery]",
                                                      L"[Type: Single Hit]",
                                                      L"[Type: Bullet Rain]",
                                                      L"[Type: Close Combat]"};

bool Pressed(int32_t s) {
  return s == AS_PRESSED;
}
void Confirm() {
  PlaySoundEffect(kSoundDecideSmall, true, false);
}

unsigned White() {
  return PackScreenColor(255, 255, 255);
}
unsigned Grey() {
  return PackScreenColor(128, 128, 128);
}
unsigned Black() {
  return PackScreenColor(0, 0, 0);
}

int32_t CardCount() {
  return static_cast<int32_t>(g_SaveData.cards.size());
}

// The card under a cursor, or null when the cursor is off the collection (an empty one).
const CCard* CardAt(int32_t index) {
  if (index < 0 || index >= CardCount()) return nullptr;
  // The pointer leads into the vector itself, so it names this card only until the collection
  // grows, shrinks or is sorted. Callers fetch it anew in each update or draw and do not keep it.
  return &g_SaveData.cards[static_cast<size_t>(index)];
}

// Words of a table by a number read from the card table; anything outside it reads as "".
const wchar_t* Word(const wchar_t* const* words, int count, int value) {
  return value >= 0 && value < count ? words[value] : L"";
}

void Text(int x, int y, const std::wstring& text, unsigned colour, int font) {
  DrawTextWithFont(x, y, text.c_str(), colour, font, Black());
}

void CentredText(int centreX, int y, const std::wstring& text, int font) {
  // The text starts half its measured width left of the centre: 100 pixels about x 160 start at
  // 110.
  const int width = MeasureStringWidth(text.c_str(), static_cast<int>(text.size()), font);
  Text(centreX - width / 2, y, text, White(), font);
}

// The collection's rows from the first row the cursor shows; colour(i) gives each row's colour.
template <typename ColourOf>
void DrawCardRows(int x, int y, int32_t cursor, int font, ColourOf colour) {
  // The first row is worked out afresh from the cursor on each draw, so no scroll position is
  // stored that could fall out of step with the collection. The colour callback gets the index in
  // the collection, not the row on the screen.
  const int32_t count = CardCount();
  const int32_t first = CardListFirstRow(cursor, count);
  for (int32_t k = 0; k < CARD_LIST_ROWS && first + k < count; ++k) {
    const CCard& card = g_SaveData.cards[static_cast<size_t>(first + k)];
    Text(x, y + 16 * k, CardRowText(card, IsCardInParty(card.key)), colour(first + k), font);
  }
}

// The cursor on the row of the list written from y in the font.
void DrawListCursor(int x, int y, int32_t cursor, int font, int32_t timer) {
  if (CardCount() == 0) return;
  // Must use the same first row as DrawCardRows, or the cursor points at the wrong card. With the
  // cursor on 30 of 100 cards the first row is 18, so the cursor stands on row 12, 192 pixels
  // below y.
  const int32_t row = cursor - CardListFirstRow(cursor, CardCount());
  DrawBlinkingCursorOnLine(2, x, y + 16 * row, font, timer);
}

// Both windows open and close alike.
template <typename Window>
void OpenWindow(Window& w, int32_t mode) {
  w.open = 1;
  w.framesOpen = 0;
  w.modeTimer = 0;
  w.mode = mode;
  w.cardCursor = 0;
  // The previous font goes before the new one is made, so opening a window that is already open
  // does not leave its font behind.
  ReleaseFont(w.font);
  w.font = MakeFont(L"PixelMplus12 Regular", 12, 2, 1);
}

template <typename Window>
void CloseWindow(Window& w) {
  ReleaseFont(w.font);
  w.open = 0;
}

// ---- the party switch window ----

CPartySwitchWindowState& P = g_PartySwitchWindow;

// Whether the card may go into the slot under the slot cursor: a character card, not in the
// party, whose character stands in no other slot. A card without a key (0 marks an empty slot)
// is never taken.
bool CanTakeSlot(const CCard& card) {
  // A card already in the party is refused even for the slot it stands in. The character test
  // leaves out the slot under the cursor, so another card of the same character may replace the
  // one standing there.
  return GetCharacterCategory(card.id) == CATEGORY_CHARACTER && card.key != 0 && !IsCardInParty(card.key) &&
         !IsCharacterInOtherPartySlot(card.id, P.slotCursor);
}

// Mode changes go through here so that the timer restarts with them; the blinking cursors are
// drawn from that timer.
void SetPartyMode(int32_t mode) {
  P.mode = mode;
  P.modeTimer = 0;
}

// The three slots are stacked frames 128 pixels high, with tops at 64, 192 and 320. While a card
// is being chosen, the slot to be filled takes the second character texture and the other occupied
// slots have their faces dimmed.
void DrawPartySlot(int i) {
  const int top = 64 + 128 * i;
  DrawFrameWindow(32, top, 256, 128, 192);
  // A key that names no card of the collection shows as an empty slot.
  const CCard* card = CardAt(FindCardIndex(g_SaveData.partyKeys[i]));
  if (!card) {
    CentredText(160, 122 + 128 * i, L"Empty", P.font);
    return;
  }
  const bool chosen = P.mode == PSW_CARD_CHOICE && P.slotCursor == i;
  const bool dimmed = P.mode == PSW_CARD_CHOICE && !chosen;
  const std::wstring level = L"LV. " + PadNumber(card->level, 2);
  const std::wstring name = GetCharacterName(card->id);
  if (dimmed) SetDrawBrightness(128, 128, 128);
  // The whole face under the level and name, clear of the slot's frame.
  DrawCardFaceUnderLabels(96, top + 8, 224, top + 114, GetCharacterTexture(card->id, chosen ? 1 : 0),
                          top + 14, 2, 14, P.font);
  // Brightness stays in force for later drawing, so it is put back before the icon and the words;
  // without this they and everything drawn after them would be dimmed too.
  if (dimmed) SetDrawBrightness(255, 255, 255);
  const int type = GetCharacterType(card->id);
  // The range test guards the index into g_AttributeIcons; a character with another type number
  // simply gets no icon.
  if (type >= 0 && type < 4) DrawImage(44, 76 + 128 * i, g_AttributeIcons[type], 1);
  Text(80, 78 + 128 * i, level, White(), P.font);
  Text(80, 92 + 128 * i, name, White(), P.font);
}

// ---- the card list window ----

CCardListWindowState& W = g_CardListWindow;

void SetListMode(int32_t mode) {
  W.mode = mode;
  W.modeTimer = 0;
}

void DrawCharacterPage(const CCard& card) {
  const int font = W.font;
  // A fifth skill's row stands on the bottom border of the usual frame: the frame grows a row.
  DrawFrameWindow(344, 40, 288, W.skills.size() > 4 ? 320 : 304, 192);
  DrawImageStretched(488, 130, 616, 258, GetCharacterTexture(card.id, 0), 1);
  const int type = GetCharacterType(card.id);
  if (type >= 0 && type < 4) DrawImage(356, 52, g_AttributeIcons[type], 1);
  Text(392, 60, GetCharacterName(card.id), White(), font);
  Text(368, 88, L"Type", White(), font);
  Text(456, 88, Word(kTypeWords, 4, type), White(), font);
  Text(368, 104, L"Rarity", White(), font);
  Text(456, 104, Word(kRarityWords, 6, GetCharacterRarity(card.id)), White(), font);
  // Eight rows from y 128 down to 240, just above the skills, which begin at 264. A ninth row
  // would run into them, and the loop below counts to a literal 8, so both need changing together
  // with this table.
  const struct {
    const wchar_t* label;
    int width;
    int value;
  } lines[] = {
      {L"LV  ", 6, card.level},
      {L"EXP ", 6, card.exp},
      {L"HP  ", 6, GetCharacterHp(card.id, card.level)},
      {L"Attack     ", 3, GetCharacterAttack(card.id, card.level)},
      {L"Defense    ", 3, GetCharacterDefense(card.id, card.level)},
      {L"Speed      ", 3, GetCharacterSpeed(card.id, card.level)},
      {L"Dexterity  ", 3, GetCharacterDexterity(card.id, card.level)},
      {L"Luck       ", 3, GetCharacterLuck(card.id, card.level)},
  };
  for (int i = 0; i < 8; ++i)
    Text(368, 128 + 16 * i, lines[i].label + PadNumber(lines[i].value, lines[i].width), White(), font);
  for (size_t i = 0; i < W.skills.size(); ++i) {
    const int y = 264 + 16 * static_cast<int>(i);
    // While a description is open, the skill it belongs to stays white and the others turn grey,
    // which marks the choice once the blinking cursor is gone.
    const unsigned colour =
        W.mode == CLW_SKILL_DETAIL && static_cast<int32_t>(i) != W.skillCursor ? Grey() : White();
    const CSkillRecord* skill = GetSkillRecord(W.skills[i]);
    Text(376, y, skill->name, colour, font);
    // A skill that costs nothing shows no brackets. The brackets are drawn first with a gap, and
    // the number goes into it: a single digit starts at 580, two digits at 576.
    if (skill->spCost != 0) {
      Text(568, y, L"(  )", colour, font);
      Text(skill->spCost < 10 ? 580 : 576, y, std::to_wstring(skill->spCost), colour, font);
    }
  }
  if (W.mode == CLW_SKILL_LIST && !W.skills.empty())
    DrawBlinkingCursorOnLine(2, 354, 264 + 16 * W.skillCursor, font, W.modeTimer);
}

// An item has no stats or skills to show, so its frame is 224 pixels high instead of the 304 of a
// character's page.
void DrawItemPage(const CCard& card) {
  DrawFrameWindow(344, 40, 288, 224, 192);
  DrawImageStretched(488, 130, 616, 258, GetCharacterTexture(card.id, 0), 1);
  Text(392, 60, GetCharacterName(card.id), White(), W.font);
  Text(368, 88, L"Item", White(), W.font);
  Text(368, 104, std::wstring(L"Rarity　") + Word(kRarityWords, 6, GetCharacterRarity(card.id)), White(),
       W.font);
}

void DrawSkillDetail() {
  if (W.skillCursor < 0 || W.skillCursor >= static_cast<int32_t>(W.skills.size())) return;
  const CSkillRecord* skill = GetSkillRecord(W.skills[static_cast<size_t>(W.skillCursor)]);
  DrawFrameWindow(320, 344, 320, 128, 192);
  const int kind = skill->kind >= 0 && skill->kind < SKILL_KIND_COUNT ? skill->kind : 0;
  DrawImage(332, 356, g_SkillKindIcons[kind], 1);
  // Kinds from SKILL_KIND_SINGLE_HIT on start their label 28 pixels further right than those
  // between SKILL_KIND_BOOST and it. The comparisons rely on the order of the kind values, as the
  // label table does.
  if (kind >= SKILL_KIND_BOOST)
    Text(kind >= SKILL_KIND_SINGLE_HIT ? 368 : 340, 364, kKindLabels[kind], White(), W.font);
  // The wrapped text, a line ending at a line break or after 35 characters.
  const std::wstring text = WrapText(skill->description, 280, 8, 4);
  // Counts rows on the screen across both loops, so a line cut into several rows pushes the
  // following lines down instead of being written over.
  int k = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    // Cuts one line into rows of 35: 80 characters give rows of 35, 35 and 10. The test for at ==
    // start lets an empty line through once, so a blank line in the description still takes up a
    // row.
    for (size_t at = start; at < end || at == start; at += 35) {
      Text(340, 392 + 16 * k++, text.substr(at, std::min<size_t>(35, end - at)), White(), W.font);
      if (end - at <= 35) break;
    }
    // Steps over the line break. On the last line end is the text's size, so start goes past it
    // and the loop ends.
    start = end + 1;
  }
}

}  // namespace

// ---- shared list helpers ----

int32_t CardListFirstRow(int32_t cursor, int32_t count) {
  // Keeps the cursor in the middle of the list where it can, with 12 rows above it: cursor 30 of
  // 100 gives first row 18. Near the top the result is held at 0.
  int32_t first = std::max(0, cursor - CARD_LIST_ROWS / 2);
  // Near the end the last 24 rows stay on show: cursor 95 of 100 would give 83, which becomes 76
  // and puts the cursor on row 19. A collection shorter than the list gives 0.
  if (first + CARD_LIST_ROWS >= count) first = std::max(0, count - CARD_LIST_ROWS);
  return first;
}

std::wstring PadNumber(int32_t value, int32_t width) {
  std::wstring digits = std::to_wstring(value);
  // Only ever adds blanks: 7 in width 2 becomes " 7", while 123 in width 2 stays whole and pushes
  // the text after it along. A minus sign counts as a character.
  if (static_cast<int32_t>(digits.size()) < width)
    digits.insert(0, static_cast<size_t>(width) - digits.size(), L' ');
  return digits;
}

std::wstring CardRowText(const CCard& card, bool inParty) {
  const std::wstring name = GetCharacterName(card.id);
  if (GetCharacterCategory(card.id) == CATEGORY_ITEM) return L"　ITEM  " + name;
  // The full-width blank takes the place of the star, so levels and names line up between cards in
  // the party and the rest.
  return (inParty ? L"★LV." : L"　LV.") + PadNumber(card.level, 2) + L" " + name;
}

bool MoveCardListCursor(const CActionStates& in, int32_t& cursor, int32_t count) {
  if (count <= 0) {
    cursor = 0;
    return false;
  }
  const int32_t last = count - 1;
  bool moved = false;
  // The comma keeps both assignments under the if. The keys are tested one after another on the
  // same cursor, so Up and Down pressed together cancel out: from 0, Up goes to the last row and
  // Down back to 0.
  if (Pressed(in.up)) cursor = cursor <= 0 ? last : cursor - 1, moved = true;
  if (Pressed(in.down)) cursor = cursor >= last ? 0 : cursor + 1, moved = true;
  // Paging stops at the ends instead of wrapping: from row 90 of 100, Scroll down gives 99. A
  // press counts as a move even when the cursor is already there, so the caller still restarts its
  // timer.
  if (Pressed(in.scrollUp)) cursor = std::max(0, cursor - CARD_LIST_ROWS), moved = true;
  if (Pressed(in.scrollDown)) cursor = std::min(last, cursor + CARD_LIST_ROWS), moved = true;
  if (Pressed(in.scrollTop)) cursor = 0, moved = true;
  if (Pressed(in.scrollEnd)) cursor = last, moved = true;
  return moved;
}

// ---- sorting ----

bool CompareCardsByName(const CCard& a, const CCard& b) {
  return GetCharacterName(a.id) < GetCharacterName(b.id);
}

bool CompareCardsByRarity(const CCard& a, const CCard& b) {
  const int ra = GetCharacterRarity(a.id), rb = GetCharacterRarity(b.id);
  if (ra != rb) return ra > rb;
  return CompareCardsByName(a, b);
}

bool CompareCardsByLevel(const CCard& a, const CCard& b) {
  if (a.level != b.level) return a.level > b.level;
  return CompareCardsByName(a, b);
}

// The three comparators must stay strict, with > and < rather than >= and <=: std::sort requires
// that neither of two equal cards comes before the other, and its behaviour is undefined
// otherwise.
void SortCardCollection(std::vector<CCard>& cards, int32_t mode) {
  switch (mode) {
    case CARD_SORT_BY_NAME:
      std::sort(cards.begin(), cards.end(), CompareCardsByName);
      break;
    case CARD_SORT_BY_RARITY:
      std::sort(cards.begin(), cards.end(), CompareCardsByRarity);
      break;
    case CARD_SORT_BY_LEVEL:
      std::sort(cards.begin(), cards.end(), CompareCardsByLevel);
      break;
    default:
      break;
  }
}

// ---- the party switch window ----

void OpenPartySwitchWindow() {
  OpenWindow(P, PSW_SLOT_CHOICE);
  P.slotCursor = 0;
}

void ClosePartySwitchWindow() {
  CloseWindow(P);
}

// Decide in the slot choice needs framesOpen above 5. The counter is raised at the end of an
// update, so the seventh update after opening is the first that takes it.
void UpdatePartySwitchWindow() {
  g_StoryInput(&P.actions);
  if (!P.open) return;
  const CActionStates& in = P.actions;
  if (P.mode == PSW_SLOT_CHOICE) {
    if (Pressed(in.up)) P.slotCursor = P.slotCursor <= 0 ? 2 : P.slotCursor - 1, P.modeTimer = 0;
    if (Pressed(in.down)) P.slotCursor = P.slotCursor >= 2 ? 0 : P.slotCursor + 1, P.modeTimer = 0;
    // The press that opened the window does not count.
    if (Pressed(in.decide) && P.framesOpen > 5) {
      SetPartyMode(PSW_CARD_CHOICE);
      Confirm();
    }
    // Tested after Decide and not as its alternative, so with both pressed in one update the
    // window closes.
    if (Pressed(in.cancel) || Pressed(in.pause)) {
      ClosePartySwitchWindow();
      return;
    }
  } else if (P.mode == PSW_CARD_CHOICE) {
    if (MoveCardListCursor(in, P.cardCursor, CardCount())) P.modeTimer = 0;
    if (Pressed(in.cancel) || Pressed(in.pause)) {
      SetPartyMode(PSW_SLOT_CHOICE);
    } else if (Pressed(in.decide)) {
      const CCard* card = CardAt(P.cardCursor);
      // The same test colours the rows in DrawPartySwitchWindow, so a grey row is one that Decide
      // ignores: no sound, and the choice stays open.
      if (card && CanTakeSlot(*card)) {
        // The key is stored and not the index, because sorting the collection moves cards to other
        // indexes. The card that stood in the slot is replaced in the party but stays in the
        // collection.
        g_SaveData.partyKeys[P.slotCursor] = card->key;
        SetPartyMode(PSW_SLOT_CHOICE);
        Confirm();
      }
    }
  }
  ++P.framesOpen;
  ++P.modeTimer;
}

void DrawPartySwitchWindow() {
  if (!P.open) return;
  DrawFrameWindow(0, 0, 320, 48, 192);
  CentredText(160, 16,
              P.mode == PSW_SLOT_CHOICE ? L"Select member to switch." : L"Select card to switch with.",
              P.font);
  for (int i = 0; i < PARTY_SLOT_COUNT; ++i) DrawPartySlot(i);
  if (P.mode == PSW_SLOT_CHOICE) DrawBlinkingCursor(1, 64, 112 + 128 * P.slotCursor, P.modeTimer);
  if (P.mode != PSW_CARD_CHOICE) return;
  DrawFrameWindow(300, 48, 320, 432, 192);
  DrawCardRows(340, 72, P.cardCursor, P.font, [](int32_t i) {
    return CanTakeSlot(g_SaveData.cards[static_cast<size_t>(i)]) ? White() : Grey();
  });
  DrawListCursor(312, 72, P.cardCursor, P.font, P.modeTimer);
}

// ---- the card list window ----

void OpenCardListWindow() {
  OpenWindow(W, CLW_BROWSE);
  W.menuCursor = 0;
}

void CloseCardListWindow() {
  CloseWindow(W);
}

// Cancel goes back one step at a time: description, skill list, collection, menu, closed. Pause
// does the same only in the collection and the menu. The window opens in the collection, where
// Decide counts once framesOpen is above 10, that is from the twelfth update.
void UpdateCardListWindow() {
  g_StoryInput(&W.actions);
  if (!W.open) return;
  const CActionStates& in = W.actions;
  switch (W.mode) {
    case CLW_MENU:
      if (Pressed(in.left)) W.menuCursor = W.menuCursor <= 0 ? 3 : W.menuCursor - 1, W.modeTimer = 0;
      if (Pressed(in.right)) W.menuCursor = W.menuCursor >= 3 ? 0 : W.menuCursor + 1, W.modeTimer = 0;
      if (Pressed(in.decide)) {
        Confirm();
        if (W.menuCursor == CLM_LOOK) {
          SetListMode(CLW_BROWSE);
          // Leaves the switch, not the method, so the counters below still advance; a Cancel
          // pressed in the same update is passed over.
          break;
        }
        // Turns the menu order into sort modes, since the two differ: entry 2, by level, is mode
        // 3, and entry 3, by rarity, is mode 2. Entry 0 is not reached, because CLM_LOOK has left
        // the switch above.
        static const int32_t kSorts[4] = {0, CARD_SORT_BY_NAME, CARD_SORT_BY_LEVEL, CARD_SORT_BY_RARITY};
        SortCardCollection(g_SaveData.cards, kSorts[W.menuCursor]);
      }
      if (Pressed(in.cancel) || Pressed(in.pause)) {
        CloseCardListWindow();
        return;
      }
      break;
    case CLW_BROWSE:
      if (MoveCardListCursor(in, W.cardCursor, CardCount())) W.modeTimer = 0;
      if (Pressed(in.cancel) || Pressed(in.pause)) {
        SetListMode(CLW_MENU);
      } else if (Pressed(in.decide) && W.framesOpen > 10) {
        const CCard* card = CardAt(W.cardCursor);
        if (card) {
          SetListMode(CLW_SKILL_LIST);
          W.skillCursor = 0;
          Confirm();
          // Fetched once on opening the page; drawing and the skill modes then read W.skills. The
          // card cursor does not move in those modes, so the list keeps belonging to the card on
          // show.
          GetCharacterSkills(card->id, card->level, &W.skills);
        }
      }
      break;
    case CLW_SKILL_LIST: {
      const int32_t count = static_cast<int32_t>(W.skills.size());
      // Without the count test an empty skill list would send the cursor to -1.
      if (Pressed(in.up) && count > 0)
        W.skillCursor = W.skillCursor <= 0 ? count - 1 : W.skillCursor - 1, W.modeTimer = 0;
      if (Pressed(in.down) && count > 0)
        W.skillCursor = W.skillCursor >= count - 1 ? 0 : W.skillCursor + 1, W.modeTimer = 0;
      if (Pressed(in.cancel)) {
        SetListMode(CLW_BROWSE);
      } else if (Pressed(in.decide)) {
        const CCard* card = CardAt(W.cardCursor);
        // Item cards reach this mode too, since browsing opens a page for whatever card is there;
        // the category test keeps them from opening a description.
        if (card && GetCharacterCategory(card->id) == CATEGORY_CHARACTER && count > 0) {
          SetListMode(CLW_SKILL_DETAIL);
          Confirm();
        }
      }
      break;
    }
    case CLW_SKILL_DETAIL:
      if (Pressed(in.decide) || Pressed(in.cancel)) SetListMode(CLW_SKILL_LIST);
      break;
    default:
      break;
  }
  ++W.framesOpen;
  ++W.modeTimer;
}

void DrawCardListWindow() {
  if (!W.open) return;
  DrawFrameWindow(0, 0, 640, 48, 192);
  for (int i = 0; i < 4; ++i) {
    // With the menu in use its four words are white; in the other modes only the entry chosen last
    // stays lit.
    const bool lit = W.mode == CLW_MENU || W.menuCursor == i;
    Text(64 + 128 * i, 16, kMenuEntries[i], lit ? White() : Grey(), W.font);
  }
  if (W.mode == CLW_MENU) DrawBlinkingCursorOnLine(2, 40 + 128 * W.menuCursor, 16, W.font, W.modeTimer);
  DrawFrameWindow(8, 40, 320, 432, 192);
  const bool paged = W.mode == CLW_SKILL_LIST || W.mode == CLW_SKILL_DETAIL;
  DrawCardRows(48, 64, W.cardCursor, W.font,
               [paged](int32_t i) { return !paged || i == W.cardCursor ? White() : Grey(); });
  if (W.mode == CLW_BROWSE) DrawListCursor(20, 64, W.cardCursor, W.font, W.modeTimer);
  // Null outside the two page modes and when the cursor is on no card, so the page is left out in
  // both cases.
  const CCard* card = paged ? CardAt(W.cardCursor) : nullptr;
  if (!card) return;
  if (GetCharacterCategory(card->id) == CATEGORY_ITEM)
    DrawItemPage(*card);
  else
    DrawCharacterPage(*card);
  if (W.mode == CLW_SKILL_DETAIL) DrawSkillDetail();
}
