/*
 * Checks the lobby talk box and the avatar selection through the globals they work on, then
 * through the pixels they draw. The talk tests open a line with OpenLobbyTalk, step it with
 * UpdateLobbyTalk and read g_LobbyTalk after each step. The avatar tests point g_AvatarSelectHost
 * at members of their fixture, so a simulated press goes in through those members and the cursor,
 * the open flag and the stored profile come back out. Owned cards come from g_SaveData, to which
 * Own adds, so a test that needs an exact list clears it first. The drawing tests capture a frame
 * and compare it with the layout's boxes or with another capture.
 */
#include "talk_fixture.h"

namespace {

TEST_F(TalkTest, TheLineIsTypedOneCharacterAnUpdateAndABreakCostsOne) {
  OpenLobbyTalk(0, L"abc", true);
  EXPECT_EQ(g_LobbyTalk.speakerLabel, L"【ZUBBI】");
  const wchar_t* expected[3] = {L"a", L"ab", L"abc"};
  for (const wchar_t* row : expected) {
    UpdateLobbyTalk();
    EXPECT_EQ(g_LobbyTalk.lines[0], row);
  }
  EXPECT_EQ(g_LobbyTalk.typingPos, g_LobbyTalk.fullText.size());
  // The text is complete after three updates; a fourth types nothing but still counts in frames.
  UpdateLobbyTalk();
  EXPECT_EQ(g_LobbyTalk.frames, 4);
  CloseLobbyTalk();
  EXPECT_FALSE(g_LobbyTalk.visible);

  // 40 characters of 14 pixels do not fit 436: the wrap breaks at the last blank before.
  const std::wstring text = L"Alright! First let's set some details! Go";
  OpenLobbyTalk(4, text, false);
  // The wrap is put into fullText as a line feed when the talk opens. At 14 pixels a character 31
  // fit (434 pixels), and "details!" would end on the 38th, so it goes to the second row.
  const size_t breakAt = g_LobbyTalk.fullText.find(L'\n');
  ASSERT_NE(breakAt, std::wstring::npos);
  // One update for each character before the break, so the next update meets the break alone: it
  // adds no character and only moves lineIndex to 1.
  for (size_t i = 0; i < breakAt; ++i) UpdateLobbyTalk();
  const std::wstring firstRow = g_LobbyTalk.lines[0];
  UpdateLobbyTalk();  // the break itself
  EXPECT_EQ(g_LobbyTalk.lines[0], firstRow);
  EXPECT_TRUE(g_LobbyTalk.lines[1].empty());
  EXPECT_EQ(g_LobbyTalk.lineIndex, 1);
  UpdateLobbyTalk();
  EXPECT_EQ(g_LobbyTalk.lines[1].size(), 1u);
}

TEST_F(TalkTest, ASpeakerOutsideTheTableShowsNoPortraitAndKeepsTheLabel) {
  // Speaker 2 is opened first only to leave a label behind. It outlasts the close, and speaker 16,
  // having no entry of its own, leaves it standing.
  OpenLobbyTalk(2, L"x", false);
  CloseLobbyTalk();
  OpenLobbyTalk(16, L"y", false);
  EXPECT_EQ(g_LobbyTalk.portrait, 0);
  EXPECT_EQ(g_LobbyTalk.speakerLabel, L"【Juvessa】");
  OpenLobbyTalk(-1, L"z", false);
  EXPECT_EQ(g_LobbyTalk.portrait, 0);
}

TEST_F(TalkTest, GreetingsComeOncePerSpeakerInSpeakerOrder) {
  // ZUBBI (speaker 0) has six lines and CHR_NONAME (speaker 4) one; ITM_MASTER adds none. Counting
  // each card would give 14 lines instead of 7, and following the order of the cards would put
  // speaker 4 first.
  Own({{L"CHR_NONAME", 3}, {L"CHR_ZUBBI", 5}, {L"CHR_NONAME", 9}, {L"CHR_ZUBBI", 1}, {L"ITM_MASTER", 1}});
  const std::vector<CLobbyGreeting> lines = CollectLobbyGreetings();
  ASSERT_EQ(lines.size(), 7u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[i].speaker, 0);
  EXPECT_STREQ(lines[0].text,
               L"I'm having pudding for a snack today. Tomorrow, the day after, every single day.");
  EXPECT_STREQ(lines[3].text, L"I wonder if we can meet someone who has pudding... ");
  EXPECT_EQ(lines[6].speaker, 4);

  // The item card of speaker 7 greets too.
  g_SaveData = CSaveData{};
  Own({{L"ITM_TULVIGONKO", 1}});
  const std::vector<CLobbyGreeting> gonko = CollectLobbyGreetings();
  ASSERT_EQ(gonko.size(), 2u);
  EXPECT_EQ(gonko[0].speaker, 7);
  EXPECT_STREQ(gonko[1].text, L"Gonko smells new prey.");
}

TEST_F(TalkTest, AGreetingIsAnOwnedSpeakersLineAndNoGreetingCardOpensNothing) {
  Own({{L"ITM_MASTER", 1}});
  SayRandomLobbyGreeting();
  EXPECT_FALSE(g_LobbyTalk.visible);

  // Own adds to the cards already there, so ITM_MASTER is still owned. It has no greeting, which
  // leaves CHR_ZENK as the only possible speaker whatever the random pick.
  Own({{L"CHR_ZENK", 4}});
  SayRandomLobbyGreeting();
  ASSERT_TRUE(g_LobbyTalk.visible);
  EXPECT_EQ(g_LobbyTalk.talkCharacter, 5);
  EXPECT_EQ(g_LobbyTalk.fullText, L"Ahahahaha! I'm on fire today!");
  EXPECT_EQ(g_LobbyTalk.showNextMark, 0);
}

// The avatar selection hosted by a record of the test, as the multiplayer scene hosts it.
class AvatarTest : public TalkTest {
 protected:
  void SetUp() override {
    TalkTest::SetUp();
    before_ = g_AvatarSelectHost;
    menuFont_ = MakeFont(L"PixelMplus10 Regular", 20, 2, 1);
    smallFont_ = MakeFont(L"PixelMplus12 Regular", 12, 2, 0);
    // The host holds addresses of this fixture's members, not copies: a test sets actions_ or
    // frameCounter_ and the selection sees it at once. The pointers die with the fixture, so
    // TearDown has to put the earlier host back.
    g_AvatarSelectHost = {&fields_, &actions_, &stateTimer_, &frameCounter_, &menuFont_, &smallFont_};
  }
  void TearDown() override {
    ReleaseHandle(menuFont_);
    ReleaseHandle(smallFont_);
    g_AvatarSelectHost = before_;
    TalkTest::TearDown();
  }
  // Runs a single update with just this action pressed. The actions are cleared afterwards, so the
  // next call is a new press and not a held key.
  void Press(int32_t CActionStates::*action) {
    actions_ = CActionStates{};
    actions_.*action = AS_PRESSED;
    UpdateAvatarSelect();
    actions_ = CActionStates{};
  }
  // Adds n cards to those already owned, with levels running from 1 to 30 and then starting over.
  void OwnNumbered(int n) {
    for (int i = 0; i < n; ++i) Own({{L"CHR_ZUBBI", 1 + i % 30}});
  }

