/*
 * Runs the screen on which the player fuses two cards of the collection into one. All its state
 * lives in g_MixScreen: UpdateMixScreen reads the input and moves a state machine from the two
 * choices through a question and a timed animation to success or failure, and DrawMixScreen only
 * paints the current state. The choices are row numbers in a copied list, which has to be rebuilt
 * whenever the state or the collection changes what may be chosen. The collection itself changes
 * only in PerformMix, once the animation has run out. OpenMixScreen has to come first, since it
 * loads the font and pictures that CloseMixScreen releases.
 */
#include "story/card_mixing.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "data/character_table.h"
#include "online/services/steam_manager.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/audio.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/game_sounds.h"
#include "story/card_windows.h"
#include "story/story_queue.h"

CMixScreenState g_MixScreen;

namespace {

// A second name for the same object, not a copy: what is written through X is what other files see
// in g_MixScreen.
CMixScreenState& X = g_MixScreen;

// Results whose mix also counts as a chain of fusions.
const wchar_t* const kChainResults[] = {
    L"CHR_ZUBBI_SG", L"CHR_FENNORY_FP",         L"CHR_JUVESSA_KIVVA", L"CHR_ZANDOVAR_PLENNA_PK",
    L"CHR_UMBEK_PK", L"CHR_PROSK_VROXA_YELBIN", L"CHR_PROSK_PK"};

bool Pressed(int32_t s) {
  return s == AS_PRESSED;
}

// Resets the timer with each change, because the animation lengths, the flashes and the cursor
// blinking all count from the start of a state. UpdateMixScreen adds one at its end, so the first
// drawing after a change made there sees 1, not 0.
void SetState(int32_t state) {
  X.state = state;
  X.stateTimer = 0;
}

unsigned White() {
  return PackScreenColor(255, 255, 255);
}
unsigned Black() {
  return PackScreenColor(0, 0, 0);
}

void Text(int x, int y, const std::wstring& text, unsigned colour = PackScreenColor(255, 255, 255)) {
  DrawTextWithFont(x, y, text.c_str(), colour, X.font, Black());
}

// The width in the screen's own font, used to centre a line: half of it is taken from the middle
// x.
int Width(const std::wstring& text) {
  return MeasureStringWidth(text.c_str(), static_cast<int>(text.size()), X.font);
}

int32_t ListSize() {
  return static_cast<int32_t>(X.list.size());
}

// Turns a row into an entry, or null for -1 (nothing chosen) and for any row outside the list, so
// an empty list needs no check of its own. The pointer holds only until BuildMixCardList refills
// the list.
const CMixListEntry* EntryAt(int32_t index) {
  if (index < 0 || index >= ListSize()) return nullptr;
  return &X.list[static_cast<size_t>(index)];
}

// Without a Steam manager this does nothing, and the mix goes on as usual.
void Unlock(int index) {
  if (g_SteamManager) g_SteamManager->UnlockAchievement(index);
}

// Where a chosen card sits in the collection: at its list row when that row still holds it,
// else the first card with its key and identifier; -1 when it is gone. Slots from odd files
// may hold several cards with one key, so the key alone could name another card.
int32_t LocateSource(const CCard& card, int32_t row) {
  const auto same = [&](const CCard& c) { return c.key == card.key && std::wcscmp(c.id, card.id) == 0; };
  const int32_t count = static_cast<int32_t>(g_SaveData.cards.size());
  if (row >= 0 && row < count && same(g_SaveData.cards[static_cast<size_t>(row)])) return row;
  for (int32_t i = 0; i < count; ++i)
    if (same(g_SaveData.cards[static_cast<size_t>(i)])) return i;
  return -1;
}

void DrawSourceBox(int x, int y, const wchar_t* empty, int32_t choice) {
  DrawFrameWindow(x, y, 256, 128, 192);
  const CMixListEntry* entry = EntryAt(choice);
  if (!entry) {
    Text(x + 78, y + 54, empty);
    return;
  }
  // The picture is 128 pixels wide in a box of 256, so 64 pixels stay free on each side.
  DrawImageStretched(x + 64, y, x + 192, y + 128, GetCharacterTexture(entry->card.id, 0), 1);
  Text(x + 32, y + 16, GetCharacterName(entry->card.id));
}

void DrawChoosing() {
  DrawFrameWindow(0, 0, 288, 48, 192);
  Text(36, 16, L"Please select cards to mix.");
  DrawFrameWindow(8, 40, 320, 432, 192);
  // While the question is open the list stays visible, but all its rows turn grey and its cursor
  // disappears.
  const bool choosing = X.state == MIX_CHOOSE_FIRST || X.state == MIX_CHOOSE_SECOND;
  const int32_t first = CardListFirstRow(X.listCursor, ListSize());
  const int32_t collection = static_cast<int32_t>(g_SaveData.cards.size());
  for (int32_t r = 0; r < CARD_LIST_ROWS && first + r < ListSize(); ++r) {
    const int32_t i = first + r;
    const CMixListEntry& entry = X.list[static_cast<size_t>(i)];
    // The party star is read from the collection card at the same index.
    const bool inParty = i < collection && IsCardInParty(g_SaveData.cards[static_cast<size_t>(i)].key);
    const unsigned colour = choosing && entry.selectable ? White() : PackScreenColor(128, 128, 128);
    Text(48, 64 + 16 * r, CardRowText(entry.card, inParty), colour);
  }
  // The cursor is placed by its distance from the first visible row: with the cursor on 14 and
  // first at 5 it is drawn at 64 + 16 * 9 = 208, the height of that row's text.
  if (choosing && ListSize() > 0)
    DrawBlinkingCursorOnLine(2, 20, 64 + 16 * (X.listCursor - first), X.font, X.stateTimer);
  DrawSourceBox(320, 40, L"Source Card 1", X.firstIndex);
  DrawSourceBox(320, 168, L"Source Card 2", X.secondIndex);
  if (X.state != MIX_QUESTION) return;
  DrawFrameWindow(320, 300, 256, 64, 192);
  Text(356, 314, L"Really mix these cards?");
  Text(410, 332, L"Yes");
  Text(470, 332, L"No");
  DrawBlinkingCursorOnLine(2, X.confirmCursor == 0 ? 387 : 445, 332, X.font, X.stateTimer);
  DrawFrameWindow(320, 348, 256, 64, 192);
  const unsigned note = PackScreenColor(192, 192, 192);
  const std::wstring lines[2] = {L"NOTE: Source cards will be", L"lost on successful mix."};
  // 448 is the middle of the window above, 320 + 256 / 2, so both lines are centred in it.
  for (int i = 0; i < 2; ++i) Text(448 - Width(lines[i]) / 2, 364 + 16 * i, lines[i], note);
}

void DrawBand() {
  DrawRectangle(0, 200, 640, 360, Black(), 1);
  DrawRectangle(0, 198, 640, 200, White(), 1);
  DrawRectangle(0, 360, 640, 362, White(), 1);
}

// Lays white over the inside of the band, from clear at 0 to solid at 255. It has to be drawn
// after the picture it covers, and it sets the blending back so that later drawing does not take
// over its alpha.
void DrawFlash(int alpha) {
  SetBlendState(2, alpha);
  DrawRectangle(0, 200, 640, 360, White(), 1);
  SetBlendState(0, 255);
}

}  // namespace

