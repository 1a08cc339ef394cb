// Keys, pads and typed characters on the headless backend: scripted and pushed SDL events, and the
// modal text input that takes the typed characters for itself.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "kit_io_fixture.h"
#include "platform/kit/kit.h"

namespace {

std::vector<uintptr_t> g_Typed;
std::vector<intptr_t> g_TypedParams;  // each character message's lParam

intptr_t RecordCharacters(void* /*window*/, unsigned message, uintptr_t wParam, intptr_t lParam) {
  if (message == KIT_WM_CHAR) {
    g_Typed.push_back(wParam);
    g_TypedParams.push_back(lParam);
  }
  return 0;
}

void PushText(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

void PushKey(SDL_Scancode scancode, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = scancode;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

KitScriptEvent Key(const char* name, int frame, bool down) {
  return KitScriptEvent{KitScriptEvent::KEY, frame, KitScancodeFromName(name), down, ""};
}

KitScriptEvent Pad(const char* name, int frame, bool down) {
  return KitScriptEvent{KitScriptEvent::PAD, frame, KitPadButtonFromName(name), down, ""};
}

class KitInput : public HeadlessKit {
 protected:
  void SetUp() override {
    HeadlessKit::SetUp();
    g_Typed.clear();
    g_TypedParams.clear();
    SetWindowMessageHook(RecordCharacters);
  }
  void TearDown() override {
    SetWindowMessageHook(nullptr);
    HeadlessKit::TearDown();
  }
};

}  // namespace

TEST_F(KitInput, TypedCharactersArriveWholeAndOnlyInsideThePump) {
  // An input method commits "日本語" and an emoji in one event: every UTF-16 unit, in order.
  PushText("日本語😀");
  SetKitInputScript({{KitScriptEvent::TEXT, 1, 0, false, "é!"},
                     Key("Backspace", 1, true),
                     Key("Backspace", 2, false),
                     Key("Return", 2, true),
                     Key("Escape", 2, true),
                     Key("Z", 2, true)});
  EXPECT_TRUE(g_Typed.empty());
  ASSERT_EQ(PumpMessages(), 0);
  EXPECT_EQ(g_Typed, (std::vector<uintptr_t>{0x65E5, 0x672C, 0x8A9E, 0xD83D, 0xDE00}));
  g_Typed.clear();
  ASSERT_EQ(PumpMessages(), 0);
  EXPECT_EQ(g_Typed, (std::vector<uintptr_t>{0xE9, '!', 8}));
  g_Typed.clear();
  // A key that types no control character sends nothing; its text comes as text input.
  ASSERT_EQ(PumpMessages(), 0);
  EXPECT_EQ(g_Typed, (std::vector<uintptr_t>{13, 27}));
  g_Typed.clear();
  PushText("a");
  EXPECT_TRUE(g_Typed.empty());
  SleepPrecise(16);  // the frame wait dispatches messages too
  EXPECT_EQ(g_Typed, (std::vector<uintptr_t>{'a'}));
  g_Typed.clear();
  // Damaged UTF-8 arrives as U+FFFD, the good characters around it intact.
  PushText("x\xC3(\xFFy");
  ASSERT_EQ(PumpMessages(), 0);
  EXPECT_EQ(g_Typed, (std::vector<uintptr_t>{'x', 0xFFFD, '(', 0xFFFD, 'y'}));
}

// A character message names the key whose press typed it, so that the game can tell a key's
// own character (Z deciding) from typing: the text that follows a key's press at once is its,
// from a window's events and from an input script alike; text after anything else names none.
TEST_F(KitInput, ACharacterNamesTheKeyWhosePressTypedIt) {
  auto pushRepeat = [](SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = 1;
    event.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  };
  struct Typed {
    uintptr_t character;
    int key;
    bool repeat;
  };
  auto typed = [] {
    std::vector<Typed> out;
    for (size_t i = 0; i < g_Typed.size(); ++i)
      out.push_back(
          {g_Typed[i], CharMessageKeyCode(g_TypedParams[i]), CharMessageIsRepeat(g_TypedParams[i])});
    g_Typed.clear();
    g_TypedParams.clear();
    return out;
  };
  auto expect = [](const std::vector<Typed>& got, const std::vector<Typed>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].character, want[i].character) << what << ", character " << i;
      EXPECT_EQ(got[i].key, want[i].key) << what << ", character " << i;
      EXPECT_EQ(got[i].repeat, want[i].repeat) << what << ", character " << i;
    }
  };

  PushKey(SDL_SCANCODE_Z, true);
  PushText("z");
  pushRepeat(SDL_SCANCODE_Z);
  PushText("z");
  PushKey(SDL_SCANCODE_Z, false);
  PushText("q");  // after a release: no press of its own
  PumpMessages();
  expect(typed(), {{'z', 44, false}, {'z', 44, true}, {'q', 0, false}}, "a press, its repeat, a release");

  PushKey(SDL_SCANCODE_A, true);
  PushText("日本");  // an input method's commit is no single key's
  PushKey(SDL_SCANCODE_KP_ENTER, true);
  PushKey(SDL_SCANCODE_SPACE, true);
  PushKey(SDL_SCANCODE_X, true);
  PushText("x");
  PumpMessages();
  expect(typed(), {{0x65E5, 0, false}, {0x672C, 0, false}, {13, 156, false}, {'x', 45, false}},
         "a commit, an extended key's own character, a press after a press");

  SetKitInputScript({Key("Z", 0, true),
                     {KitScriptEvent::TEXT, 0, 0, false, "z"},
                     Key("Z", 1, true),
                     {KitScriptEvent::TEXT, 1, 0, false, "z"},
                     Key("Return", 1, true)});
  PumpMessages();
  PumpMessages();
  expect(typed(), {{'z', 44, false}, {'z', 44, true}, {13, 28, false}}, "a script's key and text");

  for (int key = 1; key < 256; ++key) {
    EXPECT_EQ(CharMessageKeyCode(CharMessageParam(key, false)), key);
    EXPECT_TRUE(CharMessageIsRepeat(CharMessageParam(key, true)));
  }
  EXPECT_EQ(CharMessageParam(0, true), 0);
  EXPECT_EQ(CharMessageParam(256, false), 0);
  EXPECT_EQ(CharMessageKeyCode(0), 0);
}

