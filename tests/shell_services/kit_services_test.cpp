// Services that draw, save pictures or receive typed characters, on the headless kit.
#include <gtest/gtest.h>

#include "data/character_table.h"
#include "kit_fixture.h"
#include "shell/app_state.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/input_actions.h"
#include "shell/key_buffer.h"
#include "shell/settings.h"

namespace {

// Checks window frames, the blinking cursor, screenshots, typed text, character pictures and
// scripted keys from end to end. Drawing tests write small flat-coloured bitmaps, draw on a white
// canvas and sample single pixels, so a wrong tile or position shows as a wrong colour. Input
// tests queue scripted events by frame number and let PumpMessages deliver them. The shell keeps
// images, the key buffer and the character lookup in globals, so tests load, install and clear
// these in a fixed order.
const uint32_t kWhite = Rgb(255, 255, 255);
const uint32_t kTopLeft = Rgb(200, 0, 0), kTopRight = Rgb(0, 200, 0), kBottomLeft = Rgb(0, 0, 200);
const uint32_t kBottomRight = Rgb(200, 200, 0), kHorizontal = Rgb(200, 0, 200), kVertical = Rgb(0, 200, 200);

// A 48x32 frame sheet whose six tiles are flat colours.
std::vector<uint8_t> FrameSheet() {
  std::vector<uint32_t> px(48 * 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 48; ++x) {
      const int tx = x / 16, ty = y / 16;
      const uint32_t tiles[2][3] = {{kTopLeft, kTopRight, kHorizontal},
                                    {kBottomLeft, kBottomRight, kVertical}};
      // The pixel at (40, 20) has tx = 2 and ty = 1 and so gets kVertical.
      px[static_cast<size_t>(y * 48 + x)] = tiles[ty][tx];
    }
  }
  return MakeBmp(48, 32, px);
}

class FrameWindowTest : public HeadlessKitTest {
 protected:
  void WriteDataFiles() override { WriteDataFile("texture/システム/frame.bmp", FrameSheet()); }
};

TEST_F(FrameWindowTest, PanelOfTwoHundredByHundredHasTwelveBySixTiles) {
  LoadFrameSheet();
  ASSERT_GE(g_FrameSheet, 0);
  const int canvas = MakeCanvas(kWhite);
  DrawFrameWindow(16, 32, 200, 100, 255);
  const Picture p = Read(canvas);
  // Cells are 16x16 from (16, 32): 12 columns, 6 rows; the sample is a cell's centre.
  auto cell = [&](int c, int r) { return p.at(16 + 16 * c + 8, 32 + 16 * r + 8); };
  // Twelve columns and six rows come from 200 / 16 and 100 / 16 rounded down. The last cell, (11,
  // 5), is sampled at (16 + 176 + 8, 32 + 80 + 8) = (200, 120).
  EXPECT_EQ(cell(0, 0), kTopLeft);
  EXPECT_EQ(cell(11, 0), kTopRight);
  EXPECT_EQ(cell(0, 5), kBottomLeft);
  EXPECT_EQ(cell(11, 5), kBottomRight);
  for (int c = 1; c < 11; ++c) {
    EXPECT_EQ(cell(c, 0), kHorizontal) << c;
    EXPECT_EQ(cell(c, 5), kHorizontal) << c;
  }
  for (int r = 1; r < 5; ++r) {
    EXPECT_EQ(cell(0, r), kVertical) << r;
    EXPECT_EQ(cell(11, r), kVertical) << r;
    EXPECT_EQ(cell(5, r), 0u) << r;  // the dark box
  }
  // The last 8 pixels of width and 4 of height get no tile; the box stops 8 short of the edge.
  EXPECT_EQ(p.at(16 + 192 + 2, 32 + 40), kWhite);
  EXPECT_EQ(p.at(16 + 100, 32 + 96 + 2), kWhite);
  // One pixel left of the panel's origin at x = 16, so nothing may be drawn there.
  EXPECT_EQ(p.at(15, 32 + 50), kWhite);
}

