/*
 * Turns the keyboard and up to two pads into game actions, and keeps the tables that bind keys and
 * pad codes to those actions. Each update, ReadPlayerInput brings either kind of pad into one
 * CPadInput layout and folds it with the keys into a mask of action bits; UpdateActionStates then
 * steps that mask into pressed, held and released states. InitPadTables has to run first, because
 * button and d-pad bindings are tested through the bit tables it fills. The binding editor's side
 * swaps codes between actions, repairs a key table and gives each binding a name to show.
 */
#include "shell/input_actions.h"

#include <cstring>

#include "platform/os/os.h"
#include "shell/settings.h"

// Entries follow the action order. Values 0 to 15 are zero-based button codes, so 0 is "A" or
// "Button 1" in GetPadButtonName.
const int32_t g_DefaultPadBindings[ACTION_COUNT] = {
    PAD_BIND_STICK_UP,
    PAD_BIND_STICK_DOWN,
    PAD_BIND_STICK_LEFT,
    PAD_BIND_STICK_RIGHT,
    0,
    1,
    7,
    2,
    PAD_BIND_NONE,
    PAD_BIND_NONE,
    PAD_BIND_NONE,
    10,
    11,
    4,
    5,
};

// Key codes in action order, as GetKeyName names them: the four arrows, two character keys, Esc,
// Left Ctrl, Enter, Backspace, Delete, Page Up, Page Down, Home, End. They must all differ, since
// RepairKeyBindings falls back on this table to get rid of shared keys.
const int32_t g_DefaultKeyBindings[ACTION_COUNT] = {
    200, 208, 203, 205, 44, 45, 1, 29, 28, 14, 211, 201, 209, 199, 207,
};

// Per player: 1 while the pad is read through XInput, 0 while it is read through DirectInput.
uint8_t g_PadIsXInput[2];
// One record for both players; ReadPlayerInput refills it for its own pad just before decoding it.
XInputStateRecord g_XInputState;
int32_t g_PadLastTestTick;
// Bit of each button code in CPadInput::buttons. All zero until InitPadTables runs, and until then
// no button binding can be active.
int32_t g_PadButtonBits[16];
int32_t g_PadDirectionBits[4];

namespace {

// The d-pad takes the four lowest bits and the buttons start at 16. The first four entries of
// kByteBits in ReadXInputPad must agree with these values.
constexpr int32_t kDirectionBitUp = 8;
constexpr int32_t kDirectionBitDown = 1;
constexpr int32_t kDirectionBitLeft = 2;
constexpr int32_t kDirectionBitRight = 4;

// Guards every lookup in a 256-entry key array, since a binding table may hold any number.
bool IsKeyCodeInRange(int keyCode) {
  return keyCode >= 0 && keyCode < 256;
}

// One step of a plain (non-repeating) action state.
int32_t StepState(int32_t state, bool down) {
  // AS_PRESSED and AS_RELEASED each last one update: a key down for three updates gives pressed,
  // held, held, then released, then up.
  if (down) return (state == AS_UP || state == AS_RELEASED) ? AS_PRESSED : AS_HELD;
  return (state == AS_HELD || state == AS_PRESSED) ? AS_RELEASED : AS_UP;
}

// Like StepState, but a held direction fires AS_PRESSED again at intervals. The counter is the
// number of updates the input has been down so far.
void StepRepeating(bool down, int32_t& state, int32_t& counter, bool autoRepeat) {
  if (down) {
    // Counter 0 is a new press, 1 to 19 are held, and from 20 on each multiple of 4 presses again:
    // the 1st, 21st, 25th and 29th updates report AS_PRESSED. Without auto-repeat the counter
    // arrives as 0, so the previous state decides instead.
    const bool held = (counter > 0 && counter < 20) || (counter > 19 && counter % 4 != 0) ||
                      (!autoRepeat && (state == AS_HELD || state == AS_PRESSED));
    state = held ? AS_HELD : AS_PRESSED;
    counter += 1;
  } else {
    state = (state == AS_HELD || state == AS_PRESSED) ? AS_RELEASED : AS_UP;
    counter = 0;
  }
}

float Sign(int v) {
  return v < 0 ? -1.0f : (v > 0 ? 1.0f : 0.0f);
}

// Reduces an axis to -1, 0 or 1. Both edges of the dead zone still count as centred: with a zone
// of 100, 100 gives 0 and 101 gives 1.
float AxisWithDeadZone(int value, int deadZone) {
  if (value < -deadZone) return -1.0f;
  if (value < deadZone + 1) return 0.0f;
  return 1.0f;
}

// Horizontal wins on a diagonal, so up and left together give 6, the code for left. 0 means
// centred.
int StickDirectionCode(float x, float y) {
  if (x < 0) return 6;
  if (x > 0) return 7;
  if (y < 0) return 4;
  if (y > 0) return 5;
  return 0;
}

CPadInput DecodePadForControls(int padId) {
  return g_PadIsXInput[0] ? ReadXInputPad(g_XInputState) : ReadDirectInputPad(padId);
}

}  // namespace

