// The records every battle file and every skill script reads and writes: the one battle object
// g_Battle with its two sides and their cards, the set-up record g_BattleSetup that the story,
// the multiplayer scene and the battle-test screen fill before a battle, the commands, the
// queued actions and the per-state records of the battle's state machine.
//
// All of it is global with static lifetime; BeginBattle re-initialises what a battle uses.
// In memory these are plain structs; what crosses between machines has its own serializer
// (battle_packets.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/side_statuses.h"
#include "shell/input_actions.h"

constexpr int BATTLE_SIDE_COUNT = 2;
constexpr int BATTLE_PARTY_MAX = 6;  // cards a side holds at most
constexpr int BATTLE_ID_CHARS = 64;  // character and skill identifiers, terminator included
constexpr int BATTLE_LEVEL_MIN = 1;
constexpr int BATTLE_LEVEL_MAX = 30;
constexpr int ACTION_DAMAGE_SLOTS = 100;  // hits one action can record
constexpr int ACTION_AMOUNT_MAX = 999;
constexpr int BATTLE_SP_MAX = 99;

// The other side of side s.
inline int OtherSide(int side) {
  return (side + 1) % 2;
}

enum BattleMode {
  BATTLE_MODE_NONE = 0,
  BATTLE_MODE_STORY = 1,   // enemy party from a battle script, CPU opponent
  BATTLE_MODE_ONLINE = 2,  // peer-to-peer opponent
  BATTLE_MODE_LOCAL = 3,   // battle-test parties against the CPU or a second local player
};

enum SideKind {
  SIDE_KIND_NONE = 0,
  SIDE_KIND_LOCAL = 1,   // a human at this machine
  SIDE_KIND_REMOTE = 2,  // the human at the other machine
  SIDE_KIND_CPU = 3,
};

enum ActionResult {
  ACTION_RESULT_NONE = 0,  // not decided yet
  ACTION_RESULT_SUCCESS = 1,
  ACTION_RESULT_FAILURE = 2,
  ACTION_RESULT_HIT = 3,
  ACTION_RESULT_MISS = 4,
  ACTION_RESULT_FUMBLE = 5,  // the side was sealed or could not pay the SP cost
};

// A card in a side or in the set-up record.
struct CBattleCard {
  wchar_t characterId[BATTLE_ID_CHARS];  // CHR_ or ITM_ identifier
  int level;                             // 1..30
  int hp;       // in a side: current HP (0 = knocked out); in the set-up: the full HP
  int cardKey;  // owned-card key, or 10 + i / 20 + i for script and test parties
};

// A party handed to the online and local set-ups (a lobby player's or a test party).
struct CBattleParty {
  int cardCount;
  wchar_t characterIds[BATTLE_PARTY_MAX][BATTLE_ID_CHARS];
  int levels[BATTLE_PARTY_MAX];
  int cardKeys[BATTLE_PARTY_MAX];
};

struct CBattleSide {
  int kind;            // SideKind
  int sideNumber;      // equals the side's index
  int sp;              // skill points, 0..99
  int activeCard;      // index into cards of the card in play, -1 none
  int displayedHp;     // HP shown for the active card; knock-outs are judged on it
  uint8_t knockedOut;  // the active card was knocked out this turn
  int turnsInPlay;
  std::vector<CStatusEffect> statuses;
  std::vector<std::wstring> usedOnceSkills;  // once-per-battle skills already used
  CBattleCard cards[BATTLE_PARTY_MAX];
  int cardCount;  // entries of cards in use, at most 6
};

struct CBattleSetup {
  int mode;      // BattleMode
  int category;  // online game type: index of the network profile's counters (0: none)
  int sideKind[BATTLE_SIDE_COUNT];
  int sideNumber[BATTLE_SIDE_COUNT];
  CBattleCard cards[BATTLE_SIDE_COUNT][BATTLE_PARTY_MAX];
  int cardCount[BATTLE_SIDE_COUNT];
  std::wstring background;  // under ".\texture\背景\戦闘用\"
  std::wstring bgm;         // under ".\bgm\戦闘用\"
};

struct CBattleCommand {
  wchar_t skillId[BATTLE_ID_CHARS];  // "ID_NONE" while nothing is chosen
  int target;                        // card index a switch goes to
  int cardKey;                       // key of the side's active card when the command was made
};

// One queued action of a turn; the argument of every resolver, applier and skill script.
struct CActionContext {
  uint8_t runnable;  // selected to run at the current priority level
  int priority;
  int side;
  wchar_t skillId[BATTLE_ID_CHARS];
  int target;   // card index for a switch, -1 none
  int cardKey;  // key of the acting card
  int hitCount;
  int damage[ACTION_DAMAGE_SLOTS];
  uint8_t critical;  // the last rolled hit was critical
  int result;        // ActionResult
  uint8_t special;   // a skill-specific extra happened
  int amount;        // total damage or heal, at most 999
};

