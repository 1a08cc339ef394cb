#include "story/script_test_scene.h"

#include <cwctype>

#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "story/conversation_player.h"
#include "story/notice_popup.h"
#include "story/story_actions.h"

CScriptTestState g_ScriptTest;

namespace {

CScriptTestState& T = g_ScriptTest;

// The folder as the data tree names it, and the names it lists in it.
const wchar_t* const kTestFolder = L".\\script\\テスト用\\";
const wchar_t* const kTestExtension = L".txt";  // the listing's pattern is "*.txt"
const wchar_t* const kConversationFolder = L"テスト用\\";
const wchar_t* const kMarker = L"▲";

bool Pressed(int32_t s) {
  return s == AS_PRESSED;
}

// "*.txt" as the file system of the original matches it: the extension in any case.
bool MatchesPattern(const std::wstring& name) {
  const std::wstring extension = kTestExtension;
  if (name.size() <= extension.size()) return false;
  for (size_t i = 0; i < extension.size(); ++i)
    if (static_cast<wchar_t>(std::towlower(name[name.size() - extension.size() + i])) != extension[i])
      return false;
  return true;
}

}  // namespace

std::vector<std::wstring> ListTestScripts() {
  std::vector<std::wstring> names;
  const std::wstring folder = OsGetProgramFolder() + L"/" + std::wstring(kTestFolder).substr(2);
  for (const std::wstring& name : OsListFiles(folder)) {
    if (!MatchesPattern(name)) continue;
    // The name becomes part of a script path: a separator in it would reach another folder.
    if (name.find_first_of(L"\\/") != std::wstring::npos) {
      OsLog("Script test: %s holds a path separator and is not listed", WideToUtf8(name).c_str());
      continue;
    }
    names.push_back(name);
  }
  return names;
}

void EnterScriptTestScene() {
  T.frameCounter = 0;
  T.state = SCRIPT_TEST_CHOOSING;
  T.stateTimer = 0;
  T.cursor = 0;
  ReleaseFont(T.font);  // a scene left by another road than its own still holds it
  T.font = MakeFont(L"PixelMplus12 Regular", 12, 2, 1);
  T.scriptNames = ListTestScripts();
  g_AppState.sceneInitPending = 0;
}

void LeaveScriptTestScene() {
  ReleaseFont(T.font);
}

void ScriptTestScene() {
  if (g_AppState.sceneInitPending == 1) EnterScriptTestScene();
  g_StoryInput(&T.actions);
  const int32_t count = static_cast<int32_t>(T.scriptNames.size());
  if (T.state == SCRIPT_TEST_CHOOSING) {
    if (Pressed(T.actions.up) && T.cursor > 0) --T.cursor;
    if (Pressed(T.actions.down) && T.cursor < count - 1) ++T.cursor;
    if (Pressed(T.actions.decide) && T.cursor < count) {
      StartConversation(kConversationFolder + T.scriptNames[static_cast<size_t>(T.cursor)]);
      T.state = SCRIPT_TEST_PLAYING;
    }
  } else if (T.state == SCRIPT_TEST_PLAYING && !g_Conversation.active) {
    T.state = SCRIPT_TEST_CHOOSING;
  }
  UpdateConversation();
  UpdateNotice();
  ++T.frameCounter;
  ++T.stateTimer;
  // A conversation's exit dialog leaves for the title.
  if (g_AppState.scene != SCENE_SCRIPT_TEST) {
    LeaveScriptTestScene();
    return;
  }
  DrawScriptTestScene();
}

void DrawScriptTestScene() {
  SetClearColor(10, 10, 10);
  ClearDrawTarget();
  if (T.state == SCRIPT_TEST_CHOOSING) {
    for (size_t i = 0; i < T.scriptNames.size(); ++i) {
      const int y = 20 + 15 * static_cast<int>(i);
      DrawTextWithFont(50, y, T.scriptNames[i].c_str(), PackScreenColor(255, 255, 255), T.font, 0);
      if (static_cast<int32_t>(i) == T.cursor && (T.stateTimer / 16) % 2 == 0)
        DrawTextWithFont(30, y, kMarker, PackScreenColor(255, 255, 255), T.font, 0);
    }
  }
  DrawConversation();
  DrawNotice();
}
