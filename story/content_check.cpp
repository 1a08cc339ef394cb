/*
 * Looks through the story's scripts for files and cards that cannot be found or used, and gathers
 * the findings in one report instead of stopping at the first. The full check gets the script
 * names from ListStoryScripts, hands them to CheckStoryScripts, and adds the map pictures and
 * tunes to the same report. Conversations are read and parsed without being played, while battles
 * go through the game's own set-up, which writes to the global g_BattleSetup. Findings pass
 * through Note, so a file named by several scripts is listed once.
 */
#include "story/content_check.h"

#include <algorithm>

#include "battle/battle_records.h"
#include "battle/battle_setup.h"
#include "data/character_table.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/game_sounds.h"
#include "story/conversation_script.h"
#include "story/story_stages.h"

namespace {

void Note(std::vector<std::wstring>& list, const std::wstring& entry) {
  if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
}

// Reads the whole file and drops the bytes, so a path counts as present only if ReadDataFile can
// really read it.
bool Exists(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  return ReadDataFile(path.c_str(), bytes);
}

void NeedFile(CStoryContentReport& report, const std::wstring& path) {
  if (!Exists(path)) Note(report.missing, path);
}

void CheckConversation(CStoryContentReport& report, const std::wstring& name) {
  const std::wstring path = ConversationScriptPath(name);
  std::vector<uint8_t> bytes;
  if (!ReadDataFile(path.c_str(), bytes)) {
    Note(report.missing, path);
    return;
  }
  const std::vector<std::wstring> lines = SplitScriptLines(bytes.data(), bytes.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    // A line of exactly CONVERSATION_LINE_MAX characters passes. A longer one is noted, counted
    // from 1, and parsing still goes on, so files named elsewhere in the script are checked as
    // well.
    if (lines[i].size() > CONVERSATION_LINE_MAX) {
      Note(report.refused, path + L": line " + std::to_wstring(i + 1) + L" is longer than " +
                               std::to_wstring(CONVERSATION_LINE_MAX) + L" characters");
    }
  }
  std::vector<CConversationCommand> commands;
  ParseConversationLines(lines, commands);
  if (commands.empty()) Note(report.refused, path + L": no command");
  for (const CConversationCommand& c : commands) {
    switch (c.type) {
      case CONV_LINE:
        // This word means no portrait; DrawConversation skips it in the same way, so there is no
        // file to look for.
        if (c.stand != L"なし") NeedFile(report, L".\\texture\\会話\\" + c.stand);
        break;
      case CONV_BACKGROUND:
        NeedFile(report, L".\\texture\\背景\\" + c.bgp);
        break;
      case CONV_SOUND:
        NeedFile(report, kSoundConversationFolder + c.sound);
        break;
      case CONV_MUSIC:
        // An empty name is a valid command: the player fades the music out on it.
        if (!c.bgm.empty()) NeedFile(report, kBgmConversationFolder + c.bgm);
        break;
      case CONV_CARD:
        if (!IsKnownCharacter(c.card.c_str()))
          Note(report.refused, path + L": card " + c.card + L" is not a card of the game");
        break;
      default:
        break;
    }
  }
}

void CheckBattle(CStoryContentReport& report, const std::wstring& name) {
  const std::wstring path = L".\\script\\バトル\\" + name;
  if (!Exists(path)) {
    Note(report.missing, path);
    return;
  }
  // The set-up is the battle's own reader; the last set-up is kept as it was.
  const CBattleSetup kept = g_BattleSetup;
  if (SetupStoryBattle(name.c_str())) {
    NeedFile(report, L".\\texture\\背景\\戦闘用\\" + g_BattleSetup.background);
    if (!g_BattleSetup.bgm.empty()) NeedFile(report, kBgmBattleFolder + g_BattleSetup.bgm);
  } else {
    Note(report.refused, path + L": the battle cannot be set up from it");
  }
  // Put back whether or not the set-up worked, since a failed one may have changed it too. The
  // early return above comes before the copy is made.
  g_BattleSetup = kept;
}

}  // namespace

CStoryContentReport CheckStoryScripts(const std::vector<std::wstring>& conversations,
                                      const std::vector<std::wstring>& battles) {
  CStoryContentReport report;
  for (const std::wstring& name : conversations) CheckConversation(report, name);
  for (const std::wstring& name : battles) CheckBattle(report, name);
  // Counts the names handed in, including scripts that turned out to be missing.
  report.conversations = conversations.size();
  report.battles = battles.size();
  return report;
}

CStoryContentReport CheckStoryContent() {
  std::vector<std::wstring> conversations, battles;
  ListStoryScripts(conversations, battles);
  CStoryContentReport report = CheckStoryScripts(conversations, battles);
  for (int32_t map : StoryMaps()) {
    NeedFile(report, L".\\texture\\背景\\" + StageMapPicture(map));
    NeedFile(report, StageMapTune(map));
  }
  return report;
}