TEST_F(FrameWindowTest, AlphaShadesOnlyTheBox) {
  LoadFrameSheet();
  const int canvas = MakeCanvas(kWhite);
  DrawFrameWindow(0, 0, 64, 64, 128);
  const Picture p = Read(canvas);
  const uint32_t box = p.at(32, 32);
  // Black at alpha 128 over white leaves about 255 * 127 / 255 = 127. The bounds of 110 and 140
  // leave room for rounding in the blend.
  EXPECT_GT(box & 0xFF, 110u);
  EXPECT_LT(box & 0xFF, 140u);
  EXPECT_EQ(p.at(8, 8), kTopLeft);  // the border stays opaque
  EXPECT_EQ(p.at(56, 56), kBottomRight);
}

// Writes no data files, so the frame sheet cannot be found.
class NoFrameSheetTest : public HeadlessKitTest {};

TEST_F(NoFrameSheetTest, MissingSheetLeavesTheDarkBox) {
  LoadFrameSheet();
  EXPECT_EQ(g_FrameSheet, -1);
  const int canvas = MakeCanvas(kWhite);
  DrawFrameWindow(0, 0, 64, 64, 255);
  const Picture p = Read(canvas);
  EXPECT_EQ(p.at(32, 32), 0u);
  // A point where the corner tile would be. It stays white because there is no tile to draw and
  // the dark box does not reach this far out.
  EXPECT_EQ(p.at(4, 4), kWhite);
}

class CursorTest : public HeadlessKitTest {
 protected:
  // Supplies the picture for cursor 1 alone. It is 4x4, so drawn at (10, 10) it covers the sample
  // point (11, 11).
  void WriteDataFiles() override {
    WriteDataFile("texture/システム/カーソル右大.bmp",
                  MakeBmp(4, 4, std::vector<uint32_t>(16, Rgb(250, 100, 0))));
  }
};

TEST_F(CursorTest, BlinksEverySixteenFrames) {
  LoadSystemImages();
  ASSERT_GE(g_CursorImages[1], 0);
  EXPECT_EQ(g_CursorImages[2], -1);  // not in this folder
  const int canvas = MakeCanvas(kWhite);
  // The cursor shows while frame / 16 is even: 1000 / 16 = 62 is shown, 1008 / 16 = 63 is hidden.
  // The pairs sit on both sides of the changes at 16, 32 and 48.
  const std::pair<int, bool> frames[] = {{0, true},  {15, true},  {16, false},  {31, false},  {32, true},
                                         {47, true}, {48, false}, {1000, true}, {1008, false}};
  for (auto [frame, shown] : frames) {
    SelectDrawTarget(canvas);
    // Without clearing, a cursor drawn in an earlier round would still be there when a hidden
    // frame is sampled.
    ClearDrawTarget();
    DrawBlinkingCursor(1, 10, 10, frame);
    DrawBlinkingCursor(0, 20, 20, frame);  // no such cursor: nothing
    DrawBlinkingCursor(7, 20, 20, frame);
    const Picture p = Read(canvas);
    EXPECT_EQ(p.at(11, 11), shown ? Rgb(250, 100, 0) : kWhite) << frame;
    EXPECT_EQ(p.at(21, 21), kWhite);
  }
  ReleaseSystemImages();
  EXPECT_EQ(g_CursorImages[1], -1);
}

class ScreenshotTest : public HeadlessKitTest {};

