// The battle camera's poses and moves. The eye circles the target at a distance and height;
// a move blends all seven pose values linearly (angle included).
#include "battle/battle_camera.h"

#include <cmath>

const CameraPose g_CameraPoseWide = {
    3.14159265358979f / 12.0f, 3000.0f, 3.14159265358979f / 2.0f, 500.0f, 0.0f, 100.0f, 0.0f};
const CameraPose g_CameraPoseCentre = {
    3.14159265358979f / 8.0f, 2000.0f, 3.14159265358979f / 2.0f, 400.0f, 0.0f, 100.0f, 0.0f};
const CameraPose g_CameraPoseDice = {
    3.14159265f / 12.0f, 3000.0f, 3.14159265f / 2.0f, 500.0f, 0.0f, 100.0f, 0.0f};
// The command phase's poses stand back far enough, and look low enough, that the far card fits
// between the status panels at the top and the menus' windows at the bottom right: its figure,
// name plate, badge and stars clear of both.
const CameraPose g_CameraPoseSide[2] = {
    {0.3490659f, 1400.0f, 0.3490659f, 200.0f, 0.0f, 75.0f, 0.0f},
    {0.3490659f, 1400.0f, 2.7925267f, 200.0f, 0.0f, 75.0f, 0.0f},
};

void InitBattleCamera() {
  g_Battle.camera.blend = 1.0f;
  g_Battle.camera.speed = 0.0f;
  g_Battle.camera.startPose = g_CameraPoseWide;
  g_Battle.camera.targetPose = g_CameraPoseWide;
}

void StartCameraMove(const CameraPose* pose, float speed) {
  CBattleCamera& camera = g_Battle.camera;
  camera.blend = 0.0f;
  camera.speed = speed;
  camera.startPose = camera.targetPose;
  camera.targetPose = *pose;
}

void MoveCameraToCentre() {
  StartCameraMove(&g_CameraPoseCentre, CAMERA_MOVE_SPEED_SLOW);
}

void MoveCameraToSide(int side) {
  StartCameraMove(&g_CameraPoseSide[side == 0 ? 0 : 1], CAMERA_MOVE_SPEED_FAST);
}

void UpdateBattleCamera() {
  CBattleCamera& camera = g_Battle.camera;
  if (camera.blend != 1.0f) {
    camera.blend += camera.speed;
    if (camera.blend > 1.0f) camera.blend = 1.0f;
  }
}

CameraPose CurrentCameraPose(const CBattleCamera& camera) {
  if (camera.blend == 1.0f) return camera.targetPose;
  const float b = camera.blend;
  const CameraPose& s = camera.startPose;
  const CameraPose& t = camera.targetPose;
  auto mix = [b](float to, float from) { return b * to + (1.0f - b) * from; };
  return CameraPose{mix(t.fov, s.fov),        mix(t.distance, s.distance), mix(t.angle, s.angle),
                    mix(t.height, s.height),  mix(t.targetX, s.targetX),   mix(t.targetY, s.targetY),
                    mix(t.targetZ, s.targetZ)};
}

KitVector3 CameraEye(const CameraPose& pose) {
  return KitVector3{-pose.distance * std::cos(pose.angle), pose.height,
                    -pose.distance * std::sin(pose.angle)};
}

KitVector3 CameraTarget(const CameraPose& pose) {
  return KitVector3{pose.targetX, pose.targetY, pose.targetZ};
}