  CAvatarSelectHost before_{};
  CAvatarSelectFields fields_{};
  CActionStates actions_{};
  int32_t stateTimer_ = 0;
  // Starts above 50, the last update count at which a decide is ignored, so a test that does not
  // set it can decide at once.
  int32_t frameCounter_ = 100;
  int32_t menuFont_ = -1;
  int32_t smallFont_ = -1;
};

TEST_F(AvatarTest, TheFirstChoiceCannotBeCancelledAndIsStoredOnDecide) {
  Own({{L"CHR_PROSK", 7}, {L"CHR_ZUBBI", 12}});
  // A level that neither card has, so a write to it on opening would show. After opening, the
  // profile names CHR_PROSK, the first card, beside this unrelated level until a decide stores
  // both.
  g_NetworkProfile.avatarLevel = 3;
  OpenAvatarSelect(true);
  EXPECT_STREQ(g_NetworkProfile.avatarCardId, L"CHR_PROSK");
  EXPECT_EQ(g_NetworkProfile.avatarLevel, 3);  // left alone until a decide
  Press(&CActionStates::cancel);
  Press(&CActionStates::pause);
  EXPECT_TRUE(fields_.avatarSelectOpen);
  Press(&CActionStates::down);
  EXPECT_EQ(fields_.avatarCursor, 1);
  EXPECT_EQ(stateTimer_, 0);
  frameCounter_ = 50;  // a decide in the scene's first 50 updates is ignored
  Press(&CActionStates::decide);
  EXPECT_TRUE(fields_.avatarSelectOpen);
  // 50 and 51 are the two sides of the limit: the same press is ignored at the first and taken at
  // the second.
  frameCounter_ = 51;
  Press(&CActionStates::decide);
  EXPECT_FALSE(fields_.avatarSelectOpen);
  EXPECT_STREQ(g_NetworkProfile.avatarCardId, L"CHR_ZUBBI");
  EXPECT_EQ(g_NetworkProfile.avatarLevel, 12);
  // The decide sound is the whole list, so the refused cancel and pause, the cursor's step and the
  // ignored decide loaded nothing.
  EXPECT_EQ(talk_test::LoadedSounds(), std::vector<std::wstring>{talk_test::kDecideSound});
}

TEST_F(AvatarTest, ALaterChoiceStartsOnTheNearestLevelAndCancelsWithoutStoring) {
  // Positions matter here: the CHR_PROSK cards stand at 1 to 4 with levels 20, 8, 12 and 10. Level
  // 10 is matched exactly at 4; level 11 is one away from both 3 and 4.
  Own({{L"CHR_ZUBBI", 1}, {L"CHR_PROSK", 20}, {L"CHR_PROSK", 8}, {L"CHR_PROSK", 12}, {L"CHR_PROSK", 10}});
  std::wcscpy(g_NetworkProfile.avatarCardId, L"CHR_PROSK");
  g_NetworkProfile.avatarLevel = 10;
  OpenAvatarSelect(false);
  EXPECT_EQ(fields_.avatarCursor, 4);
  // Closes the selection by hand, without a decide or a cancel, so that it can be opened again
  // with another profile.
  fields_.avatarSelectOpen = 0;
  g_NetworkProfile.avatarLevel = 11;  // 12 and 10 are as near: the first in order wins
  OpenAvatarSelect(false);
  EXPECT_EQ(fields_.avatarCursor, 3);
  fields_.avatarSelectOpen = 0;
  std::wcscpy(g_NetworkProfile.avatarCardId, L"CHR_GONE");
  // No owned card has this id, so the cursor falls back to the first card. The cancel below must
  // still leave the unknown id in the profile.
  OpenAvatarSelect(false);
  EXPECT_EQ(fields_.avatarCursor, 0);
  Press(&CActionStates::cancel);
  EXPECT_FALSE(fields_.avatarSelectOpen);
  EXPECT_STREQ(g_NetworkProfile.avatarCardId, L"CHR_GONE");
}

TEST_F(AvatarTest, TheCursorWrapsAndScrolls) {
  Own({{L"CHR_ZUBBI", 1}});
  OpenAvatarSelect(false);
  Press(&CActionStates::up);
  EXPECT_EQ(fields_.avatarCursor, 0);
  Press(&CActionStates::down);
  EXPECT_EQ(fields_.avatarCursor, 0);
  fields_.avatarSelectOpen = 0;

  // Drops the single card from above, so the list has exactly 30 and its last index is 29.
  g_SaveData = CSaveData{};
  OwnNumbered(30);
  OpenAvatarSelect(false);
  // Each step starts from the cursor the one before left. Single steps wrap around (0 up to 29),
  // while pages of 24 stop at the ends: 0 to 24, then 48 held at 29; back to 5, then held at 0.
  const struct {
    int32_t CActionStates::*action;
    int32_t cursor;
  } steps[] = {{&CActionStates::up, 29},         {&CActionStates::down, 0},
               {&CActionStates::scrollDown, 24}, {&CActionStates::scrollDown, 29},
               {&CActionStates::scrollUp, 5},    {&CActionStates::scrollUp, 0},
               {&CActionStates::scrollEnd, 29},  {&CActionStates::scrollTop, 0}};
  for (const auto& step : steps) {
    // Any value but 0 will do: it makes the reset by the cursor's move visible.
    stateTimer_ = 7;
    Press(step.action);
    EXPECT_EQ(fields_.avatarCursor, step.cursor);
    EXPECT_EQ(stateTimer_, 0);
  }
}

TEST_F(AvatarTest, TheListShowsTwentyFourRowsAroundTheCursor) {
  // The expected first rows follow cursor - 12, held between 0 and n - 24: cursor 15 of 30 gives
  // 3, cursor 20 would give 8 but is held at 6, and a list of 24 or fewer does not scroll.
  const struct {
    int32_t cursor, n, first;
  } rows[] = {{20, 30, 6}, {3, 30, 0}, {15, 30, 3}, {0, 1, 0}, {29, 30, 6}, {12, 24, 0}};
  for (const auto& row : rows) EXPECT_EQ(AvatarListFirstRow(row.cursor, row.n), row.first) << row.cursor;

  Own({{L"CHR_ZUBBI", 5}, {L"ITM_MASTER", 1}, {L"CHR_PROSK", 17}});
  const std::wstring zubbi = GetCharacterName(L"CHR_ZUBBI");
  // The level is padded to two places, and a full-width blank stands where the star would be, so
  // the rows line up with or without it.
  EXPECT_EQ(AvatarRowText(0, false), L"\u3000LV. 5 " + zubbi);
  EXPECT_EQ(AvatarRowText(0, true), L"★LV. 5 " + zubbi);
  EXPECT_EQ(AvatarRowText(2, true), L"★LV.17 " + GetCharacterName(L"CHR_PROSK"));
  EXPECT_EQ(AvatarRowText(1, true), L"\u3000ITEM  " + GetCharacterName(L"ITM_MASTER"));  // no star
}

// The share of the portrait's pixels (those not of the colour key) that the capture shows at
// the layout's place, mirrored or the right way round.
double PortraitShown(const std::vector<uint32_t>& drawn, int portrait, bool mirrored) {
  std::vector<uint32_t> picture;
  int w = 0, h = 0;
  // If the picture cannot be read and w and h stay 0, the loops do not run and the share is 0.0,
  // which also fails the callers' lower limits.
  EXPECT_TRUE(ReadImagePixels(portrait, picture, &w, &h));
  int shown = 0, counted = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = picture[static_cast<size_t>(y) * w + x];
      if (c == 0x209090) continue;  // the colour key: not drawn
      ++counted;
      // Mirrored, picture column x is looked for at w - 1 - x: in a picture 100 wide, column 0 is
      // expected at offset 99.
      shown += TalkTest::At(drawn, TALK_PORTRAIT_X + (mirrored ? w - 1 - x : x), TALK_PORTRAIT_Y + y) == c;
    }
  return counted ? static_cast<double>(shown) / counted : 0.0;
}

