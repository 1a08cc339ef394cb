#include "skills/effects/effect_services.h"

std::vector<CEffectObject> g_EffectObjects;
std::vector<CEffectAnimation> g_EffectAnimations;

void LoadEffectAnimationTable() { g_EffectAnimations.clear(); }
void ClearEffectObjects() { g_EffectObjects.clear(); }
void ReleaseEffectObjects() { g_EffectObjects.clear(); }
void ReleaseEffectAnimations() { g_EffectAnimations.clear(); }
void UpdateEffectAnimations() {}
void UpdateEffectObjects() {}
void DrawEffectObjects() {}
void DrawEffectAnimations() {}
void SpawnEffectObject(int, const wchar_t*, int, bool, EffectMover, const float*, float) {}
void SpawnEffectAnimation(int, int, const float*, float, int, bool) {}
