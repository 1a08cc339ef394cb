// The typed-character buffer that text fields read, and the UTF-8 converter.
#pragma once

#include <cstdint>
#include <string>

#include "shell/input_actions.h"

// What a typed line takes as actions while it is typed: its caret and scroll keys.
constexpr uint16_t TYPED_LINE_ACTIONS = ActionBits(
    {ACT_LEFT, ACT_RIGHT, ACT_DELETE, ACT_SCROLL_UP, ACT_SCROLL_DOWN, ACT_SCROLL_TOP, ACT_SCROLL_END});

class CKeyBuffer {
 public:
  CKeyBuffer();
  // One character message: a code point, or one UTF-16 unit (surrogate halves are joined).
  // lParam names the key that typed it (CharMessageParam). A key bound to one of the field's
  // actions performs that action and types nothing; nor do the auto-repeats of a key whose
  // press was an action, or came while no field listened, after the field changed.
  void OnChar(unsigned character, intptr_t lParam = 0);
  // On for a field that takes these actions (bits of g_ActionMaskBits) from the first player's
  // key bindings; a field that changes what it takes says so with SetFieldActions.
  void Enable(uint16_t actions = TYPED_LINE_ACTIONS);
  void SetFieldActions(uint16_t actions) { fieldActions = actions; }
  // Off: what was typed and not taken is dropped, so it never reaches the next field.
  void Disable();
  void Clear();
  std::wstring TakeText();
  void AppendChar(wchar_t ch);

  std::wstring text;  // characters accepted since the last take or clear
  uint8_t enabled;
  int32_t intervalMs;            // nominal spacing of accepted characters
  uint64_t lastAcceptTick;       // tick of the last accepted character
  wchar_t pendingHighSurrogate;  // first half of a pair waiting for its second
  uint16_t fieldActions;         // the actions whose keys type nothing
  int32_t actionKey;             // the key whose press typed nothing; its repeats type nothing too
};

extern CKeyBuffer* g_KeyBuffer;

// Called by the window's character-message hook for every typed character, with the message's
// lParam.
void OnTypedCharacter(uintptr_t character, intptr_t lParam = 0);

class CTextConverter {
 public:
  std::wstring Utf8ToWide(const std::string& utf8);
  std::wstring& Utf8ToWide(std::wstring& out, const std::string& utf8);
  std::string WideToUtf8(const std::wstring& wide);
};

extern CTextConverter* g_TextConverter;
