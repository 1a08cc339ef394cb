// The calls through which the effects load, draw and play: the kit's and the shell's by
// default; tests put recorders in their place.
#pragma once

struct CEffectOutput {
  int (*LoadImageFile)(const wchar_t* path, int unused);
  int (*FreeGraphic)(int handle);
  int (*QueryImageSize)(int handle, int* width, int* height);
  int (*SetBlendState)(int mode, int param);
  int (*DrawImageTransformed)(double x, double y, double cx, double cy, double scaleX, double scaleY,
                              double angle, int handle, int trans, int mirror);
  int (*DrawImagePart)(int dstX, int dstY, int srcX, int srcY, int w, int h, int handle, int trans,
                       int mirror);
  void (*PlaySoundEffect)(const wchar_t* path, bool play, bool loop);
};

extern const CEffectOutput g_RealEffectOutput;
extern CEffectOutput g_EffectOutput;  // starts as g_RealEffectOutput

// The side anchors on the 640x480 stage: x grows from the own anchor towards the foe.
constexpr int EFFECT_ANCHOR_X_SIDE0 = 110;
constexpr int EFFECT_ANCHOR_X_SIDE1 = 530;
constexpr int EFFECT_ANCHOR_Y = 240;

// Screen position of an offset from a side's anchor, each coordinate truncated toward zero
// first. False when the offset is not a finite number within reach of the stage (a broken
// effect draws nothing).
bool EffectScreenPosition(int side, float x, float y, int* screenX, int* screenY);
