// Stand-ins for calls the flow makes into parts of the battle that are not built yet (the
// tutorial guide, the result states). Each is removed from here when its real body lands.
#include "battle/battle_records.h"
#include "battle/battle_results.h"
#include "battle/tutorial_guide.h"

CTutorialGuide g_TutorialGuide = {0, 0};

void StartTutorialLesson(int) {}
void UpdateTutorialGuide() {}

// Until the result screens exist a decided battle simply ends.
void UpdateOfflineResult() { g_Battle.finished = 1; }
void UpdateOnlineResult() { g_Battle.finished = 1; }