// A key changes at most once a frame: a press and its release in one frame show as a frame held
// and the next let go, a release and a new press in one frame as a frame let go and the next
// held, so that a game reading the keys once a frame loses neither press.
TEST_F(KitInput, AKeysChangesWithinOneFrameShowOneAFrame) {
  SetKitInputScript({Key("Z", 0, true), Key("Z", 0, false), Key("X", 2, true), Key("X", 4, false),
                     Key("X", 4, true), Key("X", 4, false), Key("Return", 7, true)});
  const int z = 44, x = 45, ret = 28;
  const struct {
    int z, x, ret;
  } frames[] = {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0},
                {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 1}};
  for (size_t f = 0; f < std::size(frames); ++f) {
    ASSERT_EQ(PumpMessages(), 0);
    EXPECT_EQ(IsKeyPressed(z), frames[f].z) << "Z, frame " << f;
    EXPECT_EQ(IsKeyPressed(x), frames[f].x) << "X, frame " << f;
    EXPECT_EQ(IsKeyPressed(ret), frames[f].ret) << "Return, frame " << f;
  }
}

TEST_F(KitInput, ScriptedKeysMapToTheGamesKeyCodes) {
  struct Case {
    const char* name;
    int keyCode;
    int vk;
  } cases[] = {
      {"Escape", 1, 0x1B},        {"Backspace", 14, 0x08}, {"Return", 28, 0x0D},
      {"Left Ctrl", 29, 0xA2},    {"Z", 44, 0x5A},         {"X", 45, 0x58},
      {"PrintScreen", 183, 0x2C}, {"Home", 199, 0x24},     {"Up", 200, 0x26},
      {"PageUp", 201, 0x21},      {"Left", 203, 0x25},     {"Right", 205, 0x27},
      {"End", 207, 0x23},         {"Down", 208, 0x28},     {"PageDown", 209, 0x22},
      {"Delete", 211, 0x2E},      {"Keypad 5", 76, 0x65},  {"Keypad Enter", 156, 0x0D},
      {"Right Alt", 184, 0xA5},   {"1", 2, 0x31},
  };
  std::vector<KitScriptEvent> script;
  for (const Case& c : cases) {
    ASSERT_NE(KitScancodeFromName(c.name), -1) << c.name;
    script.push_back(Key(c.name, 0, true));
    script.push_back(Key(c.name, 1, false));
  }
  SetKitInputScript(script);
  for (const Case& c : cases) EXPECT_EQ(IsKeyPressed(c.keyCode), 0) << c.name;
  ASSERT_EQ(PumpMessages(), 0);
  char states[256];
  ASSERT_EQ(GetAllKeyStates(states), 0);
  int pressed = 0;
  for (int k = 0; k < 256; ++k) pressed += states[k];
  EXPECT_EQ(pressed, static_cast<int>(std::size(cases)));
  for (const Case& c : cases) {
    EXPECT_EQ(IsKeyPressed(c.keyCode), 1) << c.name;
    EXPECT_EQ(states[c.keyCode], 1) << c.name;
    EXPECT_EQ(KeyCodeToVk(c.keyCode), c.vk) << c.name;
  }
  ASSERT_EQ(PumpMessages(), 0);
  GetAllKeyStates(states);
  for (int k = 0; k < 256; ++k) EXPECT_EQ(states[k], 0) << k;

  // Keys pushed as SDL events read the same; losing the focus releases everything held.
  PushKey(SDL_SCANCODE_X, true);
  PumpMessages();
  EXPECT_EQ(IsKeyPressed(45), 1);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&focus);
  PumpMessages();
  EXPECT_EQ(IsKeyPressed(45), 0);

  for (int bad : {-1, 0, 256, 100000}) {
    EXPECT_EQ(IsKeyPressed(bad), 0);
    EXPECT_EQ(KeyCodeToVk(bad), 0);
  }
}

