// The result states 10 (story and local battles) and 11 (online battles): the outcome, the
// rewards handed out and the texts shown step by step in the message window.
#pragma once

void UpdateOfflineResult();
void UpdateOnlineResult();
void BeginOfflineResult();
void BeginOnlineResult();
bool StepOfflineRewards();  // true when done
bool StepOnlineRewards();
// Pushes the lines of the next card that gained a level; false when none is left.
bool ShowLevelUps();
