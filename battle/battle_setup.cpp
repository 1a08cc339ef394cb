/*
 * Turns a battle script, or two parties handed in by the caller, into the description held in
 * g_BattleSetup. The story road parses into a local copy and assigns it once at the end, while the
 * online and local roads write g_BattleSetup directly and have no failing path. Cards of all three
 * go through MakeCard, which cuts the identifier, clamps the level and only then looks up the HP,
 * so values from a file or another machine are in range before they are stored.
 */
#include "battle/battle_setup.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "data/character_table.h"
#include "data/save_data.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/game_sounds.h"

namespace {

// The position in this table is the stage number, so moving or inserting an entry changes the
// picture that existing numbers select.
const wchar_t* const kOnlineStages[] = {
    L"地球.bmp",         L"屋上.bmp",   L"体育館.bmp", L"通学路.bmp", L"夕方の空.bmp",
    L"茂み.bmp",         L"夜空.bmp",   L"夜景.bmp",   L"路地裏.bmp", L"ドック.bmp",
    L"オペレータ室.bmp", L"ギルド.bmp", L"バー.bmp",   L"廊下.bmp",   L"昇降口.bmp",
    L"街.bmp",           L"街角.bmp",   L"表通り.bmp", L"通路.bmp",
};
constexpr int kOnlineStageCount = sizeof(kOnlineStages) / sizeof(kOnlineStages[0]);

const wchar_t kLocalBackground[] = L"地球.bmp";

// Identifier, level, full HP at that level and key.
void MakeCard(CBattleCard* card, const wchar_t* id, int level, int cardKey) {
  // The order matters: the HP is looked up from the identifier already cut and the level already
  // clamped. An incoming level of 99 is stored as 30 and gets the HP of level 30.
  CopyCardId(card->characterId, id);
  card->level = ClampCardLevel(level);
  card->hp = GetCharacterHp(card->characterId, card->level);
  card->cardKey = cardKey;
}

// With partyKeys the cards keep the keys of the party; without it they are numbered from keyBase,
// so the third card of a side with base 20 gets key 22.
void FillSideFromParty(CBattleSetup* setup, int side, int kind, const CBattleParty* party, int keyBase,
                       bool partyKeys) {
  setup->sideKind[side] = kind;
  setup->sideNumber[side] = side;
  // Zeroed before the party is looked at, so that a null party leaves an empty side and not the
  // cards of the previous battle.
  setup->cardCount[side] = 0;
  if (!party) return;
  // The clamp keeps the loop within the fixed card arrays, whatever count the party claims.
  const int count = ClampPartyCount(party->cardCount);
  for (int i = 0; i < count; ++i) {
    MakeCard(&setup->cards[side][i], party->characterIds[i], party->levels[i],
             partyKeys ? party->cardKeys[i] : keyBase + i);
  }
  setup->cardCount[side] = count;
}

void CloseScript(int handle) {
  ReleaseHandle(handle);
}

}  // namespace

int ClampPartyCount(int count) {
  return std::clamp(count, 0, BATTLE_PARTY_MAX);
}
int ClampCardLevel(int level) {
  return std::clamp(level, BATTLE_LEVEL_MIN, BATTLE_LEVEL_MAX);
}

// A null identifier gives an array of zeros. The loop stops one short of the array's end, and that
// last place is then filled with a terminator.
void CopyCardId(wchar_t (&out)[BATTLE_ID_CHARS], const wchar_t* id) {
  int n = 0;
  if (id) {
    while (n < BATTLE_ID_CHARS - 1 && id[n] != L'\0') {
      out[n] = id[n];
      ++n;
    }
  }
  // Clears the whole tail, not just one character, so nothing of a longer identifier stored here
  // before remains.
  std::fill(out + n, out + BATTLE_ID_CHARS, L'\0');
}

const wchar_t* GetOnlineStageBackground(int stage) {
  if (stage < 0 || stage >= kOnlineStageCount) stage = 0;
  return kOnlineStages[stage];
}

