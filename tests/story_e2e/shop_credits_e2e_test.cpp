// The card shop, the ending credits and the script-test scene in the real game: a prepared slot
// at the last episode's hub buys and sells at Dorvazz's and the map saves it; the hub's last
// place runs the credits to the end of their tune and the story goes on after the ending; scene 6
// lists the baked test scripts and plays one. Captures in build/captures/story/shop/, credits/
// and script_test/.
#include <initializer_list>

#include "story_e2e_fixture.h"

namespace {

using namespace story_e2e;

class ShopCreditsE2e : public StoryE2e {
 protected:
  // A baked folder of the tree linked into this test's game folder.
  void LinkBaked(const std::string& rel) const {
    const fs::path to = dir_ / "game" / fs::u8path(rel);
    fs::create_directories(to.parent_path());
    fs::create_directory_symlink(fs::path(VELLAMOR_GAME_DIR) / fs::u8path(rel), to);
  }
};

// A silent WAV of the given length (8 kHz, 8 bits, mono), standing in for a tune.
std::string SilentWave(int seconds) {
  const uint32_t samples = 8000u * static_cast<uint32_t>(seconds);
  std::string out = "RIFF";
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 255);
  };
  auto u16 = [&](uint16_t v) { out += static_cast<char>(v & 255), out += static_cast<char>(v >> 8); };
  u32(36 + samples);
  out += "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(8000), u32(8000), u16(1), u16(8);
  out += "data";
  u32(samples);
  out.append(samples, static_cast<char>(128));
  return out;
}

TEST_F(ShopCreditsE2e, TheHubsShopBuysACardSellsOneAndTheMapSavesBoth) {
  // Stage 17's hub with ZUBBI in the party, a sellable Fennory and 1000 stars. Load Game; Move;
  // Dorvazz (place 0: its talk is not in this tree and ends at once); Buy card; the card slides
  // in; Decide; Sell card; Down to Fennory; Decide; Yes; Cancel; Cancel to Leave; Decide. The
  // map grows in again and autosaves.
  PrepareSlot(17, 1000, {{L"CHR_ZUBBI", true}, {L"CHR_FENNORY", false}});
  const int load = 1020, move = 1110, place = 1130, buy = 1160, shown = 1240, sell = 1260, list = 1270,
            down = 1280, ask = 1290, yes = 1300, back = 1320, leave = 1340, end = 1460;
  const std::string input = Taps(load, load + 11, "Z", 10) + Taps(move, move + 1) + Taps(place, place + 1) +
                            Taps(buy, buy + 1) + Taps(shown, shown + 1) + Taps(sell, sell + 1, "Down") +
                            Taps(list, list + 1) + Taps(down, down + 1, "Down") + Taps(ask, ask + 1) +
                            Taps(yes, yes + 1) + Taps(back, back + 1, "X") + Taps(leave, leave + 1, "X") +
                            Taps(leave + 10, leave + 11);
  const fs::path shots = CaptureFolder("shop");
  ASSERT_EQ(Run("shop", end, input, shots, 1100), 3) << output_;

  const CCapture menu = ReadCapture(Frame(shots, 1150));
  const CCapture reveal = ReadCapture(Frame(shots, 1230));
  const CCapture sellList = ReadCapture(Frame(shots, 1280));
  const CCapture question = ReadCapture(Frame(shots, 1290));
  const CCapture map = ReadCapture(Frame(shots, end - 10));
  for (const CCapture* c : {&menu, &reveal, &sellList, &question, &map}) ASSERT_EQ(c->width, 640);
  EXPECT_GT(menu.CountBrighter(80, 68, 260, 160, 200), 300) << "the shop's three entries";
  EXPECT_GT(menu.CountBrighter(20, 8, 340, 40, 200), 200) << "the stars box";
  EXPECT_GT(reveal.CountBrighter(0, 137, 640, 140, 250), 600) << "the reveal band's white edge";
  EXPECT_GT(reveal.CountBrighter(248, 164, 392, 308, 60), 3000) << "the card's picture";
  EXPECT_EQ(reveal.CountBrighter(0, 150, 150, 330, 30), 0) << "nothing left of the bar";
  EXPECT_GT(sellList.CountBrighter(40, 60, 340, 110, 120), 400)
      << "the sell rows, the party's and a locked one greyed";
  EXPECT_GT(question.CountBrighter(170, 200, 470, 270, 200), 300) << "the question";
  EXPECT_GT(map.CountBrighter(16, 8, 150, 40, 200), 100) << "back on the map";

  // Bought one card (saved at once), sold Fennory (saved by the map): 1000 - 50 + 5 stars.
  const std::string slot = ReadBytes(SlotPath());
  ASSERT_EQ(slot.size(), SAVE_SLOT_FILE_SIZE);
  EXPECT_EQ(Field(slot, SlotOffset::stars), 955);
  ASSERT_EQ(Field(slot, SlotOffset::cardCount), 2);
  EXPECT_EQ(slot.substr(SlotOffset::cards + CardOffset::id, 18),
            std::string("C\0H\0R\0_\0Z\0U\0B\0B\0I\0", 18));
  const size_t bought = SlotOffset::cards + SAVE_CARD_RECORD_SIZE;
  EXPECT_EQ(Field(slot, bought + CardOffset::level), 1);
  EXPECT_EQ(static_cast<uint8_t>(slot[bought + CardOffset::locked]), 0);
}

