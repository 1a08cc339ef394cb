// The battle camera: its three poses and the blend between them.
#pragma once

#include "battle/battle_records.h"

void InitBattleCamera();  // the wide pose at once
void StartCameraMove(const CameraPose* pose, float speed);
void MoveCameraToCentre();
void MoveCameraToSide(int side);
void UpdateBattleCamera();  // advances the blend, once per update
