// Effect objects: short-lived images over the battle stage (a thrown bomb, a flying star, a
// beam), each driven by its mover once per update and drawn at its side's anchor.
//
// Coordinates: x is measured from the object's side anchor towards the foe, y downwards from
// the anchor line; screen X = 110 + x on side 0 and 530 - x on side 1, screen Y = 240 + y.
#pragma once

#include <cstdint>
#include <vector>

struct CEffectObject;
// The per-update behaviour of an effect object; false removes it at once.
using EffectMover = bool (*)(CEffectObject*);

constexpr int EFFECT_OBJECT_MAX_FRAMES = 16;

struct CEffectObject {
  int side;
  int age;                             // update passes gone through; the mover sees 0 on its first call
  uint8_t fresh;                       // set until the mover's first call; a fresh object is not drawn
  int blendMode;                       // 1 alpha, 2 additive
  float x, y;                          // offset from the side's anchor: x toward the foe, y downward
  float alpha;                         // 0..1
  float scratch0, scratch1, scratch2;  // the mover's own values
  float angle;                         // screen radians, never mirrored
  float scale;
  uint8_t stripMode;     // drawn as one horizontal band of frame 0
  int stripFrameHeight;  // band height in strip mode
  EffectMover mover;
  int frameIndex;  // index into frames, or band number in strip mode
  uint8_t mirror;  // drawn flipped; honoured on side 0 only
  int frameCount;
  int frames[EFFECT_OBJECT_MAX_FRAMES];  // the battle's shared picture handles, -1 none
};

extern std::vector<CEffectObject> g_EffectObjects;

// Appends an object whose frames are ".\texture\オブジェクト\<image>0N.bmp" (N < 10) or
// "<image>N.bmp", each read the first time the battle needs it and shared afterwards.
// startXY: two floats or null for (0, 0); an angle of 4 pi or more means none.
void SpawnEffectObject(int side, const wchar_t* image, int frameCount, bool mirror, EffectMover mover,
                       const float* startXY, float angle);
void UpdateEffectObjects();
void DrawEffectObjects();
void DrawEffectObjectStrip(const CEffectObject& object);
void DrawEffectObjectBeam(const CEffectObject& object);
// Empties the list and forgets the battle's pictures without freeing them (battle start).
void ClearEffectObjects();
// Empties the list, then frees every picture the battle's objects read (battle exit).
void ReleaseEffectObjects();
void ResetEffectObjectFrames(CEffectObject& object);
// Frame files the battle has read so far (those that failed to load included).
int EffectObjectPictureCount();
