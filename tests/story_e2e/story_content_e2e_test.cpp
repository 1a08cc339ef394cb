// The story's own content in the real game through vellamor-autoplay: a new game from the
// prologue through the opening battle to the first map and its first place, every world map
// picture from a slot prepared at its stage, and every conversation background and portrait the
// story names. Captures are kept in build/captures/story/content/ for a look at the
// backgrounds, portraits, text boxes and maps.
#include "story/conversation_script.h"
#include "story/story_stages.h"
#include "story_e2e_fixture.h"

namespace {

using namespace story_e2e;

// The middle of the screen, between the conversation's boxes and its portraits: the
// background shows in most of it (the boxes take up to a third).
bool ShowsBackground(const CCapture& shot, const CCapture& background) {
  int same = 0, all = 0;
  for (int y = 100; y < 290; y += 2)
    for (int x = 0; x < 640; x += 2) same += shot.At(x, y) == background.At(x, y), ++all;
  return same * 2 > all;
}

TEST_F(StoryE2e, ANewGameGoesThroughThePrologueAndTheOpeningBattleToTheFirstMapAndItsStore) {
#if defined(__SANITIZE_ADDRESS__)
  // 12,500 frames of the whole game take several times the test's time limit under the
  // sanitizers; the shorter story runs cover the same code there.
  GTEST_SKIP() << "too long under the sanitizers";
#endif
  AddStoryScripts();
  // New Game, slot 1; then every 30 frames Cancel, Decide, Down, Down, Decide: each line on its
  // way, the tutorial's pages and the opening battle's first skill every turn, until the first
  // map grows in (full from frame 9800); its menu is left alone.
  const int map = 9800, end = 9950;
  const std::string input = Taps(T0 + 10, T0 + 41) + AttackEveryTurn(T0 + 70, 9770);
  const fs::path shots = CaptureFolder("content/path");
  ASSERT_EQ(Run("path", end, input, shots), 3) << output_;

  // Every conversation background of the path showed between the boxes.
  const fs::path backgrounds = fs::path(VELLAMOR_GAME_DIR) / "texture/背景/会話用";
  std::vector<std::pair<std::string, CCapture>> pictures;
  for (const char* name : {"球体の空間", "自室", "通学路", "校門", "教室"}) {
    pictures.emplace_back(name, ReadCapture(backgrounds / fs::u8path(std::string(name) + ".bmp")));
    ASSERT_EQ(pictures.back().second.width, 640) << name;
  }
  std::vector<int> shown(pictures.size(), 0);
  for (int f = 1040; f < map; f += 20) {
    const CCapture c = ReadCapture(Frame(shots, f));
    ASSERT_EQ(c.width, 640) << f;
    for (size_t i = 0; i < pictures.size(); ++i) shown[i] += ShowsBackground(c, pictures[i].second);
  }
  for (size_t i = 0; i < pictures.size(); ++i) EXPECT_GT(shown[i], 0) << pictures[i].first;

  // The first map, grown in behind its menu.
  const CCapture school = ReadCapture(fs::path(VELLAMOR_GAME_DIR) / "texture/背景/マップ用/マップ１話.bmp");
  const CCapture mapShot = ReadCapture(Frame(shots, end - 10));
  ASSERT_EQ(school.width, 640);
  ASSERT_EQ(mapShot.width, 640);
  EXPECT_EQ(mapShot.CountDrawnOver(school, 0, 200, 640, 480), 0) << "the map below the menu";
  EXPECT_GT(mapShot.CountDrawnOver(school, 80, 60, 230, 180, 200), 300) << "the menu entries";

  // The map saved the won battle: the first episode's map stage, ZUBBI and the bird it beat.
  std::string slot = ReadBytes(SlotPath());
  ASSERT_EQ(slot.size(), SAVE_SLOT_FILE_SIZE);
  EXPECT_EQ(Field(slot, SlotOffset::storyStage), 2);
  ASSERT_EQ(Field(slot, SlotOffset::cardCount), 2);
  EXPECT_EQ(FileCardId(slot, 0), L"CHR_ZUBBI");
  EXPECT_EQ(FileCardId(slot, 1), L"CHR_BODRIGO");
  EXPECT_GT(Field(slot, SlotOffset::stars), 0) << "the win's stars";

  // Load Game; Move; the School Store: its talk, the shop (Cancel to Leave, Decide) and the talk
  // after it; then Cancel alone, which ends the last lines and on the map only moves its cursor.
  const int back = 2300, storeEnd = 2600;
  const std::string store = Taps(1020, 1031, "Z", 10) + Taps(1110, 1111) + Taps(1130, 1131) +
                            AttackEveryTurn(1160, back) + Taps(back + 10, storeEnd - 60, "X");
  const fs::path storeShots = CaptureFolder("content/store");
  ASSERT_EQ(Run("store", storeEnd, store, storeShots), 3) << output_;
  const CCapture storeRoom = ReadCapture(backgrounds / fs::u8path("購買部.bmp"));
  ASSERT_EQ(storeRoom.width, 640);
  int inStore = 0;
  for (int f = 1160; f < back; f += 20)
    inStore += ShowsBackground(ReadCapture(Frame(storeShots, f)), storeRoom);
  EXPECT_GT(inStore, 0) << "the store's background";
  const CCapture again = ReadCapture(Frame(storeShots, storeEnd - 10));
  ASSERT_EQ(again.width, 640);
  EXPECT_EQ(again.CountDrawnOver(school, 0, 200, 640, 480), 0) << "back on the map";
  slot = ReadBytes(SlotPath());
  ASSERT_EQ(slot.size(), SAVE_SLOT_FILE_SIZE);
  EXPECT_EQ(Field(slot, SlotOffset::storyStage), 2);
  EXPECT_EQ(static_cast<uint8_t>(slot[SlotOffset::placeFlags]), 1) << "the store visited";
  ASSERT_EQ(Field(slot, SlotOffset::cardCount), 3);
  EXPECT_EQ(FileCardId(slot, 2), L"CHR_JESKIN") << "the friend met in the store";
}

TEST_F(StoryE2e, EveryWorldMapPictureShowsBehindItsMenuAndPlaceListFromASlotAtItsStage) {
  AddStoryScripts();
  BuildCharacterTable();
  // The first map stage of each picture: the two halves of episode 3 have a picture each.
  const std::pair<int, const char*> kStages[] = {
      {2, "マップ１話"},  {5, "マップ２話"},  {8, "マップ３話"}, {9, "マップ３話後半"},
      {11, "マップ４話"}, {14, "マップ５話"}, {17, "マップ６話"}};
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

    const CCapture map = ReadCapture(fs::path(VELLAMOR_GAME_DIR) / "texture/背景/マップ用" /
                                     fs::u8path(std::string(picture) + ".bmp"));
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

// Whether a conversation box shows a portrait as it stands in its file: every pixel but the
// colour key's (the file's corner) drawn 1:1 at the box's place, mirrored in the upper box.
bool ShowsPortrait(const CCapture& shot, const CCapture& portrait, int side) {
  const uint32_t key = portrait.At(0, 0);
  const int left = side == 0 ? 32 : 480, top = side == 0 ? 36 : 316;
  int same = 0, all = 0;
  for (int y = 0; y < portrait.height; ++y)
    for (int x = 0; x < portrait.width; ++x) {
      const uint32_t p = portrait.At(x, y);
      if (p == key) continue;
      ++all;
      same += shot.At(left + (side == 0 ? portrait.width - 1 - x : x), top + y) == p;
    }
  return all > 0 && same * 10 > all * 9;
}

TEST_F(StoryE2e, EveryConversationBackgroundAndPortraitTheStoryNamesShowsInTheGame) {
#if defined(__SANITIZE_ADDRESS__)
  // 11,000 frames of the story scene, as long as the new game's path above.
  GTEST_SKIP() << "too long under the sanitizers";
#endif
  // The backgrounds and portraits of the story's conversations, in the order they first come.
  std::vector<std::wstring> backgrounds, portraits, conversations, battles;
  OsSetProgramFolder(Utf8ToWide(VELLAMOR_GAME_DIR));
  ListStoryScripts(conversations, battles);
  for (const std::wstring& name : conversations) {
    std::vector<CConversationCommand> commands;
    ASSERT_TRUE(LoadConversationScript(name, commands)) << WideToUtf8(name);
    for (const CConversationCommand& c : commands) {
      std::vector<std::wstring>* list = c.type == CONV_BACKGROUND                   ? &backgrounds
                                        : c.type == CONV_LINE && c.stand != L"なし" ? &portraits
                                                                                    : nullptr;
      // The reader puts the background folder's name in front of the file's.
      const std::wstring file = c.type == CONV_BACKGROUND ? c.bgp.substr(c.bgp.rfind(L'\\') + 1) : c.stand;
      if (list && std::find(list->begin(), list->end(), file) == list->end()) list->push_back(file);
    }
  }
  OsSetProgramFolder(L"");
  ASSERT_FALSE(backgrounds.empty());
  ASSERT_GE(backgrounds.size() * 2, portraits.size()) << "two portraits a background show them all";

  // One conversation in the story scene: each background with two portraits, one a box, the
  // portraits taken in turn. It stands in for the opening of episode 3, which a slot at that
  // stage replays on Load Game.
  std::string script;
  for (size_t i = 0; i < backgrounds.size(); ++i) {
    script += "<act>\ntype\t= 背景\nbgp\t= " + WideToUtf8(backgrounds[i]) + "\n</act>\n";
    for (int side = 0; side < 2; ++side)
      script += "<act>\ntype\t= 台詞\nside\t= " + std::to_string(side) +
                "\nstand\t= " + WideToUtf8(portraits[(2 * i + side) % portraits.size()]) +
                "\ntext\t= Background " + std::to_string(i + 1) + "\n</act>\n";
  }
  WriteScript(fs::u8path("3話/3：基地.txt"), script + "[EOF]\n");
  BuildCharacterTable();
  NewGameData(7);
  ASSERT_TRUE(AddCard(L"CHR_ZUBBI", false, 5, 0));
  WriteSlot();

  // Load Game, then Decide every 40 frames: each background's wait, each line typed and passed.
  const int load = 1020, start = 1100, end = start + static_cast<int>(backgrounds.size()) * 300;
  const std::string input = Taps(load, load + 11, "Z", 10) + Taps(start, end - 100, "Z", 40);
  std::vector<int> frames;
  for (int f = start; f < end; f += 20) frames.push_back(f);
  const fs::path shots = CaptureFolder("content/scenes");
  ASSERT_EQ(RunWith("scenes", end, input, "", shots, frames), 3) << output_;

  const fs::path game = VELLAMOR_GAME_DIR;
  std::vector<CCapture> captures;
  for (int f : frames) captures.push_back(ReadCapture(Frame(shots, f)));
  for (size_t i = 0; i < backgrounds.size(); ++i) {
    const std::string name = WideToUtf8(backgrounds[i]);
    const CCapture background = ReadCapture(game / "texture/背景/会話用" / fs::u8path(name));
    ASSERT_EQ(background.width, 640) << name;
    const std::wstring* pair[2] = {&portraits[2 * i % portraits.size()],
                                   &portraits[(2 * i + 1) % portraits.size()]};
    CCapture faces[2];
    for (int side = 0; side < 2; ++side) {
      faces[side] = ReadCapture(game / "texture/会話" / fs::u8path(WideToUtf8(*pair[side])));
      ASSERT_EQ(faces[side].width, 128) << WideToUtf8(*pair[side]);
    }
    // The background with both its portraits on one shot, which is kept; the shots between
    // are not.
    int kept = -1;
    for (size_t k = 0; k < captures.size() && kept < 0; ++k)
      if (captures[k].width == 640 && ShowsBackground(captures[k], background) &&
          ShowsPortrait(captures[k], faces[0], 0) && ShowsPortrait(captures[k], faces[1], 1))
        kept = static_cast<int>(k);
    EXPECT_GE(kept, 0) << name << " with " << WideToUtf8(*pair[0]) << " and " << WideToUtf8(*pair[1]);
    const std::string keptName = std::to_string(i + 1) + "_" + fs::u8path(name).stem().string() + ".png";
    if (kept >= 0) fs::rename(Frame(shots, frames[kept]), shots / fs::u8path(keptName));
  }
  for (int f : frames) fs::remove(Frame(shots, f));
}

}  // namespace
