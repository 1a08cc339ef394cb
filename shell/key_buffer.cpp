#include "shell/key_buffer.h"

#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/settings.h"

CKeyBuffer* g_KeyBuffer;
CTextConverter* g_TextConverter;

CKeyBuffer::CKeyBuffer()
    : enabled(0),
      intervalMs(20),
      lastAcceptTick(OsGetTickCount()),
      pendingHighSurrogate(0),
      fieldActions(TYPED_LINE_ACTIONS),
      actionKey(0) {}

// Every character that arrives while the buffer is on is kept, in order: an input method
// commits several characters in one dispatch, and a character outside the basic plane may
// arrive as two UTF-16 halves. Dropping by arrival spacing lost such text.
// A character is dropped as it arrives when its key is the field's action (Z deciding in the
// entry's grid, say): taken later it would be typed by whatever the field does next.
void CKeyBuffer::OnChar(unsigned character, intptr_t lParam) {
  const int key = CharMessageKeyCode(lParam);
  if (key != 0) {
    const bool repeat = CharMessageIsRepeat(lParam);
    if (!enabled || IsKeyBoundToActions(g_GameConfig.keyBindings[0], key, fieldActions)) {
      actionKey = key;
      return;
    }
    if (repeat && key == actionKey) return;
    actionKey = 0;
  }
  if (!enabled) return;
  if (character >= 0xD800 && character <= 0xDBFF) {
    pendingHighSurrogate = static_cast<wchar_t>(character);
    return;
  }
  if (character >= 0xDC00 && character <= 0xDFFF) {
    if (!pendingHighSurrogate) return;  // a lone second half carries no character
    const unsigned high = static_cast<unsigned>(pendingHighSurrogate);
    pendingHighSurrogate = 0;
    character = 0x10000 + ((high - 0xD800) << 10) + (character - 0xDC00);
  } else {
    pendingHighSurrogate = 0;
  }
  if (character > 0x10FFFF) return;
  AppendChar(static_cast<wchar_t>(character));
  lastAcceptTick = OsGetTickCount();
}

void CKeyBuffer::Enable(uint16_t actions) {
  enabled = 1;
  fieldActions = actions;
}

void CKeyBuffer::Disable() {
  enabled = 0;
  text.clear();
  pendingHighSurrogate = 0;
}

void CKeyBuffer::Clear() {
  text.clear();
  pendingHighSurrogate = 0;
}

std::wstring CKeyBuffer::TakeText() {
  std::wstring taken;
  taken.swap(text);
  return taken;
}

void CKeyBuffer::AppendChar(wchar_t ch) {
  text.push_back(ch);
}

void OnTypedCharacter(uintptr_t character, intptr_t lParam) {
  if (g_KeyBuffer) g_KeyBuffer->OnChar(static_cast<unsigned>(character), lParam);
}

std::wstring CTextConverter::Utf8ToWide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  return ::Utf8ToWide(utf8);
}

std::wstring& CTextConverter::Utf8ToWide(std::wstring& out, const std::string& utf8) {
  out = Utf8ToWide(utf8);
  return out;
}

std::string CTextConverter::WideToUtf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  return ::WideToUtf8(wide);
}
