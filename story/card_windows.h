// The two card windows of the story scene and the multiplayer hub: the party switch window,
// which puts owned character cards into the three party slots, and the card list window, which
// browses the collection, shows a card's page and a skill's description, and sorts the
// collection. Also the list rows, the scrolling and the cursor keys the mixing screen shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/save_data.h"
#include "shell/input_actions.h"

// The argument of SortCardCollection; any other value leaves the collection as it is.
enum CardSortMode {
  CARD_SORT_BY_NAME = 1,
  CARD_SORT_BY_RARITY = 2,  // rarest first, then by name
  CARD_SORT_BY_LEVEL = 3,   // highest first, then by name
};

enum PartySwitchMode { PSW_SLOT_CHOICE = 0, PSW_CARD_CHOICE = 10 };

struct CPartySwitchWindowState {
  uint8_t open = 0;
  int32_t framesOpen = 0;
  int32_t mode = PSW_SLOT_CHOICE;
  int32_t modeTimer = 0;  // updates since the last mode change or cursor move
  CActionStates actions{};
  int32_t slotCursor = 0;  // party slot 0..2
  int32_t cardCursor = 0;  // index into the collection
  int32_t font = -1;
};

enum CardListMode { CLW_MENU = 0, CLW_BROWSE = 10, CLW_SKILL_LIST = 20, CLW_SKILL_DETAIL = 30 };
enum CardListMenuEntry { CLM_LOOK = 0, CLM_BY_NAME = 1, CLM_BY_LEVEL = 2, CLM_BY_RARITY = 3 };

struct CCardListWindowState {
  uint8_t open = 0;
  int32_t framesOpen = 0;
  int32_t mode = CLW_BROWSE;
  int32_t modeTimer = 0;
  CActionStates actions{};
  int32_t menuCursor = 0;
  int32_t cardCursor = 0;
  int32_t skillCursor = 0;
  int32_t font = -1;
  std::vector<std::wstring> skills;  // skill identifiers of the browsed card
};

extern CPartySwitchWindowState g_PartySwitchWindow;
extern CCardListWindowState g_CardListWindow;

void OpenPartySwitchWindow();
void ClosePartySwitchWindow();
void UpdatePartySwitchWindow();
void DrawPartySwitchWindow();

void OpenCardListWindow();
void CloseCardListWindow();
void UpdateCardListWindow();
void DrawCardListWindow();

// Sorts in place; cards that compare equal end in no particular order.
void SortCardCollection(std::vector<CCard>& cards, int32_t mode);
bool CompareCardsByName(const CCard& a, const CCard& b);
bool CompareCardsByRarity(const CCard& a, const CCard& b);
bool CompareCardsByLevel(const CCard& a, const CCard& b);

constexpr int32_t CARD_LIST_ROWS = 24;
// The first row a 24-row list shows with the cursor on a row of count.
int32_t CardListFirstRow(int32_t cursor, int32_t count);
// A list row: "　ITEM  name" for an item card, "★LV.%2d name" for a card in the party,
// "　LV.%2d name" for any other.
std::wstring CardRowText(const CCard& card, bool inParty);
// The cursor keys of a card list: Up and Down wrap, Scroll up and down move 24 rows within the
// list, Scroll top and end jump. An empty list keeps the cursor at 0. True when a key moved it.
bool MoveCardListCursor(const CActionStates& in, int32_t& cursor, int32_t count);
// A number right-aligned in width characters, as "%*d" writes it.
std::wstring PadNumber(int32_t value, int32_t width);