void InitPadTables() {
  // Button n gets bit 16 << n, above the four direction bits: button 0 is 16 and button 15 is
  // 0x80000.
  for (int n = 0; n < 16; ++n) g_PadButtonBits[n] = 16 << n;
  g_PadDirectionBits[0] = kDirectionBitUp;
  g_PadDirectionBits[1] = kDirectionBitDown;
  g_PadDirectionBits[2] = kDirectionBitLeft;
  g_PadDirectionBits[3] = kDirectionBitRight;
  // Keys must never fake pad bits: the keyboard is read through its own bindings.
  for (int d = 0; d < 4; ++d) BindKeysToPadBits(1, g_PadDirectionBits[d]);
  for (int n = 0; n < 16; ++n) BindKeysToPadBits(1, g_PadButtonBits[n]);
}

// An action's bit is set when either its key or its pad binding is down, so the two devices work
// side by side. A key code outside 0..255 counts as not bound.
uint16_t BuildActionMask(const int32_t padBindings[ACTION_COUNT], const int32_t keyBindings[ACTION_COUNT],
                         const CPadInput& pad, const char keyStates[256]) {
  uint16_t mask = 0;
  for (int a = 0; a < ACTION_COUNT; ++a) {
    const int key = keyBindings[a];
    const bool keyDown = IsKeyCodeInRange(key) && keyStates[key] == 1;
    if (keyDown || IsPadBindingActive(padBindings[a], pad, g_PadButtonBits, g_PadDirectionBits)) {
      mask |= g_ActionMaskBits[a];
    }
  }
  return mask;
}

void ReadPlayerInput(int player, uint16_t* mask) {
  if (!mask) return;
  *mask = 0;
  if (player < 0 || player >= GAME_CONFIG_PLAYERS) return;  // only two binding tables exist

  // Pads are numbered from 1, players from 0.
  const int pad = player + 1;
  if (!g_PadIsXInput[player]) {
    const int32_t now = GetTickMs();
    // Unsigned difference: the test keeps working when the tick wraps.
    if (static_cast<uint32_t>(now) - static_cast<uint32_t>(g_PadLastTestTick) > PAD_RETEST_MS) {
      // The second test also accepts a pad that IsXInputPad does not report but whose state can be
      // read; GetXInputState returns 0 on success. The interval keeps this probing from running on
      // every update.
      g_PadIsXInput[player] = (IsXInputPad(pad) == 1 || GetXInputState(pad, &g_XInputState) == 0) ? 1 : 0;
      g_PadLastTestTick = now;
    }
  }
  // Needed even right after the test above, which skips GetXInputState when IsXInputPad already
  // said yes. A failed read drops the player back to DirectInput within this same call.
  if (g_PadIsXInput[player] && GetXInputState(pad, &g_XInputState) != 0) g_PadIsXInput[player] = 0;

  const CPadInput input = g_PadIsXInput[player] ? ReadXInputPad(g_XInputState) : ReadDirectInputPad(pad);
  char keys[256];
  std::memset(keys, 0, sizeof keys);
  GetAllKeyStates(keys);
  // The mask is still 0 here, so while the window is inactive every action reads as up and held
  // ones get released.
  if (!IsAppActive()) return;
  *mask = BuildActionMask(g_GameConfig.padBindings[player], g_GameConfig.keyBindings[player], input, keys);
}

