// Keyboard, pads and typed characters, in the game's own numbering: key codes from a fixed
// table of SDL scancodes, pads from SDL's game-controller API in the game's bit layout and
// XInput-shaped record, characters as UTF-16 units to the window-message hook. Pads come from
// the backend; the headless backend feeds keys, its one pad and characters from the input script.
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/kit/kit_backend.h"
#include "platform/kit/kit_input_keys.h"
#include "platform/os/os.h"

namespace {

constexpr int kPadCount = 4;
constexpr int kPadBitCount = 20;  // 4 directions, then 16 buttons
constexpr int kKeysPerPadBit = 4;
constexpr int kStickDeadZone = 11468;  // 35 % of full deflection reads as centred
constexpr int kTriggerPressed = 30 * 32767 / 255;

using PadState = KitPadState;

struct InputState {
  bool initialised = false;
  std::array<bool, SDL_NUM_SCANCODES> sdlKeys{};
  std::array<int, SDL_NUM_SCANCODES> keyOfScancode{};  // game key code, 0 = none
  std::array<int, 256> vkOfKey{};
  std::array<std::vector<SDL_Scancode>, 256> scancodesOfKey{};
  std::array<bool, SDL_CONTROLLER_BUTTON_MAX> virtualPad{};  // pad 1 of the input script
  // Keyboard keys that set a pad bit in reads of the pad together with the keyboard.
  std::array<std::array<std::array<int, kKeysPerPadBit>, kPadBitCount>, kPadCount> padKeys{};
  WindowMessageHook hook = nullptr;
  // The character message parameter of the key whose press was the last keyboard event: the
  // text that follows it at once is that press's character. 0 once anything else came between.
  intptr_t typingKey = 0;
  std::vector<KitScriptEvent> script;
  size_t scriptNext = 0;
  // A key changes at most once a frame, so that the game, which reads the keys once a frame,
  // sees both a press and its release (or a release and the next press) that fall between two
  // of its reads: a later change of the same key waits, in order, for the frames after.
  std::array<bool, SDL_NUM_SCANCODES> changedThisFrame{};
  std::vector<std::pair<SDL_Scancode, bool>> laterChanges;
};

void ResetPadKeys(InputState& s) {
  for (auto& pad : s.padKeys)
    for (auto& keys : pad) keys.fill(-1);
  // Pad 1 read together with the keyboard moves with the arrow keys until the game rebinds.
  s.padKeys[0][0] = {208, -1, -1, -1};  // down
  s.padKeys[0][1] = {203, -1, -1, -1};  // left
  s.padKeys[0][2] = {205, -1, -1, -1};  // right
  s.padKeys[0][3] = {200, -1, -1, -1};  // up
}

InputState& Input() {
  static InputState state = [] {
    InputState s;
    for (const KitKeyRow& row : kKitKeyTable) {
      s.keyOfScancode[row.scancode] = row.keyCode;
      s.scancodesOfKey[row.keyCode].push_back(row.scancode);
      if (s.vkOfKey[row.keyCode] == 0) s.vkOfKey[row.keyCode] = row.vk;
    }
    ResetPadKeys(s);
    return s;
  }();
  return state;
}

bool KeyDown(int keyCode) {
  if (keyCode < 0 || keyCode > 255) return false;
  InputState& in = Input();
  for (SDL_Scancode sc : in.scancodesOfKey[keyCode]) {
    if (in.sdlKeys[sc]) return true;
  }
  return false;
}

// ---- pads --------------------------------------------------------------------------------

// Pad ids: 1..4, or 0x1000 | n for pad n read together with the keyboard. 0 when invalid.
int PadNumber(int padId, bool* withKeyboard) {
  *withKeyboard = (padId & ~0xFFF) == 0x1000;
  const int n = padId & 0xFFF;
  if ((padId & ~0x1FFF) != 0 || n < 1 || n > kPadCount) return 0;
  return n;
}

PadState ReadPad(int n) {
  return KitBackendNow().readPad(n);
}

// Button n of the game's layout (bit 16 << n) for each SDL button or trigger.
constexpr SDL_GameControllerButton kGameButtons[] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_MISC1,
    SDL_CONTROLLER_BUTTON_TOUCHPAD,
    SDL_CONTROLLER_BUTTON_PADDLE1,
};

