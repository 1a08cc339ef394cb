#include "story/notice_popup.h"

#include <cwchar>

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

void DrawNotice() {
  if (!g_Notice.visible) return;
  const int left = g_Notice.centreX - g_Notice.width / 2;
  DrawFrameWindow(left, g_Notice.centreY - 24, g_Notice.width, 48, 255);
  const int textWidth = MeasureStringWidth(g_Notice.text, static_cast<int>(std::wcslen(g_Notice.text)), g_Notice.font);
  DrawTextWithFont(left + g_Notice.width / 2 - textWidth / 2, g_Notice.centreY - 10, g_Notice.text,
                   PackScreenColor(255, 255, 255), g_Notice.font, PackScreenColor(0, 0, 0));
}
