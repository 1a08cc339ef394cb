/*
 * Plays a conversation script one command at a time, with text, portraits, sounds, fades and card
 * gifts. StartConversation clears the shared state in g_Conversation, loads the commands and runs
 * the first; UpdateConversation then reads the keys, lets an open exit dialog take them, and has
 * StepState wait until the current command is done. Moving past the last command gives false,
 * which travels back to UpdateConversation, and that ends the conversation and releases its fonts
 * and portraits. Drawing reads the same state and changes only the portrait cache.
 */
#include "story/conversation_player.h"

#include <algorithm>
#include <cwchar>

#include "data/character_table.h"
#include "data/save_data.h"
#include "online/services/steam_manager.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "shell/app_state.h"
#include "shell/audio.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "shell/game_sounds.h"
#include "story/map_background.h"
#include "story/notice_popup.h"
#include "story/story_actions.h"
#include "story/story_hooks.h"

CConversationState g_Conversation;

namespace {

CConversationState& C = g_Conversation;

const wchar_t* const kNoneWord = L"なし";
const wchar_t* const kMultiplayerNotice = L"Multiplayer unlocked!";
const wchar_t* const kPartyHint = L"You can change party members in the Cards menu.";

// Display names whose card completes an achievement, first match only.
struct CardAchievement {
  const wchar_t* name;
  int index;
};
// Compared with the display name and not the card's identifier, so a name changed in the character
// table has to be changed here too or its achievement no longer unlocks.
const CardAchievement kCardAchievements[] = {
    {L"ZUBBI", ACH_INDEX_FIRSTFRIEND},
    {L"Prosk", ACH_INDEX_FLYINGFRIEND},
    {L"Juvessa", ACH_INDEX_COMEDYTRIO},
    {L"Odek", ACH_INDEX_SANTA},
};

bool Pressed(int32_t s) {
  return s == AS_PRESSED;
}
bool Down(int32_t s) {
  return s > AS_RELEASED;
}

std::wstring* SideLines(int side) {
  return side == 0 ? C.upperLines : C.lowerLines;
}

void SetState(int32_t state) {
  C.state = state;
  C.stateTimer = 0;
}

// A card notice stays while it is visible, unless Decide is pressed or Cancel has been held for
// 32 updates.
bool NoticeGateOpen() {
  if (!g_Notice.visible) return true;
  if (Pressed(C.actions.decide)) return true;
  // Without the wait, a Cancel held down to skip through text would close the notice as soon as it
  // appeared.
  return C.stateTimer >= 32 && Down(C.actions.cancel);
}

// True means the hint is now on show and the conversation must wait. The pending flag is cleared
// only when the hint closes.
bool ShowPartyHintIfPending() {
  if (!C.partyHintPending) return false;
  ShowNotice(kPartyHint, 608, 320, 240);
  SetState(CONV_STATE_PARTY_HINT);
  return true;
}

// One update of the running state; false when the conversation is to end.
bool StepState() {
  // Skipping cuts short fades, sounds and the wait after a finished line. It does not fill in a
  // line still being typed, nor shorten the wait after a background change.
  const bool skip = Down(C.actions.cancel) || C.actions.fastForward == AS_HELD;
  switch (C.state) {
    case CONV_STATE_START:
      // Only a script whose first command does nothing stays here: go on with the next.
      return NextConversationCommand();
    case CONV_STATE_TYPING: {
      // One character is typed per update, and a line break uses up an update of its own.
      if (C.typingPos < C.typingText.size()) {
        const wchar_t c = C.typingText[C.typingPos++];
        if (c == L'\n') {
          // On the last line the index stays put, so text after a further break is added to that
          // line instead of running past the array.
          if (C.lineIndex < CONVERSATION_LINE_SLOTS - 1) ++C.lineIndex;
        } else {
          SideLines(C.speakerSide)[C.lineIndex] += c;
        }
      }
      if (C.typingPos >= C.typingText.size() && (Pressed(C.actions.decide) || skip))
        return NextConversationCommand();
      return true;
    }
    // This state clears the white away and CONV_STATE_WHITE_IN brings it up. At 0.01 per update a
    // full fade takes about 100 updates.
    case CONV_STATE_WHITE_OUT:
      C.whiteLevel -= 0.01f;
      if (C.whiteLevel <= 0.0f || skip) {
        C.whiteLevel = 0.0f;
        return NextConversationCommand();
      }
      return true;
    case CONV_STATE_WHITE_IN:
      C.whiteLevel += 0.01f;
      if (C.whiteLevel >= 1.0f || skip) {
        // The level is left at full, so the screen stays white through the following commands
        // until one of the white commands sets it again.
        C.whiteLevel = 1.0f;
        return NextConversationCommand();
      }
      return true;
    case CONV_STATE_BACKGROUND:
      return C.stateTimer > 100 ? NextConversationCommand() : true;
    case CONV_STATE_SOUND:
      // Waits for sound effects in general, not just the one this command started.
      return !IsAnySoundEffectPlaying() || skip ? NextConversationCommand() : true;
    case CONV_STATE_MUSIC:
      return NextConversationCommand();
    // One card can bring up to three notices in a row: the card itself, multiplayer, then the
    // party hint. Each has its own state, and the next command runs only after the last of them.
    case CONV_STATE_CARD:
      if (!NoticeGateOpen()) return true;
      HideNotice();
      if (C.multiplayerNoticePending) {
        ShowNotice(kMultiplayerNotice, 384, 320, 240);
        PlaySoundEffect(kSoundKeftSparkle, true, false);
        SetState(CONV_STATE_MULTIPLAYER_NOTICE);
        return true;
      }
      // The short circuit matters: the next command must not run when the hint has just been
      // shown. If there is no next command, the false ends the conversation.
      return ShowPartyHintIfPending() || NextConversationCommand();
    case CONV_STATE_MULTIPLAYER_NOTICE:
      if (!NoticeGateOpen()) return true;
      HideNotice();
      C.multiplayerNoticePending = 0;
      return ShowPartyHintIfPending() || NextConversationCommand();
    case CONV_STATE_PARTY_HINT:
      if (!NoticeGateOpen()) return true;
      HideNotice();
      C.partyHintPending = 0;
      return NextConversationCommand();
    default:
      return true;
  }
}

}  // namespace