int PadBits(const PadState& pad) {
  if (!pad.present) return 0;
  int bits = 0;
  const int16_t lx = pad.axes[SDL_CONTROLLER_AXIS_LEFTX], ly = pad.axes[SDL_CONTROLLER_AXIS_LEFTY];
  if (pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_DOWN] || ly > kStickDeadZone) bits |= 1;
  if (pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_LEFT] || lx < -kStickDeadZone) bits |= 2;
  if (pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_RIGHT] || lx > kStickDeadZone) bits |= 4;
  if (pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_UP] || ly < -kStickDeadZone) bits |= 8;
  for (int n = 0; n < 16; ++n) {
    bool down = false;
    if (n == 10) {
      down = pad.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT] > kTriggerPressed;
    } else if (n == 11) {
      down = pad.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT] > kTriggerPressed;
    } else {
      down = pad.buttons[kGameButtons[n]];
    }
    if (down) bits |= 16 << n;
  }
  return bits;
}

int KeyboardPadBits(int n) {
  int bits = 0;
  const auto& table = Input().padKeys[n - 1];
  for (int bit = 0; bit < kPadBitCount; ++bit) {
    for (int key : table[bit]) {
      if (key >= 0 && KeyDown(key)) bits |= 1 << bit;
    }
  }
  return bits;
}

// An SDL axis to -1000..1000, 0 inside the dead zone.
int StickValue(int16_t axis) {
  if (axis > -kStickDeadZone && axis < kStickDeadZone) return 0;
  return std::clamp(axis * 1000 / 32767, -1000, 1000);
}

int16_t Inverted(int16_t axis) {
  return static_cast<int16_t>(std::clamp(-static_cast<int>(axis), -32768, 32767));
}

int ReadStick(int padId, int* x, int* y, SDL_GameControllerAxis axisX, SDL_GameControllerAxis axisY) {
  int sx = 0, sy = 0;
  bool withKeyboard = false;
  const int n = PadNumber(padId, &withKeyboard);
  if (n) {
    PadState pad = ReadPad(n);
    sx = StickValue(pad.axes[axisX]);
    sy = StickValue(pad.axes[axisY]);
    if (withKeyboard && axisX == SDL_CONTROLLER_AXIS_LEFTX) {
      const int keys = KeyboardPadBits(n);
      if (keys & 2) sx = -1000;
      if (keys & 4) sx = 1000;
      if (keys & 8) sy = -1000;
      if (keys & 1) sy = 1000;
    }
  }
  if (x) *x = sx;
  if (y) *y = sy;
  return 0;
}

// ---- typed characters --------------------------------------------------------------------

// Typed text: one character right after a key's press is that key's; anything longer (an input
// method committing its text) names no key.
void DispatchUtf8(const std::string& utf8) {
  InputState& in = Input();
  const std::wstring text = Utf8ToWide(utf8);
  const intptr_t key = text.size() == 1 ? in.typingKey : 0;
  in.typingKey = 0;
  std::vector<uint16_t> units = WideToUtf16(text);
  for (uint16_t unit : units) KitDispatchMessage(KIT_WM_CHAR, unit, key);
}

bool WaitsForALaterFrame(const InputState& in, SDL_Scancode scancode) {
  for (const auto& change : in.laterChanges)
    if (change.first == scancode) return true;
  return false;
}

// The key's held state: changed now, or in a later frame when it has changed in this one.
void SetKeyHeld(SDL_Scancode scancode, bool down) {
  InputState& in = Input();
  if (in.changedThisFrame[scancode] || WaitsForALaterFrame(in, scancode)) {
    in.laterChanges.emplace_back(scancode, down);
    return;
  }
  if (in.sdlKeys[scancode] == down) return;  // a repeat
  in.sdlKeys[scancode] = down;
  in.changedThisFrame[scancode] = true;
}

void ForgetHeldKeys(InputState& in) {
  in.sdlKeys.fill(false);
  in.changedThisFrame.fill(false);
  in.laterChanges.clear();
}

// A key going down or up. A press types the control character Windows sends with the key, and
// the text that follows it at once is the press's own.
void KeyEvent(SDL_Scancode scancode, bool down, bool repeat) {
  InputState& in = Input();
  SetKeyHeld(scancode, down);
  in.typingKey = 0;
  if (!down) return;
  const intptr_t key = CharMessageParam(in.keyOfScancode[scancode], repeat);
  switch (scancode) {
    case SDL_SCANCODE_BACKSPACE:
      KitDispatchMessage(KIT_WM_CHAR, 8, key);
      break;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      KitDispatchMessage(KIT_WM_CHAR, 13, key);
      break;
    case SDL_SCANCODE_ESCAPE:
      KitDispatchMessage(KIT_WM_CHAR, 27, key);
      break;
    default:
      in.typingKey = key;
      break;
  }
}

