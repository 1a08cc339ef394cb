// The story's tests run on a data tree and a save folder of their own: scripts written into a
// temporary folder (UTF-16LE as the bake writes them, or however a test wants them), the
// tables built, a sound recorder in place of the sound device and scripted input in place of
// the keyboard.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/save_data.h"
#include "shell/input_actions.h"

namespace story_test {

// Sounds loaded (every play loads its file) and whether they still play.
std::vector<std::wstring>& PlayedSounds();
extern bool g_SoundsPlaying;

// The input every reader of the story sees in the next update. A press lasts one update, as the
// kit's action states do: EndOfUpdate turns it into a hold.
extern CActionStates g_Input;
void Press(int32_t CActionStates::*action);
void Hold(int32_t CActionStates::*action);
void ReleaseAll();
void EndOfUpdate();

class StoryFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Writes a data file of the fixture tree (path relative to it, "/" separators), as UTF-16LE
  // with a byte-order mark and CR LF unless told otherwise.
  void WriteScript(const std::string& relPath, const std::string& utf8, bool bom = true,
                   bool crlf = true) const;
  void WriteBytes(const std::string& relPath, const std::string& bytes) const;
  std::filesystem::path SlotPath(int slot) const;
  std::string ReadSlotBytes(int slot) const;

  std::filesystem::path root_;  // the data tree
  std::filesystem::path saves_;
};

// A card of the collection as a slot file may hold it.
// The target cleared to the colour and drawn on by `paint`: its pixels (0xAARRGGBB, row by row).
std::vector<uint32_t> DrawnPixels(int target, unsigned r, unsigned g, unsigned b,
                                  const std::function<void()>& paint);

CCard TestCard(const wchar_t* id, int32_t key, int32_t level = 1, int32_t exp = 0, uint8_t locked = 0);

// The names of the queue's actions, for comparing with a list: "C name", "B name", "shop",
// "mix", "credits", "map <stage>".
std::vector<std::wstring> QueueNames();

}  // namespace story_test