TEST(KitKeyTable, EveryKeyTheGameNamesHasAKeyAndAVirtualKey) {
  // The keys of the controls screen, the default bindings and the bindable set.
  const int named[] = {1,   2,   11,  12,  13,  14,  15,  16,  25,  26,  27,  28,  29,  30,  38,
                       39,  40,  41,  42,  43,  44,  45,  50,  51,  52,  53,  54,  55,  56,  57,
                       58,  69,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,
                       156, 157, 181, 183, 184, 199, 200, 201, 203, 205, 207, 208, 209, 210, 211};
  for (int key : named) EXPECT_NE(KeyCodeToVk(key), 0) << key;
  // The numeric keypad is where the virtual keys 0x60..0x6F are.
  for (int key : {71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 181, 55}) {
    EXPECT_GE(KeyCodeToVk(key), 0x60) << key;
    EXPECT_LE(KeyCodeToVk(key), 0x6F) << key;
  }
}

TEST(KitInputNames, ScriptNamesAreSdlNames) {
  EXPECT_EQ(KitScancodeFromName("Z"), SDL_SCANCODE_Z);
  EXPECT_EQ(KitScancodeFromName("return"), SDL_SCANCODE_RETURN);
  EXPECT_EQ(KitScancodeFromName("PrintScreen"), SDL_SCANCODE_PRINTSCREEN);
  EXPECT_EQ(KitPadButtonFromName("a"), SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(KitPadButtonFromName("dpup"), SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(KitPadButtonFromName("start"), SDL_CONTROLLER_BUTTON_START);
  for (const char* bad : {"", "NoSuchKey", "Z Z"}) EXPECT_EQ(KitScancodeFromName(bad), -1) << bad;
  for (const char* bad : {"", "nosuchbutton", "A B"}) EXPECT_EQ(KitPadButtonFromName(bad), -1) << bad;
  EXPECT_EQ(KitScancodeFromName(nullptr), -1);
  EXPECT_EQ(KitPadButtonFromName(nullptr), -1);
}

TEST_F(KitInput, TheVirtualPadReportsScriptedButtonsInTheGamesLayout) {
  struct Case {
    const char* button;
    int bits;
    int recordIndex;  // in XInputStateRecord::buttons
  } cases[] = {
      {"a", 16, 12},
      {"b", 32, 13},
      {"x", 64, 14},
      {"y", 128, 15},
      {"leftshoulder", 256, 8},
      {"rightshoulder", 512, 9},
      {"back", 1024, 5},
      {"start", 2048, 4},
      {"leftstick", 4096, 6},
      {"rightstick", 8192, 7},
      {"dpup", 8, 0},
      {"dpdown", 1, 1},
      {"dpleft", 2, 2},
      {"dpright", 4, 3},
  };
  EXPECT_EQ(IsXInputPad(1), 1);
  EXPECT_EQ(IsXInputPad(2), 0);
  EXPECT_EQ(GetPadCount(), 1);
  XInputStateRecord record;
  EXPECT_EQ(GetXInputState(2, &record), -1);
  EXPECT_EQ(GetXInputState(0, &record), -1);
  int frame = 0;
  for (const Case& c : cases) {
    SetKitInputScript({Pad(c.button, frame, true), Pad(c.button, frame + 1, false)});
    ASSERT_EQ(PumpMessages(), 0);
    EXPECT_EQ(GetPadButtons(1), c.bits) << c.button;
    EXPECT_EQ(GetPadButtons(KIT_PAD_1_AND_KEYBOARD), c.bits) << c.button;
    EXPECT_EQ(GetPadButtons(2), 0) << c.button;
    ASSERT_EQ(GetXInputState(1, &record), 0);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(record.buttons[i], i == c.recordIndex ? 1 : 0) << c.button << " " << i;
    EXPECT_EQ(record.thumbLX, 0);
    EXPECT_EQ(record.leftTrigger, 0);
    ASSERT_EQ(PumpMessages(), 0);
    EXPECT_EQ(GetPadButtons(1), 0) << c.button;
    frame += 2;
  }
  int x = 5, y = 5;
  GetPadStick(1, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(KitInput, PadOneWithTheKeyboardFollowsTheBoundKeys) {
  SetKitInputScript({Key("Up", 0, true), Key("Z", 0, true), Key("Left", 0, true)});
  ASSERT_EQ(PumpMessages(), 0);
  // Arrow keys move pad 1 read together with the keyboard, never the pad itself.
  EXPECT_EQ(GetPadButtons(KIT_PAD_1_AND_KEYBOARD), 8 | 2);
  EXPECT_EQ(GetPadButtons(1), 0);
  int x = 0, y = 0;
  GetPadStick(KIT_PAD_1_AND_KEYBOARD, &x, &y);
  EXPECT_EQ(x, -1000);
  EXPECT_EQ(y, -1000);

  EXPECT_EQ(BindKeysToPadBits(1, 16, 44), 0);  // Z presses button 0
  EXPECT_EQ(GetPadButtons(KIT_PAD_1_AND_KEYBOARD), 8 | 2 | 16);
  // The game unbinds every pad bit at start-up: then only the pad itself counts.
  for (int bit : {8, 1, 2, 4}) EXPECT_EQ(BindKeysToPadBits(1, bit), 0);
  for (int n = 0; n < 16; ++n) EXPECT_EQ(BindKeysToPadBits(1, 16 << n), 0);
  EXPECT_EQ(GetPadButtons(KIT_PAD_1_AND_KEYBOARD), 0);
  GetPadStick(KIT_PAD_1_AND_KEYBOARD, &x, &y);
  EXPECT_EQ(x, 0);

  for (int bad : {0, 3, 6, 16 << 16, -1}) EXPECT_EQ(BindKeysToPadBits(1, bad, 44), -1) << bad;
  EXPECT_EQ(BindKeysToPadBits(9, 16, 44), -1);
}

TEST_F(KitInput, ACloseEventEndsTheRunAtItsFrame) {
  SetKitInputScript({{KitScriptEvent::CLOSE, 2, 0, false, ""}});
  EXPECT_EQ(PumpMessages(), 0);
  EXPECT_EQ(PumpMessages(), 0);
  EXPECT_NE(PumpMessages(), 0);
}

namespace {

// The modal text input over one run of scripted frames from now: what it returns, what it left
// in the buffer, and how many frames it ran.
struct ModalRun {
  int result;
  std::wstring buffer;
  int frames;
};

ModalRun RunModal(std::vector<KitScriptEvent> script, int maxChars, int allowCancel) {
  const int start = GetKitFrameCount();
  for (KitScriptEvent& e : script) e.frame += start;
  SetKitInputScript(script);
  std::vector<wchar_t> buffer(static_cast<size_t>(maxChars) + 1, 0);
  std::wcsncpy(buffer.data(), L"kept", buffer.size() - 1);
  const int result = InputTextModal(320, 100, maxChars, allowCancel, buffer.data());
  return {result, buffer.data(), GetKitFrameCount() - start};
}

KitScriptEvent Text(const char* utf8, int frame) {
  return KitScriptEvent{KitScriptEvent::TEXT, frame, 0, true, utf8};
}

}  // namespace

TEST_F(KitInput, TheModalTextInputTakesALineUntilEnterAndKeepsItsCharactersToItself) {
  // Backspace takes the last character back, characters beyond the limit and those outside the
  // basic plane are left out, and Escape does nothing when the caller allows no cancel.
  const ModalRun line =
      RunModal({Text("12x", 0), Key("Backspace", 1, true), Key("Backspace", 2, false),
                Text("3\xF0\x9F\x98\x80\xC3\xA9", 2), Text("456789", 3), Key("Escape", 4, true),
                Key("Escape", 5, false), Key("Return", 6, true), Text("late", 6)},
               8, 0);
  EXPECT_EQ(line.result, 0);
  EXPECT_EQ(line.buffer, L"123\u00E94567");
  EXPECT_EQ(line.frames, 7) << "Enter ends the input in its own frame";
  EXPECT_TRUE(g_Typed.empty()) << "the window's hook hears nothing while the box is open";
  // Once the box is closed, typed characters go to the window again.
  SetKitInputScript({Text("z", GetKitFrameCount())});
  ASSERT_EQ(PumpMessages(), 0);
  EXPECT_EQ(g_Typed, (std::vector<uintptr_t>{'z'}));
}

TEST_F(KitInput, TheModalTextInputIsCancelledByEscapeOnlyWhenAllowedAndByTheWindowClosing) {
  struct Case {
    const char* what;
    std::vector<KitScriptEvent> script;
    int allowCancel;
    int result;
    const wchar_t* buffer;
  } cases[] = {
      {"Escape, cancel allowed", {Text("abc", 0), Key("Escape", 1, true)}, 1, -1, L"kept"},
      {"Enter on an empty line", {Key("Return", 0, true)}, 0, 0, L""},
      // Last: the run ends with the window.
      {"the window closes", {Text("abc", 0), {KitScriptEvent::CLOSE, 1, 0, false, ""}}, 0, -1, L"kept"},
  };
  for (Case& c : cases) {
    const ModalRun run = RunModal(c.script, 16, c.allowCancel);
    EXPECT_EQ(run.result, c.result) << c.what;
    EXPECT_EQ(run.buffer, c.buffer) << c.what;
  }
  // Nothing can be typed into no room.
  wchar_t none[1] = {L'k'};
  EXPECT_EQ(InputTextModal(0, 0, 0, 0, none), -1);
  EXPECT_EQ(none[0], L'k');
  EXPECT_EQ(InputTextModal(0, 0, 4, 0, nullptr), -1);
}