void OpenMixScreen() {
  X.frameCounter = 0;
  X.active = 1;
  SetState(MIX_CHOOSE_FIRST);
  X.listCursor = 0;
  X.confirmCursor = 0;
  // -1 means no choice yet; EntryAt turns it into null and the source boxes then show their
  // placeholder text.
  X.firstIndex = X.secondIndex = -1;
  ReleaseFont(X.font);
  X.font = MakeFont(L"PixelMplus12 Regular", 12, 2, 1);
  for (int i = 0; i < MIX_FRAME_COUNT; ++i) {
    // A handle other than -1 is still loaded from an earlier opening, so it is freed before it is
    // overwritten. The number is padded to two digits: index 3 gives a name ending in 03.bmp.
    if (X.mixFrames[i] != -1) FreeGraphic(X.mixFrames[i]);
    wchar_t path[64];
    std::swprintf(path, 64, L".\\texture\\合成\\合成%02d.bmp", i);
    X.mixFrames[i] = LoadImageFile(path, 0);
  }
  // Comes after the state and firstIndex are set, since both decide which rows are selectable.
  BuildMixCardList();
  RequestBgm(kBgmShop, BGM_LOOP | BGM_STOP_NOW);
}

void CloseMixScreen() {
  ReleaseFont(X.font);
  for (int32_t& frame : X.mixFrames) {
    if (frame != -1) FreeGraphic(frame);
    // Marks the handle as gone; otherwise the next OpenMixScreen would free it a second time.
    frame = -1;
  }
  X.list.clear();
  X.active = 0;
  FadeOutBgm();
}

