// vellamor-autoplay: runs the real game on the headless backend (or, with --window, in a real
// window) with its virtual clock, scripted input and frame captures, then prints
// "frames=N scene=S exit=E".
#include <limits.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "app/app_main.h"
#include "autoplay_args.h"
#include "covered_check.h"
#include "battle/action_queue.h"
#include "battle/battle_flow.h"
#include "battle/battle_log.h"
#include "battle/battle_records.h"
#include "battle/battle_setup.h"
#include "battle/command_phase.h"
#include "data/save_data.h"
#include "data/save_slots.h"
#include "online/party_select.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/display.h"
#include "skills/effects/effect_animations.h"

namespace fs = std::filesystem;

namespace {

CAutoplayOptions g_Options;
int g_CaptureFailures = 0;

// Headless, the render target; in a window, what the present handed to the display.
void Capture(int frame, const std::string& path) {
  const bool saved =
      g_Options.window ? SavePresentedPng(path.c_str()) : SaveImagePng(g_RenderTarget, path.c_str());
  if (!saved) {
    std::fprintf(stderr, "vellamor-autoplay: frame %d: could not write %s\n", frame, path.c_str());
    ++g_CaptureFailures;
  }
}

// --report-effects: one line for each action the battle settles and for each effect animation
// on the frame it is first drawn (an animation's age is 1 after the update that shows it).
void ReportSettling(int /*serial*/, const CActionContext& action) {
  std::printf("action frame=%d side=%d skill=%s\n", GetKitFrameCount() - 1, action.side,
              WideToUtf8(action.skillId).c_str());
}

void ReportAnimations(int frame) {
  for (const CEffectAnimation& a : g_EffectAnimations) {
    if (a.age == 1) std::printf("animation frame=%d side=%d id=%d\n", frame, a.side, a.animationId);
  }
}

// --report-turns: for each turn of a battle with a side at the other machine, the monotonic
// clock (the same for every process of the machine) in microseconds when the local side's
// command became known and when the resolution's first update began. Two machines' lines
// give the time from the later of the two choices to each resolution.
CBattleStepObserver g_ChainedStepObserver = {nullptr, nullptr};
int64_t g_TurnChosenUs = -1;
bool g_TurnReported = false;

int64_t MonotonicUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int LocalSideOfOnlineBattle() {
  const int remote = g_Battle.sides[0].kind == SIDE_KIND_REMOTE   ? 0
                     : g_Battle.sides[1].kind == SIDE_KIND_REMOTE ? 1
                                                                  : -1;
  return remote < 0 ? -1 : 1 - remote;
}

void OnTurnStepStarting() {
  if (g_ChainedStepObserver.starting) g_ChainedStepObserver.starting();
  const int local = LocalSideOfOnlineBattle();
  if (local < 0 || g_Battle.flow.state != BATTLE_STATE_RESOLUTION || g_TurnReported || g_TurnChosenUs < 0)
    return;
  std::printf("turn local=%d turn=%d chosen_us=%lld resolution_us=%lld\n", local,
              static_cast<int>(g_Battle.turn), static_cast<long long>(g_TurnChosenUs),
              static_cast<long long>(MonotonicUs()));
  g_TurnReported = true;
}

void OnTurnStepped(int stateBefore, bool turnBegan) {
  if (g_ChainedStepObserver.stepped) g_ChainedStepObserver.stepped(stateBefore, turnBegan);
  const int local = LocalSideOfOnlineBattle();
  if (local < 0) return;
  if (stateBefore != BATTLE_STATE_COMMAND) {
    // The phase clears the commands in its own first update; until then they are stale.
    if (g_Battle.flow.state == BATTLE_STATE_COMMAND) {
      g_TurnChosenUs = -1;
      g_TurnReported = false;
    }
    return;
  }
  // An update of the phase; the one that makes the command known may also end the phase.
  if (g_TurnChosenUs < 0 && HasCommand(local)) g_TurnChosenUs = MonotonicUs();
}

// --pace: frame k waits for k * paceMs of wall time since the first frame. A run that falls
// behind catches up without waiting, so two paced runs started together stay close in frames
// however busy the machine is; that keeps frame-timed input and update-counted time-outs of two
// machines talking to each other meaning what they mean in play.
void PaceFrame(int frame) {
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point start = Clock::now();
  std::this_thread::sleep_until(start +
                                std::chrono::milliseconds(static_cast<int64_t>(frame) * g_Options.paceMs));
}

// --check-covered: each frame's draws into the render target checked for covered words; each
// finding printed at the first frame that shows it (a capture of that frame kept in the capture
// folder when there is one).
std::map<std::string, int> g_CoveredSeen;
int g_CoveredFrames = 0;

void CheckCoveredFrame(int frame) {
  const std::vector<KitDrawRecord> records = KitTakeDrawRecords();
  KitRecordDrawsInto(g_RenderTarget);
  if (records.empty()) return;
  ++g_CoveredFrames;
  bool captured = false;
  for (const CCoveredFinding& f : CheckCoveredWords(records)) {
    // A finding is the same wherever it lies: the descriptions without their rectangles.
    const auto named = [](const std::string& d) { return d.substr(0, d.rfind(" (")); };
    const std::string key = std::to_string(g_AppState.scene) + CoveredKindName(f.kind) +
                            CoveredContextName(f.context) + named(f.item) + "|" + named(f.by);
    if (g_CoveredSeen.emplace(key, frame).second) {
      std::printf("covered frame=%d scene=%d kind=%s context=%s pixels=%d item=%s by=%s\n", frame,
                  static_cast<int>(g_AppState.scene), CoveredKindName(f.kind), CoveredContextName(f.context),
                  f.pixels, f.item.c_str(), f.by.c_str());
      if (!captured && !g_Options.captureDir.empty()) {
        char name[40];
        std::snprintf(name, sizeof name, "covered%06d.png", frame);
        Capture(frame, (fs::path(g_Options.captureDir) / name).string());
        captured = true;
      }
    }
  }
}

void OnPresent(int frame) {
  if (g_Options.paceMs > 0) PaceFrame(frame);
  if (g_Options.checkCovered) CheckCoveredFrame(frame);
  if (g_Options.reportEffects) ReportAnimations(frame);
  auto range = g_Options.captures.equal_range(frame);
  for (auto it = range.first; it != range.second; ++it) Capture(frame, it->second);
  if (g_Options.captureEvery > 0 && frame % g_Options.captureEvery == 0) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%06d.png", frame);
    Capture(frame, (fs::path(g_Options.captureDir) / name).string());
  }
}