// ---- the state machine ------------------------------------------------------------------

enum BattleState {
  BATTLE_STATE_NONE = 0,
  BATTLE_STATE_INTRO = 1,
  BATTLE_STATE_LEAD_CHOICE = 2,
  BATTLE_STATE_CARD_ENTRY = 3,
  BATTLE_STATE_TURN_START = 4,
  BATTLE_STATE_DICE = 5,
  BATTLE_STATE_COMMAND = 6,
  BATTLE_STATE_RESOLUTION = 7,
  BATTLE_STATE_END_OF_TURN = 8,
  BATTLE_STATE_UNUSED = 9,
  BATTLE_STATE_OFFLINE_RESULT = 10,
  BATTLE_STATE_ONLINE_RESULT = 11,
};

struct CIntroState {
  int frames;
  int localSide;  // the local side whose Decide ends the intro
};

struct CLeadChoiceState {
  int frames;
  int cursorTimer;   // updates since the cursor last moved
  int choosingSide;  // the local side whose card list is open, -1 none
  int cursor;
  int choice[BATTLE_SIDE_COUNT];  // chosen card index of each side, -1 none
};

struct CCardEntryState {
  int frames;
  int timer;
  bool entering[BATTLE_SIDE_COUNT];
};

enum TurnStartStep {
  TURN_START_WAITING = 0,  // an online battle waits for the host's cursor
  TURN_START_READY = 10,
};

// Updates an online turn waits for the host's cursor before "Connecting..." shows.
constexpr int CONNECTING_NOTICE_DELAY = 20;

struct CTurnStartState {
  int frames;
  int subState;  // TurnStartStep
};

enum DicePhase {
  DICE_PHASE_ROLLING = 0,
  DICE_PHASE_GAIN = 100,
};

enum DieState {
  DIE_ROLLING = 0,
  DIE_SLOWING = 10,
  DIE_STOPPED = 20,
  DIE_DONE = 99,
};

struct CDiceState {
  int frames;
  int timer;
  int phase;                         // DicePhase
  int face[BATTLE_SIDE_COUNT];       // 0..5; the side gains face + 1 SP
  int dieState[BATTLE_SIDE_COUNT];   // DieState
  int stepTimer[BATTLE_SIDE_COUNT];  // updates left until the die's next step
  int stepsDone[BATTLE_SIDE_COUNT];
  int stepsTarget[BATTLE_SIDE_COUNT];
  int spGain[BATTLE_SIDE_COUNT];
};

enum CommandMenuState {
  MENU_OPENING = 0,
  MENU_TOP = 50,
  MENU_SWITCH = 55,
  MENU_SKILLS = 100,
  MENU_CLOSED = 900,
};

constexpr int COMMAND_LABEL_CHARS = 256;
constexpr int COMMAND_TOP_ENTRIES = 3;
constexpr int COMMAND_SKILL_ENTRIES = 7;  // Defend, Evade and at most five skills

struct CCommandMenuEntry {
  wchar_t id[BATTLE_ID_CHARS];  // always "ID_NONE"
  wchar_t label[COMMAND_LABEL_CHARS];
};

struct CSkillMenuEntry {
  wchar_t skillId[BATTLE_ID_CHARS];
  wchar_t label[COMMAND_LABEL_CHARS];
  int cost;
  int kind;  // SkillKind
  bool usable;
};

struct CCommandPhase {
  int frames;
  int timer;      // updates since the menu state changed or a cursor moved
  int menuState;  // CommandMenuState
  int side;       // the local side whose menu is open, -1 none
  int topCursor;
  int topCount;
  CCommandMenuEntry topEntries[COMMAND_TOP_ENTRIES];
  int switchCursor;
  int skillCursor;
  int skillCount;
  CSkillMenuEntry skillEntries[COMMAND_SKILL_ENTRIES];
  CBattleCommand commands[BATTLE_SIDE_COUNT];
};

enum ResolutionPhase {
  RESOLUTION_OPENING = 0,
  RESOLUTION_RUNNING = 100,
  RESOLUTION_CHECK = 800,
  RESOLUTION_KNOCK_OUT = 850,
  RESOLUTION_CLOSING = 900,
};

struct CResolutionState {
  int frames;
  int phase;                          // ResolutionPhase
  int phaseTimer;                     // updates since the phase began: the clock of every skill script
  int priorityLevel;                  // the level now being run, counting down
  std::vector<CActionContext> queue;  // the actions of the turn, in queued order
};

struct CEndOfTurnState {
  int frames;
  int timer;
};

enum BattleOutcome {
  OUTCOME_WIN = 0,
  OUTCOME_LOSS = 1,
  OUTCOME_DRAW = 2,
};

