// The chat window: the window's geometry, where the lobby's chat panel puts its lines, arrows,
// typed line and caret, and the panel drawn on the headless kit over the baked data tree (kept
// as build/captures/online/chat_panel.png).
#include "online/chat_window.h"

#include <gtest/gtest.h>

#include "capture_kit.h"
#include "data/network_profile.h"
#include "online/lobby_session.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"

namespace {

TEST(ChatWindow, Geometry) {
  CQMRUIWindow window;
  EXPECT_FALSE(window.IsVisible());
  window.SetRect(CUIRect{32, 3, 608, 115});
  window.SetPosition(CUIPoint{100, 50});
  const CUIRect& r = window.GetRect();
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right, 676);
  EXPECT_EQ(r.bottom, 162);
  EXPECT_EQ(window.GetSize().x, 576);
  EXPECT_EQ(window.GetSize().y, 112);
  window.SetPaddingAll(10);
  const CUIRect& p = window.GetPadding();
  EXPECT_EQ(p.left + p.top + p.right + p.bottom, 40);
  EXPECT_EQ(p.left, 10);
  window.Show();
  EXPECT_TRUE(window.IsVisible());
  CQMR_Chat_Presentation look;
  EXPECT_EQ(look.GetTextColor(), CHAT_DEFAULT_COLOR);
  EXPECT_EQ(look.GetSystemColor(), CHAT_DEFAULT_COLOR);
  EXPECT_EQ(look.GetNameColor(), 0);
  EXPECT_EQ(look.GetFont(), -1);
}

class ChatPanelTest : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    font = MakeFont(L"PixelMplus10 Regular", 16, 2, 1);  // the lobby's chat font, outlined
    ASSERT_GE(font, 0);
    ResetSession();
    std::wcscpy(g_NetworkProfile.playerName, L"Mira");
    SetupLobbyChat();
    Chat().GetPresentation().SetFont(font);
    Chat().SetPrototype(CQMR_ChatMessage(L"Type here", L"", 0x808080, 0x808080));
    Chat().SetScroll(0);  // the scroll outlives the lines and the session
  }
  void TearDown() override {
    ResetSession();
    ReleaseHandle(font);
    CaptureTest::TearDown();
  }
  CQMR_P2PChat& Chat() { return g_LobbySession.chat; }
  int W(const std::wstring& text) { return MeasureStringWidth(text.c_str(), -1, font); }
  void Lines(int n) {
    for (int i = 0; i < n; ++i)
      if (i % 2)
        Chat().AddSystemText(L"system " + std::to_wstring(i));
      else
        Chat().AddMessage(CQMR_ChatMessage(L"line " + std::to_wstring(i), L"Tavi", 0xFFFFFF, 0xFFFFFF),
                          false);
  }
  // The text of the layout at (x, y), or "" when there is none.
  static std::wstring At(const CChatPanelLayout& l, int x, int y) {
    for (const CChatPanelText& t : l.texts)
      if (t.x == x && t.y == y) return t.text;
    return L"";
  }

  int font = -1;
};

TEST_F(ChatPanelTest, LinesNewestAtTheBottom) {
  Lines(3);  // line 0, system 1, line 2
  const CChatPanelLayout l = LayoutChatPanel(Chat(), false, 0);
  EXPECT_EQ(At(l, 52, 79), L"Tavi: ");
  EXPECT_EQ(At(l, 52 + W(L"Tavi: "), 79), L"line 2");
  EXPECT_EQ(At(l, 52, 59), L"system 1");  // no sender, no ": "
  EXPECT_EQ(At(l, 52 + W(L"Tavi: "), 39), L"line 0");
  EXPECT_EQ(l.texts.size(), 5u);
  for (const CChatPanelText& t : l.texts)
    if (t.text == L"system 1") {
      EXPECT_EQ(t.colour, static_cast<int>(PackScreenColor(244, 231, 91)));
    }

  Chat().ClearMessages();
  Lines(5);
  const CChatPanelLayout four = LayoutChatPanel(Chat(), false, 0);
  EXPECT_EQ(At(four, 52 + W(L"Tavi: "), 39), L"line 2");
  EXPECT_EQ(At(four, 52, 19), L"system 1");  // the fourth place, at y 19
  EXPECT_EQ(four.texts.size(), 6u);          // line 0 does not fit

  Chat().ClearMessages();
  EXPECT_TRUE(LayoutChatPanel(Chat(), false, 0).texts.empty());
}

TEST_F(ChatPanelTest, ScrollArrows) {
  struct Case {
    int lines, scroll;
    bool up, down;
  } cases[] = {{3, 0, false, false}, {6, 0, true, false}, {6, 1, true, true}, {6, 2, false, true}};
  for (const Case& c : cases) {
    Chat().ClearMessages();
    Lines(c.lines);
    Chat().SetScroll(c.scroll);
    const CChatPanelLayout l = LayoutChatPanel(Chat(), false, 0);
    EXPECT_EQ(l.moreAbove, c.up) << c.lines << " " << c.scroll;
    EXPECT_EQ(l.moreBelow, c.down) << c.lines << " " << c.scroll;
  }
  // Scrolled by one, the lowest place shows the second newest line.
  EXPECT_EQ(At(LayoutChatPanel(Chat(), false, 0), 52, 79), L"system 3");
}