void StartConversation(const std::wstring& name) {
  C.frameCounter = 0;
  C.commandIndex = 0;
  C.active = 1;
  C.state = CONV_STATE_START;
  C.stateTimer = 0;
  C.whiteLevel = 0.0f;
  // Only empties the map. EndConversation frees the graphics and fonts, so it has to have run
  // before another conversation starts.
  C.portraitCache.clear();
  C.commands.clear();
  for (int i = 0; i < CONVERSATION_LINE_SLOTS; ++i) C.upperLines[i].clear(), C.lowerLines[i].clear();
  C.portraitNames[0].clear();
  C.portraitNames[1].clear();
  C.typingText.clear();
  C.typingPos = 0;
  C.sideShown[0] = C.sideShown[1] = 0;
  C.exitChosen = 0;
  C.exitDialogOpen = 0;
  C.exitCursor = 0;
  C.exitDialogTimer = 0;
  C.multiplayerNoticePending = 0;
  C.partyHintPending = 0;
  C.dialogFont = MakeFont(L"PixelMplus12 Regular", 20, 2, 1);
  C.textFont = MakeFont(L"PixelMplus12 Regular", 24, 2, 1);
  // The fonts are made before this point, so EndConversation can release them on the failing paths
  // as well. The exit choice is already cleared, so ending here does not lead to the title.
  if (!LoadConversationScript(name, C.commands)) {
    OsLog("Conversation %s cannot be read; it ends at once",
          WideToUtf8(ConversationScriptPath(name)).c_str());
    EndConversation();
    return;
  }
  if (C.commands.empty()) {
    EndConversation();
    return;
  }
  ExecuteConversationCommand();
}

