// The result states of a battle: outcome, rewards, stats and achievements.
#pragma once

void UpdateOfflineResult();  // state 10
void UpdateOnlineResult();   // state 11
