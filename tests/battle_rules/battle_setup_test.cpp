// The three roads into a battle, story scripts of any content, and hostile parties.
#include "battle/battle_setup.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "battle_fixture.h"
#include "data/save_data.h"
#include "platform/os/os.h"

namespace fs = std::filesystem;

namespace {

// Sets up battles by the story, online and local roads and reads the result from the shared
// g_BattleSetup. Story scripts are written as UTF-16 files into a temporary program folder and
// loaded by name, with the player's cards coming from g_SaveData; the other two roads take parties
// built in memory. g_BattleSetup keeps its contents between calls, which the tests use to see what
// a call leaves untouched. Scripts and parties with impossible counts, levels or identifiers are
// fed in as well, to pin which are clamped and which are refused.
std::string Utf16(const std::string& utf8, bool bom) {
  // FF FE is the byte-order mark of little-endian UTF-16, which matches the low-byte-first order
  // in which the units are written below.
  std::string bytes = bom ? std::string("\xFF\xFE") : std::string();
  for (uint16_t unit : WideToUtf16(Utf8ToWide(utf8))) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// Gives each test its own program folder and a save with three cards. The folder, the save and the
// set-up are all globals, so tests would see each other's values if these were not written anew
// each time.
class Setup : public BattleRules {
 protected:
  void SetUp() override {
    BattleRules::SetUp();
    std::string pattern = (fs::temp_directory_path() / "battle-setup-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer.
    root_ = mkdtemp(pattern.data());
    OsSetProgramFolder(Utf8ToWide(root_));
    g_SaveData.cards.clear();
    // Level and key are the same number, so a card's level alone tells which party slot it came
    // from.
    for (int32_t key : {5, 7, 9}) {
      CCard card{};
      std::wcsncpy(card.id, L"CHR_BODRIGO", CARD_ID_CHARS - 1);
      card.level = key;
      card.key = key;
      g_SaveData.cards.push_back(card);
    }
    g_SaveData.partyKeys[0] = 5;
    g_SaveData.partyKeys[1] = 7;
    g_SaveData.partyKeys[2] = 9;
    g_BattleSetup.mode = BATTLE_MODE_NONE;
  }
  void TearDown() override {
    // The program folder is switched away before the temporary one is deleted, so the setting does
    // not keep naming a folder that is gone.
    OsSetProgramFolder(L"");
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    BattleRules::TearDown();
  }
  // Writes a script where the story road looks for it, replacing an earlier one of the same name.
  // Binary mode matters: text mode may translate line ends, which would corrupt UTF-16.
  void Script(const std::string& name, const std::string& bytes) {
    fs::path path = fs::path(root_) / "script" / fs::u8path("バトル") / fs::u8path(name);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string root_;
};

// The first two lines of a script, background and then music. Their order is fixed: a script that
// swaps them is refused further down.
const char kHeader[] = "背景\t= 屋上.bmp\r\nＢＧＭ\t= BGM157（雑魚戦）.mp3\r\n";

TEST_F(Setup, StoryScriptWithAndWithoutByteOrderMark) {
  for (bool bom : {true, false}) {
    Script("a.txt",
           Utf16(std::string(kHeader) + "人数\t= [ 2 ]\r\nCHR_BODRIGO 1\r\nCHR_HAZZELIND 12\r\n", bom));
    ASSERT_TRUE(SetupStoryBattle(L"a.txt")) << bom;
    EXPECT_EQ(g_BattleSetup.mode, BATTLE_MODE_STORY);
    EXPECT_EQ(g_BattleSetup.background, L"屋上.bmp");
    EXPECT_EQ(g_BattleSetup.bgm, L"BGM157（雑魚戦）.mp3");
    EXPECT_EQ(g_BattleSetup.sideKind[0], SIDE_KIND_LOCAL);
    EXPECT_EQ(g_BattleSetup.sideKind[1], SIDE_KIND_CPU);
    EXPECT_EQ(g_BattleSetup.sideNumber[1], 1);
    ASSERT_EQ(g_BattleSetup.cardCount[1], 2);
    EXPECT_STREQ(g_BattleSetup.cards[1][1].characterId, L"CHR_HAZZELIND");
    EXPECT_EQ(g_BattleSetup.cards[1][1].level, 12);
    // Enemies enter at the full HP for their level, and their card keys are made up as 10 plus
    // their index.
    EXPECT_EQ(g_BattleSetup.cards[1][1].hp, GetCharacterHp(L"CHR_HAZZELIND", 12));
    EXPECT_EQ(g_BattleSetup.cards[1][0].cardKey, 10);
    EXPECT_EQ(g_BattleSetup.cards[1][1].cardKey, 11);
    // The player's party from the save, its keys as card keys.
    ASSERT_EQ(g_BattleSetup.cardCount[0], 3);
    EXPECT_EQ(g_BattleSetup.cards[0][2].cardKey, 9);
    EXPECT_EQ(g_BattleSetup.cards[0][2].level, 9);
    EXPECT_EQ(g_BattleSetup.cards[0][2].hp, GetCharacterHp(L"CHR_BODRIGO", 9));
  }
}

TEST_F(Setup, PlayerSideEndsAtTheFirstEmptyPartySlot) {
  // A key of 0 ends the party, so the 9 still in the third slot is not reached and the side has
  // one card instead of two.
  g_SaveData.partyKeys[1] = 0;
  Script("a.txt", Utf16(std::string(kHeader) + "人数\t= [ 1 ]\r\nCHR_BODRIGO 1\r\n", true));
  ASSERT_TRUE(SetupStoryBattle(L"a.txt"));
  EXPECT_EQ(g_BattleSetup.cardCount[0], 1);
  EXPECT_EQ(g_BattleSetup.cardCount[1], 1);
  EXPECT_EQ(g_BattleSetup.cards[1][0].cardKey, 10);
}

TEST_F(Setup, LargeCountsAndLevelsAreClamped) {
  std::string body = std::string(kHeader) + "人数\t= [ 99 ]\r\n";
  // Eight enemy lines stand under a count of 99, and six are taken. Level 99 becomes 30 and -5
  // becomes 1; the sixth card has key 10 + 5 = 15.
  for (int i = 0; i < 8; ++i)
    body += i == 0 ? "CHR_BODRIGO 99\r\n" : i == 1 ? "CHR_BODRIGO -5\r\n" : "CHR_BODRIGO 3\r\n";
  Script("many.txt", Utf16(body, true));
  ASSERT_TRUE(SetupStoryBattle(L"many.txt"));
  EXPECT_EQ(g_BattleSetup.cardCount[1], 6);
  EXPECT_EQ(g_BattleSetup.cards[1][0].level, 30);
  EXPECT_EQ(g_BattleSetup.cards[1][1].level, 1);
  EXPECT_EQ(g_BattleSetup.cards[1][5].cardKey, 15);
}

TEST_F(Setup, ALongWordIsCutAndTheBattlePlays) {
  std::string word(10000, 'w');
  Script("long.txt",
         Utf16("背景\t= " + word + "\r\nＢＧＭ\t= x.mp3\r\n人数\t= [ 1 ]\r\nCHR_BODRIGO 1\r\n", true));
  ASSERT_TRUE(SetupStoryBattle(L"long.txt"));
  // The word is cut to 255 characters, and the rest of it must be skipped too, or the music line
  // after it would not be read correctly.
  EXPECT_EQ(g_BattleSetup.background, std::wstring(255, L'w'));
  EXPECT_EQ(g_BattleSetup.bgm, L"x.mp3");
}

TEST_F(Setup, UnreadableScriptsAreRefusedAndLeaveTheLastSetUp) {
  // A set-up that an earlier battle left.
  Script("good.txt", Utf16(std::string(kHeader) + "人数\t= [ 1 ]\r\nCHR_BODRIGO 4\r\n", true));
  ASSERT_TRUE(SetupStoryBattle(L"good.txt"));
  // A story set-up would write BATTLE_MODE_STORY, so this different mode, together with the enemy
  // level of 4, reveals a refused script that still changed something.
  g_BattleSetup.mode = BATTLE_MODE_LOCAL;

  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"a byte-order mark only", Utf16("", true)},
      {"an odd byte", "\x41"},
      {"header only", Utf16(kHeader, true)},
      {"count without enemies", Utf16(std::string(kHeader) + "人数\t= [ 3 ]\r\nCHR_BODRIGO 1\r\n", true)},
      {"count 0", Utf16(std::string(kHeader) + "人数\t= [ 0 ]\r\n", true)},
      {"negative count", Utf16(std::string(kHeader) + "人数\t= [ -4 ]\r\nCHR_BODRIGO 1\r\n", true)},
      {"garbage", std::string("\x00\xD8\x41\x00\xFF\xFF garbage \r\n\x01\x02", 14)},
      {"garbage text", Utf16("hello world\r\n人数 = 3\r\n", true)},
      {"lines out of order",
       Utf16("ＢＧＭ\t= a.mp3\r\n背景\t= b.bmp\r\n人数\t= [ 1 ]\r\nCHR_BODRIGO 1\r\n", true)},
      {"unknown identifier", Utf16(std::string(kHeader) + "人数\t= [ 1 ]\r\nCHR_NOBODY 1\r\n", true)},
      {"level missing", Utf16(std::string(kHeader) + "人数\t= [ 1 ]\r\nCHR_BODRIGO\r\n", true)},
      {"a huge count number", Utf16(std::string(kHeader) + "人数\t= [ 99999999999999999999 ]\r\n", true)},
  };
  // The garbage bytes are given with an explicit length because they begin with a zero byte, which
  // would otherwise end the string at once. A count of 3 with one enemy line is refused, unlike
  // the count of 99 above, whose lines filled all six places.
  for (const Case& c : cases) {
    Script("bad.txt", c.bytes);
    EXPECT_FALSE(SetupStoryBattle(L"bad.txt")) << c.what;
    EXPECT_EQ(g_BattleSetup.mode, BATTLE_MODE_LOCAL) << c.what;
    EXPECT_EQ(g_BattleSetup.cards[1][0].level, 4) << c.what;
  }
  EXPECT_FALSE(SetupStoryBattle(L"missing.txt"));
  EXPECT_FALSE(SetupStoryBattle(std::wstring(400, L'n').c_str()));
  EXPECT_FALSE(SetupStoryBattle(nullptr));
  EXPECT_EQ(g_BattleSetup.mode, BATTLE_MODE_LOCAL);
}

// Builds a party with keys 100, 101 and so on. Left at -1, the count is the number of cards
// listed; any count from 0 up is stored as given, so a party can claim more cards than it holds.
CBattleParty Party(std::initializer_list<std::pair<const wchar_t*, int>> cards, int count = -1) {
  CBattleParty p{};
  int i = 0;
  for (auto [id, level] : cards) {
    std::wcsncpy(p.characterIds[i], id, BATTLE_ID_CHARS - 1);
    p.levels[i] = level;
    p.cardKeys[i] = 100 + i;
    ++i;
  }
  p.cardCount = count >= 0 ? count : i;
  return p;
}

TEST_F(Setup, OnlineSidesStagesAndCategories) {
  CBattleParty a = Party({{L"CHR_BODRIGO", 3}, {L"CHR_HAZZELIND", 5}});
  CBattleParty b = Party({{L"CHR_HAZZELIND", 7}});
  // The first argument is the local side. Here it is 1, so side 0 becomes remote, yet party a
  // still goes to side 0.
  SetupOnlineBattle(1, 3, &a, &b, 12);
  EXPECT_EQ(g_BattleSetup.mode, BATTLE_MODE_ONLINE);
  EXPECT_EQ(g_BattleSetup.category, 3);
  EXPECT_EQ(g_BattleSetup.sideKind[0], SIDE_KIND_REMOTE);
  EXPECT_EQ(g_BattleSetup.sideKind[1], SIDE_KIND_LOCAL);
  EXPECT_EQ(g_BattleSetup.cardCount[0], 2);
  // Online cards keep the keys their party brought, 100 + 1 here; a local battle numbers them
  // itself.
  EXPECT_EQ(g_BattleSetup.cards[0][1].cardKey, 101);
  EXPECT_EQ(g_BattleSetup.cards[1][0].hp, GetCharacterHp(L"CHR_HAZZELIND", 7));
  EXPECT_EQ(g_BattleSetup.background, L"バー.bmp");
  EXPECT_EQ(g_BattleSetup.bgm, L"BGM084（通信対戦）.wav");

  struct Case {
    int stage;
    const wchar_t* background;
    int category, stored;
  } cases[] = {{0, L"地球.bmp", 1, 1},
               {18, L"通路.bmp", 5, 5},
               {19, L"地球.bmp", 6, 0},
               {-1, L"地球.bmp", 0, 0},
               {9, L"ドック.bmp", -3, 0}};
  // Stages 19 and -1 fall outside the list and get the background of stage 0. Categories 1 and 5
  // are stored as they are, while 6, 0 and -3 are stored as 0.
  for (const Case& c : cases) {
    SetupOnlineBattle(0, c.category, &a, &b, c.stage);
    EXPECT_EQ(g_BattleSetup.background, c.background) << c.stage;
    EXPECT_EQ(g_BattleSetup.category, c.stored) << c.category;
    EXPECT_EQ(g_BattleSetup.sideKind[0], SIDE_KIND_LOCAL);
    EXPECT_EQ(g_BattleSetup.sideKind[1], SIDE_KIND_REMOTE);
  }
}

TEST_F(Setup, HostilePartiesAreMadeSafe) {
  CBattleParty hostile = Party({{L"CHR_BODRIGO", 999}, {L"CHR_BODRIGO", -7}, {L"CHR_BODRIGO", 0}}, 9);
  for (int i = 0; i < BATTLE_ID_CHARS; ++i) hostile.characterIds[2][i] = L'Z';  // no terminator
  for (int count : {9, -1, 1000000, 3}) {
    hostile.cardCount = count;
    SetupOnlineBattle(0, 2, &hostile, &hostile, 0);
    // The count is held within 0 to 6: 9 and 1000000 give 6, and -1 gives 0. With no cards the
    // level checks have nothing to look at and are skipped.
    int expected = count < 0 ? 0 : count > 6 ? 6 : count;
    EXPECT_EQ(g_BattleSetup.cardCount[0], expected) << count;
    if (expected < 3) continue;
    EXPECT_EQ(g_BattleSetup.cards[0][0].level, 30);
    EXPECT_EQ(g_BattleSetup.cards[0][1].level, 1);
    EXPECT_EQ(g_BattleSetup.cards[0][2].level, 1);
    // The 64 letters without a terminator are cut to 63, which leaves room for one.
    EXPECT_EQ(std::wcslen(g_BattleSetup.cards[0][2].characterId), 63u);
  }
  SetupOnlineBattle(0, 2, nullptr, nullptr, 0);
  EXPECT_EQ(g_BattleSetup.cardCount[0], 0);
  EXPECT_EQ(g_BattleSetup.cardCount[1], 0);
}

TEST_F(Setup, LocalBattles) {
  CBattleParty a = Party({{L"CHR_BODRIGO", 3}, {L"CHR_HAZZELIND", 5}});
  CBattleParty b = Party({{L"CHR_HAZZELIND", 7}, {L"CHR_BODRIGO", 2}});
  // Set beforehand to a value that would change if the local road wrote a category.
  g_BattleSetup.category = 4;
  for (int cpu : {1, 0}) {
    SetupLocalBattle(cpu, &a, &b);
    EXPECT_EQ(g_BattleSetup.mode, BATTLE_MODE_LOCAL);
    EXPECT_EQ(g_BattleSetup.category, 4);  // not written
    EXPECT_EQ(g_BattleSetup.background, L"地球.bmp");
    EXPECT_EQ(g_BattleSetup.bgm, L"BGM157（雑魚戦）.mp3");
    EXPECT_EQ(g_BattleSetup.sideKind[0], SIDE_KIND_LOCAL);
    EXPECT_EQ(g_BattleSetup.sideKind[1], cpu ? SIDE_KIND_CPU : SIDE_KIND_LOCAL);
    // The keys 100 and up from the parties are replaced: side 0 counts from 10 and side 1 from 20,
    // so the second cards get 11 and 21.
    EXPECT_EQ(g_BattleSetup.cards[0][1].cardKey, 11);
    EXPECT_EQ(g_BattleSetup.cards[1][1].cardKey, 21);
    EXPECT_EQ(g_BattleSetup.sideNumber[1], 1);
  }
}

}  // namespace
