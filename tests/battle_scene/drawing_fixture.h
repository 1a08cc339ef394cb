// The scene fixture with the headless kit on the baked data tree, for tests that draw the
// battle's pictures and read back the pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/card_motions.h"
#include "data/character_table.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "scene_fixture.h"
#include "shell/draw_helpers.h"

namespace scene_test {

class DrawingFixture : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    folder_ = OsGetProgramFolder();
    OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
    SetKitBackend(KIT_BACKEND_HEADLESS);
    ASSERT_EQ(InitKit(), 0);
    lookup_ = g_KnownCharacterLookup;
    g_KnownCharacterLookup = IsKnownCharacter;  // as the game's entry installs it
  }
  void TearDown() override {
    ReleaseMirroredCardFaces();
    ReleaseCharacterTextures();
    g_KnownCharacterLookup = lookup_;
    ShutdownKit();
    OsSetProgramFolder(folder_);
    SceneFixture::TearDown();
  }

  std::wstring folder_;
  bool (*lookup_)(const wchar_t*) = nullptr;
};

// An image's pixels as 0xRRGGBB, row by row.
struct CPixels {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }
};

inline CPixels ReadPixels(int image) {
  CPixels p;
  ReadImagePixels(image, p.px, &p.w, &p.h);
  return p;
}

}  // namespace scene_test
