// The files of online/ and of story/ form layers of their own, as the folders do. A file
// includes only headers of its own unit and of lower layers, and every file of the folder has its
// place in the folder's table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "policy/layer_rules.h"

namespace fs = std::filesystem;

namespace {

// online/: the scene's shared record and helpers below the join and the list, the join below the
// list, the lobby room above both and the scenes on top; the chat's model below its window.
const CUnitLayers kOnlineLayers = {
    {"character_check", "chat_presentation", "lobby_messages", "text_entry", "talk_box", "direct_connection"},
    {"chat", "party_select"},
    {"lobby_session"},
    {"multiplayer_state"},
    {"chat_window", "lobby_join"},
    {"lobby_list"},
    {"lobby_room"},
    {"multiplayer_scene", "battle_test_scene"},
};
// Files of another file's unit: the room's drawing has no header of its own but the room's.
const std::map<std::string, std::string> kOnlinePartOf = {{"lobby_room_draw", "lobby_room"}};

// story/: the queue's data, the scene's hooks, the script reader and the notice at the bottom;
// the overlays, the conversation player and the stages above the data; the dispatcher that
// starts them above those, and the scenes on top.
const CUnitLayers kStoryLayers = {
    {"story_actions", "story_hooks", "conversation_script", "notice_popup"},
    {"map_background", "card_windows", "credits"},
    {"card_mixing", "card_shop"},
    {"story_overlays", "conversation_player", "story_stages"},
    {"story_queue", "content_check"},
    {"world_map_scene", "script_test_scene"},
};

// The source files directly in a folder of the tree, by their relative paths.
CSourceTree FolderTree(const std::string& folder) {
  const fs::path root = VELLAMOR_SOURCE_DIR;
  CSourceTree tree;
  for (const auto& entry : fs::directory_iterator(root / folder)) {
    if (!entry.is_regular_file() || !IsSourceFile(entry.path().filename().string())) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    tree[folder + "/" + entry.path().filename().string()] = text.str();
  }
  return tree;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST(OnlineLayers, EveryFileIncludesOnlyItsOwnUnitAndLowerLayers) {
  const CSourceTree tree = FolderTree("online");
  ASSERT_TRUE(tree.count("online/lobby_room.cpp")) << "online/ was not found under " << VELLAMOR_SOURCE_DIR;
  const std::vector<std::string> found = CheckUnitLayers("online", tree, kOnlineLayers, kOnlinePartOf);
  EXPECT_TRUE(found.empty()) << Lines(found);
}

TEST(StoryLayers, EveryFileIncludesOnlyItsOwnUnitAndLowerLayers) {
  const CSourceTree tree = FolderTree("story");
  ASSERT_TRUE(tree.count("story/world_map_scene.cpp"))
      << "story/ was not found under " << VELLAMOR_SOURCE_DIR;
  const std::vector<std::string> found = CheckUnitLayers("story", tree, kStoryLayers);
  EXPECT_TRUE(found.empty()) << Lines(found);
}

}  // namespace