TEST_F(ScreenshotTest, NumberingStartsAtTheFirstFreeFile) {
  // Three bytes that cannot be mistaken for a bitmap, so an overwritten older file is noticed
  // below.
  const std::vector<uint8_t> older = {'o', 'l', 'd'};
  for (const char* name : {"screen000.bmp", "screen001.bmp", "screen002.bmp"})
    WriteBytes(folder_ / "screen" / name, older);
  InitScreenshotsPerPress();
  ResetScreenshots();
  const int canvas = MakeCanvas(Rgb(10, 20, 30));
  (void)canvas;

  // One press gives one file. The second start comes while the key is still held and adds none,
  // the release allows the next press, and the save after it has nothing left to write. Two
  // presses therefore fill 003 and 004.
  for (int press = 0; press < 2; ++press) {
    StartScreenshotBurst();
    SaveScreenshotFrame();
    StartScreenshotBurst();  // still held
    SaveScreenshotFrame();
    ReleaseScreenshotKey();
    SaveScreenshotFrame();
  }
  for (const char* name : {"screen000.bmp", "screen001.bmp", "screen002.bmp"}) {
    EXPECT_EQ(ReadBytes(folder_ / "screen" / name), older) << name;
  }
  for (const char* name : {"screen003.bmp", "screen004.bmp"}) {
    const std::vector<uint8_t> bmp = ReadBytes(folder_ / "screen" / name);
    // A bitmap's two headers take 14 + 40 = 54 bytes. Stopping here on a shorter file also keeps
    // the indexing below in range.
    ASSERT_GT(bmp.size(), 54u) << name;
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // Width and height are little-endian at offsets 18 and 22, and their low two bytes are enough
    // here: 640 is 0x80 | 0x02 << 8.
    EXPECT_EQ(bmp[18] | bmp[19] << 8, 640);
    EXPECT_EQ(bmp[22] | bmp[23] << 8, 480);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "screen" / "screen005.bmp"));
  EXPECT_EQ(g_Screenshots.number, 5);
}

TEST_F(ScreenshotTest, MissingScreenFolderLosesTheShotQuietly) {
  std::filesystem::remove_all(folder_ / "screen");
  InitScreenshotsPerPress();
  ResetScreenshots();
  MakeCanvas(kWhite);
  StartScreenshotBurst();
  SaveScreenshotFrame();
  SaveScreenshotFrame();
  // The lost shot still uses up its number, 0, and its one frame, so the second save does not try
  // again.
  EXPECT_EQ(g_Screenshots.number, 1);
  EXPECT_EQ(g_Screenshots.framesLeft, 0);
}

class TypedTextTest : public HeadlessKitTest {};

// Passes on lParam as well as the character, since the key buffer reads from it which key was
// pressed and whether it repeats.
intptr_t TestCharHook(void*, unsigned message, uintptr_t wParam, intptr_t lParam) {
  if (message == KIT_WM_CHAR) OnTypedCharacter(wParam, lParam);
  return 0;
}

TEST_F(TypedTextTest, OneDispatchOfJapaneseAndAnEmojiComesOutWhole) {
  // The buffer lives on the stack, so g_KeyBuffer must be cleared before the test returns or it
  // would point at a dead object.
  CKeyBuffer buffer;
  g_KeyBuffer = &buffer;
  buffer.Enable();
  SetWindowMessageHook(TestCharHook);
  const int frame = GetKitFrameCount();
  // Event frames count from the kit's current frame. The second text is due one frame later, so
  // the first pump must not deliver it.
  SetKitInputScript({{KitScriptEvent::TEXT, frame, 0, true, "日本語\xF0\x9F\x98\x80"},
                     {KitScriptEvent::TEXT, frame + 1, 0, true, "ok"}});
  PumpMessages();
  EXPECT_EQ(buffer.TakeText(), L"日本語\U0001F600");
  PumpMessages();
  EXPECT_EQ(buffer.TakeText(), L"ok");
  g_KeyBuffer = nullptr;
}

}  // namespace