// Copies the collection in its own order, so a list row is also the collection row at the time of
// building; PerformMix and the party star lean on this. Party cards cannot be chosen, nor can the
// first card while the second is being picked, which keeps a card from being mixed with itself.
void BuildMixCardList() {
  X.list.clear();
  X.list.reserve(g_SaveData.cards.size());
  for (const CCard& card : g_SaveData.cards) X.list.push_back({card, 1});
  for (int32_t i = 0; i < ListSize(); ++i) {
    CMixListEntry& entry = X.list[static_cast<size_t>(i)];
    if (IsCardInParty(entry.card.key) || (X.state == MIX_CHOOSE_SECOND && i == X.firstIndex))
      entry.selectable = 0;
  }
}

// Swaps the two chosen cards for X.resultId, which FindMixResult has to have filled beforehand.
// Returns false when a choice is missing, a source cannot be found or the result cannot be added.
// The result is locked if either source was.
bool PerformMix() {
  const CMixListEntry* a = EntryAt(X.firstIndex);
  const CMixListEntry* b = EntryAt(X.secondIndex);
  if (!a || !b) return false;
  const CCard first = a->card, second = b->card;
  const bool locked = first.locked == 1 || second.locked == 1;
  // The result keeps the level and experience of the more experienced source, the second on a tie.
  const CCard& kept = first.exp > second.exp ? first : second;
  const int32_t level = kept.level, exp = kept.exp;

  const int32_t at1 = LocateSource(first, X.firstIndex);
  const int32_t at2 = LocateSource(second, X.secondIndex);
  // Equal positions can arise when neither row holds its card any more and both searches end at
  // the same first match; going on would erase two rows for one found card.
  if (at1 < 0 || at2 < 0 || at1 == at2) {
    OsLog("Mixing: a chosen card is no longer in the collection; nothing is mixed");
    return false;
  }
  std::vector<CCard>& cards = g_SaveData.cards;
  // The later position first, so that the earlier one stays where it is.
  const int32_t hi = std::max(at1, at2), lo = std::min(at1, at2);
  const CCard atHi = cards[static_cast<size_t>(hi)], atLo = cards[static_cast<size_t>(lo)];
  // With sources at 2 and 5, row 5 goes first and then row 2. Putting them back runs the other
  // way: inserting at 2 moves the later cards up again, so 5 is once more the right place.
  cards.erase(cards.begin() + hi);
  cards.erase(cards.begin() + lo);
  if (!AddCard(X.resultId, locked, level, exp)) {
    // The sources go back where they were: a mix that makes nothing takes nothing.
    cards.insert(cards.begin() + lo, atLo);
    cards.insert(cards.begin() + hi, atHi);
    OsLog("Mixing: the result could not be added; both cards stay");
    return false;
  }
  Unlock(ACH_INDEX_MIX);
  for (const wchar_t* id : kChainResults)
    if (std::wcscmp(X.resultId, id) == 0) Unlock(ACH_INDEX_CHAINFUSION);
  ScanCardCollection(nullptr);
  return true;
}

