// Frame animations: flip-books drawn once over the battle stage, their compiled-in definitions
// and the frame cache shared by all instances of an id.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

constexpr int EFFECT_ANIMATION_DEF_COUNT = 97;  // ids 1..93, 95, 96; 0 and 94 stay empty
constexpr int ANIMATION_FRAME_SET_SIZE = 32;
constexpr int ANIMATION_FRAME_KEEP_ALIVE = 500;  // updates a set survives without a draw

struct CEffectAnimationDef {
  int imageSize;  // frames are square
  int frameCount;
  wchar_t pathPrefix[260];
  int ticksPerFrame;
  uint8_t mirrorable;  // drawn mirrored on side 1
  int blendMode;       // 1 alpha, 2 additive
};

struct CEffectAnimation {
  int animationId;
  int age;  // negative: not yet shown
  int side;
  float x, y;
  float scale;
  uint8_t mirror;  // inverts the side's mirror rule
};

// Frames are read as the draw first needs them, so an animation's first update reads one file
// rather than its whole set.
struct CAnimationFrameSet {
  int keepAlive;
  int frames[ANIMATION_FRAME_SET_SIZE];  // -1 none (or not read yet)
  int framesRead;                        // frames 0 .. framesRead - 1 have been read
};

extern CEffectAnimationDef g_EffectAnimationDefs[EFFECT_ANIMATION_DEF_COUNT];
extern std::vector<CEffectAnimation> g_EffectAnimations;
extern std::map<int, CAnimationFrameSet> g_AnimationFrameCache;

void LoadEffectAnimationTable();
void ReleaseEffectAnimations();
// xy: two floats or null for (0, 0).
void SpawnEffectAnimation(int animId, int side, const float* xy, float scale, int startAge, bool mirror);
void UpdateEffectAnimations();
void DrawEffectAnimations();
// The id's set, its keep-alive renewed; reads the frames up to `throughFrame` (all of them for
// -1) that have not been read yet.
CAnimationFrameSet* GetAnimationFrames(int animId, int throughFrame = -1);
void AgeAnimationFrameCache();
void ReleaseAnimationFrameCache();
void FreeAnimationFrameSet(CAnimationFrameSet& set);
