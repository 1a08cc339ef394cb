/*
 * Fills a call table with fakes that append their name and arguments to g_CallLog, so a test can
 * compare the order of calls as plain strings. Answers that steer the entry are read from
 * g_Script, and four of the fakes note in g_Observed which singletons exist at that moment. Time
 * is the counter g_FakeNow, moved on by the fake sleep and by the fake frame work. Building the
 * table resets none of these globals, so a test sets them up itself before it runs the code.
 */
#include "recording_calls.h"

#include <algorithm>
#include <string>

#include "online/services/steam_manager.h"
#include "online/services/steam_network.h"
#include "online/services/steam_queries.h"
#include "platform/os/os.h"
#include "shell/key_buffer.h"

CEntryScript g_Script;
// Its defaults are the failing answers, so a run that never reaches one of the noted calls fails
// the check too.
CEntryObserved g_Observed;
std::vector<std::string> g_CallLog;
int g_FakeNow = 0;

namespace {

void Log(std::string line) {
  g_CallLog.push_back(std::move(line));
}

// True only when all four exist; one missing object is enough to fail the start-up check.
bool AllSteamObjects() {
  return g_SteamManager && g_Network && g_SteamQueries && g_TextConverter;
}
// True as soon as one is left, and it counts the key buffer as well, which AllSteamObjects leaves
// out.
bool AnySingleton() {
  return g_SteamManager || g_Network || g_SteamQueries || g_TextConverter || g_KeyBuffer;
}

// A length above 1 means a value already follows the bracket, so a comma is due: {530,460,0,20}
// gives "(530,460,0,20)". There are no spaces, and expected lines must match that exactly.
std::string Args(std::initializer_list<int> values) {
  std::string text = "(";
  for (int v : values) {
    if (text.size() > 1) text += ",";
    text += std::to_string(v);
  }
  return text + ")";
}

// The log line is the bare member name without brackets, so tests must look for "InitBgm", not
// "InitBgm()".
#define RECORD_VOID(name) fake.name = [] { Log(#name); }
#define RECORD_INT1(name)   \
  fake.name = [](int a) {   \
    Log(#name + Args({a})); \
    return 0;               \
  }

}  // namespace

CEntryCalls MakeRecordingCalls() {
  CEntryCalls fake{};  // a member left out stays null and fails loudly
  fake.LoadNetworkProfile = [] {
    Log("LoadNetworkProfile");
    return true;
  };
  // The handle differs from the id, so the log shows which of the two was passed on: id 3 gives
  // handle 5003, and freeing it logs RemoveFontResource(5003).
  fake.AddFontResource = [](int id) {
    Log("AddFontResource" + Args({id}));
    return id + 5000;
  };
  fake.LockSaveFolder = [](const wchar_t* folder) {
    Log("LockSaveFolder(" + WideToUtf8(folder) + ")");
    return true;
  };
  fake.LoadConfig = [] {
    Log("LoadConfig");
    g_Observed.steamObjectsAtLoadConfig = g_SteamManager || g_Network || g_SteamQueries || g_TextConverter;
    return g_Script.firstStart;
  };
  fake.SetWindowCaption = [](const wchar_t* caption) {
    Log("SetWindowCaption(" + WideToUtf8(caption) + ")");
    return 0;
  };
  RECORD_INT1(SetWindowIconResource);
  RECORD_INT1(SetRunInBackground);
  RECORD_INT1(SelectWindowStyle);
  RECORD_INT1(SetAllowSecondInstance);
  fake.SetInstanceLockFolder = [](const wchar_t* folder) {
    Log("SetInstanceLockFolder(" + WideToUtf8(folder) + ")");
    return 0;
  };
  fake.EnumDisplayModes = [] {
    Log("EnumDisplayModes");
    g_DisplayModes = g_Script.modes;
  };
  RECORD_VOID(ValidateResolution);
  fake.SetDisplayMode = [](int w, int h, int bits, int hz) {
    Log("SetDisplayMode" + Args({w, h, bits, hz}));
    return 0;
  };
  RECORD_INT1(SetWindowed);
  RECORD_INT1(SetLogFile);
  RECORD_INT1(UseArchiveFiles);
  fake.SetArchiveKey = [](const char* key) {
    Log(std::string("SetArchiveKey(") + (key ? key : "null") + ")");
    return 0;
  };
  fake.SetArchiveExtension = [](const wchar_t* ext) {
    Log("SetArchiveExtension(" + WideToUtf8(ext) + ")");
    return 0;
  };
  fake.InitializeSteam = [] {
    Log("InitializeSteam");
    g_Observed.steamObjectsAtSteamStart = AllSteamObjects();
    return false;
  };
  fake.InitKit = [] {
    Log("InitKit");
    return g_Script.initKitResult;
  };
  // Answers the same for each pad number and leaves the state record unwritten; 0 means a pad is
  // present.
  fake.GetXInputState = [](int pad, XInputStateRecord*) {
    Log("GetXInputState" + Args({pad}));
    return g_Script.xinputPresent ? 0 : -1;
  };
  fake.SetDefaultPadBindings = [](int32_t*, bool xinput) {
    Log("SetDefaultPadBindings" + Args({xinput ? 1 : 0}));
  };
  fake.CreateRenderTarget = [] {
    Log("CreateRenderTarget");
    g_RenderTarget = 77;
  };
  RECORD_INT1(SetImageSplitting);
  RECORD_INT1(SelectDrawTarget);
  fake.SetColorKey = [](int r, int g, int b) {
    Log("SetColorKey" + Args({r, g, b}));
    return 0;
  };
  // Leaves no log line; it packs as 0xRRGGBB, so (255,128,0) gives 0xFF8000.
  fake.PackScreenColor = [](int r, int g, int b) { return unsigned(r << 16 | g << 8 | b); };
  fake.SetWindowMessageHook = [](WindowMessageHook hook) {
    Log(hook == CharMessageHook ? "SetWindowMessageHook(CharMessageHook)" : "SetWindowMessageHook(?)");
    return 0;
  };
  fake.InitPadTables = [] {
    Log("InitPadTables");
    g_Observed.keyBufferAtInitSubsystems = g_KeyBuffer != nullptr;
  };
  RECORD_VOID(InitScreenshotsPerPress);
  RECORD_VOID(LoadFrameSheet);
  RECORD_VOID(InitBgm);
  RECORD_VOID(ResetScreenFade);
  RECORD_VOID(ResetScreenshots);
  RECORD_VOID(ResetDirectConnection);
  RECORD_VOID(BuildValueTable);
  RECORD_VOID(BuildCharacterTable);
  RECORD_VOID(BuildGrowthTables);
  RECORD_VOID(BuildSkillTable);
  RECORD_VOID(LoadRandomTable);
  RECORD_VOID(LoadSystemImages);

  // Uses up the script's counter: 2 gives the answers 0, 0, 1 and then 1 again, so a second run
  // needs the counter set anew.
  fake.PumpMessages = [] {
    Log("PumpMessages");
    if (g_Script.framesBeforeClose <= 0) return 1;
    --g_Script.framesBeforeClose;
    return 0;
  };
  RECORD_VOID(UpdateSoundEffects);
  RECORD_VOID(UpdateBgm);
  RECORD_VOID(UpdateScreenFade);
  fake.GetTickMs = [] { return g_FakeNow; };
  // Moves the clock by exactly the time asked, so a sleep of 12 at tick 1004 ends at 1016 without
  // real waiting.
  fake.SleepPrecise = [](int ms) {
    Log("SleepPrecise" + Args({ms}));
    g_FakeNow += ms;
    return 0;
  };
  // The rate is logged in tenths, cut to a whole number: 62.5 becomes 625.
  fake.DrawFpsText = [](int x, int y, unsigned colour, float fps) {
    Log("DrawFpsText" + Args({x, y, int(colour), int(fps * 10)}));
    return 0;
  };
  fake.RunSteamCallbacks = [] {
    Log("RunSteamCallbacks");
    g_FakeNow += g_Script.workMsPerFrame;  // the rest of the frame's work
  };
  RECORD_VOID(PresentScaledFrame);
  fake.SetBlendState = [](int mode, int param) {
    Log("SetBlendState" + Args({mode, param}));
    return 0;
  };
  fake.SetDrawBrightness = [](int r, int g, int b) {
    Log("SetDrawBrightness" + Args({r, g, b}));
    return 0;
  };
  RECORD_INT1(SetTextureFiltering);
  fake.IsKeyPressed = [](int key) {
    Log("IsKeyPressed" + Args({key}));
    return g_Script.keyPrintScreen && key == 183 ? 1 : 0;
  };
  RECORD_VOID(StartScreenshotBurst);
  RECORD_VOID(ReleaseScreenshotKey);
  RECORD_VOID(SaveScreenshotFrame);

  fake.ShutdownDirectConnection = [] {
    Log("ShutdownDirectConnection");
    g_Observed.anySingletonAtDirectShutdown = AnySingleton();
  };
  RECORD_VOID(ClearValueTable);
  RECORD_VOID(ClearCharacterTable);
  RECORD_VOID(ClearSkillTable);
  RECORD_VOID(ReleaseSystemImages);
  RECORD_VOID(ReleaseRenderTarget);
  RECORD_VOID(ShutdownBgm);
  RECORD_VOID(ReleaseFrameSheet);
  fake.RemoveFontResource = [](int handle) { Log("RemoveFontResource" + Args({handle})); };
  fake.ShutdownKit = [] {
    Log("ShutdownKit");
    return 0;
  };
  return fake;
}

// Compares whole lines, arguments included, so "SleepPrecise(12)" must be listed in that form to
// be dropped. Order and repeats of the other lines are kept.
std::vector<std::string> Filtered(const std::vector<std::string>& log, const std::vector<std::string>& drop) {
  std::vector<std::string> kept;
  for (const auto& line : log) {
    if (std::find(drop.begin(), drop.end(), line) == drop.end()) kept.push_back(line);
  }
  return kept;
}

int CountOf(const std::vector<std::string>& log, const std::string& line) {
  return static_cast<int>(std::count(log.begin(), log.end(), line));
}
