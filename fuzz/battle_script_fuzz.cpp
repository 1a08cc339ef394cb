// Story battle scripts of any content: refused, or read into a party of 1 to 6 known cards
// with levels 1..30, terminated identifiers and bounded file names.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>

#include "battle/battle_setup.h"
#include "battle_fixture.h"
#include "platform/os/os.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fs::path script;
  if (script.empty()) {
    PrepareFuzzBattle();
    std::string pattern = (fs::temp_directory_path() / "battle-script-fuzz-XXXXXX").string();
    // mkdtemp fills in the X's inside pattern, so root points into that string and is valid only
    // within this block; script keeps its own copy.
    const char* root = mkdtemp(pattern.data());
    if (!root) std::abort();
    OsSetProgramFolder(Utf8ToWide(root));
    script = fs::path(root) / "script" / fs::u8path("バトル") / "fuzz.txt";
    fs::create_directories(script.parent_path());
  }
  {
    // The inner block closes the stream, so the whole input is on disk before SetupStoryBattle
    // opens the file.
    std::ofstream out(script, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // Reset for each run, since a story mode left by the previous input would make the check after a
  // refusal fail.
  g_BattleSetup.mode = BATTLE_MODE_NONE;
  if (!SetupStoryBattle(L"fuzz.txt")) {
    if (g_BattleSetup.mode != BATTLE_MODE_NONE) std::abort();
    return 0;
  }
  if (g_BattleSetup.mode != BATTLE_MODE_STORY) std::abort();
  if (g_BattleSetup.background.size() > 255 || g_BattleSetup.bgm.size() > 255) std::abort();
  const int count = g_BattleSetup.cardCount[1];
  if (count < 1 || count > BATTLE_PARTY_MAX) std::abort();
  for (int i = 0; i < count; ++i) {
    const CBattleCard& card = g_BattleSetup.cards[1][i];
    // Checked before IsKnownCharacter, which gets a bare pointer without a length and so depends
    // on the terminator.
    if (wcsnlen(card.characterId, BATTLE_ID_CHARS) >= BATTLE_ID_CHARS) std::abort();
    if (!IsKnownCharacter(card.characterId)) std::abort();
    if (card.level < BATTLE_LEVEL_MIN || card.level > BATTLE_LEVEL_MAX) std::abort();
    if (card.cardKey != 10 + i) std::abort();
  }
  return 0;
}