TEST_F(ChatPanelTest, TheTypedLineAndItsCaret) {
  Lines(4);
  const int x = 52 + W(L"Mira: ");
  CChatPanelLayout empty = LayoutChatPanel(Chat(), true, 0);
  EXPECT_EQ(At(empty, 52, 79), L"Mira: ");
  EXPECT_EQ(At(empty, x - 2, 79), L"|");
  EXPECT_EQ(At(empty, x + 12, 79), L"Type here");
  EXPECT_EQ(At(empty, 52, 59), L"system 3");  // three lines above it
  EXPECT_EQ(At(empty, 52, 19), L"system 1");
  EXPECT_EQ(empty.texts.size(), 7u);  // name, bar, placeholder; system 3; line 2 with its sender; system 1
  EXPECT_EQ(At(LayoutChatPanel(Chat(), true, 32), x - 2, 79), L"");  // blinking: off for 32 updates
  EXPECT_EQ(At(LayoutChatPanel(Chat(), true, 64), x - 2, 79), L"|");

  CQMR_ChatInputMessage& line = Chat().GetInput();
  line.SetActive(true);
  line.InsertText(L"abc");
  struct Case {
    int caret;
    int barX;
  } cases[] = {{0, x - 8}, {1, x + 4}, {2, x + W(L"a") + 4}, {3, x + W(L"ab") + 4}};
  for (const Case& c : cases) {
    line.SetCaret(c.caret);
    const CChatPanelLayout l = LayoutChatPanel(Chat(), true, 0);
    EXPECT_EQ(At(l, x, 79), L"abc");
    EXPECT_EQ(At(l, c.barX, 79), L"|") << c.caret;
    for (const CChatPanelText& t : l.texts)
      EXPECT_NE(t.text, L"Type here");  // no placeholder over a typed text
  }
  // A long line: the caret at its end stands inside its last character, however many
  // characters come before it.
  line.ClearText();
  line.InsertText(L"see you in the arena");
  const CChatPanelLayout end = LayoutChatPanel(Chat(), true, 0);
  EXPECT_EQ(At(end, x + W(L"see you in the aren") + 4, 79), L"|");
  EXPECT_LT(x + W(L"see you in the aren") + 4, x + W(L"see you in the arena"));
  line.ClearText();
  line.InsertText(L"abc");
  for (const CChatPanelText& t : LayoutChatPanel(Chat(), true, 0).texts) {
    if (t.text == L"abc" || t.text == L"Mira: ") {
      EXPECT_EQ(t.colour, static_cast<int>(PackScreenColor(208, 208, 208)));
    }
    if (t.text == L"|") {
      EXPECT_EQ(t.colour, static_cast<int>(PackScreenColor(255, 255, 255)));
    }
  }
}

TEST_F(ChatPanelTest, ThePanelAsDrawn) {
  // The panel with both arrows and the typed line, and the same panel with two lines and no
  // arrows to tell the arrows from the frame.
  auto draw = [&](int lines, int scroll) {
    const int canvas = MakeScreenImage(640, 480, 0);
    EXPECT_GE(canvas, 0);
    SelectDrawTarget(canvas);
    SetClearColor(40, 120, 200);
    ClearDrawTarget();
    Chat().ClearMessages();
    Lines(lines);
    Chat().SetScroll(scroll);
    DrawChatPanel(Chat(), true, 0);
    return canvas;
  };
  Chat().GetInput().SetActive(true);
  Chat().GetInput().ClearText();
  Chat().GetInput().InsertText(L"see you in the room \u266A");
  const int full = draw(6, 1);
  const int plain = draw(2, 0);
  ASSERT_TRUE(SaveImagePng(full, (out / "chat_panel.png").string().c_str()));
  struct Picture {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }
  } a, b;
  ASSERT_TRUE(ReadImagePixels(full, a.pixels, &a.w, &a.h));
  ASSERT_TRUE(ReadImagePixels(plain, b.pixels, &b.w, &b.h));
  EXPECT_EQ(a.at(10, 200), 0x2878C8u);  // outside the panel
  EXPECT_NE(a.at(300, 50), 0x2878C8u);  // the panel's translucent box
  auto bright = [&](const Picture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint32_t c = p.at(x, y);
        n += ((c >> 16) & 255) > 180 && ((c >> 8) & 255) > 180 && (c & 255) > 180;
      }
    return n;
  };
  EXPECT_GT(bright(a, 52, 79, 300, 96), 20);  // the typed line
  EXPECT_GT(bright(a, 52, 19, 300, 36), 20);  // the highest line
  EXPECT_EQ(bright(b, 52, 19, 300, 36), 0);   // two lines and the typed one leave it empty
  auto changed = [&](int cx, int cy) {
    int n = 0;
    for (int y = cy - 8; y <= cy + 8; ++y)
      for (int x = cx - 8; x <= cx + 8; ++x) n += a.at(x, y) != b.at(x, y);
    return n;
  };
  EXPECT_GT(changed(590, 21), 10);  // the up arrow
  EXPECT_GT(changed(590, 97), 10);  // the down arrow
  FreeGraphic(full);
  FreeGraphic(plain);
}

}  // namespace
