// Keyboard and pad input as fifteen actions: bindings, masks, per-screen states with
// auto-repeat, the binding editor's operations and the names shown for bindings.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/kit/kit.h"

enum Action {
  ACT_UP = 0,
  ACT_DOWN = 1,
  ACT_LEFT = 2,
  ACT_RIGHT = 3,
  ACT_DECIDE = 4,
  ACT_CANCEL = 5,
  ACT_PAUSE = 6,
  ACT_FAST_FORWARD = 7,
  ACT_ENTER = 8,
  ACT_BACKSPACE = 9,
  ACT_DELETE = 10,
  ACT_SCROLL_UP = 11,
  ACT_SCROLL_DOWN = 12,
  ACT_SCROLL_TOP = 13,
  ACT_SCROLL_END = 14,
  ACTION_COUNT = 15,
};

// Bit of each action in the mask (fast-forward is 0x4000, out of index order).
inline constexpr uint16_t g_ActionMaskBits[ACTION_COUNT] = {
    0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x4000,
    0x0080, 0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000,
};

// The mask of these actions.
constexpr uint16_t ActionBits(std::initializer_list<Action> actions) {
  uint16_t bits = 0;
  for (Action a : actions) bits = static_cast<uint16_t>(bits | g_ActionMaskBits[a]);
  return bits;
}

enum ActionState {
  AS_UP = 0,
  AS_RELEASED = 1,  // released in this update
  AS_HELD = 2,
  AS_PRESSED = 3,  // newly pressed in this update, or an auto-repeat pulse
};

// Pad binding codes.
enum PadBinding {
  PAD_BIND_NONE = -1,
  PAD_BIND_BUTTON_FIRST = 0,  // 0..15: button n (bit 16 << n)
  PAD_BIND_BUTTON_LAST = 15,
  PAD_BIND_DPAD_UP = 20,
  PAD_BIND_DPAD_DOWN = 21,
  PAD_BIND_DPAD_LEFT = 22,
  PAD_BIND_DPAD_RIGHT = 23,
  PAD_BIND_STICK_UP = 10000,
  PAD_BIND_STICK_DOWN = 10001,
  PAD_BIND_STICK_LEFT = 10002,
  PAD_BIND_STICK_RIGHT = 10003,
  PAD_BIND_STICK2_UP = 10004,
  PAD_BIND_STICK2_DOWN = 10005,
  PAD_BIND_STICK2_LEFT = 10006,
  PAD_BIND_STICK2_RIGHT = 10007,
};

struct CActionStates {
  int32_t right;
  int32_t left;
  int32_t up;
  int32_t down;
  int32_t decide;
  int32_t cancel;
  int32_t repeatRight;  // held-update counters of the repeating actions
  int32_t repeatLeft;
  int32_t repeatUp;
  int32_t repeatDown;
  int32_t repeatScrollUp;
  int32_t repeatScrollDown;
  int32_t fastForward;
  int32_t pause;
  int32_t enter;
  int32_t backspace;
  int32_t deleteChar;
  int32_t scrollUp;
  int32_t scrollDown;
  int32_t scrollTop;
  int32_t scrollEnd;
};

// A decoded pad: direction bits 1 down, 2 left, 4 right, 8 up, button bits from 16; sticks
// reduced to -1, 0 or +1 (y negative is up).
struct CPadInput {
  int32_t buttons;
  float x1, y1;
  float x2, y2;
};

constexpr int XINPUT_LEFT_DEAD_ZONE = 7849;
constexpr int XINPUT_RIGHT_DEAD_ZONE = 8689;
constexpr int XINPUT_TRIGGER_THRESHOLD = 30;
constexpr int PAD_RETEST_MS = 3000;
constexpr int KEY_PRINT_SCREEN = 183;

extern uint8_t g_PadIsXInput[2];
extern XInputStateRecord g_XInputState;
extern int32_t g_PadLastTestTick;
extern int32_t g_PadButtonBits[16];
extern int32_t g_PadDirectionBits[4];

void InitPadTables();
// The action mask of player 0 or 1 from the bindings of the settings; any other player is
// refused with an empty mask.
void ReadPlayerInput(int player, uint16_t* mask);
// The mask from bindings, a decoded pad and the 256 key-state bytes (codes outside 0..255
// never match).
uint16_t BuildActionMask(const int32_t padBindings[ACTION_COUNT], const int32_t keyBindings[ACTION_COUNT],
                         const CPadInput& pad, const char keyStates[256]);
void UpdateActionStates(const uint16_t* mask, CActionStates* states, bool autoRepeat);

// For the Controls screen: [0..15] buttons, [16..19] d-pad up/down/left/right as ActionStates,
// [20], [21] direction codes of the two sticks (6 left, 7 right, 4 up, 5 down, 0 centred).
void ReadRawPadButtons(int padId, int32_t states[22]);
void UpdateKeyStates(int32_t states[256]);

CPadInput ReadXInputPad(const XInputStateRecord& state);
CPadInput ReadDirectInputPad(int padId);
bool IsAxisBindingActive(int code, const CPadInput& pad);
bool IsPadBindingActive(int code, const CPadInput& pad, const int32_t buttonBits[16],
                        const int32_t directionBits[4]);

// Binding editor.
int32_t* GetBindingSlot(int32_t bindings[ACTION_COUNT], int action);  // null outside 0..14
bool BindPadButton(int32_t bindings[ACTION_COUNT], int code, int action);
bool BindKey(int32_t bindings[ACTION_COUNT], int keyCode, int action);
bool IsBindableKey(int keyCode);
void SetDefaultPadBindings(int32_t bindings[ACTION_COUNT], bool xinput);
void SetDefaultKeyBindings(int32_t bindings[ACTION_COUNT]);
// Key bindings read from a file: an action whose key cannot be used (no key the editor could
// give it, or a key an earlier action holds) gets its default key back, so Decide, Cancel and
// every other action always have a key of their own. True when anything was changed.
bool RepairKeyBindings(int32_t bindings[ACTION_COUNT]);
// Whether the key is bound to one of the actions of the mask.
bool IsKeyBoundToActions(const int32_t bindings[ACTION_COUNT], int keyCode, uint16_t actions);
extern const int32_t g_DefaultPadBindings[ACTION_COUNT];
extern const int32_t g_DefaultKeyBindings[ACTION_COUNT];

// The character a virtual key types on a US layout (0 when none).
unsigned MapVirtualKeyToChar(int vk);

std::wstring GetPadButtonName(int code, bool xinput);
std::wstring GetKeyName(int keyCode);
std::wstring GetKeyBindingName(int32_t bindings[ACTION_COUNT], int action);
void BuildPadBindingNames(const int32_t bindings[ACTION_COUNT], std::wstring names[ACTION_COUNT]);
void BuildKeyBindingNames(int32_t bindings[ACTION_COUNT], std::wstring names[], int count);
