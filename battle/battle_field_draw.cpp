// The 3D pass's camera, the field disc and the card shadows on it.
#include "battle/battle_camera.h"
#include "battle/battle_field.h"
#include "battle/card_motions.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_3d.h"

namespace {

// Colour bytes 0 and 2 change places on the way to the kit's vertex, while byte 3, the alpha that
// fades the rim, stays last.
KitVertex3D ToKitVertex(const CFieldVertex& v) {
  KitVertex3D k{};
  k.pos = KitVector3{v.x, v.y, v.z};
  k.norm = KitVector3{v.nx, v.ny, v.nz};
  k.dif = KitColourU8{v.diffuse[2], v.diffuse[1], v.diffuse[0], v.diffuse[3]};
  k.spc = KitColourU8{v.specular[2], v.specular[1], v.specular[0], v.specular[3]};
  k.u = v.u;
  k.v = v.v;
  k.su = v.su;
  k.sv = v.sv;
  return k;
}

// A leaving card keeps its shadow through motion frame 60 and loses it from frame 61; a side with
// no active card has none.
bool ShadowShown(int side) {
  if (g_Battle.sides[side].activeCard < 0) return false;
  const CCardMotion& motion = g_Battle.motions[side];
  return !(motion.kind == CARD_MOTION_LEAVE && motion.frame > 60);
}

}  // namespace

void ApplyBattleCamera() {
  SetCameraAspectScale(1.0f);
  SetCameraClipRange(50.0f, 10000.0f);
  const CameraPose pose = CurrentCameraPose(g_Battle.camera);
  SetCameraFov(pose.fov);
  SetCameraLookAt(CameraEye(pose), CameraTarget(pose));
}

// Takes the unscrolled u and v instead of the mesh's own, because SetTextureOffset adds the
// scroll; using both would move the texture twice.
void DrawFieldDisc(const CFieldDisc* disc) {
  static KitVertex3D vertices[FIELD_DISC_VERTICES];
  const CFieldTexel* still = StillFieldDiscTexels();
  for (int i = 0; i < FIELD_DISC_VERTICES; ++i) {
    vertices[i] = ToKitVertex(disc->vertices[i]);
    vertices[i].u = still[i].u;
    vertices[i].v = still[i].v;
  }
  // With the offset added, v runs up to almost 2 at the rim, so the texture has to repeat.
  SetTextureWrap(KIT_TEXTURE_WRAP, KIT_TEXTURE_WRAP, -1);
  SetTextureOffset(disc->textureU, disc->textureV);
  // The vertex alpha fades the disc out toward its rim.
  SetBlendState(1, 255);
  DrawTriangles3D(vertices, FIELD_DISC_VERTICES / 3, disc->texture != nullptr ? *disc->texture : -1, 1);
  SetBlendState(0, 255);
  // Put back to zero so that later 3D draws are not shifted by the disc's scroll.
  SetTextureOffset(0.0f, 0.0f);
}

void DrawCardShadows() {
  for (int side = 0; side < 2; ++side) {
    if (!ShadowShown(side)) continue;
    // Both sides share one model, so it is placed again before each draw.
    SetModelPosition(g_Battle.shadowModel, KitVector3{side == 0 ? -CARD_REST_X : CARD_REST_X, 0.0f, 0.0f});
    SetModelScale(g_Battle.shadowModel, KitVector3{CARD_SHADOW_SCALE, CARD_SHADOW_SCALE, CARD_SHADOW_SCALE});
    DrawModel(g_Battle.shadowModel);
  }
}
