// What the modules below the world map scene ask of the scene that runs the story: the return to
// the title that a conversation's exit dialog chooses, and the autosave as a stage starts. The
// world map scene puts its own in place as it enters: its return also frees what the map holds,
// its autosave also shows a failure on screen. Until then (the script-test screen, the balance
// run) the plain forms below run.
#pragma once

using StoryReturnHook = void (*)();
using StoryAutosaveHook = bool (*)();  // false when the slot could not be written

// Null puts the plain form back.
void SetStoryHooks(StoryReturnHook returnToTitle, StoryAutosaveHook autosave);

// Run the hooks in place.
void RequestReturnToTitle();
bool RequestStoryAutosave();

// The plain forms: the music fades out and the title comes next; the slot in use is saved and a
// failure is logged.
void LeaveStoryForTitle();
bool SaveStorySlot();
