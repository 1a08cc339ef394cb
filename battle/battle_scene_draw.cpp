// One frame of the battle, layer by layer: background, flash, the 3D stage (field disc,
// shadows, cards), effects, popups, the state panels, the texts, the exit dialog and the fade.
#include "battle/banners.h"
#include "battle/battle_camera.h"
#include "battle/battle_field.h"
#include "battle/battle_records.h"
#include "battle/battle_scene.h"
#include "battle/card_motions.h"
#include "battle/message_window.h"
#include "battle/popups.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_3d.h"
#include "shell/draw_helpers.h"
#include "shell/fades_screenshots.h"
#include "skills/effects/effect_services.h"

namespace {

void FillScreen(int r, int g, int b, int alpha) {
  SetBlendState(1, alpha);
  DrawRectangle(0, 0, 640, 480, PackScreenColor(r, g, b), 1);
  SetBlendState(0, 255);
}

// The backdrop under the 3D stage: the clear colour, the background picture and the darkening
// over it. None of them changes within a battle, so they are drawn once into a picture of the
// target's size and that picture is copied each frame, the same pixels for a third of the work.
int g_Backdrop = -1;
int g_BackdropPicture = -1;  // the background picture it was made from
int g_BackdropWidth = 0, g_BackdropHeight = 0;

void DrawBackdropLayers() {
  SetClearColor(64, 96, 144);
  ClearDrawTarget();
  DrawImage(0, 0, g_Battle.backgroundImage, 0);
  FillScreen(0, 0, 0, 128);
}

}  // namespace

void DrawBattleBackdrop() {
  const int target = GetDrawTarget();
  int width = 0, height = 0;
  if (QueryImageSize(target, &width, &height) != 0 || width <= 0 || height <= 0) {
    DrawBackdropLayers();  // a target whose size is not known: drawn in layers as before
    return;
  }
  // (a backdrop freed under it, as by DeleteAllGraphics, has no size any more and is made again)
  if (QueryImageSize(g_Backdrop, nullptr, nullptr) != 0 || g_BackdropPicture != g_Battle.backgroundImage ||
      g_BackdropWidth != width || g_BackdropHeight != height) {
    ReleaseBattleBackdrop();
    g_Backdrop = MakeScreenImage(width, height, 0);
    if (g_Backdrop == -1 || SelectDrawTarget(g_Backdrop) != 0) {
      ReleaseBattleBackdrop();
      SelectDrawTarget(target);
      DrawBackdropLayers();
      return;
    }
    DrawBackdropLayers();
    SelectDrawTarget(target);
    g_BackdropPicture = g_Battle.backgroundImage;
    g_BackdropWidth = width;
    g_BackdropHeight = height;
  }
  DrawImage(0, 0, g_Backdrop, 0);
}

namespace {

float SideX(int side) {
  return side == 0 ? -CARD_REST_X : CARD_REST_X;
}

}  // namespace

void ReleaseBattleBackdrop() {
  if (g_Backdrop != -1) FreeGraphic(g_Backdrop);
  g_Backdrop = -1;
  g_BackdropPicture = -1;
}

void SetupBattleLighting() {
  SetDepthTest(0);
  SetDepthWrite(0);
  SetCulling(0);
  SetDefaultLight(0);
  SetLighting(0);
  SetAmbientLight(1.0f, 1.0f, 1.0f, 1.0f);
  SetFog(0);
}

void DrawBattleScene() {
  DrawBattleBackdrop();
  if (g_Battle.screenFlash > 0.0f) FillScreen(255, 255, 255, static_cast<int>(g_Battle.screenFlash * 255.0f));

  SetupBattleLighting();
  ApplyBattleCamera();
  SetDepthTest(1);
  SetDepthWrite(1);
  SetCulling(0);
  DrawFieldDisc(&g_Battle.fieldDisc);
  SetDepthTest(0);
  SetDepthWrite(0);
  SetCulling(0);

  DrawCardShadows();
  for (int side = 0; side < 2; ++side) {
    if (g_Battle.sides[side].activeCard < 0) continue;
    const KitVector3 at{SideX(side), CARD_REST_Y, 0.0f};
    DrawBattleCard(side, &at);
  }

  DrawEffectObjects();
  SetTextureFiltering(1);
  DrawEffectAnimations();
  SetTextureFiltering(1);
  DrawBattlePopups();

  DrawLeadCardChoice();
  DrawConnectingNotice();
  DrawDice();
  DrawCommandWindow();
  DrawStatusPanels();

  DrawBattleMessageWindow();
  DrawSideBanners();
  DrawExitDialog();
  DrawQuitNotice();
  DrawScreenFade();
}
