// The story's own content in the real game through vellamor-autoplay: a new game from the
// prologue through the opening battle to the first map and its first place, and every world
// map picture from a slot prepared at its stage. Captures are kept in
// build/captures/story/content/ for a look at the backgrounds, portraits, text boxes and maps.
#include "story_e2e_fixture.h"

namespace {

using namespace story_e2e;

TEST_F(StoryE2e, EveryWorldMapPictureShowsBehindItsMenuAndPlaceListFromASlotAtItsStage) {
  AddStoryScripts();
  BuildCharacterTable();
  // The first map stage of each picture: the two halves of episode 3 have a picture each.
  const std::pair<int, const char*> kStages[] = {{2, "マップ１話"}, {5, "マップ２話"},     {8, "マップ３話"},
                                                 {9, "マップ３話後半"}, {11, "マップ４話"}, {14, "マップ５話"},
                                                 {17, "マップ６話"}};
  const int load = 1020, menu = 1110, places = 1130;
  for (const auto& [stage, picture] : kStages) {
    SCOPED_TRACE(stage);
    NewGameData(stage);
    std::memset(g_SaveData.placeFlags, 0, sizeof g_SaveData.placeFlags);
    ASSERT_TRUE(AddCard(L"CHR_ZUBBI", false, 5, 0));
    WriteSlot();
    const std::string input = Taps(load, load + 11, "Z", 10) + Taps(menu, menu + 1);
    const fs::path shots = CaptureFolder("content/maps/stage" + std::to_string(stage));
    ASSERT_EQ(Run("map", places + 10, input, shots, menu - 20), 3) << output_;

    const CCapture map = ReadCapture(fs::path(VELLAMOR_GAME_DIR) / "texture/背景/マップ用" / fs::u8path(std::string(picture) + ".bmp"));
    const CCapture menuShot = ReadCapture(Frame(shots, menu - 10));
    const CCapture placeShot = ReadCapture(Frame(shots, places));
    ASSERT_EQ(map.width, 640);
    ASSERT_EQ(menuShot.width, 640);
    ASSERT_EQ(placeShot.width, 640);
    // The picture fills the screen below the menu; the menu's title and entries are drawn over it.
    EXPECT_EQ(menuShot.CountDrawnOver(map, 0, 200, 640, 480), 0) << "the map below the menu";
    EXPECT_GT(menuShot.CountDrawnOver(map, 16, 8, 150, 40, 200), 100) << "the title \"World Map\"";
    EXPECT_GT(menuShot.CountDrawnOver(map, 80, 60, 230, 180, 200), 300) << "the menu entries";
    EXPECT_GT(placeShot.CountDrawnOver(map, 272, 60, 490, 200, 200), 300) << "the place names";
    fs::remove(dir_ / "home" / "Quillmoor" / "Vellamor!" / "slot00.sav");
  }
}

}  // namespace
