// The files of online/ form layers of their own, as the folders do: the scene's shared record and
// helpers below the join and the list, the join below the list, the lobby room above both and the
// scenes on top; the chat's model below its window. A file includes only headers of its own unit
// and of lower layers, and every file of the folder has its place in the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "policy/layer_rules.h"

namespace fs = std::filesystem;

namespace {

// The layers from the bottom up, one a row; a unit is a file name without .cpp or .h.
const std::vector<std::vector<std::string>> kOnlineLayers = {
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
const std::map<std::string, std::string> kPartOf = {{"lobby_room_draw", "lobby_room"}};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string UnitOf(const std::string& stem) {
  auto part = kPartOf.find(stem);
  return part == kPartOf.end() ? stem : part->second;
}

TEST(OnlineLayers, EveryFileIncludesOnlyItsOwnUnitAndLowerLayers) {
  std::map<std::string, int> layerOf;
  for (size_t i = 0; i < kOnlineLayers.size(); ++i)
    for (const std::string& unit : kOnlineLayers[i]) layerOf[unit] = static_cast<int>(i) + 1;
  const fs::path folder = fs::path(VELLAMOR_SOURCE_DIR) / "online";
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  std::vector<std::string> found;
  std::set<std::string> unitsSeen;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || !IsSourceFile(name)) continue;
    const std::string unit = UnitOf(entry.path().stem().string());
    unitsSeen.insert(unit);
    auto own = layerOf.find(unit);
    if (own == layerOf.end()) {
      found.push_back("online/" + name + " has no place in the table of layers");
      continue;
    }
    for (const CInclude& inc : FindQuotedIncludes(ReadText(entry.path()))) {
      // Other folders, online/services among them, are the folder test's.
      if (!inc.header.starts_with("online/") || FolderOf(inc.header) != "online") continue;
      const std::string to = UnitOf(fs::path(inc.header).stem().string());
      if (to == unit) continue;
      auto layer = layerOf.find(to);
      if (layer != layerOf.end() && layer->second < own->second) continue;
      found.push_back("online/" + name + ":" + std::to_string(inc.line) + ": includes \"" + inc.header +
                      "\" (layer " +
                      (layer == layerOf.end() ? std::string("unknown") : std::to_string(layer->second)) +
                      "), not below its own layer " + std::to_string(own->second));
    }
  }
  for (const auto& [unit, layer] : layerOf)
    if (!unitsSeen.count(unit)) found.push_back("the table places " + unit + ", which online/ does not hold");
  std::string lines;
  for (const std::string& line : found) lines += line + "\n";
  EXPECT_TRUE(found.empty()) << lines;
}

}  // namespace