// Call once per update with the same state record, since the states and repeat counters depend on
// the previous call. With a null mask nothing is stepped.
void UpdateActionStates(const uint16_t* mask, CActionStates* s, bool autoRepeat) {
  if (!mask || !s) return;
  const uint16_t m = *mask;
  if (!autoRepeat) {
    // Cleared before stepping, so that StepRepeating goes by the previous state. It leaves the
    // counter at 1 for an input that is down, so turning auto-repeat on during a hold does not
    // fire a second press at once.
    s->repeatRight = s->repeatLeft = s->repeatUp = s->repeatDown = 0;
    s->repeatScrollUp = s->repeatScrollDown = 0;
  }
  auto bit = [m](int action) { return (m & g_ActionMaskBits[action]) != 0; };
  StepRepeating(bit(ACT_RIGHT), s->right, s->repeatRight, autoRepeat);
  StepRepeating(bit(ACT_LEFT), s->left, s->repeatLeft, autoRepeat);
  StepRepeating(bit(ACT_UP), s->up, s->repeatUp, autoRepeat);
  StepRepeating(bit(ACT_DOWN), s->down, s->repeatDown, autoRepeat);
  StepRepeating(bit(ACT_SCROLL_UP), s->scrollUp, s->repeatScrollUp, autoRepeat);
  StepRepeating(bit(ACT_SCROLL_DOWN), s->scrollDown, s->repeatScrollDown, autoRepeat);

  s->decide = StepState(s->decide, bit(ACT_DECIDE));
  s->cancel = StepState(s->cancel, bit(ACT_CANCEL));
  s->fastForward = StepState(s->fastForward, bit(ACT_FAST_FORWARD));
  s->pause = StepState(s->pause, bit(ACT_PAUSE));
  s->enter = StepState(s->enter, bit(ACT_ENTER));
  s->backspace = StepState(s->backspace, bit(ACT_BACKSPACE));
  s->deleteChar = StepState(s->deleteChar, bit(ACT_DELETE));
  s->scrollTop = StepState(s->scrollTop, bit(ACT_SCROLL_TOP));
  s->scrollEnd = StepState(s->scrollEnd, bit(ACT_SCROLL_END));
}

// Fills states 0 to 15 with the buttons and 16 to 19 with d-pad up, down, left and right, all as
// action states. Entries 20 and 21 are direction codes of the two sticks instead. While the window
// is inactive the array keeps its old values.
void ReadRawPadButtons(int padId, int32_t states[22]) {
  if (!states || !IsAppActive()) return;
  const CPadInput pad = DecodePadForControls(padId);
  for (int n = 0; n < 16; ++n) states[n] = StepState(states[n], (pad.buttons & (16 << n)) != 0);
  const int32_t dirs[4] = {kDirectionBitUp, kDirectionBitDown, kDirectionBitLeft, kDirectionBitRight};
  for (int d = 0; d < 4; ++d) states[16 + d] = StepState(states[16 + d], (pad.buttons & dirs[d]) != 0);
  states[20] = StickDirectionCode(pad.x1, pad.y1);
  states[21] = StickDirectionCode(pad.x2, pad.y2);
}

void UpdateKeyStates(int32_t states[256]) {
  if (!states) return;
  for (int k = 0; k < 256; ++k) states[k] = StepState(states[k], IsKeyPressed(k) == 1);
}

