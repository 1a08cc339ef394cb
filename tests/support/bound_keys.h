// Key binding tables of the first player for the tests that press every bound key on the
// screens that take typed text: the default keys, and every action on a letter (Settings ->
// Controls can put any action on one), none of them on "a", the alphabet grid's first glyph.
#pragma once

#include "shell/input_actions.h"

namespace test_support {

struct CBoundKey {
  const char* name;   // its input-script name
  int code;           // the game's key code
  const char* typed;  // the character the key types, null for none (the kit types Escape's,
                      // Enter's and Backspace's control characters itself)
};

struct CBindingTable {
  const char* what;
  CBoundKey keys[ACTION_COUNT];  // by action
};

inline constexpr CBindingTable kBindingTables[] = {
    {"the default keys",
     {{"Up", 200, nullptr},
      {"Down", 208, nullptr},
      {"Left", 203, nullptr},
      {"Right", 205, nullptr},
      {"Z", 44, "z"},
      {"X", 45, "x"},
      {"Escape", 1, nullptr},
      {"Left Ctrl", 29, nullptr},
      {"Return", 28, nullptr},
      {"Backspace", 14, nullptr},
      {"Delete", 211, nullptr},
      {"PageUp", 201, nullptr},
      {"PageDown", 209, nullptr},
      {"Home", 199, nullptr},
      {"End", 207, nullptr}}},
    {"every action on a letter",
     {{"I", 23, "i"},
      {"K", 37, "k"},
      {"J", 36, "j"},
      {"L", 38, "l"},
      {"E", 18, "e"},
      {"Q", 16, "q"},
      {"P", 25, "p"},
      {"F", 33, "f"},
      {"N", 49, "n"},
      {"B", 48, "b"},
      {"D", 32, "d"},
      {"U", 22, "u"},
      {"M", 50, "m"},
      {"H", 35, "h"},
      {"T", 20, "t"}}},
};

// The state of each action in a screen's CActionStates, by action.
inline constexpr int32_t CActionStates::*kActionFields[ACTION_COUNT] = {
    &CActionStates::up,         &CActionStates::down,        &CActionStates::left,
    &CActionStates::right,      &CActionStates::decide,      &CActionStates::cancel,
    &CActionStates::pause,      &CActionStates::fastForward, &CActionStates::enter,
    &CActionStates::backspace,  &CActionStates::deleteChar,  &CActionStates::scrollUp,
    &CActionStates::scrollDown, &CActionStates::scrollTop,   &CActionStates::scrollEnd};

// Puts the table's keys on the first player's bindings.
inline void BindKeys(int32_t bindings[ACTION_COUNT], const CBindingTable& table) {
  for (int a = 0; a < ACTION_COUNT; ++a) bindings[a] = table.keys[a].code;
}

}  // namespace test_support