// The game folder holds the data tree: this program's own folder when it lives there,
// else the "game" folder beside it (build/bin next to build/game).
std::wstring FindGameFolder() {
  const fs::path own = WideToUtf8(OsGetProgramFolder());
  const fs::path sibling = own.parent_path() / "game";
  if (!fs::exists(own / "vellamor") && fs::is_directory(sibling)) return Utf8ToWide(sibling.string());
  return Utf8ToWide(own.string());
}

// ---- a battle straight after start-up -------------------------------------------------

bool g_BattleRun = false;  // the run goes into a battle and ends with it
bool g_BattleEntered = false;
bool g_BattleRefused = false;

void FillParty(CBattleParty& party, const std::vector<CAutoplayCard>& cards) {
  party = CBattleParty{};
  party.cardCount = static_cast<int>(cards.size());
  for (size_t i = 0; i < cards.size(); ++i) {
    CopyCardId(party.characterIds[i], cards[i].id.c_str());
    party.levels[i] = cards[i].level;
  }
}

// The last step of start-up, then the battle's set-up and the switch to scene 4: the run
// begins in the battle as the battle-test screen or the world map would start it.
void LoadSystemImagesThenEnterBattle() {
  g_RealEntryCalls.LoadSystemImages();
  if (!g_Options.localBattle.empty()) {
    std::vector<CAutoplayCard> a, b;
    std::string error;
    ParseLocalBattleSpec(g_Options.localBattle, a, b, error);
    CBattleParty partyA, partyB;
    FillParty(partyA, a);
    FillParty(partyB, b);
    SetupLocalBattle(1, &partyA, &partyB);
    g_AppState.previousScene = SCENE_BATTLE_TEST;
  } else {
    auto image = std::make_unique<CSaveSlotImage>();
    if (LoadSlotImage(0, image.get())) {
      ApplySlotImage(image.get());
    } else {
      NewGameData(1);
    }
    g_AppState.saveSlot = 0;
    if (!SetupStoryBattle(Utf8ToWide(g_Options.storyBattle).c_str())) {
      g_BattleRefused = true;
      g_AppState.scene = SCENE_QUIT;
      return;
    }
    g_AppState.previousScene = SCENE_STORY;
  }
  g_AppState.scene = SCENE_BATTLE;
  g_AppState.sceneInitPending = 1;
  g_BattleEntered = true;
}

// ---- input sections ---------------------------------------------------------------------

