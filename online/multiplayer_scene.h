// The multiplayer scene (scene 5): the hub of online play, hosting every online screen as a
// sub-state of one state machine: the profile and its menu, the first visit's questions, the
// create form and lobby list, the join, the lobby room, the card shop and the card list; the
// hand-over to an online battle and the return from it.
#pragma once

#include <string>

// The handler of scene 5: the entry while the scene-init flag is set, the input, then one step.
void MultiplayerScene();
// One update on the action states already in g_Multiplayer.actions: the sub-state's work, the
// counters, the overlays, then the leave or the drawing.
void StepMultiplayerScene();

void EnterMultiplayerScene();
// Sub-state 0: the background zooms in; then the menu, the first visit or the return from a
// battle.
void UpdateMultiplayerEntry();
// Sub-states 100, 150-153, 800 and 801.
void UpdateMultiplayerMenu();
void DrawMultiplayerScene();
void LeaveMultiplayerScene();

// The highest level and the highest rarity among the owned character cards; 0 each without one.
void GetBestCardLevelAndRarity(int& level, int& rarity);
// The create form's default game type (0..4) for the best card level, and rarity rule (0..3) for
// the best rarity.
int DefaultGameTypeIndex(int bestLevel);
int DefaultRarityIndex(int bestRarity);
// Points the avatar selection, the join's password retry and the room's member-change handler
// at this record, its text entry and the lobby room.
void ConnectSceneRecord();