// Gives an XInput pad the same bit layout as a DirectInput one, so bindings need not know the
// kind. The bits must stay in step with kXInputButtons: byte 12 sets 16, which is code 0, "A", and
// byte 4 sets 2048, or 16 << 7, which is code 7, "Start".
CPadInput ReadXInputPad(const XInputStateRecord& x) {
  // Button byte -> pad bit; bytes 10 and 11 carry nothing.
  static const int32_t kByteBits[16] = {8, 1, 2, 4, 2048, 1024, 4096, 8192, 256, 512, 0, 0, 16, 32, 64, 128};
  CPadInput pad{};
  for (int i = 0; i < 16; ++i) {
    if (x.buttons[i]) pad.buttons |= kByteBits[i];
  }
  // The analog triggers become ordinary buttons: 0x4000 is 16 << 10 and 0x8000 is 16 << 11, so
  // codes 10 and 11.
  if (x.leftTrigger > XINPUT_TRIGGER_THRESHOLD) pad.buttons |= 0x4000;
  if (x.rightTrigger > XINPUT_TRIGGER_THRESHOLD) pad.buttons |= 0x8000;
  pad.x1 = AxisWithDeadZone(x.thumbLX, XINPUT_LEFT_DEAD_ZONE);
  pad.y1 = -AxisWithDeadZone(x.thumbLY, XINPUT_LEFT_DEAD_ZONE);  // up is negative on screen
  pad.x2 = AxisWithDeadZone(x.thumbRX, XINPUT_RIGHT_DEAD_ZONE);
  pad.y2 = -AxisWithDeadZone(x.thumbRY, XINPUT_RIGHT_DEAD_ZONE);
  if (pad.y1 == 0.0f) pad.y1 = 0.0f;  // no negative zero
  if (pad.y2 == 0.0f) pad.y2 = 0.0f;
  return pad;
}

CPadInput ReadDirectInputPad(int padId) {
  CPadInput pad{};
  pad.buttons = GetPadButtons(padId);
  int x = 0, y = 0;
  GetPadStick(padId, &x, &y);
  pad.x1 = Sign(x);
  pad.y1 = Sign(y);
  // Cleared so that the left stick's values cannot carry over into the right stick.
  x = y = 0;
  GetPadStickRight(padId, &x, &y);
  pad.x2 = Sign(x);
  pad.y2 = Sign(y);
  return pad;
}

bool IsAxisBindingActive(int code, const CPadInput& pad) {
  switch (code) {
    case PAD_BIND_STICK_UP:
      return pad.y1 < 0;
    case PAD_BIND_STICK_DOWN:
      return pad.y1 > 0;
    case PAD_BIND_STICK_LEFT:
      return pad.x1 < 0;
    case PAD_BIND_STICK_RIGHT:
      return pad.x1 > 0;
    case PAD_BIND_STICK2_UP:
      return pad.y2 < 0;
    case PAD_BIND_STICK2_DOWN:
      return pad.y2 > 0;
    case PAD_BIND_STICK2_LEFT:
      return pad.x2 < 0;
    case PAD_BIND_STICK2_RIGHT:
      return pad.x2 > 0;
    default:
      return false;
  }
}

// Splits the code space: low values are buttons, then a d-pad range, then the stick codes, which
// end at 10007. Negative codes and those in the gaps between ranges are never active.
bool IsPadBindingActive(int code, const CPadInput& pad, const int32_t buttonBits[16],
                        const int32_t directionBits[4]) {
  if (code < 0 || code >= 10008) return false;
  if (code >= PAD_BIND_STICK_UP) return IsAxisBindingActive(code, pad);
  if (code >= PAD_BIND_DPAD_UP && code <= PAD_BIND_DPAD_RIGHT) {
    return (pad.buttons & directionBits[code - PAD_BIND_DPAD_UP]) != 0;
  }
  if (code <= PAD_BIND_BUTTON_LAST) return (pad.buttons & buttonBits[code]) != 0;
  return false;
}

// Returns null for a null table or an unknown action; the binding functions rely on this as their
// argument check.
int32_t* GetBindingSlot(int32_t bindings[ACTION_COUNT], int action) {
  if (!bindings || action < 0 || action >= ACTION_COUNT) return nullptr;
  return &bindings[action];
}

