#include "online/chat_window.h"

#include "online/chat.h"
#include "online/multiplayer_state.h"
#include "platform/kit/kit.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"

namespace {

constexpr int PANEL_ALPHA = 192;
constexpr int LINE_PLACES = 4;
constexpr int LINE_STEP = 20;
constexpr int TEXT_INSET = 10;   // past the left padding
constexpr int LOWEST_LINE = 26;  // above the bottom padding
constexpr int ARROW_INSET = 18;
constexpr int CARET_BLINK = 32;
constexpr int SENDER_WIDTH = 160;
constexpr double ARROW_UP = 4.7123889804;
constexpr double ARROW_DOWN = 1.5707963268;
const wchar_t* const NAME_SEPARATOR = L": ";
const wchar_t* const CARET = L"|";

int Width(const std::wstring& text, int font) {
  return MeasureStringWidth(text.c_str(), static_cast<int>(text.size()), font);
}

void Add(CChatPanelLayout& layout, int x, int y, const std::wstring& text, int colour) {
  if (!text.empty()) layout.texts.push_back(CChatPanelText{x, y, text, colour});
}

// The name and ": " at (x, y) when there is a name; x moves past them.
void AddSender(CChatPanelLayout& layout, int& x, int y, const std::wstring& sender, int colour, int font) {
  if (sender.empty()) return;
  // Another machine's long name leaves room for the line's text.
  const std::wstring label = FitTextToWidth(sender, font, SENDER_WIDTH) + NAME_SEPARATOR;
  Add(layout, x, y, label, colour);
  x += Width(label, font);
}

void AddTypedLine(CChatPanelLayout& layout, CQMR_Chat& chat, int x, int y, int blinkTimer) {
  CQMR_Chat_Presentation& p = chat.GetPresentation();
  CQMR_ChatInputMessage& input = chat.GetInput();
  const int font = p.GetFont();
  const bool caretShown = (blinkTimer / CARET_BLINK) % 2 == 0;
  AddSender(layout, x, y, chat.GetName(), input.GetNameColor(), font);
  const std::wstring& text = input.GetText();
  if (text.empty()) {
    if (caretShown) Add(layout, x - 2, y, CARET, p.GetTextColor());
    x += 12;
    Add(layout, x, y, chat.GetPrototype().GetText(), chat.GetPrototype().GetTextColor());
    return;
  }
  Add(layout, x, y, text, input.GetTextColor());
  // The caret stands a little into the character before it, or left of the text at 0. Where
  // that character starts is the width of the text before it measured as one run: an outlined
  // font adds its outline to every measure, so a sum of single characters would drift right.
  const int caret = input.GetCaret();
  if (!caretShown) return;
  if (caret == 0) {
    Add(layout, x - 8, y, CARET, p.GetTextColor());
    return;
  }
  const int before = caret > 1 ? Width(text.substr(0, static_cast<size_t>(caret - 1)), font) : 0;
  Add(layout, x + before + 4, y, CARET, p.GetTextColor());
}

}  // namespace

CChatPanelLayout LayoutChatPanel(CQMR_Chat& chat, bool typing, int blinkTimer) {
  CChatPanelLayout layout;
  CQMR_Chat_Presentation& p = chat.GetPresentation();
  const CUIRect r = p.GetRect();
  const CUIRect pad = p.GetPadding();
  const int n = chat.GetMessageCount();
  const int s = chat.GetScroll();
  layout.moreAbove = n - s > LINE_PLACES;
  layout.moreBelow = s > 0;
  const int x0 = r.left + pad.left + TEXT_INSET;
  int y = r.bottom - pad.bottom - LOWEST_LINE;
  int places = LINE_PLACES;
  if (typing) {
    AddTypedLine(layout, chat, x0, y, blinkTimer);
    y -= LINE_STEP;
    --places;
  }
  std::vector<CQMR_ChatMessage>& lines = chat.GetMessages();
  for (int i = n - 1 - s; i >= 0 && places > 0; --i, --places, y -= LINE_STEP) {
    CQMR_ChatMessage& line = lines[static_cast<size_t>(i)];
    int x = x0;
    AddSender(layout, x, y, line.GetSender(), line.GetNameColor(), p.GetFont());
    Add(layout, x, y, line.GetText(), line.GetTextColor());
  }
  return layout;
}

void DrawChatPanel(CQMR_Chat& chat, bool typing, int blinkTimer) {
  CQMR_Chat_Presentation& p = chat.GetPresentation();
  const CUIRect r = p.GetRect();
  const CChatPanelLayout layout = LayoutChatPanel(chat, typing, blinkTimer);
  DrawFrameWindow(r.left, r.top, p.GetWidth(), p.GetHeight(), PANEL_ALPHA);
  if (layout.moreAbove)
    DrawImageRotated(r.right - ARROW_INSET, r.top + ARROW_INSET, 1.0, ARROW_UP, g_CursorImages[2], 1, 0);
  if (layout.moreBelow)
    DrawImageRotated(r.right - ARROW_INSET, r.bottom - ARROW_INSET, 1.0, ARROW_DOWN, g_CursorImages[2], 1, 0);
  const unsigned edge = PackScreenColor(0, 0, 0);
  // A line with another machine's long name in it ends at the panel's padding.
  const CUIRect pad = p.GetPadding();
  SetClipRect(r.left + pad.left, r.top, r.right - pad.right, r.bottom);
  for (const CChatPanelText& t : layout.texts)
    DrawTextWithFont(t.x, t.y, t.text.c_str(), static_cast<unsigned>(t.colour), p.GetFont(), edge);
  ResetClipRect();
}
