// The chat's look, which every chat carries: CQMRUIWindow (a rectangle with paddings) and
// CQMR_Chat_Presentation (its colours and font). The chat makes its lines in these colours; the
// chat window draws the panel from them.
#pragma once

struct CUIRect {
  int left, top, right, bottom;
};

struct CUIPoint {
  int x, y;
};

class CQMRUIWindow {
 public:
  CQMRUIWindow() = default;
  virtual ~CQMRUIWindow() = default;
  virtual bool IsVisible() { return visible; }
  virtual void Show() { visible = true; }
  // Moves the window keeping its size.
  virtual void SetPosition(CUIPoint p);
  virtual int GetWidth() { return rect.right - rect.left; }
  virtual int GetHeight() { return rect.bottom - rect.top; }
  virtual CUIPoint GetSize() { return {GetWidth(), GetHeight()}; }
  virtual CUIRect& GetRect() { return rect; }
  virtual void SetRect(CUIRect r) { rect = r; }
  virtual CUIRect& GetPadding() { return padding; }  // left, top, right, bottom
  virtual void SetPaddingAll(int v) { padding = {v, v, v, v}; }

 protected:
  bool visible = false;
  CUIRect rect{0, 0, 0, 0};
  CUIRect padding{0, 0, 0, 0};
};

constexpr int CHAT_DEFAULT_COLOR = static_cast<int>(0xFF000000u);  // black

class CQMR_Chat_Presentation : public CQMRUIWindow {
 public:
  int GetTextColor() { return textColor; }
  void SetTextColor(int colour) { textColor = colour; }
  int GetSystemColor() { return systemColor; }
  void SetSystemColor(int colour) { systemColor = colour; }
  int GetNameColor() { return nameColor; }
  void SetNameColor(int colour) { nameColor = colour; }
  int GetFont() { return font; }
  void SetFont(int f) { font = f; }

 protected:
  int textColor = CHAT_DEFAULT_COLOR;    // player text and the caret
  int systemColor = CHAT_DEFAULT_COLOR;  // system lines
  int nameColor = 0;                     // player names
  int font = -1;
};
