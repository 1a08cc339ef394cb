// The kit's 3D operations: a camera, textured triangles, camera-facing quads and small
// vertex-coloured models, drawn into the current draw target with the current blend,
// brightness, filtering and clip like every 2D draw.
//
// Projection: vertical field of view, a left-handed view (x right, y up, z away from the eye),
// projection centre (320, 240), 240 pixels from the centre to the top edge at the field of view.
// Triangles draw in call order (no z-buffer) and are not clipped against the near plane: a
// triangle with a vertex nearer than the near clip distance, or wholly beyond the far one, is
// left out. Textures are sampled perspective-correct, bilinear when filtering is 1. A draw made
// with the depth test on (the ground) samples each row of one depth with one divide for the
// row, exact perspective that may round a unit of a channel apart from a divide per pixel.
#pragma once

#include <cstdint>

struct KitVector3 {
  float x;
  float y;
  float z;
};

struct KitColourU8 {
  uint8_t b;
  uint8_t g;
  uint8_t r;
  uint8_t a;
};

// One vertex of DrawTriangles3D. With lighting off (the only mode the game draws in) only the
// position, the diffuse colour with its alpha, u and v are used.
struct KitVertex3D {
  KitVector3 pos;
  KitVector3 norm;
  KitColourU8 dif;  // multiplies the texel; its alpha multiplies the texel's alpha
  KitColourU8 spc;
  float u;
  float v;
  float su;
  float sv;
};

// ---- camera ----------------------------------------------------------------------------
int SetCameraAspectScale(float scale);            // horizontal stretch of the projection (1: none)
int SetCameraClipRange(float nearZ, float farZ);  // view distances
int SetCameraFov(float fov);                      // vertical field of view, radians
int SetCameraLookAt(KitVector3 eye, KitVector3 target, KitVector3 up = KitVector3{0.0f, 1.0f, 0.0f});

// ---- render state (recorded; the game draws with depth and lighting as it sets them, the
// kit keeps no z-buffer and draws unlit) ------------------------------------------------
constexpr int KIT_TEXTURE_WRAP = 1;
// Texture addressing in u and v for 3D draws: KIT_TEXTURE_WRAP repeats, any other value clamps
// to the edge (the default). stage -1: every stage (the kit has one).
int SetTextureWrap(int modeU, int modeV, int stage = -1);
// DrawTriangles3D's texture moved by (u, v) (a whole texture is 1), as if added to every
// corner's coordinates: a texture that scrolls over triangles that stay where they are.
// -1 when either is not finite.
int SetTextureOffset(float u, float v);
int SetDepthTest(int on);
int SetDepthWrite(int on);
int SetCulling(int mode);  // 0: none
int SetLighting(int on);
int SetDefaultLight(int on);
int SetAmbientLight(float r, float g, float b, float a);
int SetFog(int on);

// ---- drawing ---------------------------------------------------------------------------
// triangleCount triangles from 3 * triangleCount vertices, textured with image (-1: the diffuse
// colour alone). trans: 1 = the texture's alpha and colour key are transparent.
int DrawTriangles3D(const KitVertex3D* vertices, int triangleCount, int image, int trans);
// A quad facing the camera: its corners are position + x * (camera right) + y * (camera up) for
// the four offsets (x1, y1) .. (x4, y4), given in the order of the image's top-left, top-right,
// bottom-right and bottom-left corners.
int DrawBillboardQuad(KitVector3 position, float x1, float y1, float x2, float y2, float x3, float y3,
                      float x4, float y4, int image, int trans);

// ---- models (the mesh format of kit_model_format.h) ------------------------------------
int LoadModelFile(const wchar_t* path);  // a data path; -1 when missing or bad
int FreeModel(int model);                // ReleaseHandle frees models too
int SetModelPosition(int model, KitVector3 position);
int SetModelScale(int model, KitVector3 scale);
int SetModelDepthTest(int model, int on);
int SetModelDepthWrite(int model, int on);
// Draws the model's triangles, scaled then moved, blended over by their vertex alpha.
int DrawModel(int model);