// Gives the action a new code and, where a clash matters, hands its old code to the action that
// held the new one. If decide has 0 and cancel has 1, binding 1 to decide leaves cancel with 0. At
// most one holder is changed.
bool BindPadButton(int32_t bindings[ACTION_COUNT], int code, int action) {
  int32_t* slot = GetBindingSlot(bindings, action);
  if (!slot) return false;
  int holder = -1;
  // Directions are searched first, whatever the action: a direction may not share its code with
  // anything.
  for (int a = ACT_UP; a <= ACT_RIGHT && holder < 0; ++a) {
    if (a != action && bindings[a] == code) holder = a;
  }
  // The other way round: a direction being bound takes the code from any non-direction that holds
  // it.
  if (holder < 0 && action <= ACT_RIGHT) {
    for (int a = ACT_DECIDE; a < ACTION_COUNT && holder < 0; ++a) {
      if (bindings[a] == code) holder = a;
    }
  }
  // Decide and cancel must differ from each other, or one button would do both.
  if (holder < 0 && action == ACT_DECIDE && bindings[ACT_CANCEL] == code) holder = ACT_CANCEL;
  if (holder < 0 && action == ACT_CANCEL && bindings[ACT_DECIDE] == code) holder = ACT_DECIDE;
  // Other actions keep a shared code: two of them may end up on the same button.
  if (holder >= 0) {
    DebugLog("Replacing action #%d button bind %d with action #%d's old bind %d.", holder, bindings[holder],
             action, *slot);
    bindings[holder] = *slot;
  }
  *slot = code;
  DebugLog("Bound button %d to action #%d.", code, action);
  return true;
}

// Unlike pad buttons, keys are swapped for every action, so a table without shared keys stays that
// way. A refused key leaves the table as it was.
bool BindKey(int32_t bindings[ACTION_COUNT], int keyCode, int action) {
  int32_t* slot = GetBindingSlot(bindings, action);
  if (!slot || !IsBindableKey(keyCode)) return false;
  for (int a = 0; a < ACTION_COUNT; ++a) {
    if (a != action && bindings[a] == keyCode) {
      DebugLog("Replacing action #%d keybind %d with action #%d's old keybind %d.", a, bindings[a], action,
               *slot);
      // The old key may be one that IsBindableKey refuses, such as Esc from the defaults; this is
      // how such keys move between actions.
      bindings[a] = *slot;
      break;
    }
  }
  *slot = keyCode;
  DebugLog("Bound key %d (library key #%d) to button #%d.", KeyCodeToVk(keyCode), keyCode, action);
  return true;
}

// Gives the unshifted character of a Windows virtual key on a US layout, with letters in upper
// case, or 0 if it has none here. Numpad digits yield plain digits, 0x65 giving '5', so callers
// that must tell the numpad apart have to check the key's range first.
unsigned MapVirtualKeyToChar(int vk) {
  if (vk >= '0' && vk <= '9') return static_cast<unsigned>(vk);
  if (vk >= 'A' && vk <= 'Z') return static_cast<unsigned>(vk);
  if (vk >= 0x60 && vk <= 0x69) return static_cast<unsigned>('0' + vk - 0x60);
  switch (vk) {
    case 0x08:
      return 8;
    case 0x09:
      return 9;
    case 0x0D:
      return 13;
    case 0x1B:
      return 27;
    case 0x20:
      return ' ';
    case 0x6A:
      return '*';
    case 0x6B:
      return '+';
    case 0x6D:
      return '-';
    case 0x6E:
      return '.';
    case 0x6F:
      return '/';
    case 0xBA:
      return ';';
    case 0xBB:
      return '=';
    case 0xBC:
      return ',';
    case 0xBD:
      return '-';
    case 0xBE:
      return '.';
    case 0xBF:
      return '/';
    case 0xC0:
      return '`';
    case 0xDB:
      return '[';
    case 0xDC:
      return '\\';
    case 0xDD:
      return ']';
    case 0xDE:
      return '\'';
    default:
      return 0;
  }
}

bool IsBindableKey(int keyCode) {
  if (!IsKeyCodeInRange(keyCode)) return false;
  const int vk = KeyCodeToVk(keyCode);
  // Numpad keys skip the character test, where they would pass as plain digits, and must be in the
  // list below. The range 0x2C to 0x5A takes in digits, letters and , - . / ; = but not brackets,
  // backslash, quote or backquote, which the list adds.
  if (vk < 0x60 || vk > 0x6F) {
    const unsigned ch = MapVirtualKeyToChar(vk);
    if (ch >= 0x2C && ch <= 0x5A) return true;
  }
  // Esc (1), Backspace (14), Enter (28) and Delete (211) are left out, so they serve only through
  // the default table and swaps.
  static const int kOtherKeys[] = {12, 13,  15,  26,  27,  29,  39,  40,  41,  42,  43,  53,  54, 55, 56,
                                   57, 58,  69,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80, 81, 82,
                                   83, 157, 181, 184, 199, 200, 201, 203, 205, 207, 208, 209, 210};
  for (int k : kOtherKeys) {
    if (k == keyCode) return true;
  }
  return false;
}