void ExecuteConversationCommand() {
  if (C.commandIndex < 0 || C.commandIndex >= static_cast<int32_t>(C.commands.size())) return;
  // A reference into C.commands, so nothing called from here may clear or refill the list.
  // NextConversationCommand therefore only reports the end and leaves EndConversation to
  // UpdateConversation.
  const CConversationCommand& cmd = C.commands[static_cast<size_t>(C.commandIndex)];
  switch (cmd.type) {
    case CONV_LINE: {
      int side = cmd.side;
      // The side is an index into arrays of two, so another number must not get through.
      if (side != 0 && side != 1) {
        OsLog("Conversation: a line for side %d is shown in the upper box", side);
        side = 0;
      }
      C.speakerSide = side;
      // Only the speaker's box is emptied; the other side keeps its last words and portrait on the
      // screen.
      for (int k = 0; k < CONVERSATION_LINE_SLOTS; ++k) SideLines(side)[k].clear();
      C.lineIndex = 0;
      C.typingText = cmd.text;
      C.typingPos = 0;
      C.portraitNames[side] = cmd.stand;
      C.sideShown[side] = 1;
      SetState(CONV_STATE_TYPING);
      break;
    }
    case CONV_BACKGROUND:
      SetMapBackground(cmd.bgp.c_str());
      SetState(CONV_STATE_BACKGROUND);
      break;
    case CONV_SOUND:
      PlaySoundEffect((kSoundConversationFolder + cmd.sound).substr(0, 255).c_str(), true, false);
      SetState(CONV_STATE_SOUND);
      break;
    case CONV_MUSIC:
      if (cmd.bgm.empty())
        FadeOutBgm();
      else
        RequestBgm(kBgmConversationFolder + cmd.bgm, BGM_LOOP);
      SetState(CONV_STATE_MUSIC);
      break;
    case CONV_CARD:
      GiveConversationCard(cmd.card);
      break;
    case CONV_WHITE_IN:
      C.whiteLevel = 0.0f;
      SetState(CONV_STATE_WHITE_IN);
      break;
    case CONV_WHITE_OUT:
      C.whiteLevel = 1.0f;
      SetState(CONV_STATE_WHITE_OUT);
      break;
    default:
      break;  // leaves the state of the command before
  }
}

CStoryCardGrant GrantStoryCard(const std::wstring& cardId) {
  CStoryCardGrant grant;
  // Cut so that the identifier and its terminator fit in CARD_ID_CHARS. The check, the name and
  // the new card all use the cut form.
  const std::wstring id = cardId.substr(0, CARD_ID_CHARS - 1);
  if (!IsKnownCharacter(id.c_str())) {
    OsLog("Conversation: card \"%s\" is not a card of the game and is not given", WideToUtf8(id).c_str());
    return grant;
  }
  grant.given = true;
  grant.name = GetCharacterName(id.c_str());
  for (const CardAchievement& a : kCardAchievements) {
    if (grant.name == a.name) {
      if (g_SteamManager) g_SteamManager->UnlockAchievement(a.index);
      break;
    }
  }
  // Has to come before the scan, so that the new card is counted: with a common count of 2 before,
  // a third such card unlocks multiplayer at once.
  AddCard(id.c_str(), g_SaveData.playthrough == 1, 1, 0);
  int32_t common = 0;
  const int32_t distinct = ScanCardCollection(&common);
  // The saved flag makes this happen once per save. It is set here, when the card is given, and
  // not when the notice is shown; the party hint below works the same way.
  if (g_SaveData.systemFlags[SYSFLAG_MULTIPLAYER_UNLOCKED] != 1 && common >= 3) {
    g_SaveData.systemFlags[SYSFLAG_MULTIPLAYER_UNLOCKED] = 1;
    grant.multiplayerUnlocked = true;
  }
  if (g_SaveData.systemFlags[SYSFLAG_PARTY_TIP_SHOWN] != 1 && distinct >= 4) {
    g_SaveData.systemFlags[SYSFLAG_PARTY_TIP_SHOWN] = 1;
    grant.partyHintDue = true;
  }
  return grant;
}

