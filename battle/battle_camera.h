// The battle camera: its three poses, the blend between them and its projection.
#pragma once

#include "battle/battle_records.h"
#include "platform/kit/kit_3d.h"

constexpr float CAMERA_MOVE_SPEED_SLOW = 0.025f;  // 40 updates
constexpr float CAMERA_MOVE_SPEED_FAST = 0.05f;   // 20 updates

extern const CameraPose g_CameraPoseWide;
extern const CameraPose g_CameraPoseCentre;
// The wide pose the dice are watched from.
extern const CameraPose g_CameraPoseDice;
extern const CameraPose g_CameraPoseSide[2];

void InitBattleCamera();  // the wide pose at once
// Blend 0 from the previous target pose (not the blended pose of an unfinished move).
void StartCameraMove(const CameraPose* pose, float speed);
void MoveCameraToCentre();
void MoveCameraToSide(int side);
void UpdateBattleCamera();  // advances the blend, once per update

// The pose the camera shows now: the target at blend 1, else each value blended linearly.
CameraPose CurrentCameraPose(const CBattleCamera& camera);
KitVector3 CameraEye(const CameraPose& pose);
KitVector3 CameraTarget(const CameraPose& pose);
// Sets the projection and the view of the 3D pass.
void ApplyBattleCamera();
