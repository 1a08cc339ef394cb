// States 1 to 3: the intro, the choice of a lead card and the entry of the chosen cards.
#include <string>

#include "battle/banners.h"
#include "battle/battle_camera.h"
#include "battle/battle_flow.h"
#include "battle/battle_packets.h"
#include "battle/battle_records.h"
#include "battle/battle_sides.h"
#include "battle/card_motions.h"
#include "battle/message_window.h"
#include "data/character_table.h"
#include "shell/audio.h"
#include "shell/game_sounds.h"
#include "shell/input_actions.h"

namespace {

bool Pressed(int32_t state) {
  return state == AS_PRESSED;
}

bool SideLacksCardForChoice(int side) {
  return g_Battle.sides[side].activeCard == -1;
}

// The first card of a side with HP above 0, or -1.
int FirstLivingCard(int side) {
  const CBattleSide& s = g_Battle.sides[side];
  for (int i = 0; i < s.cardCount; ++i) {
    if (s.cards[i].hp > 0) return i;
  }
  return -1;
}

// Setting choosingSide is what makes UpdateLeadCardChoice read this side's input; -1 switches that
// off.
void OpenLeadList(int side) {
  CLeadChoiceState& s = g_Battle.flow.leadChoice;
  s.choosingSide = side;
  MoveCameraToSide(side);
}

}  // namespace

// ---- state 1: the intro ----

void UpdateBattleIntro() {
  CIntroState& s = g_Battle.flow.intro;
  if (g_Battle.flow.entered) {
    s.frames = 0;
    s.localSide = 0;
    g_Battle.flow.entered = 0;
    if (g_Battle.sides[0].kind == SIDE_KIND_LOCAL) {
      MoveCameraToSide(0);
      s.localSide = 0;
    }
    // With two local sides the second move replaces the first, so the camera ends on side 1 and
    // only side 1's decide button skips the intro. With no local side, localSide stays 0.
    if (g_Battle.sides[1].kind == SIDE_KIND_LOCAL) {
      MoveCameraToSide(1);
      s.localSide = 1;
    }
    if (g_Battle.mode == BATTLE_MODE_ONLINE) {
      PushBattleMessage(L"Online battle with");
      PushBattleMessage(std::wstring(g_OpponentName) + L"'s party!");
    } else {
      const CBattleSide& foe = g_Battle.sides[1];
      // An empty party has no first card to name, so the name is left blank.
      const std::wstring name = foe.cardCount > 0 ? GetCharacterName(foe.cards[0].characterId) : L"";
      PushBattleMessage(L"Attacked by");
      PushBattleMessage(name + (foe.cardCount > 1 ? L"'s party!" : L"!"));
    }
  }
  ++s.frames;
  if (s.frames >= 100 || Pressed(g_Battle.actions[s.localSide].decide)) {
    CloseBattleMessageWindow();
    AdvanceBattleState();
  }
}

// ---- state 2: the lead-card choice ----

void PickFirstLivingCard(int side) {
  // A side with no living card keeps the choice it had.
  const int first = FirstLivingCard(side);
  if (first >= 0) g_Battle.flow.leadChoice.choice[side] = first;
}

// Returns true when a local or remote side has to be waited for, and false when the state can end
// at once. CPU sides come first, then local, then remote. On false the entry flag is left for the
// caller to clear.
bool BeginLeadCardChoice() {
  CLeadChoiceState& s = g_Battle.flow.leadChoice;
  s.frames = 0;
  s.cursorTimer = 0;
  s.choosingSide = -1;
  // A side that already has a card starts with it as its choice; a side without one starts at -1,
  // which marks it as still undecided.
  for (int side = 0; side < 2; ++side) s.choice[side] = g_Battle.sides[side].activeCard;
  s.cursor = 0;

  // A CPU side picks at once; the other side is looked at in a later pass, after this card
  // has entered.
  for (int side = 0; side < 2; ++side) {
    if (SideLacksCardForChoice(side) && g_Battle.sides[side].kind == SIDE_KIND_CPU) {
      PickFirstLivingCard(side);
      return false;
    }
  }
  for (int side = 0; side < 2; ++side) {
    if (SideLacksCardForChoice(side) && g_Battle.sides[side].kind == SIDE_KIND_LOCAL) {
      const int first = FirstLivingCard(side);
      s.cursor = first >= 0 ? first : 0;
      OpenLeadList(side);
      g_Battle.flow.entered = 0;
      return true;
    }
  }
  for (int side = 0; side < 2; ++side) {
    if (SideLacksCardForChoice(side) && g_Battle.sides[side].kind == SIDE_KIND_REMOTE) {
      // No list is opened for a remote side: its card arrives as a message, and the camera watches
      // the opposite side meanwhile.
      s.choosingSide = -1;
      MoveCameraToSide((side + 1) % 2);
      g_Battle.flow.entered = 0;
      return true;
    }
  }
  return false;
}