struct CBattleResult {
  int step;        // reward step 0, 10, 20, 30
  int stepFrames;  // updates since the step started
  int localSide;   // 0 when side 0 is local, else 1
  int outcome;     // BattleOutcome
  int exp;
  int stars;
  int levelsBefore[BATTLE_PARTY_MAX];
  int levelsAfter[BATTLE_PARTY_MAX];
  int levelUpIndex;
};

struct CBattleFlow {
  int state;        // BattleState
  uint8_t entered;  // set when a state is entered, cleared by that state's entry step
  CIntroState intro;
  CLeadChoiceState leadChoice;
  CCardEntryState cardEntry;
  CTurnStartState turnStart;
  CDiceState dice;
  CCommandPhase command;
  CResolutionState resolution;
  CEndOfTurnState endOfTurn;
  CBattleResult result;
};

// ---- the stage ------------------------------------------------------------------------

enum CardMotion {
  CARD_MOTION_NONE = 0,
  CARD_MOTION_HURT = 2,
  CARD_MOTION_DODGE = 3,
  CARD_MOTION_ACT = 4,
  CARD_MOTION_KNOCKED_OUT = 5,
  CARD_MOTION_ENTER = 6,
  CARD_MOTION_LEAVE = 7,
};

struct CCardMotion {
  int kind;   // CardMotion
  int frame;  // frames since the motion started
};

// Field of view (radians, vertical), distance from the target, angle around the vertical axis
// (radians), eye height and the target point.
struct CameraPose {
  float fov;
  float distance;
  float angle;
  float height;
  float targetX;
  float targetY;
  float targetZ;
};

struct CBattleCamera {
  float blend;  // 0..1 from the start pose to the target pose
  float speed;  // added to blend per update
  CameraPose startPose;
  CameraPose targetPose;
};

// One vertex of the field disc: position, normal, diffuse and specular colours (r, g, b, a
// bytes), texture coordinates and the second pair the game library's format carries.
struct CFieldVertex {
  float x, y, z;
  float nx, ny, nz;
  uint8_t diffuse[4];
  uint8_t specular[4];
  float u, v;
  float su, sv;
};

constexpr int FIELD_DISC_RINGS = 16;
constexpr int FIELD_DISC_SEGMENTS = 32;
constexpr int FIELD_DISC_VERTICES = FIELD_DISC_RINGS * FIELD_DISC_SEGMENTS * 2 * 3;  // 3072

struct CFieldDisc {
  float radius;
  float centre[3];
  float textureU;
  float textureV;
  CFieldVertex vertices[FIELD_DISC_VERTICES];
  int* texture;  // the image handle drawn on it
};

// ---- the battle -------------------------------------------------------------------------

constexpr int DIE_FACES = 6;
constexpr int DIGIT_IMAGES = 10;

struct CBattle {
  int mode;  // BattleMode
  int turn;
  CActionStates actions[BATTLE_SIDE_COUNT];  // one per side, both fed from player 0's input
  uint8_t finished;                          // the scene tears the battle down instead of drawing it
  int winner;                                // 0 or 1, -1 undecided or a draw
  CBattleFlow flow;
  CBattleSide sides[BATTLE_SIDE_COUNT];
  CBattleCamera camera;
  CCardMotion motions[BATTLE_SIDE_COUNT];
  int backgroundImage;
  int cardBackImage;
  int dieImages[DIE_FACES];
  int sphereImage;
  int barImage;
  int messageImage;
  int damageDigitImages[DIGIT_IMAGES];
  int healDigitImages[DIGIT_IMAGES];
  int shadowModel;
  int smallFont;   // 12 px
  int mediumFont;  // 20 px
  int largeFont;   // 24 px
  CFieldDisc fieldDisc;
  float screenFlash;  // 0..1, a white full-screen overlay that scripts set
  uint8_t exitDialogOpen;
  int exitDialogChoice;  // 0 Yes, 1 No
  int exitDialogFrames;
  uint8_t quitPending;
  int64_t quitStartMs;
  int quitNoticeFrames;
  uint8_t quitDotsRising;
  int quitDots;
  int64_t lastQuitPollMs;
  int exitReason;  // 0 none, 1 the local player chose to leave, 2 connection error, 3 start called off
  uint8_t opponentForfeited;
  std::wstring exitMessage;  // the Steam error text of exit reason 2
  int opponentLeft;
  uint8_t onlineGameCounted;  // the online game has been counted in the Steam stats
  uint8_t comebackFlag;       // the local side qualifies for the comeback achievement
  int comebackTurn;           // turn in which the flag was last set by ApplyDamage
  int guidePortrait;          // 0 when not loaded
  int onlineExp;
  int onlineLevelBefore;
  int onlineLevelAfter;
};

extern CBattle g_Battle;
extern CBattleSetup g_BattleSetup;
