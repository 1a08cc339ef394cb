// The game's sounds against the baked tree: every constant of shell/game_sounds.h resolves, as the
// kit resolves data paths, to a file (or folder) of build/game, so a typo in a path fails here
// instead of leaving a sound silently missing; and no game source outside that header writes a
// sound or music path of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "baked_tree_test.h"
#include "code_paths.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_internal.h"
#include "platform/os/os.h"
#include "shell/game_sounds.h"

namespace fs = std::filesystem;

namespace {

const char* const kHeader = "shell/game_sounds.h";
const char* const kGameFolders[] = {"app", "shell", "data", "battle", "skills", "story", "online"};

std::string ReadSource(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// A literal that names a sound or a tune: a path into sound/ or bgm/, or a name with an audio
// extension (the battle music names carry no folder).
bool IsSoundLiteral(const std::string& text) {
  const std::string norm = Lower(NormaliseLiteral(text));
  return norm.starts_with("sound/") || norm.starts_with("bgm/") || norm.ends_with(".wav") ||
         norm.ends_with(".mp3") || norm.ends_with(".ogg");
}

using GameSounds = BakedTreeTest;

TEST_F(GameSounds, EveryConstantNamesAFileOfTheBakedTree) {
  for (const wchar_t* path : kGameSoundFiles) {
    const std::string onDisk = KitResolveDataPath(path);
    EXPECT_TRUE(!onDisk.empty() && fs::is_regular_file(onDisk)) << WideToUtf8(path) << " is not in the tree";
  }
  for (const wchar_t* name : kBattleBgmNames) {
    const std::wstring path = kBgmBattleFolder + std::wstring(name);
    const std::string onDisk = KitResolveDataPath(path.c_str());
    EXPECT_TRUE(!onDisk.empty() && fs::is_regular_file(onDisk)) << WideToUtf8(path) << " is not in the tree";
  }
  // The kit resolves files only: a folder is its normalised path under the tree, holding files.
  for (const wchar_t* folder : kSoundFolders) {
    const std::string rel = NormaliseDataPath(folder);
    const fs::path dir = fs::path(VELLAMOR_GAME_DIR) / rel;
    EXPECT_TRUE(!rel.empty() && fs::is_directory(dir) && !fs::is_empty(dir))
        << WideToUtf8(folder) << " is not a folder of the tree";
  }
}

TEST_F(GameSounds, TheListsHoldEveryPathOfTheHeader) {
  // A constant added to the header but left out of its lists would escape the check above.
  std::multiset<std::string> listed;
  for (const wchar_t* path : kGameSoundFiles) listed.insert(WideToUtf8(path));
  for (const wchar_t* name : kBattleBgmNames) listed.insert(WideToUtf8(name));
  for (const wchar_t* folder : kSoundFolders) listed.insert(WideToUtf8(folder));
  int written = 0;
  for (const Literal& lit : ExtractLiterals(ReadSource(fs::path(VELLAMOR_SOURCE_DIR) / kHeader))) {
    ++written;
    EXPECT_TRUE(listed.count(lit.text)) << lit.text << " (line " << lit.line << ") is in none of the lists";
  }
  EXPECT_EQ(written, int(listed.size()));
  // Each path once: two constants of one path would be two names for one sound.
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size());
}

TEST(GameSoundSources, NoGameSourceOutsideTheHeaderWritesASoundPath) {
  // The scan sees every path of the header itself, so a scan that finds nothing cannot pass.
  int inHeader = 0;
  for (const Literal& lit : ExtractLiterals(ReadSource(fs::path(VELLAMOR_SOURCE_DIR) / kHeader))) {
    inHeader += IsSoundLiteral(lit.text) ? 1 : 0;
  }
  EXPECT_EQ(inHeader,
            int(std::size(kGameSoundFiles) + std::size(kBattleBgmNames) + std::size(kSoundFolders)));

  std::string found;
  for (const char* folder : kGameFolders) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(VELLAMOR_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string rel = fs::relative(entry.path(), VELLAMOR_SOURCE_DIR).string();
      if (rel == kHeader) continue;
      for (const Literal& lit : ExtractLiterals(ReadSource(entry.path()))) {
        if (IsSoundLiteral(lit.text))
          found += "  " + rel + ":" + std::to_string(lit.line) + " " + lit.text + "\n";
      }
    }
  }
  EXPECT_TRUE(found.empty()) << "name these sounds in " << kHeader << ":\n" << found;
}

}  // namespace
