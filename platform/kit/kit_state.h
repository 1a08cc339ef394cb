// The images, the draw state, the 3D state and the frame counter, shared by the kit's files that
// define them (kit_images, kit_draw, kit_3d, kit_core) and those that use them (kit_present,
// kit_window, kit_draw_records); the kit's tests read them too.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/kit/kit_3d.h"
#include "platform/kit/kit_internal.h"
#include "platform/kit/kit_raster.h"

// ---- kit_images.cpp ----
// The image of a handle, KIT_BACK_BUFFER included; null for -1, unknown and freed handles.
KitImage* KitFindImage(int handle);
KitImage* KitBackBufferImage();
std::shared_ptr<KitImage> KitShareImage(int handle);  // the same, shared; null when none
size_t KitLiveImageCount();                           // image handles in use (tests)
void KitMakeBackBuffer(int width, int height);        // keeps nothing of the old picture
void KitFreeAllImages();                              // shutdown: every image and the back buffer
// An image from straight ARGB8888 pixels (pitch in pixels); colourKey: pixels of the current
// colour key become transparent. -1 when the size is not acceptable.
int KitImageFromPixels(const uint32_t* argb, int width, int height, int pitch, bool colourKey);

// ---- kit_draw.cpp ----
struct KitDrawState {
  int target = KIT_BACK_BUFFER;
  int blendMode = 0;
  int blendParam = 255;
  int bright[3] = {255, 255, 255};
  int filter = 0;  // 0 nearest, 1 bilinear
  bool clipSet = false;
  int clip[4] = {0, 0, 0, 0};
  int colourKey[3] = {32, 144, 144};
  int clear[3] = {0, 0, 0};
};
KitDrawState& KitDraw();
// The current target and its clip; false when there is none.
bool KitCurrentTarget(KitImage** image, KitRasterTarget* target);
void KitResetDrawState();  // InitKit: target back buffer, no clip (settings like the key stay)
// Records a draw of the rectangle (sx, sy, sw, sh) of an image through the placement toSource
// (target to source coordinates) with the current blend, brightness and filtering.
int KitDrawThrough(int handle, int sx, int sy, int sw, int sh, const KitAffine& toSource, int trans);

// ---- kit_3d.cpp ----
struct Kit3DRenderState {
  int wrapU = 0, wrapV = 0;  // KIT_TEXTURE_WRAP or clamp
  bool depthTest = false, depthWrite = false;
  int culling = 0;
  bool lighting = false, defaultLight = true;
  float ambient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  bool fog = false;
  float textureOffset[2] = {0.0f, 0.0f};  // DrawTriangles3D's texture move, in turns
};
const Kit3DRenderState& Kit3DState();
// Where a world point lands on the target with the current camera; false behind the eye.
bool KitProjectPoint(KitVector3 world, double* x, double* y, double* z);
bool KitReleaseModel(int handle);  // true when the handle was a model
void Kit3DReset();                 // InitKit and ShutdownKit: camera and state to defaults, models freed

// ---- kit_core.cpp ----
int KitCurrentFrame();  // the frame of the latest PumpMessages (0 before the first)