void GiveConversationCard(const std::wstring& cardId) {
  const CStoryCardGrant grant = GrantStoryCard(cardId);
  if (grant.given) {
    ShowNotice((L"【" + grant.name + L"】's card obtained!").c_str(), 528, 320, 240);
    PlaySoundEffect(kSoundCardGet, true, false);
    if (grant.multiplayerUnlocked) C.multiplayerNoticePending = 1;
    if (grant.partyHintDue) C.partyHintPending = 1;
  }
  // Set for a refused card too. With no notice visible, the gate is open and the script goes on at
  // the next update.
  SetState(CONV_STATE_CARD);
}

bool NextConversationCommand() {
  ++C.commandIndex;
  if (C.commandIndex >= static_cast<int32_t>(C.commands.size())) return false;
  ExecuteConversationCommand();
  return true;
}

void UpdateConversation() {
  if (!C.active) return;
  g_StoryInput(&C.actions);
  bool end = false;
  // The dialog comes before StepState so that it can take its keys first. The script itself is not
  // paused: text goes on typing behind the open dialog.
  if (C.exitDialogOpen) {
    end = UpdateConversationExitDialog();
  } else if (Pressed(C.actions.pause)) {
    PlaySoundEffect(kSoundSaveConfirm, true, false);
    C.exitDialogOpen = 1;
    C.exitCursor = 0;
    C.exitDialogTimer = 0;
  }
  g_AppState.fastForward = C.actions.fastForward == AS_HELD ? 1 : 0;
  if (!StepState()) end = true;
  ++C.frameCounter;
  ++C.stateTimer;
  if (end) EndConversation();
}

bool UpdateConversationExitDialog() {
  ++C.exitDialogTimer;
  if (Pressed(C.actions.left)) {
    // With two answers, Left and Right both switch to the other one.
    C.exitCursor = C.exitCursor == 0 ? 1 : C.exitCursor - 1;
    C.exitDialogTimer = 0;
    C.actions.left = AS_HELD;
  }
  if (Pressed(C.actions.right)) {
    C.exitCursor = C.exitCursor == 1 ? 0 : C.exitCursor + 1;
    C.exitDialogTimer = 0;
    C.actions.right = AS_HELD;
  }
  C.actions.up = AS_HELD;
  C.actions.down = AS_HELD;
  if (Pressed(C.actions.decide)) {
    // Turned into AS_HELD so that StepState, later in the same update, does not take this press as
    // the Decide that moves the conversation on.
    C.actions.decide = AS_HELD;
    if (C.exitCursor == 0) {
      C.exitChosen = 1;
      return true;
    }
    C.exitDialogOpen = 0;
    PlaySoundEffect(kSoundDecideSmall, true, false);
  }
  if (Pressed(C.actions.cancel)) {
    C.exitDialogOpen = 0;
    C.actions.cancel = AS_HELD;
  }
  if (Pressed(C.actions.pause)) {
    C.exitDialogOpen = 0;
    C.actions.pause = AS_HELD;
  }
  return false;
}

void EndConversation() {
  C.active = 0;
  g_AppState.fastForward = 0;
  ReleaseFont(C.textFont);
  ReleaseFont(C.dialogFont);
  // A handle of -1 marks a portrait that could not be loaded, so there is nothing to free for it.
  for (auto& [name, handle] : C.portraitCache)
    if (handle != -1) FreeGraphic(handle);
  C.portraitCache.clear();
  C.commands.clear();
  for (int i = 0; i < CONVERSATION_LINE_SLOTS; ++i) C.upperLines[i].clear(), C.lowerLines[i].clear();
  // Comes last, after everything the conversation held has been released. Only Yes in the exit
  // dialog sets the choice.
  if (C.exitChosen == 1) RequestReturnToTitle();
}