namespace {

class CardPictureTest : public HeadlessKitTest {
 protected:
  void WriteDataFiles() override {
    // The table has to exist first, because the identifier in its row 0 names the picture file
    // written below.
    BuildCharacterTable();
    g_KnownCharacterLookup = IsKnownCharacter;  // as the entry installs it
    id_ = GetCharacterRow(0).id;
    WriteDataFile("texture/キャラクター/" + WideToUtf8(id_) + "_00.bmp",
                  MakeBmp(2, 2, std::vector<uint32_t>(4, Rgb(1, 2, 3))));
  }
  void TearDown() override {
    // Textures go back while the kit is still running; the base TearDown shuts it down.
    ReleaseCharacterTextures();
    g_KnownCharacterLookup = nullptr;
    ClearCharacterTable();
    HeadlessKitTest::TearDown();
  }
  std::wstring id_;
};

TEST_F(CardPictureTest, KnownCardsAreLoadedOnceAndCached) {
  ASSERT_TRUE(IsKnownCharacter(id_.c_str())) << "the character table is still a stand-in";
  const int front = GetCharacterTexture(id_, 0);
  EXPECT_GE(front, 0);
  EXPECT_EQ(GetCharacterTexture(id_, 1), -1);  // no such file: remembered as missing
  EXPECT_EQ(GetCharacterTexture(id_, 0), front);
  // Pictures 0 and 1 have both been asked for, yet there is one entry: the cache is keyed by
  // character and holds the results for its pictures together.
  EXPECT_EQ(g_CharacterTextures.size(), 1u);
  EXPECT_EQ(GetCharacterTexture(id_, 2), -1);

  // A file that turns up later is read once the cache is emptied (after a display change).
  WriteDataFile("texture/キャラクター/" + WideToUtf8(id_) + "_01.bmp",
                MakeBmp(2, 2, std::vector<uint32_t>(4, 0)));
  // The file exists now, but the earlier miss is still remembered.
  EXPECT_EQ(GetCharacterTexture(id_, 1), -1);
  ReleaseCharacterTextures();
  EXPECT_TRUE(g_CharacterTextures.empty());
  EXPECT_GE(GetCharacterTexture(id_, 1), 0);
  EXPECT_NE(GetCharacterTexture(id_, 0), front);  // loaded anew
}

TEST_F(CardPictureTest, NoIdentifierNamesAPictureBeforeTheTableIsInstalled) {
  g_KnownCharacterLookup = nullptr;
  // Picture 0 is on disk, so the refusal comes from the absent lookup. Nothing is cached, which
  // leaves a later request free to succeed.
  EXPECT_EQ(GetCharacterTexture(id_, 0), -1);
  EXPECT_TRUE(g_CharacterTextures.empty());
}

}  // namespace

namespace {

class KeyboardTest : public HeadlessKitTest {};

TEST_F(KeyboardTest, ScriptedKeysReachTheActionMaskAndKeyStates) {
  SetDefaultKeyBindings(g_GameConfig.keyBindings[0]);
  SetDefaultPadBindings(g_GameConfig.padBindings[0], true);
  InitPadTables();
  const int z = KitScancodeFromName("Z"), down = KitScancodeFromName("Down");
  ASSERT_GE(z, 0);
  const int f = GetKitFrameCount();
  SetKitInputScript({{KitScriptEvent::KEY, f, z, true, ""},
                     {KitScriptEvent::KEY, f + 1, down, true, ""},
                     {KitScriptEvent::KEY, f + 2, z, false, ""},
                     {KitScriptEvent::KEY, f + 2, down, false, ""}});
  struct Expect {
    uint16_t mask;
    int32_t zState;
  };
  // 0x10 is Decide, on Z by default, and 0x12 adds Down as 0x02. Both keys go up in the third
  // frame; Z reads AS_RELEASED for that one frame and AS_UP from the next.
  const Expect frames[] = {{0x10, AS_PRESSED}, {0x12, AS_HELD}, {0x00, AS_RELEASED}, {0x00, AS_UP}};
  int32_t keyStates[256] = {};
  CActionStates actions{};
  for (const Expect& e : frames) {
    PumpMessages();
    // Starts with all bits set, so a mask that ReadPlayerInput failed to write could not match an
    // expected value.
    uint16_t mask = 0xFFFF;
    ReadPlayerInput(0, &mask);
    UpdateActionStates(&mask, &actions, true);
    UpdateKeyStates(keyStates);
    EXPECT_EQ(mask, e.mask);
    // 44 is Z's index in the key state table, the same code the default bindings use for Decide.
    EXPECT_EQ(keyStates[44], e.zState);
    EXPECT_EQ(actions.decide, e.zState);
  }
}

}  // namespace
