// The battle's effect services: effect objects with their movers and frame animations, spawned
// by skill scripts and the engine and drawn over the battle stage. For now they exist and do
// nothing: spawns are dropped and the lists stay empty.
#pragma once

#include <cstdint>
#include <vector>

struct CEffectObject;
// The per-update behaviour of an effect object; false removes it.
using EffectMover = bool (*)(CEffectObject*);

struct CEffectObject {
  int side;
  int age;          // updates since spawn
  uint8_t fresh;    // set until the mover's first call
  int blendMode;    // 1 alpha, 2 additive
  float x, y;       // offset from the side's anchor: x toward the foe, y downward
  float alpha;      // 0..1
  float scratch0, scratch1, scratch2;
  float angle;      // radians
  float scale;
  uint8_t stripMode;
  int stripFrameHeight;
  EffectMover mover;
  int frameIndex;
  uint8_t mirror;
  int frameCount;
  int frames[16];   // image handles, -1 none
};

struct CEffectAnimation {
  int animId;
  int age;  // negative: not yet shown
  int side;
  float x, y;
  float scale;
  uint8_t mirror;
};

extern std::vector<CEffectObject> g_EffectObjects;
extern std::vector<CEffectAnimation> g_EffectAnimations;

void LoadEffectAnimationTable();
void ClearEffectObjects();
void ReleaseEffectObjects();
void ReleaseEffectAnimations();
void UpdateEffectAnimations();
void UpdateEffectObjects();
void DrawEffectObjects();
void DrawEffectAnimations();
// startXY / xy: two floats (x, y) or null for (0, 0).
void SpawnEffectObject(int side, const wchar_t* image, int frameCount, bool mirror,
                       EffectMover mover, const float* startXY, float angle);
void SpawnEffectAnimation(int animId, int side, const float* xy, float scale, int startAge,
                          bool mirror);
