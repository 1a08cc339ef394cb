#include "story/notice_popup.h"

#include <cwchar>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "shell/fades_screenshots.h"

CNoticePopup g_Notice;

void ShowNotice(const wchar_t* text, int32_t width, int32_t centreX, int32_t centreY) {
  if (g_Notice.visible) HideNotice();
  g_Notice.frameCounter = 0;
  g_Notice.visible = 1;
  std::wcsncpy(g_Notice.text, text ? text : L"", 255);
  g_Notice.text[255] = 0;
  g_Notice.width = width;
  g_Notice.centreX = centreX;
  g_Notice.centreY = centreY;
  g_Notice.font = MakeFont(L"PixelMplus12 Regular", 16, 2, 1);
}

void HideNotice() {
  if (!g_Notice.visible) return;
  if (g_Notice.font != -1) ReleaseHandle(g_Notice.font);
  g_Notice.font = -1;
  g_Notice.visible = 0;
}

void UpdateNotice() {
  if (!g_Notice.visible) return;
  if (++g_Notice.frameCounter > NOTICE_LIFE_UPDATES) HideNotice();
}

namespace {

int TextWidth(const std::wstring& text, int font) {
  return MeasureStringWidth(text.c_str(), static_cast<int>(text.size()), font);
}

// The pieces of a notice text and how far each is pulled left. The face that draws 【 and 】 sets
// them as full-width signs with their ink on the inner half, so a Latin letter right after 】
// stands half a sign away from it, which reads as a space ("【ZUBBI】 's card"): the text after
// such a bracket is drawn that blank half to the left.
struct CNoticePiece {
  std::wstring text;
  int pull;
};

std::vector<CNoticePiece> NoticePieces(const std::wstring& text, int font) {
  std::vector<CNoticePiece> pieces(1);
  const int blankHalf = TextWidth(L"】", font) / 2;
  for (size_t i = 0; i < text.size(); ++i) {
    pieces.back().text += text[i];
    const bool latinNext = i + 1 < text.size() && text[i + 1] < 0x2E80;  // below the CJK blocks
    if (text[i] == L'】' && latinNext) pieces.push_back({L"", blankHalf});
  }
  return pieces;
}

}  // namespace

void DrawNotice() {
  if (!g_Notice.visible) return;
  const int left = g_Notice.centreX - g_Notice.width / 2;
  DrawFrameWindow(left, g_Notice.centreY - 24, g_Notice.width, 48, 255);
  const std::vector<CNoticePiece> pieces = NoticePieces(g_Notice.text, g_Notice.font);
  int textWidth = 0;
  for (const CNoticePiece& piece : pieces) textWidth += TextWidth(piece.text, g_Notice.font) - piece.pull;
  int x = left + g_Notice.width / 2 - textWidth / 2;
  for (const CNoticePiece& piece : pieces) {
    x -= piece.pull;
    DrawTextWithFont(x, g_Notice.centreY - 10, piece.text.c_str(), PackScreenColor(255, 255, 255),
                     g_Notice.font, PackScreenColor(0, 0, 0));
    x += TextWidth(piece.text, g_Notice.font);
  }
}
