// The typed-character buffer that text fields read, and the UTF-8 converter.
#pragma once

#include <cstdint>
#include <string>

class CKeyBuffer {
 public:
  CKeyBuffer();
  // One character message: a code point, or one UTF-16 unit (surrogate halves are joined).
  void OnChar(unsigned character, intptr_t lParam = 0);
  void Enable() { enabled = 1; }
  void Disable();
  void Clear();
  std::wstring TakeText();
  void AppendChar(wchar_t ch);

  std::wstring text;  // characters accepted since the last take or clear
  uint8_t enabled;
  int32_t intervalMs;            // nominal spacing of accepted characters
  uint64_t lastAcceptTick;       // tick of the last accepted character
  wchar_t pendingHighSurrogate;  // first half of a pair waiting for its second
};

extern CKeyBuffer* g_KeyBuffer;

// Called by the window's character-message hook for every typed character.
void OnTypedCharacter(uintptr_t character);

class CTextConverter {
 public:
  std::wstring Utf8ToWide(const std::string& utf8);
  std::wstring& Utf8ToWide(std::wstring& out, const std::string& utf8);
  std::string WideToUtf8(const std::wstring& wide);
};

extern CTextConverter* g_TextConverter;