// The input script's sections; the one playing and the frame it started at.
std::vector<CInputSection> g_InputSections;
size_t g_InputSection = 0;
int g_InputSectionStart = 0;

// What starts the next section has happened: when that section waits for it, it plays from
// the next frame on. Keys and buttons the section before left down are let go first, so none
// stays held across the switch.
void StartNextInputSection(AutoplaySectionStart what) {
  if (g_InputSection + 1 >= g_InputSections.size() || g_InputSections[g_InputSection + 1].start != what)
    return;
  const int now = GetKitFrameCount();
  std::map<std::pair<int, int>, bool> down;  // (kind, code) -> last state played
  for (const KitScriptEvent& e : g_InputSections[g_InputSection].events) {
    if (g_InputSectionStart + e.frame >= now) continue;
    if (e.kind == KitScriptEvent::KEY || e.kind == KitScriptEvent::PAD) down[{e.kind, e.code}] = e.down;
  }
  std::vector<KitScriptEvent> events;
  for (const auto& [key, isDown] : down) {
    if (isDown)
      events.push_back(
          KitScriptEvent{static_cast<KitScriptEvent::Kind>(key.first), now, key.second, false, ""});
  }
  ++g_InputSection;
  g_InputSectionStart = now;
  for (KitScriptEvent e : g_InputSections[g_InputSection].events) {
    e.frame += now;
    events.push_back(e);
  }
  SetKitInputScript(events);
}

// After each update: a battle left before its result ends its records without an end; in a
// battle run, once the battle has handed over to another scene, the run ends; in any other run
// each battle's hand-over is reported and starts the input script's next section, as the online
// party selection's opening starts a section that waits for it.
void UpdateSoundEffectsWatchingTheBattle() {
  static bool inBattle = false;
  static bool partyOpen = false;
  g_RealEntryCalls.UpdateSoundEffects();
  const bool now = g_AppState.scene == SCENE_BATTLE;
  if (IsBattleLogBattleOpen() && !now) AbandonBattleLogBattle();
  // How the battle ended, which scene came next and at which frame.
  if (!g_BattleRun && inBattle && !now) {
    std::printf("battle winner=%d turns=%d scene=%d frame=%d\n", static_cast<int>(g_Battle.winner),
                static_cast<int>(g_Battle.turn), static_cast<int>(g_AppState.scene), GetKitFrameCount());
    StartNextInputSection(SECTION_AFTER_BATTLE);
  }
  inBattle = now;
  // The online party selection has opened (on the Start press, or on the other player's).
  if (!partyOpen && g_PartySelect.open) StartNextInputSection(SECTION_AFTER_PARTY);
  partyOpen = g_PartySelect.open != 0;
  if (g_BattleRun && g_BattleEntered && !now && g_AppState.scene != SCENE_QUIT) g_AppState.scene = SCENE_QUIT;
}

// The last step of start-up, then the switch to the scene the command line names.
void LoadSystemImagesThenEnterScene() {
  g_RealEntryCalls.LoadSystemImages();
  g_AppState.previousScene = SCENE_TITLE;
  g_AppState.scene = g_Options.scene;
  g_AppState.sceneInitPending = 1;
}

// ---- the battle log --------------------------------------------------------------------

std::ofstream g_BattleLog;

void WriteBattleLogLine(const std::string& line) {
  g_BattleLog << line << '\n';
  g_BattleLog.flush();  // whole records on disk even when the run is cut short
}

// A folder the run keeps its files in, made with its parents, as an absolute path; false with
// the reason when it cannot be. A path past the system's limits is one of those: it is told
// like any other, where the file-system calls that throw would end the run unexplained.
bool MakeFolder(const std::string& path, std::string& absolute, std::string& why) {
  std::error_code made, looked;
  fs::create_directories(path, made);
  if (!fs::is_directory(path, looked)) {
    const std::error_code& error = made ? made : looked;
    why = error ? error.message() : "something that is no folder is in the way";
    return false;
  }
  absolute = fs::absolute(path, looked).string();
  if (looked) {
    why = looked.message();
    return false;
  }
  if (absolute.size() >= PATH_MAX) {
    why =
        "its full path is longer than the system's limit of " + std::to_string(PATH_MAX - 1) + " characters";
    return false;
  }
  return true;
}

