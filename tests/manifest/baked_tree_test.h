// A test on the baked data tree as the game sees it: the kit's headless backend with build/game
// as the program's folder, so data paths resolve as they do in the game.
#pragma once

#include <gtest/gtest.h>

#include "platform/kit/kit.h"
#include "platform/os/os.h"

class BakedTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
    SetKitBackend(KIT_BACKEND_HEADLESS);
    ASSERT_EQ(InitKit(), 0);
  }
  void TearDown() override {
    ShutdownKit();
    OsSetProgramFolder(L"");
  }
};
