// Each active card as a camera-facing picture 256 units square, posed by its motion.
#include <array>
#include <cmath>
#include <map>
#include <string>

#include "battle/battle_camera.h"
#include "battle/battle_sides.h"
#include "battle/card_motions.h"
#include "platform/kit/kit.h"
#include "shell/draw_helpers.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// The mirrored faces of the cards drawn so far, by identifier: normal and hurt.
std::map<std::wstring, std::array<int, 2>> g_MirroredCardFaces;

// The face of the card to draw on a quad that shows its picture mirrored: the same art, its
// name plate, badge and stars painted the other way round, so that no text reads backwards.
int MirroredFace(const std::wstring& id, int variant) {
  auto it = g_MirroredCardFaces.find(id);
  if (it == g_MirroredCardFaces.end()) {
    const std::wstring base = L".\\texture\\キャラクター\\" + id;
    const std::array<int, 2> faces = {LoadImageFile((base + L"_00m.bmp").c_str(), 0),
                                      LoadImageFile((base + L"_01m.bmp").c_str(), 0)};
    for (int face : faces) KitTagImage(face, KIT_TAG_CARD_MIRRORED, id.c_str());
    it = g_MirroredCardFaces.emplace(id, faces).first;
  }
  return it->second[variant];
}

// Draws the picture on the quad, with its mirrored face wherever the quad turns the image's left
// edge to the right: side 0 at rest, and either side for half of a spin.
void DrawPicture(const KitVector3& pos, const CCardQuad& q, const wchar_t* id, int variant) {
  int image = GetCharacterTexture(id, variant);  // -1 for an identifier the table does not know
  if (image != -1 && q.x[1] < q.x[0]) {
    const int mirrored = MirroredFace(id, variant);
    if (mirrored != -1) image = mirrored;
  }
  DrawBillboardQuad(pos, q.x[0], q.y[0], q.x[1], q.y[1], q.x[2], q.y[2], q.x[3], q.y[3], image, 1);
}

void DrawQuad(const KitVector3& pos, const CCardQuad& q, int image) {
  DrawBillboardQuad(pos, q.x[0], q.y[0], q.x[1], q.y[1], q.x[2], q.y[2], q.x[3], q.y[3], image, 1);
}

float SpinAngle(int frame) {
  return static_cast<float>(frame % 25) / 25.0f * 2.0f * kPi;
}

KitVector3 RestingPlace(int side, float y) {
  return KitVector3{side == 0 ? -CARD_REST_X : CARD_REST_X, y, 0.0f};
}

void DrawActivePicture(int side, const KitVector3& pos, const CCardQuad& q, int variant) {
  const CBattleCard* card = GetActiveCard(side);
  if (card != nullptr) DrawPicture(pos, q, card->characterId, variant);
}

}  // namespace

void ReleaseMirroredCardFaces() {
  for (const auto& [id, faces] : g_MirroredCardFaces) {
    for (int face : faces) FreeGraphic(face);
  }
  g_MirroredCardFaces.clear();
}

void DrawCardEntering(int side, const KitVector3* /*pos*/) {
  if (GetActiveCard(side) == nullptr) return;
  const int t = g_Battle.motions[side].frame;
  SetBlendState(1, 255);
  if (t < CARD_MOTION_ENTER_FRAMES) {
    float w = CARD_HALF_SIZE, h = CARD_HALF_SIZE;
    if (t >= 100) {
      w = static_cast<float>(10 - (t - 100)) / 10.0f * CARD_HALF_SIZE;
      h = static_cast<float>(t - 100) / 10.0f * CARD_HALF_SIZE + CARD_HALF_SIZE;
    }
    DrawQuad(RestingPlace(side, EnteringCardY(t)), MakeSpinningCardQuad(side, SpinAngle(t), w, h),
             g_Battle.cardBackImage);
  }
  if (t > 100) {
    float w = CARD_HALF_SIZE, h = CARD_HALF_SIZE;
    if (t < CARD_MOTION_ENTER_FRAMES) {
      w = static_cast<float>(t - 100) / 10.0f * CARD_HALF_SIZE;
      h = static_cast<float>(110 - t) / 10.0f * CARD_HALF_SIZE + CARD_HALF_SIZE;
    }
    DrawActivePicture(side, RestingPlace(side, CARD_REST_Y), MakeCardQuad(side, w, h), 0);
  }
  SetBlendState(0, 255);
}

