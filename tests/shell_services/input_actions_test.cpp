/*
 * Checks the way from raw keys and pads to the actions of the game, and the rebinding of controls.
 * Bindings are arrays of 15 codes, one slot per action. BuildActionMask turns them and the current
 * device state into a bit mask, and UpdateActionStates compares that mask with the previous states
 * to tell pressed, held and released apart, so the same state structure has to be passed in from
 * update to update. Other tests cover the reading of XInput records, the swapping of bindings
 * already in use, and the names shown for codes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "shell/input_actions.h"

namespace {

class InputActions : public ::testing::Test {
 protected:
  void SetUp() override {
    // Button code n is tested against bit 16 << n, which leaves the four lowest bits for the
    // directions. Code 15 needs bit 19, so the button mask has to be wider than 16 bits.
    for (int n = 0; n < 16; ++n) g_PadButtonBits[n] = 16 << n;
    // Codes 20 to 23 pick these entries in order, so code 21, the pad's down direction, tests bit
    // 1.
    const int32_t dirs[4] = {8, 1, 2, 4};
    std::memcpy(g_PadDirectionBits, dirs, sizeof dirs);
    SetDefaultPadBindings(pad_, true);
    SetDefaultKeyBindings(keys_);
  }

  // One update: the keys held in this update, through the default bindings, into the states.
  void Step(const std::vector<int>& heldKeys, CActionStates& states, bool autoRepeat = true) {
    // Key codes index this array directly, so a held key must lie between 0 and 255.
    char keyStates[256] = {};
    for (int k : heldKeys) keyStates[k] = 1;
    // The pad stays idle, so whatever reaches the mask comes from the keys.
    const CPadInput noPad{};
    const uint16_t mask = BuildActionMask(pad_, keys_, noPad, keyStates);
    UpdateActionStates(&mask, &states, autoRepeat);
  }

  int32_t pad_[15];
  int32_t keys_[15];
};

// These are the default keys of the right, decide and scroll down actions.
constexpr int kRight = 205;
constexpr int kZ = 44;
constexpr int kPageDown = 209;

TEST_F(InputActions, ScriptedKeysGiveStatesWithAutoRepeat) {
  // Right arrow held for updates 1..30 and Z held for updates 3..8, both released afterwards.
  CActionStates s{};
  std::string right, decide;
  // A held right arrow reports pressed again at update 21 and then every fourth update, 25 and 29.
  // The first two updates after the release at 31 show the single released state and then 0. Z is
  // let go after six updates, long before a repeat could come.
  for (int update = 1; update <= 33; ++update) {
    std::vector<int> held;
    if (update <= 30) held.push_back(kRight);
    if (update >= 3 && update <= 8) held.push_back(kZ);
    Step(held, s);
    right += static_cast<char>('0' + s.right);
    decide += static_cast<char>('0' + s.decide);
  }
  // 3 pressed, 2 held, 1 released, 0 up.
  EXPECT_EQ(right, "322222222222222222223222322232100");
  EXPECT_EQ(decide, "003222221000000000000000000000000");
}

TEST_F(InputActions, RepeatingActionsStopRepeatingWithoutAutoRepeat) {
  CActionStates s{};
  std::string scroll;
  for (int update = 1; update <= 26; ++update) {
    // The key is held through updates 21 and 25, where auto repeat would have reported pressed
    // again, and let go at update 26.
    Step(update <= 25 ? std::vector<int>{kPageDown} : std::vector<int>{}, s, false);
    scroll += static_cast<char>('0' + s.scrollDown);
  }
  EXPECT_EQ(scroll, "32222222222222222222222221");
  EXPECT_EQ(s.repeatScrollDown, 0);
}

TEST_F(InputActions, EveryActionReachesItsOwnField) {
  struct Case {
    int key;
    int32_t CActionStates::*field;
  };
  // The table has a row for each of the 15 actions, so the inner loop below sees any other action
  // the key might have triggered.
  const Case cases[] = {
      {200, &CActionStates::up},         {208, &CActionStates::down},       {203, &CActionStates::left},
      {205, &CActionStates::right},      {44, &CActionStates::decide},      {45, &CActionStates::cancel},
      {1, &CActionStates::pause},        {29, &CActionStates::fastForward}, {28, &CActionStates::enter},
      {14, &CActionStates::backspace},   {211, &CActionStates::deleteChar}, {201, &CActionStates::scrollUp},
      {209, &CActionStates::scrollDown}, {199, &CActionStates::scrollTop},  {207, &CActionStates::scrollEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Fresh states make this the first update of the key, so its action must read pressed rather
    // than held.
    CActionStates s{};
    Step({c.key}, s);
    EXPECT_EQ(s.*c.field, AS_PRESSED);
    int pressed = 0;
    for (const Case& other : cases) pressed += (s.*other.field == AS_PRESSED);
    EXPECT_EQ(pressed, 1);
  }
}

TEST_F(InputActions, OutOfRangeBindingsNeverMatch) {
  // As pad codes these fall just outside or far from the valid groups 0 to 15, 20 to 23 and 10000
  // to 10007. Some, such as 16 and 24, are still valid key codes.
  const int32_t wild[] = {-2, -1, 16, 19, 24, 9999, 10008, 256, 100000, INT_MIN, INT_MAX};
  // Many button bits are set, the sticks are pushed over and below all keys are down, so a code
  // that wrongly matched a control would show up.
  CPadInput pad{0x7FFFFFFF, -1, -1, 1, 1};
  char keyStates[256];
  std::memset(keyStates, 1, sizeof keyStates);
  for (int32_t code : wild) {
    SCOPED_TRACE(code);
    int32_t padBindings[15], keyBindings[15];
    for (int i = 0; i < 15; ++i) padBindings[i] = keyBindings[i] = code;
    const bool keyInRange = code >= 0 && code < 256;
    const uint16_t mask = BuildActionMask(padBindings, keyBindings, pad, keyStates);
    // With each slot bound to the same held key the 15 action bits are set, which is 0x7FFF. Code
    // 256 is one past the key array and must give 0.
    EXPECT_EQ(mask, keyInRange ? 0x7FFF : 0) << std::hex << mask;
    EXPECT_FALSE(IsPadBindingActive(code, pad, g_PadButtonBits, g_PadDirectionBits));
  }
}

TEST_F(InputActions, PlayersOtherThanTheTwoAreRefused) {
  for (int player : {-1, 2, 3, 100}) {
    // Starting with all bits set shows that a refused player's mask is cleared, not just left
    // alone.
    uint16_t mask = 0xFFFF;
    ReadPlayerInput(player, &mask);
    EXPECT_EQ(mask, 0) << player;
  }
}

TEST_F(InputActions, PadBindingsTestTheirControl) {
  struct Case {
    int code;
    CPadInput pad;
    bool active;
  };
  // The first value holds the buttons, the other four the two sticks as pairs. Codes 10000 to
  // 10003 are up, down, left and right of the first stick, 10004 to 10007 the same for the second.
  // Up is -1 in the second value of a pair. The false rows hold a neighbouring control to show
  // that it is not mistaken for the one bound.
  const Case cases[] = {
      {0, {16, 0, 0, 0, 0}, true},      {0, {32, 0, 0, 0, 0}, false},
      {11, {0x8000, 0, 0, 0, 0}, true}, {15, {16 << 15, 0, 0, 0, 0}, true},
      {20, {8, 0, 0, 0, 0}, true},      {21, {1, 0, 0, 0, 0}, true},
      {22, {2, 0, 0, 0, 0}, true},      {23, {4, 0, 0, 0, 0}, true},
      {23, {2, 0, 0, 0, 0}, false},     {10000, {0, 0, -1, 0, 0}, true},
      {10001, {0, 0, 1, 0, 0}, true},   {10002, {0, -1, 0, 0, 0}, true},
      {10003, {0, 1, 0, 0, 0}, true},   {10003, {0, -1, 0, 0, 0}, false},
      {10004, {0, 0, 0, 0, -1}, true},  {10005, {0, 0, 0, 0, 1}, true},
      {10006, {0, 0, 0, -1, 0}, true},  {10007, {0, 0, 0, 1, 0}, true},
      {10007, {0, 1, 0, 0, 0}, false},  {-1, {0x7FFFFFFF, 1, 1, 1, 1}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPadBindingActive(c.code, c.pad, g_PadButtonBits, g_PadDirectionBits), c.active) << c.code;
  }
}

TEST(InputDeadZones, XInputSticksTriggersAndButtons) {
  struct Case {
    int16_t lx, ly, rx, ry;
    float x1, y1, x2, y2;
  };
  // The dead zone includes its limit: 7849 on the left stick and 8689 on the right still read as
  // 0, one more reads as a full 1. Nothing in between is reported. The vertical axis is turned
  // round, so a positive raw value gives -1. For -32768 the result must be 1, although its
  // negation does not fit in 16 bits.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0},
      {-7849, -7849, -8689, -8689, 0, 0, 0, 0},
      {-7850, -7850, -8690, -8690, -1, 1, -1, 1},
      {7849, 7849, 8689, 8689, 0, 0, 0, 0},
      {7850, 7850, 8690, 8690, 1, -1, 1, -1},
      {8000, 8000, 8000, 8000, 1, -1, 0, 0},  // past the left dead zone, inside the right one
      {-32768, 32767, 32767, -32768, -1, -1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lx << " " << c.ly << " " << c.rx << " " << c.ry);
    XInputStateRecord x{};
    x.thumbLX = c.lx;
    x.thumbLY = c.ly;
    x.thumbRX = c.rx;
    x.thumbRY = c.ry;
    const CPadInput p = ReadXInputPad(x);
    EXPECT_EQ(p.x1, c.x1);
    EXPECT_EQ(p.y1, c.y1);
    EXPECT_EQ(p.x2, c.x2);
    EXPECT_EQ(p.y2, c.y2);
    EXPECT_EQ(p.buttons, 0);
  }

  struct ButtonCase {
    int byte;
    int32_t bit;
  };
  // Bytes 0 to 3 give the direction bits and bytes 12 to 15 the first four button bits, matching
  // the tables in the fixture. Bytes 10 and 11 are ignored.
  const ButtonCase buttons[] = {{0, 8},    {1, 1},    {2, 2},   {3, 4},   {4, 2048}, {5, 1024},
                                {6, 4096}, {7, 8192}, {8, 256}, {9, 512}, {10, 0},   {11, 0},
                                {12, 16},  {13, 32},  {14, 64}, {15, 128}};
  for (const ButtonCase& b : buttons) {
    XInputStateRecord x{};
    x.buttons[b.byte] = 1;
    EXPECT_EQ(ReadXInputPad(x).buttons, b.bit) << "byte " << b.byte;
  }
  XInputStateRecord t{};
  // A trigger counts as a button above 30, so 30 itself is still off. The right one sets 0x8000,
  // which is 16 << 11 and so the bit of pad code 11.
  t.leftTrigger = 30;
  t.rightTrigger = 30;
  EXPECT_EQ(ReadXInputPad(t).buttons, 0);
  t.leftTrigger = 31;
  EXPECT_EQ(ReadXInputPad(t).buttons, 0x4000);
  t.rightTrigger = 255;
  EXPECT_EQ(ReadXInputPad(t).buttons, 0xC000);
}

TEST(InputBinding, PadBindSwapsWithTheRightHolder) {
  const std::vector<int32_t> d(g_DefaultPadBindings, g_DefaultPadBindings + 15);
  struct Case {
    const char* what;
    int code;
    int action;
    std::vector<int32_t> expected;
  };
  // Builds an expected result from the defaults plus the listed changes, so a row also proves that
  // the other slots stay as they were.
  auto with = [&d](std::initializer_list<std::pair<int, int32_t>> changes) {
    std::vector<int32_t> v = d;
    for (auto [i, code] : changes) v[static_cast<size_t>(i)] = code;
    return v;
  };
  // The slot that already held the code receives the action's old one: putting 7 on left, which
  // had 10002, leaves pause with 10002. Decide's code put on pause is the exception, where both
  // keep it.
  const Case cases[] = {
      {"cancel's code onto decide swaps them", 1, ACT_DECIDE, with({{ACT_DECIDE, 1}, {ACT_CANCEL, 0}})},
      {"decide's code onto cancel swaps them", 0, ACT_CANCEL, with({{ACT_DECIDE, 1}, {ACT_CANCEL, 0}})},
      {"decide's code onto pause leaves both on it", 0, ACT_PAUSE, with({{ACT_PAUSE, 0}})},
      {"a direction's code onto another swaps", 10000, ACT_DOWN, with({{ACT_UP, 10001}, {ACT_DOWN, 10000}})},
      {"a button's code onto a direction swaps", 7, ACT_LEFT, with({{ACT_LEFT, 7}, {ACT_PAUSE, 10002}})},
      {"a direction's code onto a button swaps", 10003, ACT_SCROLL_UP,
       with({{ACT_SCROLL_UP, 10003}, {ACT_RIGHT, 10}})},
      {"a free code just binds", 20, ACT_DECIDE, with({{ACT_DECIDE, 20}})},
      {"its own code changes nothing", 0, ACT_DECIDE, d},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t b[15];
    std::copy(d.begin(), d.end(), b);
    EXPECT_TRUE(BindPadButton(b, c.code, c.action));
    EXPECT_EQ(std::vector<int32_t>(b, b + 15), c.expected);
  }
  int32_t b[15];
  std::copy(d.begin(), d.end(), b);
  // Slots run from 0 to 14. An action outside them is refused and the bindings stay unchanged.
  EXPECT_FALSE(BindPadButton(b, 3, 15));
  EXPECT_FALSE(BindPadButton(b, 3, -1));
  EXPECT_EQ(std::vector<int32_t>(b, b + 15), d);
  EXPECT_EQ(GetBindingSlot(b, 15), nullptr);
  EXPECT_EQ(GetBindingSlot(b, 14), &b[14]);
}

TEST(InputBinding, KeyBindSwapsForEveryAction) {
  // Binding the key of action h to action a gives h the old key of a.
  for (int a = 0; a < 15; ++a) {
    for (int h = 0; h < 15; ++h) {
      // An action has nothing to swap with itself.
      if (h == a) continue;
      int32_t b[15];
      SetDefaultKeyBindings(b);
      // Keys 1, 28, 14 and 211 cannot be bound: use bindable keys in their places.
      b[ACT_PAUSE] = 16;
      b[ACT_ENTER] = 17;
      b[ACT_BACKSPACE] = 18;
      b[ACT_DELETE] = 19;
      // Both codes are read before the call, because BindKey writes both slots.
      const int32_t oldA = b[a], key = b[h];
      ASSERT_TRUE(BindKey(b, key, a)) << a << " " << h;
      EXPECT_EQ(b[a], key);
      EXPECT_EQ(b[h], oldA);
    }
  }
}

TEST(InputBinding, OnlyBindableKeysAreTaken) {
  struct Case {
    int key;
    bool bindable;
  };
  // The refused keys include 1, 28, 14 and 211, which the defaults use for pause, enter, backspace
  // and delete, and codes outside the 256 keys. Keys already in use, such as 200 for up, are still
  // accepted because binding them swaps.
  const Case cases[] = {
      {1, false},  {28, false},  {14, false},     {211, false}, {59, false}, {68, false}, {156, false},
      {-1, false}, {256, false}, {100000, false}, {44, true},   {16, true},  {2, true},   {11, true},
      {51, true},  {52, true},   {53, true},      {39, true},   {57, true},  {200, true}, {29, true},
      {42, true},  {71, true},   {83, true},      {12, true},   {26, true},  {43, true},  {210, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(IsBindableKey(c.key), c.bindable);
    int32_t b[15];
    SetDefaultKeyBindings(b);
    int32_t before[15];
    // The copy shows that a refused key leaves no slot half changed.
    std::memcpy(before, b, sizeof b);
    EXPECT_EQ(BindKey(b, c.key, ACT_DECIDE), c.bindable);
    if (!c.bindable) {
      EXPECT_EQ(0, std::memcmp(before, b, sizeof b));
    }
  }
}

TEST(InputNames, BindingNamesShownOnTheControlsScreen) {
  EXPECT_EQ(GetPadButtonName(0, true), L"A");
  EXPECT_EQ(GetPadButtonName(11, true), L"R.Trigger");
  // Codes without a name of their own fall back to a number one higher than the code, even with
  // the named set.
  EXPECT_EQ(GetPadButtonName(12, true), L"Button 13");
  EXPECT_EQ(GetPadButtonName(0, false), L"Button 1");
  EXPECT_EQ(GetPadButtonName(15, false), L"Button 16");
  EXPECT_EQ(GetPadButtonName(21, true), L"D-pad Down");
  EXPECT_EQ(GetPadButtonName(23, false), L"Pad Right");
  EXPECT_EQ(GetPadButtonName(10004, true), L"R.Stick Up");
  EXPECT_EQ(GetPadButtonName(10002, false), L"L.Analog Left");
  for (int code : {-1, 16, 19, 24, 9999, 10008}) EXPECT_EQ(GetPadButtonName(code, true), L"") << code;

  struct KeyCase {
    int key;
    const wchar_t* name;
  };
  const KeyCase keys[] = {
      {44, L"Z"},  {16, L"Q"},         {2, L"1"},          {51, L","},       {53, L"/"}, {39, L";"},
      {13, L"="},  {200, L"Up Arrow"}, {29, L"Left Ctrl"}, {57, L"Space"},   {40, L"'"}, {26, L"["},
      {43, L"\\"}, {71, L"Numpad 7"},  {1, L"Esc"},        {211, L"Delete"},
  };
  for (const KeyCase& k : keys) {
    int32_t b[15];
    SetDefaultKeyBindings(b);
    // The code is written straight into the slot, since BindKey would refuse keys such as 1 and
    // 211 that still need a name on the screen.
    b[0] = k.key;
    EXPECT_EQ(GetKeyBindingName(b, 0), k.name) << k.key;
  }
  int32_t b[15];
  SetDefaultKeyBindings(b);
  // One element more than the count passed below, so a write past the requested 16 would be
  // noticed.
  std::wstring names[17];
  names[16] = L"untouched";
  BuildKeyBindingNames(b, names, 16);
  EXPECT_EQ(names[4], L"Z");
  EXPECT_EQ(names[13], L"Home");
  // There are 15 actions but 16 names are asked for, so the last one has no binding and stays
  // empty.
  EXPECT_EQ(names[15], L"");
  EXPECT_EQ(names[16], L"untouched");
}

}  // namespace