bool SetupStoryBattle(const wchar_t* scriptName) {
  // The path is built into 260 characters; a longer one is cut there and so cannot be found.
  std::wstring path = std::wstring(L".\\script\\バトル\\") + (scriptName ? scriptName : L"");
  if (path.size() > 259) path.resize(259);
  const std::string name = WideToUtf8(path);
  const int handle = OpenFileRead(path.c_str());
  if (handle == 0) {
    DebugLog("Battle script %s cannot be opened; the battle is not started.", name.c_str());
    return false;
  }

  // Read into a copy: a script that turns out unreadable leaves the last set-up untouched.
  CBattleSetup setup = g_BattleSetup;
  // 256 places hold the 255 characters that the %255s below may read, plus the terminator.
  wchar_t background[256] = {};
  wchar_t bgm[256] = {};
  int count = 0;
  // The header lines are read in this fixed order, and the first one that does not yield its value
  // ends the attempt.
  if (ScanFile(handle, L"背景\t= %255s\n", background) != 1 ||
      ScanFile(handle, L"ＢＧＭ\t= %255s\n", bgm) != 1 ||
      ScanFile(handle, L"人数\t= [ %d ]\n", &count) != 1) {
    CloseScript(handle);
    DebugLog("Battle script %s has no readable header; the battle is not started.", name.c_str());
    return false;
  }
  if (count < 1) {
    CloseScript(handle);
    DebugLog("Battle script %s names no enemy; the battle is not started.", name.c_str());
    return false;
  }
  if (count > BATTLE_PARTY_MAX) {
    DebugLog("Battle script %s names %d enemies; the first %d fight.", name.c_str(), count, BATTLE_PARTY_MAX);
    count = BATTLE_PARTY_MAX;
  }
  for (int i = 0; i < count; ++i) {
    wchar_t id[BATTLE_ID_CHARS] = {};
    int level = 0;
    // Both fields must be read and the character must exist. A failure at a later enemy loses
    // nothing, since the earlier ones were written only to the local copy.
    if (ScanFile(handle, L"%63s %d\n", id, &level) != 2 || !IsKnownCharacter(id)) {
      CloseScript(handle);
      DebugLog("Battle script %s: enemy %d is missing or unknown; the battle is not started.", name.c_str(),
               i + 1);
      return false;
    }
    // Enemies get keys 10 to 15 by their place in the script; the player's cards below keep their
    // keys from the save.
    MakeCard(&setup.cards[1][i], id, level, 10 + i);
  }
  CloseScript(handle);

  setup.mode = BATTLE_MODE_STORY;
  setup.background = background;
  setup.bgm = bgm;
  setup.sideKind[1] = SIDE_KIND_CPU;
  setup.sideNumber[1] = 1;
  setup.cardCount[1] = count;

  // The player's side: party slots in order, up to the first that gives no card.
  setup.sideKind[0] = SIDE_KIND_LOCAL;
  setup.sideNumber[0] = 0;
  setup.cardCount[0] = 0;
  for (int slot = 0; slot < PARTY_SLOT_COUNT; ++slot) {
    // A gap ends the party: with slots 0 and 2 filled and slot 1 empty, only the card of slot 0
    // fights.
    const CCard* card = FindCard(g_SaveData.partyKeys[slot]);
    if (!card) break;
    MakeCard(&setup.cards[0][setup.cardCount[0]], card->id, card->level, card->key);
    setup.cardCount[0] += 1;
  }
  g_BattleSetup = setup;
  return true;
}

void SetupOnlineBattle(int localSide, int category, const CBattleParty* partyA, const CBattleParty* partyB,
                       int stage) {
  g_BattleSetup.mode = BATTLE_MODE_ONLINE;
  // The category indexes the network profile's counters: anything outside 1..5 counts nowhere.
  g_BattleSetup.category = category >= 1 && category <= 5 ? category : 0;
  g_BattleSetup.background = GetOnlineStageBackground(stage);
  g_BattleSetup.bgm = kBattleBgmOnline;
  // The parties bring their own keys, so the key base of 0 is not used. The side that is not
  // localSide waits for its commands from the other machine.
  FillSideFromParty(&g_BattleSetup, 0, localSide == 0 ? SIDE_KIND_LOCAL : SIDE_KIND_REMOTE, partyA, 0, true);
  FillSideFromParty(&g_BattleSetup, 1, localSide == 1 ? SIDE_KIND_LOCAL : SIDE_KIND_REMOTE, partyB, 0, true);
}

// The bases 10 and 20 keep the keys of the two sides apart, even when both play the same party:
// six cards take at most 10 to 15 and 20 to 25.
void SetupLocalBattle(int cpuOpponent, const CBattleParty* partyA, const CBattleParty* partyB) {
  g_BattleSetup.mode = BATTLE_MODE_LOCAL;
  g_BattleSetup.background = kLocalBackground;
  g_BattleSetup.bgm = kBattleBgmLocal;
  FillSideFromParty(&g_BattleSetup, 0, SIDE_KIND_LOCAL, partyA, 10, false);
  FillSideFromParty(&g_BattleSetup, 1, cpuOpponent != 0 ? SIDE_KIND_CPU : SIDE_KIND_LOCAL, partyB, 20, false);
}