void DrawCardLeaving(int side, const KitVector3* /*pos*/) {
  if (GetActiveCard(side) == nullptr) return;
  const int t = g_Battle.motions[side].frame;
  SetBlendState(1, 255);
  if (t < 10) {
    const float w = static_cast<float>(10 - t) / 10.0f * CARD_HALF_SIZE;
    const float h = static_cast<float>(t) / 10.0f * CARD_HALF_SIZE + CARD_HALF_SIZE;
    DrawActivePicture(side, RestingPlace(side, CARD_REST_Y), MakeCardQuad(side, w, h), 0);
  }
  float w = CARD_HALF_SIZE, h = CARD_HALF_SIZE;
  if (t < 10) {
    w = static_cast<float>(t) / 10.0f * CARD_HALF_SIZE;
    h = static_cast<float>(10 - t) / 10.0f * CARD_HALF_SIZE + CARD_HALF_SIZE;
  }
  DrawQuad(RestingPlace(side, LeavingCardY(t)), MakeSpinningCardQuad(side, SpinAngle(t), w, h),
           g_Battle.cardBackImage);
  SetBlendState(0, 255);
}

namespace {

void DrawCardInMotion(int side, const KitVector3* pos) {
  const CCardMotion& motion = g_Battle.motions[side];
  if (motion.kind == CARD_MOTION_ENTER) return DrawCardEntering(side, pos);
  if (motion.kind == CARD_MOTION_LEAVE) return DrawCardLeaving(side, pos);
  if (GetActiveCard(side) == nullptr) return;

  const bool hurtPicture = motion.kind == CARD_MOTION_HURT || motion.kind == CARD_MOTION_KNOCKED_OUT;
  KitVector3 at = *pos;
  if (motion.kind == CARD_MOTION_HURT) {
    // The library's own generator, never the shared table: online lock-step is untouched.
    const int k = CARD_MOTION_HURT_FRAMES - motion.frame;
    const float half = HurtShakeHalfRange(motion.frame);
    at.x += static_cast<float>(RandomUpTo(k)) - half;
    at.y += static_cast<float>(RandomUpTo(k)) - half;
    at.z += static_cast<float>(RandomUpTo(k)) - half;
  }
  CCardQuad quad = MakeCardQuad(side, CARD_HALF_SIZE, CARD_HALF_SIZE);
  if (motion.kind == CARD_MOTION_DODGE) at.x += (side == 0 ? -1.0f : 1.0f) * DodgeOffset(motion.frame);
  if (motion.kind == CARD_MOTION_ACT || motion.kind == CARD_MOTION_DODGE) {
    const float a = static_cast<float>(motion.frame) * 2.0f * kPi / 16.0f;
    quad = MakeSpinningCardQuad(side, a, CARD_HALF_SIZE, CARD_HALF_SIZE);
  }
  const int alpha = motion.kind == CARD_MOTION_KNOCKED_OUT ? KnockedOutAlpha(motion.frame) : 255;
  SetBlendState(1, alpha);
  DrawActivePicture(side, at, quad, hurtPicture ? 1 : 0);
  SetBlendState(0, 255);
}

// Whether the camera stands at, or is on its way to, the side's pose: behind the shoulder of the
// side's card, which fills the lower half of the screen, with the menus and the message window
// in front of it.
bool SeenFromBehind(int side) {
  const CameraPose& at = g_Battle.camera.targetPose;
  const CameraPose& pose = g_CameraPoseSide[side == 0 ? 0 : 1];
  return at.angle == pose.angle && at.distance == pose.distance && at.height == pose.height;
}

}  // namespace

void DrawBattleCard(int side, const KitVector3* pos) {
  // Its draws are marked for the checks of what covers what: that the windows stand over it is
  // meant.
  const bool own = SeenFromBehind(side);
  if (own) KitBeginArea(KIT_TAG_OWN_CARD, 0, 0, 640, 480, 255, L"card seen from behind");
  DrawCardInMotion(side, pos);
  if (own) KitEndArea();
}