void SetDefaultPadBindings(int32_t bindings[ACTION_COUNT], bool /*xinput: same defaults for both kinds*/) {
  if (!bindings) return;
  std::memcpy(bindings, g_DefaultPadBindings, sizeof g_DefaultPadBindings);
}

void SetDefaultKeyBindings(int32_t bindings[ACTION_COUNT]) {
  if (!bindings) return;
  std::memcpy(bindings, g_DefaultKeyBindings, sizeof g_DefaultKeyBindings);
}

// The actions argument is a mask of action bits; true if any action in it uses this key. An empty
// mask gives false.
bool IsKeyBoundToActions(const int32_t bindings[ACTION_COUNT], int keyCode, uint16_t actions) {
  if (!bindings || !IsKeyCodeInRange(keyCode)) return false;
  for (int a = 0; a < ACTION_COUNT; ++a)
    if ((actions & g_ActionMaskBits[a]) && bindings[a] == keyCode) return true;
  return false;
}

// Makes every key usable and unique, and returns true if the table was changed. Where two actions
// share a key, the one earlier in the table keeps it and the later one gets its default.
bool RepairKeyBindings(int32_t bindings[ACTION_COUNT]) {
  if (!bindings) return false;
  // A key the editor can give an action: a bindable key, or one of the defaults (which the
  // editor's swaps move between actions).
  auto usable = [](int32_t key) {
    if (IsBindableKey(key)) return true;
    for (int32_t d : g_DefaultKeyBindings)
      if (d == key) return true;
    return false;
  };
  bool repaired = false;
  for (int a = 0; a < ACTION_COUNT; ++a) {
    bool shared = false;
    // Compares only with earlier entries, which are already repaired at this point.
    for (int b = 0; b < a; ++b) shared = shared || bindings[b] == bindings[a];
    if (!usable(bindings[a]) || shared) {
      bindings[a] = g_DefaultKeyBindings[a];
      repaired = true;
    }
  }
  // A default put back may be the key another action holds: then the whole table goes back.
  for (int a = 0; a < ACTION_COUNT; ++a)
    for (int b = 0; b < a; ++b)
      if (bindings[a] == bindings[b]) {
        // Example: if actions 0 and 1 both hold 208, action 1 gets its default, which is 208
        // again, so the clash remains and only a full reset ends it.
        SetDefaultKeyBindings(bindings);
        return true;
      }
  return repaired;
}

// Relies on the d-pad and stick codes each being consecutive, in the order of the name arrays.
// DirectInput buttons are numbered from 1, so code 0 is "Button 1"; a code outside the ranges
// gives an empty name.
std::wstring GetPadButtonName(int code, bool xinput) {
  static const wchar_t* const kXInputButtons[16] = {L"A",         L"B",         L"X",         L"Y",
                                                    L"L.Bumper",  L"R.Bumper",  L"Back",      L"Start",
                                                    L"L.Stick",   L"R.Stick",   L"L.Trigger", L"R.Trigger",
                                                    L"Button 13", L"Button 14", L"Button 15", L"Button 16"};
  static const wchar_t* const kXInputDpad[4] = {L"D-pad Up", L"D-pad Down", L"D-pad Left", L"D-pad Right"};
  static const wchar_t* const kXInputSticks[8] = {L"L.Stick Up",    L"L.Stick Down", L"L.Stick Left",
                                                  L"L.Stick Right", L"R.Stick Up",   L"R.Stick Down",
                                                  L"R.Stick Left",  L"R.Stick Right"};
  static const wchar_t* const kPadDpad[4] = {L"Pad Up", L"Pad Down", L"Pad Left", L"Pad Right"};
  static const wchar_t* const kPadSticks[8] = {L"L.Analog Up",    L"L.Analog Down", L"L.Analog Left",
                                               L"L.Analog Right", L"R.Analog Up",   L"R.Analog Down",
                                               L"R.Analog Left",  L"R.Analog Right"};
  if (code >= 0 && code <= 15) {
    return xinput ? kXInputButtons[code] : L"Button " + std::to_wstring(code + 1);
  }
  if (code >= PAD_BIND_DPAD_UP && code <= PAD_BIND_DPAD_RIGHT) {
    return (xinput ? kXInputDpad : kPadDpad)[code - PAD_BIND_DPAD_UP];
  }
  if (code >= PAD_BIND_STICK_UP && code <= PAD_BIND_STICK2_RIGHT) {
    return (xinput ? kXInputSticks : kPadSticks)[code - PAD_BIND_STICK_UP];
  }
  return L"";
}

