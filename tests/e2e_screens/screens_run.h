// Runs of the real game through vellamor-autoplay on a fresh data home, with scripted input and
// frame captures kept under the build folder, and the few readers the screen tests need.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What a run printed and how it ended.
struct CScreensRun {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string output;
  int frames = -1, scene = -1, exit = 99;  // the closing line; -1 when it is missing
};

// Frame-numbered input lines ("1020 key Z down"); Tap adds a press and its release.
struct CInputScript {
  std::string text;
  void Key(int frame, const std::string& name, bool down);
  void Pad(int frame, const std::string& name, bool down);
  void Tap(int frame, const std::string& name, int hold = 2);
  void TapPad(int frame, const std::string& name, int hold = 2);
  // A key's press with the character it types, as a window sends them: the key down, then its
  // text in the same frame, the key up `hold` frames later.
  void TapTyping(int frame, const std::string& name, const std::string& typed, int hold = 2);
  // Presses one after the other, `gap` frames apart; returns the frame after the last.
  int Taps(int frame, const std::vector<std::string>& names, int gap = 5);
};

// The first frame drawn by the title: the splash takes 1,007 updates, frames 0..1006.
constexpr int TITLE_FIRST_FRAME = 1007;

class ScreensE2e : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  CScreensRun Run(int frames, const CInputScript& input,
                  const std::vector<std::pair<int, std::string>>& captures = {});
  std::filesystem::path SaveFolder() const { return home_ / "Quillmoor" / "Vellamor!"; }
  std::filesystem::path SlotPath(int slot) const {
    return SaveFolder() / ("slot0" + std::to_string(slot) + ".sav");
  }
  // Where a capture of this test goes: the shared captures folder for the named screens, the
  // test's own folder for the rest.
  std::string CapturePath(const std::string& name) const;
  static std::filesystem::path CapturesFolder();

  std::filesystem::path dir_;
  std::filesystem::path home_;
};

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset);

// A slot file made by the saves code: cards in order (level 5), a stage, stars and a playthrough.
std::vector<uint8_t> MakeSlotFile(int32_t stage, const std::vector<const wchar_t*>& cards, int32_t stars,
                                  int32_t playthrough);

// The pixels of a 640x480 capture (0xRRGGBB), read through the kit; empty when unreadable.
struct CCapture {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
  // Pixels of a rectangle (end-exclusive) brighter than the level in any channel.
  int CountBrighter(int x1, int y1, int x2, int y2, int level) const;
  int Brightest(int x1, int y1, int x2, int y2) const;
};
CCapture ReadCapture(const std::string& path);
