// The story's world map (scene 3): runs the story action queue front to back, shows the map
// menu, the place list and the Cards submenu, and hands story battles to the battle scene.
#pragma once

void WorldMapScene();
// Starts the story at the slot's stage and sets the story's hooks (story_hooks.h) to the two below.
void EnterWorldMapScene();
// Leaves the story for the title: frees the story's fonts and map picture, empties the queue
// and fades the music out. Nothing is saved. The battle scene and a conversation's exit dialog
// call it through their hooks.
void ReturnToTitleFromStory();
void DrawWorldMapScene();
bool UpdateWorldMapMenu();  // false when the map action has finished
void DrawWorldMapMenu();
bool UpdateBattleEncounter();  // false when the battle action has finished
// The story's autosave into the slot in use; a failure shows a short notice. A stage's start
// calls it through its hook.
bool StoryAutosave();
