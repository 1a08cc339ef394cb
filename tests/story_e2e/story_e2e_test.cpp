// The story in the real game through vellamor-autoplay, on the baked tree with a few stage-one
// scripts of this folder's data added (the story's own content comes later): a new game's
// opening conversations into the first battle, a lost first battle, a won first battle that
// goes on with the story to the first map, and the first world map
// with its menu, its places and a place's battle. Captures are kept in build/captures/story/.
#include "story_e2e_fixture.h"

namespace {

using namespace story_e2e;

TEST_F(StoryE2e, ANewGameTypesItsOpeningConversationsAndStartsTheFirstBattleAfterItsFlashes) {
  AddScripts("win");
  const fs::path shots = CaptureFolder("opening");
  const int end = 1760;
  ASSERT_EQ(Run("opening", end, Taps(T0 + 10, 1700), shots), 4) << output_ << "the first battle is running";

  // The story saved the new game as its first stage started.
  const std::string slot = ReadBytes(SlotPath());
  ASSERT_EQ(slot.size(), SAVE_SLOT_FILE_SIZE);
  EXPECT_EQ(Field(slot, SlotOffset::storyStage), 1);

  // Walk the captures: the lower box fills as a line types, the card notice shows, then the
  // screen flashes white, the closing box grows, and the battle's field appears.
  int typing = 0, notice = 0, white = 0, box = 0, battle = 0;
  int lastText = -1;
  for (int f = 1040; f < end; f += 10) {
    const CCapture c = ReadCapture(Frame(shots, f));
    ASSERT_EQ(c.width, 640) << f;
    const int text = c.CountBrighter(16, 320, 460, 440, 200);  // the lower box's lines
    if (lastText > 0 && text > lastText && c.CountBrighter(0, 300, 8, 460, 100) > 0) ++typing;
    lastText = text;
    if (c.CountBrighter(64, 220, 576, 262, 200) > 300 && c.CountBrighter(64, 180, 576, 214, 100) < 50)
      notice = f;
    if (c.CountBrighter(0, 0, 640, 480, 250) == 640 * 480 && !battle) white = f;
    if (c.At(320, 240) == 0x101010 && c.At(5, 5) != 0x101010 && white && !battle) box = f;
    if (box && c.CountBrighter(0, 0, 640, 480, 60) > 100000) battle = battle ? battle : f;
  }
  EXPECT_GE(typing, 3) << "lines typed character by character";
  EXPECT_GT(notice, 0) << "the card notice";
  EXPECT_GT(white, notice) << "the encounter's flashes after the conversations";
  EXPECT_GT(box, white) << "the closing box after the flashes";
  EXPECT_GT(battle, box) << "then the battle";
}

TEST_F(StoryE2e, ALostFirstBattleReturnsToTheTitleWithTheSlotAsItsLastAutosave) {
  // The voice of the opening hands over no card: the party is empty and the battle is lost as
  // soon as it starts. The input pauses while the battle begins, dismisses its defeat with one
  // press and stops, so the title is left alone.
  AddScripts("win");
  AddScripts("lose");
  const std::string input = Taps(T0 + 10, 1460) + Taps(1600, 1601);
  ASSERT_EQ(Run("during", 1100, input), 3) << output_;
  const std::string autosaved = ReadBytes(SlotPath());
  ASSERT_EQ(autosaved.size(), SAVE_SLOT_FILE_SIZE);
  fs::remove_all(dir_ / "home");
  const fs::path shots = CaptureFolder("lost");
  ASSERT_EQ(Run("lost", 1900, input, shots), 2) << output_ << "back at the title";
  EXPECT_EQ(ReadBytes(SlotPath()), autosaved) << "nothing was saved after the stage's start";
}

TEST_F(StoryE2e, AWonFirstBattleGoesOnWithTheStoryToTheFirstMapAndSavesTheWin) {
  // The opening hands ZUBBI over at level 1; it attacks every turn against the lone level-1
  // CHR_BODRIGO and wins. Decide then carries the result and the three conversations after the
  // battle and stops before the map's menu, which is left alone.
  AddScripts("win");
  const int battle = 1700, won = 4170, last = 4360, end = 4560;
  const std::string input = Taps(T0 + 10, battle) + AttackEveryTurn(battle, won) + Taps(won, last);
  const fs::path shots = CaptureFolder("won");
  ASSERT_EQ(Run("won", end, input, shots, 4100), 3) << output_ << "the story goes on after the battle";

  const CCapture fighting = ReadCapture(Frame(shots, 4100));
  const CCapture result = ReadCapture(Frame(shots, 4180));
  const CCapture afterBattle = ReadCapture(Frame(shots, 4220));
  const CCapture classroom = ReadCapture(Frame(shots, 4330));
  const CCapture map = ReadCapture(Frame(shots, end - 10));
  for (const CCapture* c : {&fighting, &result, &afterBattle, &classroom, &map}) ASSERT_EQ(c->width, 640);
  // The result: the field with the winner alone on it and the reward line typing below.
  EXPECT_GT(result.CountBrighter(0, 0, 640, 350, 60), 100000) << "the battle's field";
  // Before it: the opponent knocked out, its HP bar empty beside ZUBBI's green one.
  const auto green = [](const CCapture& c, int x1, int x2) {
    int n = 0;
    for (int y = 407; y < 422; ++y)
      for (int x = x1; x < x2; ++x) n += (c.At(x, y) >> 8 & 255) > 150 && (c.At(x, y) >> 16) < 120;
    return n;
  };
  EXPECT_GT(green(fighting, 60, 260), 300) << "ZUBBI's HP";
  EXPECT_EQ(green(fighting, 380, 580), 0) << "the opponent's HP";
  EXPECT_GT(fighting.CountBrighter(400, 375, 600, 400, 200), 100) << "the opponent's panel";
  EXPECT_LT(result.CountBrighter(456, 160, 604, 310, 200), 200) << "the opponent is gone";
  EXPECT_GT(result.CountBrighter(50, 370, 590, 460, 200), 200) << "the reward line";
  // The conversation after the battle in the lower box, then the classroom's with its portrait.
  EXPECT_GT(afterBattle.CountBrighter(16, 320, 460, 440, 200), 300) << "the line after the battle";
  EXPECT_LT(afterBattle.CountBrighter(0, 0, 640, 290, 100), 50) << "no field behind it";
  EXPECT_GT(classroom.CountBrighter(176, 40, 620, 160, 200), 300) << "the classroom's line";
  EXPECT_GT(classroom.CountBrighter(30, 36, 160, 164, 100), 3000) << "the guide's portrait";
  // The first map, waiting at its menu.
  EXPECT_GT(map.CountBrighter(16, 8, 150, 40, 200), 100) << "the title \"World Map\"";
  EXPECT_GT(map.CountBrighter(80, 60, 230, 180, 200), 300) << "the menu entries";

  // The map saved the win: the next stage, the stars of the win and ZUBBI's experience.
  const std::string slot = ReadBytes(SlotPath());
  ASSERT_EQ(slot.size(), SAVE_SLOT_FILE_SIZE);
  EXPECT_EQ(Field(slot, SlotOffset::storyStage), 2);
  EXPECT_EQ(Field(slot, SlotOffset::cardCount), 1);
  EXPECT_GT(Field(slot, SlotOffset::stars), 0) << "a new game starts without stars";
  const size_t card = SlotOffset::cards;
  EXPECT_EQ(slot.substr(card + CardOffset::id, 18), std::string("C\0H\0R\0_\0Z\0U\0B\0B\0I\0", 18));
  EXPECT_EQ(Field(slot, card + CardOffset::level), 1);
  EXPECT_GT(Field(slot, card + CardOffset::exp), 0) << "the win's experience";
}

TEST_F(StoryE2e, TheFirstMapShowsItsMenuAndPlacesAndAPlaceStartsItsBattle) {
  // The test's battle script takes the place of the baked one in its own game folder only.
  const fs::path baked = fs::path(VELLAMOR_GAME_DIR) / "script" / fs::u8path("バトル/01：１階（１回目）.txt");
  const std::string bakedBytes = ReadBytes(baked);
  AddScripts("map");
  EXPECT_EQ(ReadBytes(baked), bakedBytes) << "the baked tree's battle script was written over";
  // Slot 1 at stage 2 with one card: the title's Load Game resumes the first map.
  BuildCharacterTable();
  NewGameData(2);
  std::memset(g_SaveData.placeFlags, 0, sizeof g_SaveData.placeFlags);
  ASSERT_TRUE(AddCard(L"CHR_ZUBBI", false, 5, 0));
  WriteSlot();

  // Load Game, slot 1; the map grows in; Move; Down to First Floor; Decide.
  const int load = 1020, menu = 1110, places = 1130, floor = 1140, chosen = 1150;
  std::string input = Taps(load, load + 11, "Z", 10) + Taps(menu, menu + 1) +
                      Taps(places, places + 1, "Down") + Taps(floor, floor + 1) +
                      Taps(chosen + 20, chosen + 200, "Z");
  const fs::path shots = CaptureFolder("map");
  ASSERT_EQ(Run("map", chosen + 260, input, shots), 4) << output_ << "the place's battle is running";

  const CCapture menuShot = ReadCapture(Frame(shots, menu - 10));
  const CCapture placeShot = ReadCapture(Frame(shots, places));
  ASSERT_EQ(menuShot.width, 640);
  ASSERT_EQ(placeShot.width, 640);
  EXPECT_GT(menuShot.CountBrighter(16, 8, 150, 40, 200), 100) << "the title \"World Map\"";
  EXPECT_GT(menuShot.CountBrighter(80, 60, 230, 180, 200), 300) << "the menu entries";
  // The school's map fills the screen behind the menu, grown to its full size; the place list
  // is drawn over it only once Move is chosen.
  const CCapture map = ReadCapture(fs::path(VELLAMOR_GAME_DIR) / "texture/背景/マップ用/マップ１話.bmp");
  ASSERT_EQ(map.width, 640);
  EXPECT_EQ(menuShot.CountDrawnOver(map, 0, 200, 640, 480), 0) << "the map below the menu";
  EXPECT_EQ(menuShot.CountDrawnOver(map, 272, 60, 490, 200), 0) << "no place list yet";
  EXPECT_GT(placeShot.CountDrawnOver(map, 272, 60, 490, 200), 5000) << "the place list's frame";
  EXPECT_GT(placeShot.CountBrighter(272, 60, 490, 200, 200), 500) << "the five places";

  // The map saved stage 2 as it became interactive; the visit flag it set since is not saved.
  const std::string slot = ReadBytes(SlotPath());
  EXPECT_EQ(Field(slot, SlotOffset::storyStage), 2);
  EXPECT_EQ(static_cast<uint8_t>(slot[SlotOffset::placeFlags + 1]), 0);
}

}  // namespace
