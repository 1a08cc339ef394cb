// A recording stand-in for everything the entry calls: each call appends a line to a log, and
// the few calls whose answers steer the entry answer from a script the test sets.
#pragma once

#include <string>
#include <vector>

#include "app/app_main.h"
#include "platform/kit/kit.h"
#include "shell/display.h"

struct CEntryScript {
  bool firstStart = true;  // LoadConfig's answer
  int initKitResult = 0;
  bool xinputPresent = true;  // GetXInputState(1) answers 0
  int framesBeforeClose = 0;  // PumpMessages answers 0 this many times, then 1
  std::vector<CDisplayMode> modes{{640, 480}, {800, 600}, {1920, 1080}};
  int workMsPerFrame = 4;  // the clock moves this much between two waits
  bool keyPrintScreen = false;
};

// What the heap singletons looked like at the calls where their order matters.
struct CEntryObserved {
  bool steamObjectsAtLoadConfig = true;      // should be false: made after the settings
  bool steamObjectsAtSteamStart = false;     // all four made before Steam starts
  bool keyBufferAtInitSubsystems = false;    // made before the hook and the subsystems
  bool anySingletonAtDirectShutdown = true;  // all deleted before the direct connection shuts
};

extern CEntryScript g_Script;
extern CEntryObserved g_Observed;
extern std::vector<std::string> g_CallLog;
extern int g_FakeNow;  // the fake millisecond clock

// Every entry of the table records; nothing real is called.
CEntryCalls MakeRecordingCalls();
// The log without the lines of the frame loop's per-frame steps, for start-up and shutdown checks.
std::vector<std::string> Filtered(const std::vector<std::string>& log, const std::vector<std::string>& drop);
int CountOf(const std::vector<std::string>& log, const std::string& line);
