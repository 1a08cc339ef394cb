// Two overlays of the multiplayer scene: the talk box (a character's portrait and a line typed
// out one character per update, with the random lobby greeting) and the avatar selection (the
// owned card that stands for the player in lobbies, stored in the network profile).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/input_actions.h"

constexpr int32_t TALK_CHARACTER_COUNT = 16;

// Where the talk box and the avatar selection draw on the 640x480 screen.
struct COverlayBox {
  int32_t x, y, w, h;
};
constexpr COverlayBox TALK_PORTRAIT_FRAME{12, 328, 144, 144};
constexpr int32_t TALK_PORTRAIT_X = 20;  // the portrait's corner, inside its frame; drawn mirrored
constexpr int32_t TALK_PORTRAIT_Y = 336;
constexpr COverlayBox TALK_BOX_FRAME{148, 312, 480, 160};
constexpr int32_t TALK_TEXT_X = 168;  // the speaker's label and the rows of the line
constexpr int32_t TALK_LABEL_Y = 336;
constexpr int32_t TALK_FIRST_ROW_Y = 366;
constexpr int32_t TALK_ROW_STEP = 30;
constexpr int32_t TALK_ROWS = 3;
constexpr int32_t TALK_NEXT_MARK_X = 580;
constexpr int32_t TALK_NEXT_MARK_Y = 432;
constexpr COverlayBox AVATAR_TITLE_FRAME{0, 0, 192, 48};
constexpr COverlayBox AVATAR_CARD_FRAME{32, 48, 256, 128};
constexpr COverlayBox AVATAR_CARD_PICTURE{104, 56, 112, 112};  // the card under the cursor, stretched
constexpr COverlayBox AVATAR_LIST_FRAME{300, 48, 320, 432};    // shorter for fewer rows than fill it
constexpr int32_t AVATAR_LIST_ROWS = 24;
constexpr int32_t AVATAR_ROW_X = 340;
constexpr int32_t AVATAR_FIRST_ROW_Y = 72;
constexpr int32_t AVATAR_ROW_STEP = 16;
constexpr int32_t AVATAR_CURSOR_X = 312;  // the cursor stands centred on its row's line

struct CLobbyTalkState {
  uint8_t visible = 0;
  int32_t frames = 0;
  std::wstring speakerLabel;
  std::wstring fullText;
  size_t typingPos = 0;
  std::wstring lines[4];
  int32_t lineIndex = 0;
  int32_t talkCharacter = 0;
  int32_t portrait = 0;  // 0 = none
  int32_t font = -1;
  uint8_t showNextMark = 0;
};

extern CLobbyTalkState g_LobbyTalk;

void OpenLobbyTalk(const int32_t& talkCharacter, const std::wstring& text, bool showNextMark);
void UpdateLobbyTalk();
void DrawLobbyTalk();
void CloseLobbyTalk();
// Opens the box with a random line of a character the player owns; with no such card no box
// opens.
void SayRandomLobbyGreeting();

// One candidate greeting: the speaker and the line.
struct CLobbyGreeting {
  int32_t speaker;
  const wchar_t* text;
};
// The greetings the owned cards allow, ordered by speaker, each speaker once.
std::vector<CLobbyGreeting> CollectLobbyGreetings();

// The avatar selection's fields of the multiplayer scene's record.
struct CAvatarSelectFields {
  uint8_t avatarSelectOpen = 0;
  uint8_t avatarCancelAllowed = 0;
  int32_t avatarCursor = 0;
};

// What the avatar selection reads and writes of the multiplayer scene: its selection fields,
// action states, state timer, frame counter and two fonts. The scene points these at its own
// record; until then they point at a record of this file.
struct CAvatarSelectHost {
  CAvatarSelectFields* fields;
  CActionStates* actions;
  int32_t* stateTimer;
  const int32_t* frameCounter;
  const int32_t* menuFont;   // PixelMplus10 Regular, 20 pixels
  const int32_t* smallFont;  // PixelMplus12 Regular, 12 pixels
};

extern CAvatarSelectHost g_AvatarSelectHost;

void OpenAvatarSelect(bool firstTime);
void UpdateAvatarSelect();
void DrawAvatarSelect();
// The first card index of the list window for a cursor among n cards.
int32_t AvatarListFirstRow(int32_t cursor, int32_t n);
// The row text of card index i of the collection.
std::wstring AvatarRowText(int32_t index, bool underCursor);
