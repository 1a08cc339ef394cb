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

float SideX(int side) {
  return side == 0 ? -CARD_REST_X : CARD_REST_X;
}

}  // namespace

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
  SetClearColor(64, 96, 144);
  ClearDrawTarget();
  DrawImage(0, 0, g_Battle.backgroundImage, 0);
  FillScreen(0, 0, 0, 128);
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
