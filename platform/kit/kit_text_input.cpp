// The modal text input: a line typed in a box of its own, with its own message loop, until
// Enter (or Esc when the caller allows cancelling).
#include <string>
#include <vector>

#include "kit_internal.h"
#include "platform/os/os.h"

namespace {

struct CharCaptureScope {
  explicit CharCaptureScope(std::vector<uint16_t>* capture) { KitSetCharCapture(capture); }
  ~CharCaptureScope() { KitSetCharCapture(nullptr); }
};

void DrawInputBox(int x, int y, const std::wstring& text, bool caretShown) {
  SetClearColor(0, 0, 0);
  ClearDrawTarget();
  DrawRectangle(x - 8, y - 8, x + 312, y + 24, PackScreenColor(40, 40, 60), 1);
  DrawRectangle(x - 8, y - 8, x + 312, y + 24, PackScreenColor(255, 255, 255), 0);
  const std::string shown = WideToUtf8(text) + (caretShown ? "_" : "");
  DrawTextFormatted(x, y, PackScreenColor(255, 255, 255), "%s", shown.c_str());
  PresentFrame();
}

}  // namespace

int InputTextModal(int x, int y, int maxChars, int allowCancel, wchar_t* buffer) {
  if (!buffer || maxChars <= 0) return -1;
  std::wstring text;
  std::vector<uint16_t> typed;
  CharCaptureScope scope(&typed);
  for (int frame = 0;; ++frame) {
    if (PumpMessages() != 0) return -1;  // the window closed: nothing was entered
    for (uint16_t unit : typed) {
      if (unit == 13) {
        text.copy(buffer, text.size());
        buffer[text.size()] = 0;
        return 0;
      }
      if (unit == 27 && allowCancel) return -1;
      if (unit == 8) {
        if (!text.empty()) text.pop_back();
      } else if (unit >= 0x20 && unit != 0x7F && (unit < 0xD800 || unit > 0xDFFF) &&
                 static_cast<int>(text.size()) < maxChars) {
        text += static_cast<wchar_t>(unit);
      }
    }
    typed.clear();
    DrawInputBox(x, y, text, (frame / 30) % 2 == 0);
    // The box's loop runs at the game's frame rate: the caret blinks about once a second and
    // the wait for typing leaves the processor free.
    SleepPrecise(16);
  }
}
