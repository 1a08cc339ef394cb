// Placeholder bodies: spawns are dropped and the lists stay empty.
#include "skills/effects/effect_services.h"

std::vector<CEffectObject> g_EffectObjects;
std::vector<CEffectAnimation> g_EffectAnimations;
CEffectAnimationDef g_EffectAnimationDefs[EFFECT_ANIMATION_DEF_COUNT];
std::map<int, CAnimationFrameSet> g_AnimationFrameCache;

// Drops the animations in the list but fills nothing into g_EffectAnimationDefs.
void LoadEffectAnimationTable() { g_EffectAnimations.clear(); }
void ClearEffectObjects() { g_EffectObjects.clear(); }
void ReleaseEffectObjects() { g_EffectObjects.clear(); }
void ReleaseEffectAnimations() { g_EffectAnimations.clear(); }
void UpdateEffectAnimations() {}
void UpdateEffectObjects() {}
void DrawEffectObjects() {}
void DrawEffectAnimations() {}
void DrawEffectObjectStrip(const CEffectObject&) {}
void DrawEffectObjectBeam(const CEffectObject&) {}
void FreeEffectObjectFrames(CEffectObject&) {}
// -1 stands for no picture. Zero would not do, because drawing code that rejects negative handles
// would take it for a real one.
void ResetEffectObjectFrames(CEffectObject& o) {
  for (int& f : o.frames) f = -1;
}
void SpawnEffectObject(int, const wchar_t*, int, bool, EffectMover, const float*, float) {}
void SpawnEffectAnimation(int, int, const float*, float, int, bool) {}
// Null is returned for every number, so a caller has to test the result before reading frames from
// it.
CAnimationFrameSet* GetAnimationFrames(int) { return nullptr; }
void AgeAnimationFrameCache() {}
void ReleaseAnimationFrameCache() { g_AnimationFrameCache.clear(); }
void FreeAnimationFrameSet(CAnimationFrameSet&) {}
