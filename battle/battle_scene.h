// The battle scene (scene 4): its start, its per-update work, its drawing and its end.
#pragma once

#include <string>

void UpdateBattleScene();  // the handler of scene 4
void BeginBattle();        // starts the battle described by g_BattleSetup; clears the scene-init flag
void EndBattle();          // frees the battle's resources and picks the next scene
void DrawBattleScene();
// The clear colour, the background picture and the darkening over it, kept as one picture
// while they stay the same; ReleaseBattleBackdrop frees that picture.
void DrawBattleBackdrop();
void ReleaseBattleBackdrop();
void SetupBattleLighting();

// Leaving a story battle for the title. The story layer installs its own (which also frees the
// story's resources); until it does, the scene goes to the title with the music fading out.
using BattleExitHandler = void (*)();
void SetReturnToTitleFromStory(BattleExitHandler handler);  // null: the default

// What the online layer does at the end of every online battle: it closes the direct connection a
// versus test runs over. The battle cannot reach that layer, so the layer installs it at start-up;
// a null entry does nothing.
struct CBattleEndLink {
  void (*closeDirectConnection)();
};
extern CBattleEndLink g_BattleEndLink;

// The exit dialog's input; true while it is open after this update.
void UpdateExitDialog();
// The panels drawn over the stage, each only in its own states.
void DrawLeadCardChoice();
void DrawConnectingNotice();
void DrawDice();
void DrawCommandWindow();
void DrawStatusPanels();
void DrawExitDialog();
void DrawQuitNotice();  // while the own quit waits for the other machine
// The HP bar: its frame at (x, y) and its fill at (x + 20, y + 6), w = hp x 200 / maxHp.
int HpBarFillWidth(int hp, int maxHp, int realHp);
void DrawHpBar(int x, int y, int hp, int maxHp, int realHp);
// "LV. %2d   HP %3d / %3d" and "LV. %2d".
std::wstring FormatLevelAndHp(int level, int hp, int maxHp);
std::wstring FormatLevel(int level);
