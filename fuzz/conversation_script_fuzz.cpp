// Conversation scripts of any content: the reader keeps every value in its bounds (a known
// command kind, path values inside their folders), and the player runs what it can for a
// bounded time without adding anything but cards of the game to the collection.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "battle_fixture.h"
#include "data/save_data.h"
#include "data/save_slots.h"
#include "platform/os/os.h"
#include "shell/audio.h"
#include "story/conversation_player.h"
#include "story/conversation_script.h"
#include "story/story_actions.h"

namespace fs = std::filesystem;

namespace {

int g_Update = 0;

// Decide pressed every other update and Cancel held: every wait of the player opens.
void FuzzInput(CActionStates* states) {
  *states = CActionStates{};
  states->decide = (g_Update % 2) ? AS_PRESSED : AS_UP;
  states->cancel = AS_HELD;
}

const CSoundDevice kSilentDevice = {
    [](const wchar_t*) { return -1; },
    [](int, int) { return 0; },
    [](int, int, int) { return 0; },
    [](int) { return 0; },
    [](int) { return 0; },
    [](int) { return 0; },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fs::path script;
  if (script.empty()) {
    PrepareFuzzBattle();
    std::string pattern = (fs::temp_directory_path() / "conversation-fuzz-XXXXXX").string();
    const char* root = mkdtemp(pattern.data());
    if (!root) std::abort();
    OsSetProgramFolder(Utf8ToWide(root));
    script = fs::path(root) / "script" / "fuzz.txt";
    fs::create_directories(script.parent_path());
    g_SoundDevice = kSilentDevice;
    g_StoryInput = FuzzInput;
  }

  std::vector<CConversationCommand> commands;
  ParseConversationLines(SplitScriptLines(data, size), commands);
  for (const CConversationCommand& c : commands) {
    if (c.type < CONV_NONE || c.type > CONV_WHITE_OUT) std::abort();
    for (const std::wstring* path : {&c.stand, &c.sound, &c.bgm})
      if (!path->empty() && !IsSafeScriptPath(*path)) std::abort();
    if (!c.bgp.empty() && !IsSafeScriptPath(c.bgp.substr(1))) std::abort();
    if (std::count(c.text.begin(), c.text.end(), L'\n') > 4) std::abort();
  }

  {
    std::ofstream out(script, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  NewGameData(1);
  StartConversation(L"fuzz.txt");
  for (g_Update = 0; g_Update < 3000 && g_Conversation.active; ++g_Update) {
    UpdateConversation();
    if (g_Conversation.lineIndex < 0 || g_Conversation.lineIndex >= CONVERSATION_LINE_SLOTS) std::abort();
  }
  if (g_Conversation.active) EndConversation();
  for (const CCard& card : g_SaveData.cards)
    if (!IsKnownCharacter(card.id)) std::abort();
  return 0;
}