void ApplyScriptEvent(const KitScriptEvent& event) {
  InputState& in = Input();
  switch (event.kind) {
    case KitScriptEvent::KEY:
      if (event.code <= SDL_SCANCODE_UNKNOWN || event.code >= SDL_NUM_SCANCODES) return;
      KeyEvent(static_cast<SDL_Scancode>(event.code), event.down, event.down && in.sdlKeys[event.code]);
      break;
    case KitScriptEvent::PAD:
      if (event.code < 0 || event.code >= SDL_CONTROLLER_BUTTON_MAX) return;
      in.virtualPad[event.code] = event.down;
      break;
    case KitScriptEvent::TEXT:
      DispatchUtf8(event.text);
      break;
    case KitScriptEvent::CLOSE:
      KitRequestQuit();
      break;
  }
}

}  // namespace

// ---- kit internals -----------------------------------------------------------------------

void KitInputInit() {
  InputState& in = Input();
  ForgetHeldKeys(in);
  in.virtualPad.fill(false);
  in.scriptNext = 0;
  in.typingKey = 0;
  ResetPadKeys(in);
  KitBackendNow().inputOpen();
  in.initialised = true;
}

void KitInputShutdown() {
  InputState& in = Input();
  KitBackendNow().inputClose();
  ForgetHeldKeys(in);
  in.virtualPad.fill(false);
  in.initialised = false;
}

void KitInputHandleEvent(const SDL_Event& event) {
  InputState& in = Input();
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Scancode sc = event.key.keysym.scancode;
      if (sc <= SDL_SCANCODE_UNKNOWN || sc >= SDL_NUM_SCANCODES) break;
      KeyEvent(sc, event.type == SDL_KEYDOWN, event.key.repeat != 0);
      break;
    }
    case SDL_TEXTINPUT:
      DispatchUtf8(std::string(event.text.text, strnlen(event.text.text, sizeof event.text.text)));
      break;
    case SDL_WINDOWEVENT:
      // Keys released while another window has the focus never send their key-up here.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        ForgetHeldKeys(in);
        in.typingKey = 0;
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      KitBackendNow().deviceEvent(event);
      break;
    default:
      break;
  }
}

void KitInputNewFrame() {
  InputState& in = Input();
  in.changedThisFrame.fill(false);
  std::vector<std::pair<SDL_Scancode, bool>> changes;
  changes.swap(in.laterChanges);
  for (const auto& [scancode, down] : changes) SetKeyHeld(scancode, down);
}

void KitInputBeginFrame(int frame) {
  InputState& in = Input();
  while (in.scriptNext < in.script.size() && in.script[in.scriptNext].frame <= frame) {
    ApplyScriptEvent(in.script[in.scriptNext++]);
  }
}

const std::array<bool, SDL_CONTROLLER_BUTTON_MAX>& KitScriptPadButtons() {
  return Input().virtualPad;
}

namespace {
std::vector<uint16_t>* g_CharCapture = nullptr;
}

void KitSetCharCapture(std::vector<uint16_t>* capture) {
  g_CharCapture = capture;
}

void KitDispatchMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
  // A modal text input takes the typed characters for itself.
  if (message == KIT_WM_CHAR && g_CharCapture) {
    g_CharCapture->push_back(static_cast<uint16_t>(wParam));
    return;
  }
  if (WindowMessageHook hook = Input().hook) hook(KitWindow(), message, wParam, lParam);
}

// ---- kit.h -------------------------------------------------------------------------------

intptr_t CharMessageParam(int keyCode, bool repeat) {
  if (keyCode <= 0 || keyCode > 255) return 0;
  const intptr_t extended = (keyCode & 0x80) ? (intptr_t{1} << 24) : 0;
  return 1 | (static_cast<intptr_t>(keyCode & 0x7F) << 16) | extended | (repeat ? intptr_t{1} << 30 : 0);
}

int CharMessageKeyCode(intptr_t lParam) {
  return static_cast<int>((lParam >> 16) & 0x7F) | (((lParam >> 24) & 1) ? 0x80 : 0);
}

bool CharMessageIsRepeat(intptr_t lParam) {
  return ((lParam >> 30) & 1) != 0;
}

int SetWindowMessageHook(WindowMessageHook hook) {
  Input().hook = hook;
  return 0;
}

int GetAllKeyStates(char states[256]) {
  if (!states) return -1;
  std::memset(states, 0, 256);
  InputState& in = Input();
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    if (in.sdlKeys[sc] && in.keyOfScancode[sc]) states[in.keyOfScancode[sc]] = 1;
  }
  return 0;
}

int IsKeyPressed(int keyCode) {
  return KeyDown(keyCode) ? 1 : 0;
}

