#include "shell/key_buffer.h"

#include "platform/os/os.h"

CKeyBuffer* g_KeyBuffer;
CTextConverter* g_TextConverter;

CKeyBuffer::CKeyBuffer()
    : enabled(0), intervalMs(20), lastAcceptTick(OsGetTickCount()), pendingHighSurrogate(0) {}

// Every character that arrives while the buffer is on is kept, in order: an input method
// commits several characters in one dispatch, and a character outside the basic plane may
// arrive as two UTF-16 halves. Dropping by arrival spacing lost such text.
void CKeyBuffer::OnChar(unsigned character, intptr_t /*lParam*/) {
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

void CKeyBuffer::Disable() {
  enabled = 0;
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

void OnTypedCharacter(uintptr_t character) {
  if (g_KeyBuffer) g_KeyBuffer->OnChar(static_cast<unsigned>(character), 0);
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
