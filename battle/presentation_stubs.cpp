// Presentation calls that the rules and the flow make, doing nothing until the battle's
// drawing side provides them. Each is removed from here when its real body lands.
#include <string>

#include "battle/banners.h"
#include "battle/battle_camera.h"
#include "battle/card_motions.h"
#include "battle/message_window.h"
#include "battle/popups.h"

void SetCardMotion(int, int) {}
void ClearCardMotions() {}
void UpdateCardMotions() {}

void InitBattleCamera() {}
void StartCameraMove(const CameraPose*, float) {}
void MoveCameraToCentre() {}
void MoveCameraToSide(int) {}
void UpdateBattleCamera() {}

void ShowSideBanner(std::wstring, int) {}
void ClearSideBanner(int) {}
bool IsAnySideBannerActive() { return false; }
void UpdateSideBanners() {}

void PushBattleMessage(std::wstring) {}
void CloseBattleMessageWindow() {}
void UpdateBattleMessageWindow() {}

void ShowBattlePopup(int, int, int) {}
void UpdateBattlePopups() {}
void ClearBattlePopups() {}