int32_t LoadConversationPortrait(const std::wstring& name) {
  const std::wstring path = (L".\\texture\\\\会話\\" + name).substr(0, 259);
  return LoadImageFile(path.c_str(), 0);
}

void DrawConversation() {
  if (!C.active) return;
  const unsigned white = PackScreenColor(255, 255, 255);
  const unsigned black = PackScreenColor(0, 0, 0);
  static const int kPortraitX[2] = {24, 472}, kPortraitY[2] = {28, 308};
  for (int side = 0; side < 2; ++side) {
    if (!C.sideShown[side] || C.portraitNames[side] == kNoneWord) continue;
    auto it = C.portraitCache.find(C.portraitNames[side]);
    // A portrait is loaded the first time it is drawn. A failed load is kept in the cache as -1
    // too, so the file is not tried again on every frame.
    if (it == C.portraitCache.end())
      it = C.portraitCache.emplace(C.portraitNames[side], LoadConversationPortrait(C.portraitNames[side]))
               .first;
    if (it->second == -1) continue;
    DrawFrameWindow(kPortraitX[side], kPortraitY[side], 144, 144, 192);
    if (side == 0)
      DrawImageMirrored(kPortraitX[side] + 8, kPortraitY[side] + 8, it->second, 1);
    else
      DrawImage(kPortraitX[side] + 8, kPortraitY[side] + 8, it->second, 1);
  }
  static const int kBoxX[2] = {160, 0}, kBoxY[2] = {20, 300};
  // A loop of its own, so that both boxes are drawn after both portraits: the upper portrait's
  // frame ends at x 168 and its box begins at 160, so the box covers the edge.
  for (int side = 0; side < 2; ++side) {
    if (!C.sideShown[side]) continue;
    const int x = kBoxX[side], y = kBoxY[side];
    DrawFrameWindow(x, y, 480, 160, 192);
    const std::wstring* lines = SideLines(side);
    for (int k = 0; k < CONVERSATION_LINE_SLOTS; ++k)
      if (!lines[k].empty())
        DrawTextWithFont(x + 20, y + 24 + 30 * k, lines[k].c_str(), white, C.textFont, black);
    if (C.state == CONV_STATE_TYPING && C.speakerSide == side && C.typingPos >= C.typingText.size())
      DrawBlinkingCursor(3, x + 432, y + 120, C.stateTimer);
  }
  // Drawn over portraits and boxes alike. A level of 0.5 gives a blend value of 127.
  if (C.whiteLevel > 0.0f) {
    SetBlendState(1, static_cast<int>(255 * C.whiteLevel));
    DrawRectangle(0, 0, 640, 480, white, 1);
  }
  // Blending stays in force until changed, so it is reset for whatever is drawn next. The dialog
  // follows after the white and stays readable on a fully white screen.
  SetBlendState(0, 255);
  SetDrawBrightness(255, 255, 255);
  if (C.exitDialogOpen) DrawConversationExitDialog();
}

void DrawConversationExitDialog() {
  const unsigned white = PackScreenColor(255, 255, 255);
  const unsigned black = PackScreenColor(0, 0, 0);
  // Darkens the scene to about half, then turns blending off again so that the dialog's frame and
  // words are drawn at full strength.
  SetBlendState(1, 128);
  DrawRectangle(0, 0, 640, 480, black, 1);
  SetBlendState(0, 255);
  DrawFrameWindow(64, 184, 512, 112, 192);
  auto centred = [&](const wchar_t* text, int y, unsigned edge) {
    const int width = MeasureStringWidth(text, static_cast<int>(std::wcslen(text)), C.dialogFont);
    DrawTextWithFont(320 - width / 2, y, text, white, C.dialogFont, edge);
  };
  centred(L"Really exit to title?", 200, black);
  centred(L"Progress since last save will be lost.", 226, black);
  centred(L"Yes  ／  No", 254, 0);
  DrawBlinkingCursor(1, C.exitCursor == 0 ? 223 : 331, 250, C.exitDialogTimer);
}