void UpdateLeadCardChoice() {
  CLeadChoiceState& s = g_Battle.flow.leadChoice;
  bool done = false;
  if (g_Battle.flow.entered) {
    if (!BeginLeadCardChoice()) {
      g_Battle.flow.entered = 0;
      done = true;
    }
  }

  if (!done && s.choosingSide >= 0) {
    const int side = s.choosingSide;
    CBattleSide& own = g_Battle.sides[side];
    const CActionStates& in = g_Battle.actions[side];
    // At least 1, so the cursor stays at 0 for an empty party. With three cards, up from 0 goes to
    // 2 and down from 2 goes to 0.
    const int count = own.cardCount > 0 ? own.cardCount : 1;
    if (Pressed(in.up)) {
      s.cursor = s.cursor <= 0 ? count - 1 : s.cursor - 1;
      s.cursorTimer = 0;
    }
    if (Pressed(in.down)) {
      s.cursor = s.cursor >= count - 1 ? 0 : s.cursor + 1;
      s.cursorTimer = 0;
    }
    if (Pressed(in.decide) && IsValidLeadCard(side, s.cursor) && s.cursor != own.activeCard) {
      s.choice[side] = s.cursor;
      PlaySoundEffect(kSoundDecideSmall);
      if (g_Battle.mode == BATTLE_MODE_ONLINE) SendBattleMessage(MakeLeadCardPacket(s.cursor));
      s.choosingSide = -1;
      // Two local players choose one after the other. Side 1's buttons are first read on the next
      // update, so the press that decided for side 0 is not taken as side 1's.
      if (side == 0 && g_Battle.sides[1].kind == SIDE_KIND_LOCAL && g_Battle.sides[1].activeCard == -1) {
        s.cursor = 0;
        s.cursorTimer = 0;
        OpenLeadList(1);
      }
    }
  }

  // Polled on each update, even while the local player is still choosing, so the two choices may
  // come in either order.
  if (!done && g_Battle.mode == BATTLE_MODE_ONLINE) {
    const int remote = g_Battle.sides[0].kind == SIDE_KIND_REMOTE ? 0 : 1;
    CBattlePacket packet;
    // A card that is not there or is knocked out never goes into play: the message is dropped
    // and the side goes on waiting.
    if (ReceiveBattleMessage(BP_LEAD_CARD, &packet) && AcceptBattlePacket(packet, BP_LEAD_CARD, remote)) {
      s.choice[remote] = packet.value;
    }
  }

  if (!done) {
    done = true;
    for (int side = 0; side < 2; ++side) {
      // A side holds the state open only while it has neither a card in play nor a choice.
      if (g_Battle.sides[side].activeCard == -1 && s.choice[side] == -1) done = false;
    }
  }
  ++s.frames;
  ++s.cursorTimer;
  if (done) AdvanceBattleState();
}

// ---- state 3: card entry ----

void PutChosenCardsIntoPlay() {
  CCardEntryState& s = g_Battle.flow.cardEntry;
  const CLeadChoiceState& lead = g_Battle.flow.leadChoice;
  s.frames = 0;
  s.timer = 0;
  for (int side = 0; side < 2; ++side) {
    CBattleSide& own = g_Battle.sides[side];
    // The activeCard test is needed because choice also holds the card of a side that already has
    // one; without it that card would enter again and lose its statuses and turn count.
    s.entering[side] = own.activeCard == -1 && lead.choice[side] != -1;
    if (!s.entering[side]) continue;
    own.activeCard = lead.choice[side];
    own.displayedHp = own.cards[own.activeCard].hp;
    own.knockedOut = 0;
    own.turnsInPlay = 0;
    own.statuses.clear();
    SetCardMotion(side, CARD_MOTION_ENTER);
    PlaySoundEffect(kSoundMatchCardUse);
  }
  // With two local sides the camera ends on side 1; with none it stays where it was.
  for (int side = 0; side < 2; ++side) {
    if (g_Battle.sides[side].kind == SIDE_KIND_LOCAL) MoveCameraToSide(side);
  }
  g_Battle.flow.entered = 0;
}

void UpdateCardEntry() {
  if (g_Battle.flow.entered) PutChosenCardsIntoPlay();
  CCardEntryState& s = g_Battle.flow.cardEntry;
  ++s.frames;
  ++s.timer;
  // Halfway through the entry, cards of sides that are not local are announced. The 64-update
  // banner closes at timer 159, well before the state ends at 193, unless other texts were already
  // waiting.
  if (s.timer == 96) {
    for (int side = 0; side < 2; ++side) {
      const CBattleSide& own = g_Battle.sides[side];
      if (!s.entering[side] || own.kind == SIDE_KIND_LOCAL || own.activeCard < 0) continue;
      ShowSideBanner(GetCharacterName(own.cards[own.activeCard].characterId) + L" appeared!", side);
    }
  }
  if (s.timer > 192) AdvanceBattleState();
}