int KeyCodeToVk(int keyCode) {
  if (keyCode < 0 || keyCode > 255) return 0;
  return Input().vkOfKey[keyCode];
}

int GetPadButtons(int padId) {
  bool withKeyboard = false;
  const int n = PadNumber(padId, &withKeyboard);
  if (!n) return 0;
  int bits = PadBits(ReadPad(n));
  if (withKeyboard) bits |= KeyboardPadBits(n);
  return bits;
}

int GetPadStick(int padId, int* x, int* y) {
  return ReadStick(padId, x, y, SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY);
}

int GetPadStickRight(int padId, int* x, int* y) {
  return ReadStick(padId, x, y, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY);
}

int GetPadCount() {
  return KitBackendNow().padCount();
}

int GetXInputState(int padId, XInputStateRecord* state) {
  bool withKeyboard = false;
  const int n = PadNumber(padId, &withKeyboard);
  PadState pad = n ? ReadPad(n) : PadState{};
  if (state) std::memset(state, 0, sizeof *state);
  if (!pad.present) return -1;
  if (!state) return 0;
  static constexpr SDL_GameControllerButton kRecordButtons[16] = {
      SDL_CONTROLLER_BUTTON_DPAD_UP,
      SDL_CONTROLLER_BUTTON_DPAD_DOWN,
      SDL_CONTROLLER_BUTTON_DPAD_LEFT,
      SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
      SDL_CONTROLLER_BUTTON_START,
      SDL_CONTROLLER_BUTTON_BACK,
      SDL_CONTROLLER_BUTTON_LEFTSTICK,
      SDL_CONTROLLER_BUTTON_RIGHTSTICK,
      SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
      SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
      SDL_CONTROLLER_BUTTON_INVALID,
      SDL_CONTROLLER_BUTTON_INVALID,
      SDL_CONTROLLER_BUTTON_A,
      SDL_CONTROLLER_BUTTON_B,
      SDL_CONTROLLER_BUTTON_X,
      SDL_CONTROLLER_BUTTON_Y,
  };
  for (int i = 0; i < 16; ++i) {
    state->buttons[i] =
        kRecordButtons[i] != SDL_CONTROLLER_BUTTON_INVALID && pad.buttons[kRecordButtons[i]] ? 1 : 0;
  }
  auto trigger = [](int16_t axis) { return static_cast<uint8_t>(std::clamp(axis * 255 / 32767, 0, 255)); };
  state->leftTrigger = trigger(pad.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT]);
  state->rightTrigger = trigger(pad.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT]);
  // XInput counts up as positive, SDL counts down as positive.
  state->thumbLX = pad.axes[SDL_CONTROLLER_AXIS_LEFTX];
  state->thumbLY = Inverted(pad.axes[SDL_CONTROLLER_AXIS_LEFTY]);
  state->thumbRX = pad.axes[SDL_CONTROLLER_AXIS_RIGHTX];
  state->thumbRY = Inverted(pad.axes[SDL_CONTROLLER_AXIS_RIGHTY]);
  return 0;
}

int IsXInputPad(int padId) {
  bool withKeyboard = false;
  const int n = PadNumber(padId, &withKeyboard);
  return n && ReadPad(n).present ? 1 : 0;
}

int BindKeysToPadBits(int padId, int bit, int key1, int key2, int key3, int key4) {
  bool withKeyboard = false;
  const int n = PadNumber(padId, &withKeyboard);
  if (!n || bit <= 0 || (bit & (bit - 1)) != 0) return -1;
  int index = 0;
  while ((1 << index) != bit) ++index;
  if (index >= kPadBitCount) return -1;
  auto keyOrNone = [](int key) { return key >= 0 && key <= 255 ? key : -1; };
  Input().padKeys[n - 1][index] = {keyOrNone(key1), keyOrNone(key2), keyOrNone(key3), keyOrNone(key4)};
  return 0;
}

void SetKitInputScript(const std::vector<KitScriptEvent>& events) {
  InputState& in = Input();
  in.script = events;
  std::stable_sort(in.script.begin(), in.script.end(),
                   [](const KitScriptEvent& a, const KitScriptEvent& b) { return a.frame < b.frame; });
  in.scriptNext = 0;
}

int KitScancodeFromName(const char* name) {
  if (!name || !*name) return -1;
  const SDL_Scancode sc = SDL_GetScancodeFromName(name);
  return sc == SDL_SCANCODE_UNKNOWN ? -1 : static_cast<int>(sc);
}

int KitPadButtonFromName(const char* name) {
  if (!name || !*name) return -1;
  const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name);
  return button == SDL_CONTROLLER_BUTTON_INVALID ? -1 : static_cast<int>(button);
}