TEST_F(AvatarTest, TheTalkBoxDrawsThePortraitMirroredTheLabelTheRowsAndTheNextMarkInTheirPlaces) {
  const CBox portraitFrame = BoxOf(TALK_PORTRAIT_FRAME), box = BoxOf(TALK_BOX_FRAME);
  // The strip of one text row, 24 pixels high. It ends 16 pixels before the box's right edge, to
  // keep the frame's border out of the search for white text.
  const auto row = [&](int y) { return CBox{TALK_TEXT_X, y, box.x1 - 16, y + 24}; };
  const CBox label = row(TALK_LABEL_Y);

  Own({{L"CHR_ZUBBI", 1}});
  OpenLobbyTalk(0, L"Alright! First let's set some details!", true);
  for (int i = 0; i < 64; ++i) UpdateLobbyTalk();  // the next mark is lit
  ASSERT_FALSE(g_LobbyTalk.lines[1].empty()) << "the line wraps onto a second row";
  const std::vector<uint32_t> shown = Capture("talk_box_first_visit", [] { DrawLobbyTalk(); });
  EXPECT_EQ(DrawnOutside(shown, {portraitFrame, box}), 0);
  EXPECT_GT(PortraitShown(shown, g_LobbyTalk.portrait, true), 0.99);
  // The same pixels must match badly the right way round; otherwise a near-symmetric picture would
  // pass the check above without being mirrored.
  EXPECT_LT(PortraitShown(shown, g_LobbyTalk.portrait, false), 0.9);  // the picture is far from symmetric
  EXPECT_TRUE(Has(shown, kWhite, label));
  EXPECT_TRUE(Has(shown, kWhite, row(TALK_FIRST_ROW_Y)));
  EXPECT_TRUE(Has(shown, kWhite, row(TALK_FIRST_ROW_Y + TALK_ROW_STEP)));
  EXPECT_FALSE(Has(shown, kWhite, row(TALK_FIRST_ROW_Y + 2 * TALK_ROW_STEP)));

  // The next mark is all that goes when it is not asked for, and it lies at its place.
  g_LobbyTalk.showNextMark = 0;
  // No update runs between the two captures, so the typed text is the same in both and the
  // difference can only come from showNextMark.
  const std::vector<uint32_t> noMark = Capture("talk_box_without_mark", [] { DrawLobbyTalk(); });
  const CBox mark = Difference(shown, noMark);
  EXPECT_TRUE(
      Within(mark, {TALK_NEXT_MARK_X, TALK_NEXT_MARK_Y, TALK_NEXT_MARK_X + 32, TALK_NEXT_MARK_Y + 32}))
      << mark.x0 << "," << mark.y0 << " to " << mark.x1 << "," << mark.y1;
  // The difference must not be empty, so a mark that was never drawn cannot pass.
  EXPECT_LT(mark.x0, mark.x1);
  CloseLobbyTalk();

  // Every speaker's own portrait, mirrored; without one the portrait's frame is not drawn.
  for (int speaker = 0; speaker < TALK_CHARACTER_COUNT; ++speaker) {
    SCOPED_TRACE(speaker);
    OpenLobbyTalk(speaker, L"Which world should I destroy next...? A much longer line to see the wrap.",
                  false);
    // The line has 73 characters, so 120 updates type all of it along with its breaks.
    for (int i = 0; i < 120; ++i) UpdateLobbyTalk();
    const std::vector<uint32_t> talk =
        Capture(("talk_box_speaker_" + std::to_string(speaker)).c_str(), [] { DrawLobbyTalk(); });
    ASSERT_NE(g_LobbyTalk.portrait, 0);
    EXPECT_GT(PortraitShown(talk, g_LobbyTalk.portrait, true), 0.99);
    EXPECT_TRUE(Has(talk, kWhite, label));
    EXPECT_TRUE(Has(talk, kWhite, row(TALK_FIRST_ROW_Y + TALK_ROW_STEP)));
    CloseLobbyTalk();
  }
  OpenLobbyTalk(-1, L"Nobody.", false);
  UpdateLobbyTalk();
  const std::vector<uint32_t> nobody = Capture("talk_box_no_portrait", [] { DrawLobbyTalk(); });
  // The portrait's frame is missing from the allowed boxes on purpose: drawing it for no speaker
  // would count as drawn outside.
  EXPECT_EQ(DrawnOutside(nobody, {box}), 0);
  EXPECT_TRUE(Has(nobody, kWhite, row(TALK_FIRST_ROW_Y)));
}

