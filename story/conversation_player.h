// The conversation player: runs one loaded script as an overlay of the story scene, two speaker
// boxes with typed text and portraits, backgrounds, sounds, music, white fades and card rewards.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shell/input_actions.h"
#include "story/conversation_script.h"

constexpr int CONVERSATION_LINE_SLOTS = 5;

enum ConversationStateId {
  CONV_STATE_START = 0,
  CONV_STATE_TYPING = 100,
  CONV_STATE_WHITE_OUT = 150,
  CONV_STATE_WHITE_IN = 155,
  CONV_STATE_BACKGROUND = 160,
  CONV_STATE_SOUND = 170,
  CONV_STATE_MUSIC = 180,
  CONV_STATE_CARD = 190,
  CONV_STATE_MULTIPLAYER_NOTICE = 191,
  CONV_STATE_PARTY_HINT = 192,
};

struct CConversationState {
  uint8_t active = 0;
  int32_t frameCounter = 0;
  int32_t state = 0;
  int32_t stateTimer = 0;
  CActionStates actions{};
  std::vector<CConversationCommand> commands;
  int32_t commandIndex = 0;
  int32_t speakerSide = 0;
  int32_t lineIndex = 0;
  std::wstring typingText;
  size_t typingPos = 0;
  uint8_t sideShown[2] = {};
  std::wstring portraitNames[2];
  std::wstring upperLines[CONVERSATION_LINE_SLOTS];
  std::wstring lowerLines[CONVERSATION_LINE_SLOTS];
  std::map<std::wstring, int32_t> portraitCache;  // name -> picture, -1 when it failed to load
  int32_t textFont = -1;
  float whiteLevel = 0.0f;
  int32_t exitChosen = 0;
  uint8_t exitDialogOpen = 0;
  int32_t exitCursor = 0;  // 0 Yes, 1 No
  int32_t exitDialogTimer = 0;
  int32_t dialogFont = -1;
  uint8_t multiplayerNoticePending = 0;
  uint8_t partyHintPending = 0;
};

extern CConversationState g_Conversation;

// Starts ".\script\<name>"; a script that cannot be read or holds no command ends at once.
void StartConversation(const std::wstring& name);
void UpdateConversation();
void DrawConversation();
void EndConversation();
void ExecuteConversationCommand();
bool NextConversationCommand();       // false when the list is finished
bool UpdateConversationExitDialog();  // true: leave for the title
void DrawConversationExitDialog();
int32_t LoadConversationPortrait(const std::wstring& name);
// What a card reward did: whether the card was given, its display name, and the one-time
// unlocks it completed.
struct CStoryCardGrant {
  bool given = false;
  std::wstring name;
  bool multiplayerUnlocked = false;
  bool partyHintDue = false;
};
// The rules of a card reward without its notices: the achievement of the card's name, the card
// into the collection (locked on the first playthrough) and the one-time flags it completes.
// The balance run grants the story's cards through it.
CStoryCardGrant GrantStoryCard(const std::wstring& id);
// The reward of a card command; the notices follow in states 190..192.
void GiveConversationCard(const std::wstring& id);