int Usage(const std::string& error) {
  std::fprintf(
      stderr,
      "vellamor-autoplay: %s\n"
      "usage: vellamor-autoplay [--data-home DIR] [--frames N] [--input FILE]\n"
      "                         [--capture FRAME:PATH.png]... [--capture-every K --capture-dir DIR]\n"
      "                         [--local-battle 'LIST vs LIST' | --story-battle NAME | --scene 6|7]\n"
      "                         [--report-effects | --battle-log FILE] [--report-turns] [--pace MS] "
      "[--check-covered]\n"
      "                         [--window [--present renderer|surface]]\n",
      error.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!ParseAutoplayArguments(std::vector<std::string>(argv + 1, argv + argc), g_Options, error))
    return Usage(error);

  if (!g_Options.inputFile.empty()) {
    std::ifstream in(g_Options.inputFile, std::ios::binary);
    if (!in) return Usage("cannot read " + g_Options.inputFile);
    std::stringstream text;
    text << in.rdbuf();
    if (!ParseInputScript(text.str(), g_InputSections, error)) return Usage(error);
  }
  if (g_InputSections.empty()) g_InputSections.emplace_back();

  std::string absolute, why;
  if (!g_Options.dataHome.empty()) {
    if (!MakeFolder(g_Options.dataHome, absolute, why))
      return Usage("cannot make the data home " + g_Options.dataHome + ": " + why);
    setenv("XDG_DATA_HOME", absolute.c_str(), 1);
  }
  // Capture paths are taken as given relative to where the tool was started, before the game
  // moves the current directory to its own folder.
  if (!g_Options.captureDir.empty()) {
    if (!MakeFolder(g_Options.captureDir, absolute, why))
      return Usage("cannot make the capture folder " + g_Options.captureDir + ": " + why);
    g_Options.captureDir = absolute;
  }
  std::error_code ec;
  for (auto& [frame, path] : g_Options.captures) path = fs::absolute(path, ec).string();

  OsSetProgramFolder(FindGameFolder());
  SetKitBackend(g_Options.window ? KIT_BACKEND_SCRIPTED_WINDOW : KIT_BACKEND_HEADLESS);
  SetKitWindowPresent(g_Options.present);
  if (g_Options.window && (!g_Options.captures.empty() || g_Options.captureEvery > 0)) SetKitKeepPresented(1);
  SetKitFrameLimit(g_Options.frames);
  SetKitInputScript(g_InputSections[0].events);
  SetPresentHook(OnPresent);

  if (g_Options.reportEffects) g_ActionObserver.settling = ReportSettling;

  if (!g_Options.battleLog.empty()) {
    g_BattleLog.open(fs::absolute(g_Options.battleLog), std::ios::binary | std::ios::trunc);
    if (!g_BattleLog) return Usage("cannot write " + g_Options.battleLog);
    StartBattleLog(WriteBattleLogLine);
  }
  if (g_Options.reportTurns) {
    g_ChainedStepObserver = g_BattleStepObserver;
    g_BattleStepObserver = {OnTurnStepStarting, OnTurnStepped};
  }
  g_BattleRun = !g_Options.localBattle.empty() || !g_Options.storyBattle.empty();
  if (g_BattleRun) {
    g_EntryCalls.LoadSystemImages = LoadSystemImagesThenEnterBattle;
  } else if (g_Options.scene != 0) {
    g_EntryCalls.LoadSystemImages = LoadSystemImagesThenEnterScene;
  }
  g_EntryCalls.UpdateSoundEffects = UpdateSoundEffectsWatchingTheBattle;

  const int result = WinMain(nullptr);
  if (!g_Options.battleLog.empty()) {
    StopBattleLog();
    g_BattleLog.close();
  }

  if (g_BattleRefused) {
    std::fprintf(stderr, "vellamor-autoplay: the battle script %s could not be read\n",
                 g_Options.storyBattle.c_str());
  } else if (g_BattleEntered) {
    std::printf("battle winner=%d turns=%d\n", static_cast<int>(g_Battle.winner),
                static_cast<int>(g_Battle.turn));
  }

  if (g_Options.checkCovered)
    std::printf("covered-check frames=%d findings=%zu\n", g_CoveredFrames, g_CoveredSeen.size());
  std::printf("frames=%d scene=%d exit=%d\n", GetKitFrameCount(), static_cast<int>(g_AppState.scene), result);
  std::fflush(stdout);
  for (const auto& [frame, path] : g_Options.captures) {
    if (frame >= GetKitFrameCount() && !fs::exists(path)) {
      std::fprintf(stderr, "vellamor-autoplay: frame %d was not reached; %s not written\n", frame,
                   path.c_str());
    }
  }
  if (result == 0 && g_CaptureFailures > 0) return 3;
  if (result == 0 && g_BattleRefused) return 4;
  return result;
}