TEST_F(AvatarTest, TheAvatarSelectionDrawsItsTitleTheCardUnderTheCursorAndTheListInTheirPlaces) {
  const CBox title = BoxOf(AVATAR_TITLE_FRAME), cardFrame = BoxOf(AVATAR_CARD_FRAME),
             picture = BoxOf(AVATAR_CARD_PICTURE), list = BoxOf(AVATAR_LIST_FRAME);
  // Row i of the list: its cursor, 8 pixels higher, and its text.
  const auto row = [&](int i) {
    const int y = AVATAR_FIRST_ROW_Y + AVATAR_ROW_STEP * i;
    return CBox{AVATAR_CURSOR_X, y - 8, list.x1 - 16, y + AVATAR_ROW_STEP};
  };
  Own({{L"CHR_ZUBBI", 1}, {L"ITM_MASTER", 1}, {L"CHR_JUVESSA", 11}, {L"CHR_PROSK", 3}});
  OwnNumbered(26);  // 30 cards: the list is full
  OpenAvatarSelect(false);
  // Index 2 is CHR_JUVESSA and index 3 CHR_PROSK. With the cursor this near the top the list is
  // not scrolled, so card index and row on the screen are the same.
  fields_.avatarCursor = 2;
  const std::vector<uint32_t> onJuvessa = Capture("avatar_select", [] { DrawAvatarSelect(); });
  EXPECT_EQ(DrawnOutside(onJuvessa, {title, cardFrame, list}), 0);
  EXPECT_TRUE(Has(onJuvessa, kWhite, {title.x0 + 16, title.y0 + 16, title.x1 - 16, title.y1 - 16}));
  for (int i = 0; i < AVATAR_LIST_ROWS; ++i)
    EXPECT_TRUE(Has(onJuvessa, kWhite, {AVATAR_ROW_X, row(i).y0 + 8, row(i).x1, row(i).y1})) << "row " << i;

  // One step down: the picture changes to the next card's, and the cursor and the star move a
  // row; nothing else.
  Press(&CActionStates::down);
  ASSERT_EQ(fields_.avatarCursor, 3);
  const std::vector<uint32_t> onProsk = Capture("avatar_select_next", [] { DrawAvatarSelect(); });
  // Every changed pixel has to lie in the card picture or in rows 2 and 3. The test stops at the
  // first stray one rather than report thousands.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (At(onJuvessa, x, y) != At(onProsk, x, y) && !picture.Holds(x, y) && !row(2).Holds(x, y) &&
          !row(3).Holds(x, y)) {
        ADD_FAILURE() << "the capture changed at " << x << "," << y;
        return;
      }
  // The picture changed, and the cursor left row 2 for row 3.
  int pictureChanged = 0, cursorLeft = 0, cursorCame = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (At(onJuvessa, x, y) == At(onProsk, x, y)) continue;
      pictureChanged += picture.Holds(x, y);
      // Only the column left of the text counts, so the moving star is not taken for the cursor.
      // Neighbouring rows overlap by 8 pixels because the cursor stands higher than its text;
      // pixels in both rows are left out, as they cannot tell which row they belong to.
      cursorLeft += x < AVATAR_ROW_X && row(2).Holds(x, y) && !row(3).Holds(x, y);
      cursorCame += x < AVATAR_ROW_X && row(3).Holds(x, y) && !row(2).Holds(x, y);
    }
  EXPECT_GT(pictureChanged, AVATAR_CARD_PICTURE.w * AVATAR_CARD_PICTURE.h / 4);
  EXPECT_GT(cursorLeft, 0);
  EXPECT_GT(cursorCame, 0);

  // Scrolled down the list, the cursor is on its row of the rows shown, not of the whole list.
  Press(&CActionStates::scrollDown);
  // A page down from 3 gives 27; the first row shown is then 6, so the cursor belongs on row 21 of
  // the screen.
  const int shownRow = fields_.avatarCursor - AvatarListFirstRow(fields_.avatarCursor, 30);
  ASSERT_GT(AvatarListFirstRow(fields_.avatarCursor, 30), 0);
  const std::vector<uint32_t> scrolled = Capture("avatar_select_scrolled", [] { DrawAvatarSelect(); });
  const CBox cursorBox{AVATAR_CURSOR_X, row(shownRow).y0, AVATAR_ROW_X, row(shownRow).y0 + AVATAR_ROW_STEP};
  int cursorShown = 0;
  // In the first capture the cursor was on row 2 and this spot held none, so a difference here is
  // the cursor's.
  for (int y = cursorBox.y0; y < cursorBox.y1; ++y)
    for (int x = cursorBox.x0; x < cursorBox.x1; ++x)
      cursorShown += At(scrolled, x, y) != At(onJuvessa, x, y);
  EXPECT_GT(cursorShown, 0) << "no cursor on row " << shownRow;
  EXPECT_EQ(DrawnOutside(scrolled, {title, cardFrame, list}), 0);
}

}  // namespace