// Letters and digits have no row, since GetKeyBindingName shows their character instead. An
// unlisted code gives an empty string.
std::wstring GetKeyName(int keyCode) {
  struct KeyNameRow {
    int code;
    const wchar_t* name;
  };
  static const KeyNameRow kNames[] = {
      {1, L"Esc"},
      {12, L"-"},
      {13, L"="},
      {14, L"Backspace"},
      {15, L"Tab"},
      {26, L"["},
      {27, L"]"},
      {28, L"Enter"},
      {29, L"Left Ctrl"},
      {39, L";"},
      {40, L"'"},
      {41, L"`"},
      {42, L"Left Shift"},
      {43, L"\\"},
      {53, L"/"},
      {54, L"Right Shift"},
      {55, L"Numpad *"},
      {56, L"Left Alt"},
      {57, L"Space"},
      {58, L"Caps Lock"},
      {69, L"Num Lock"},
      {71, L"Numpad 7"},
      {72, L"Numpad 8"},
      {73, L"Numpad 9"},
      {74, L"Numpad -"},
      {75, L"Numpad 4"},
      {76, L"Numpad 5"},
      {77, L"Numpad 6"},
      {78, L"Numpad +"},
      {79, L"Numpad 1"},
      {80, L"Numpad 2"},
      {81, L"Numpad 3"},
      {82, L"Numpad 0"},
      {83, L"Numpad ,"},
      {156, L"Numpad Enter"},
      {157, L"Right Ctrl"},
      {181, L"Numpad %"},
      {184, L"Right Alt"},
      {199, L"Home"},
      {200, L"Up Arrow"},
      {201, L"Page Up"},
      {203, L"Left Arrow"},
      {205, L"Right Arrow"},
      {207, L"End"},
      {208, L"Down Arrow"},
      {209, L"Page Down"},
      {210, L"Insert"},
      {211, L"Delete"},
  };
  for (const KeyNameRow& row : kNames) {
    if (row.code == keyCode) return row.name;
  }
  return L"";
}

std::wstring GetKeyBindingName(int32_t bindings[ACTION_COUNT], int action) {
  const int32_t* slot = GetBindingSlot(bindings, action);
  if (!slot) return L"";
  const int key = *slot;
  if (!IsKeyCodeInRange(key)) return L"";
  const int vk = KeyCodeToVk(key);
  const unsigned ch = MapVirtualKeyToChar(vk);
  // A character from 44 to 90 is its own name, such as "Z". Numpad keys go to the table so that
  // "Numpad 5" is not shown as "5", as do keys with no character, like Left Ctrl, and those beyond
  // 90, like "[".
  if ((vk >= 96 && vk <= 111) || ch < 44 || ch > 90 || ch == 60) return GetKeyName(key);
  return std::wstring(1, static_cast<wchar_t>(ch));
}

void BuildPadBindingNames(const int32_t bindings[ACTION_COUNT], std::wstring names[ACTION_COUNT]) {
  if (!bindings || !names) return;
  for (int i = 0; i < ACTION_COUNT; ++i) {
    // An unbound action's name is left untouched, so whatever text the caller put there stays. The
    // naming style follows the first player's pad.
    if (bindings[i] != PAD_BIND_NONE) names[i] = GetPadButtonName(bindings[i], g_PadIsXInput[0] != 0);
  }
}

void BuildKeyBindingNames(int32_t bindings[ACTION_COUNT], std::wstring names[], int count) {
  if (!names) return;
  // Each entry is overwritten, with an empty string where there is no name; that includes indexes
  // beyond the last action and a null table.
  for (int i = 0; i < count; ++i) names[i] = GetKeyBindingName(bindings, i);
}