void UpdateMixScreen() {
  // The input is read even while the screen is closed, so X.actions stays current.
  g_StoryInput(&X.actions);
  if (!X.active) return;
  const CActionStates& in = X.actions;
  switch (X.state) {
    case MIX_CHOOSE_FIRST:
    case MIX_CHOOSE_SECOND: {
      if (MoveCardListCursor(in, X.listCursor, ListSize())) X.stateTimer = 0;
      if (Pressed(in.cancel) || Pressed(in.pause)) {
        if (X.state == MIX_CHOOSE_FIRST) {
          SetState(MIX_CLOSED);
          CloseMixScreen();
          // Leaves at once, so the counters below do not run on a closed screen.
          return;
        }
        SetState(MIX_CHOOSE_FIRST);
        X.firstIndex = -1;
        // Rebuilt because the card given up as first choice has to become selectable again.
        BuildMixCardList();
        break;
      }
      const CMixListEntry* entry = EntryAt(X.listCursor);
      // The counter starts at 0 on opening, so a decide press in the first eleven updates chooses
      // nothing. Cancel has no such delay.
      if (X.frameCounter > 10 && Pressed(in.decide) && entry && entry->selectable) {
        X.stateTimer = 0;
        (X.state == MIX_CHOOSE_FIRST ? X.firstIndex : X.secondIndex) = X.listCursor;
        ++X.state;
        PlaySoundEffect(kSoundDecideSmall, true, false);
        // This relies on the numeric order of the states: 2 after the increment means both cards
        // are chosen. Otherwise the second choice begins, and the list is rebuilt to bar the first
        // card.
        if (X.state == 2) {
          X.state = MIX_QUESTION;
          X.confirmCursor = 0;
        } else {
          BuildMixCardList();
        }
      }
      break;
    }
    case MIX_QUESTION:
      if (Pressed(in.left))
        X.confirmCursor = X.confirmCursor <= 0 ? 1 : X.confirmCursor - 1, X.stateTimer = 0;
      if (Pressed(in.right))
        X.confirmCursor = X.confirmCursor >= 1 ? 0 : X.confirmCursor + 1, X.stateTimer = 0;
      if (Pressed(in.cancel) || Pressed(in.pause) || (Pressed(in.decide) && X.confirmCursor == 1)) {
        // No rebuild is needed here: the list still dates from the start of the second choice,
        // with the first card barred.
        SetState(MIX_CHOOSE_SECOND);
        X.secondIndex = -1;
      } else if (Pressed(in.decide)) {
        SetState(MIX_STARTING);
        PlaySoundEffect(kSoundDecideSmall, true, false);
        PlaySoundEffect(kSoundMix, true, false);
      }
      break;
    case MIX_STARTING:
      if (X.stateTimer >= 64) SetState(MIX_MIXING);
      break;
    case MIX_MIXING: {
      if (X.stateTimer < 128) break;
      const CMixListEntry* a = EntryAt(X.firstIndex);
      const CMixListEntry* b = EntryAt(X.secondIndex);
      // The order matters: FindMixResult writes X.resultId, and PerformMix runs only if a result
      // was found. A failure in either leads to the same failure screen.
      if (a && b && FindMixResult(a->card.id, b->card.id, X.resultId) && PerformMix()) {
        SetState(MIX_SUCCESS);
        PlaySoundEffect(kSoundMixSuccess, true, false);
      } else {
        SetState(MIX_FAILURE);
        PlaySoundEffect(kSoundMixFailure, true, false);
      }
      break;
    }
    case MIX_SUCCESS:
    case MIX_FAILURE:
      if (Pressed(in.decide)) {
        SetState(MIX_CHOOSE_FIRST);
        X.firstIndex = X.secondIndex = -1;
        X.listCursor = 0;
        // After a successful mix the list still shows the old collection; this rebuild, with both
        // choices cleared, brings it up to date before it is drawn again.
        BuildMixCardList();
      }
      break;
    default:
      break;
  }
  ++X.frameCounter;
  ++X.stateTimer;
}

void DrawMixScreen() {
  if (!X.active) return;
  if (X.state < MIX_STARTING) {
    DrawChoosing();
    return;
  }
  if (X.state == MIX_STARTING || X.state == MIX_MIXING) {
    DrawFrameWindow(224, 150, 192, 48, 192);
    Text(293, 166, L"Mixing!");
    DrawBand();
    // Each picture lasts 8 updates, so timer 20 shows picture 2, and the last one stays once the
    // timer runs past the end.
    const int frame = X.state == MIX_STARTING ? 0 : std::min(MIX_FRAME_COUNT - 1, X.stateTimer / 8);
    DrawImage(192, 152, X.mixFrames[frame], 1);
    // The white becomes solid at timer 64, when 4 * 64 is capped at 255, and stays so until the
    // state ends at 128, hiding the change to the result.
    if (X.state == MIX_MIXING) DrawFlash(std::min(255, 4 * X.stateTimer));
  } else if (X.state == MIX_SUCCESS) {
    DrawFrameWindow(112, 150, 416, 48, 192);
    const std::wstring line = L"「" + GetCharacterName(X.resultId) + L"」 created!";
    Text(320 - Width(line) / 2, 166, line);
    DrawBand();
    // With transparency, as every card picture: its corners are the key colour.
    DrawImageStretched(248, 208, 392, 352, GetCharacterTexture(X.resultId, 0), 1);
    // Picks up from the solid white of the mixing state and fades by 5 per update: 250 at timer 1,
    // gone at 51.
    DrawFlash(std::max(0, 255 - 5 * X.stateTimer));
  } else if (X.state == MIX_FAILURE) {
    DrawFrameWindow(128, 150, 384, 48, 192);
    const std::wstring line = L"The cards could not be mixed...";
    Text(320 - Width(line.substr(0, 24)) / 2 - 27, 166, line);
    DrawBand();
    DrawImage(192, 152, X.mixFrames[0], 1);
    DrawFlash(std::max(0, 255 - 5 * X.stateTimer));
  }
}