TEST_F(ShopCreditsE2e, TheLastHubPlaceRunsTheCreditsToTheTunesEndAndTheStoryGoesOnAfterTheEnding) {
  // Stage 17's last place: its talks are not in this tree and its two battles are taken out of
  // it (the battles are skipped), so the ending credits follow the two encounters. A silent tune of 95 s
  // (5937 frames of 16 ms) stands in for the ending tune; the credits run to its end untouched, past "The
  // End" coming to rest at update 5784, then stage 21 starts.
  PrepareSlot(17, 0, {{L"CHR_ZUBBI", true}});
  for (const char* battle : {"06：世界の間.txt", "06：世界の間２.txt"})
    ASSERT_TRUE(fs::remove(dir_ / "game" / "script" / fs::u8path("バトル") / fs::u8path(battle))) << battle;
  fs::remove(dir_ / "game" / "bgm");
  for (const auto& e : fs::directory_iterator(fs::path(VELLAMOR_GAME_DIR) / "bgm"))
    if (e.path().filename() != fs::u8path("システム用")) LinkBaked("bgm/" + e.path().filename().string());
  const fs::path system = dir_ / "game" / "bgm" / fs::u8path("システム用");
  fs::create_directories(system);
  std::ofstream(system / fs::u8path("BGM111-110228-KIZUNA-（エンディング）.mp3"), std::ios::binary)
      << SilentWave(95);

  const int load = 1020, move = 1110, up = 1125, place = 1140;
  const std::string input =
      Taps(load, load + 11, "Z", 10) + Taps(move, move + 1) + Taps(up, up + 1, "Up") + Taps(place, place + 1);
  const int start = place + 205;  // two encounters of 100 updates, then the credits
  const std::vector<int> frames = {start + 50,   start + 300,  start + 1000,
                                   start + 3000, start + 5850, start + 6050};
  const fs::path shots = CaptureFolder("credits");
  ASSERT_EQ(RunWith("credits", start + 6100, input, "", shots, frames), 3) << output_;

  const CCapture subtitle = ReadCapture(Frame(shots, frames[1]));
  const CCapture scrolling = ReadCapture(Frame(shots, frames[2]));
  const CCapture late = ReadCapture(Frame(shots, frames[3]));
  const CCapture theEnd = ReadCapture(Frame(shots, frames[4]));
  for (const CCapture* c : {&subtitle, &scrolling, &late, &theEnd}) ASSERT_EQ(c->width, 640);
  EXPECT_EQ(subtitle.At(5, 5), 0x0A0A0Au) << "the credits cover the screen";
  EXPECT_GT(subtitle.CountBrighter(100, 228, 540, 252, 200), 100) << "the subtitle";
  EXPECT_GT(scrolling.CountBrighter(0, 0, 640, 480, 200), 500) << "lines on their way up";
  EXPECT_GT(late.CountBrighter(0, 0, 640, 480, 200), 500) << "the resources";
  EXPECT_GT(theEnd.CountBrighter(240, 226, 400, 256, 200), 100) << "\"The End\" held at 228";
  EXPECT_EQ(theEnd.CountBrighter(0, 0, 640, 220, 200), 0) << "alone";
  EXPECT_EQ(theEnd.CountBrighter(0, 262, 640, 480, 200), 0) << "alone";

  // After the tune the story jumps to stage 21, whose opening (not in this tree) leads to the
  // hub after the ending, stage 22, saved as its map becomes interactive.
  const std::string slot = ReadBytes(SlotPath());
  EXPECT_EQ(Field(slot, SlotOffset::storyStage), 22);
  const CCapture hub = ReadCapture(Frame(shots, frames[5]));
  EXPECT_GT(hub.CountBrighter(16, 8, 150, 40, 200), 100) << "the hub's map menu";
}

TEST_F(ShopCreditsE2e, TheScriptTestSceneListsTheTestScriptsAndPlaysTheChosenOne) {
  // Straight into scene 6 with the baked test scripts: Down to the second, Decide, then Decide
  // every 40 frames through its three lines (its background waits 100 updates, its first line
  // types by 210); the list comes back when it has ended.
  LinkBaked("script/テスト用");
  const std::string input = Taps(30, 31, "Down") + Taps(50, 51) + Taps(300, 440, "Z", 40);
  const fs::path shots = CaptureFolder("script_test");
  std::vector<int> frames;
  for (int f = 0; f < 620; f += 10) frames.push_back(f);
  ASSERT_EQ(RunWith("script_test", 620, input, " --scene 6", shots, frames), 6) << output_;

  const CCapture listed = ReadCapture(Frame(shots, 40));
  const CCapture playing = ReadCapture(Frame(shots, 290));
  const CCapture after = ReadCapture(Frame(shots, 600));
  for (const CCapture* c : {&listed, &playing, &after}) ASSERT_EQ(c->width, 640);
  EXPECT_GT(listed.CountBrighter(50, 18, 300, 66, 200), 150) << "three names";
  EXPECT_GT(listed.CountBrighter(28, 33, 46, 50, 200) +
                ReadCapture(Frame(shots, 30)).CountBrighter(28, 33, 46, 50, 200),
            5)
      << "the marker on the second";
  EXPECT_GT(playing.CountBrighter(160, 20, 640, 180, 200), 300) << "the upper box's line";
  EXPECT_GT(after.CountBrighter(50, 18, 300, 66, 200), 150) << "the list again";
}

}  // namespace
