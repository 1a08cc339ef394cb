// The numbers of a battle's result: experience, stars, how experience reaches the owned cards,
// and the achievements a win can unlock. Nothing here draws or shows text.
#pragma once

constexpr int RESULT_STEP_ADVANCE_UPDATES = 512;  // a reward step advances by itself after this

// Online experience weight of a card's rarity (C to UR); 0 for anything else.
int GetRarityWeight(int rarity);
int ComputeExperienceReward(int localSide);
int ComputeStarReward(int localSide);
// Gives exp to each card of the side and notes the levels before and after; true when some
// card gained a level.
bool GrantPartyExperience(int side, int* levelsBefore, int* levelsAfter, int exp);
// The line-up achievements of a win against the foe side's cards.
void CheckLineUpAchievements(int foeSide);
void CheckBattleAchievements(int localSide, int foeSide);
// Progress reported to Steam (nothing when it is not running).
void ReportBattleStat(int stat, int value);
void UnlockBattleAchievement(int index);

// The result states themselves (results_screen.cpp), for the state machine.
void UpdateOfflineResult();  // state 10
void UpdateOnlineResult();   // state 11
