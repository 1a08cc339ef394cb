// Card motions: the short animations that skill scripts and the resolution start on a card,
// and the drawing of each active card as a camera-facing picture.
#pragma once

#include "battle/battle_records.h"
#include "platform/kit/kit_3d.h"

constexpr int CARD_MOTION_HURT_FRAMES = 64;
constexpr int CARD_MOTION_DODGE_FRAMES = 32;
constexpr int CARD_MOTION_ACT_FRAMES = 16;
constexpr int CARD_MOTION_ENTER_FRAMES = 110;
constexpr int CARD_MOTION_ENTER_SOUND_FRAME = 100;
constexpr float CARD_HALF_SIZE = 128.0f;
constexpr float CARD_REST_X = 350.0f;  // side 0 at -350, side 1 at +350
constexpr float CARD_REST_Y = 108.0f;

// Starts the motion on the side's card from frame 0; a new motion replaces the running one.
void SetCardMotion(int side, int motion);
void ClearCardMotions();   // both sides CARD_MOTION_NONE
void UpdateCardMotions();  // ends and advances the motions, once per update

// The four corner offsets of a card quad, in the order of the image's top-left, top-right,
// bottom-right and bottom-left corners.
struct CCardQuad {
  float x[4];
  float y[4];
};

// The offsets of a resting card of half width w and half height h, mirrored for side 1.
CCardQuad MakeCardQuad(int side, float w, float h);
// The offsets of a spinning card at angle a (radians about the vertical axis).
CCardQuad MakeSpinningCardQuad(int side, float a, float w, float h);
// How far the card of a dodge moves away from the centre at this frame (positive: outward).
float DodgeOffset(int frame);
// The hurt shake's largest offset at this frame: half of what is left of its 64 frames.
float HurtShakeHalfRange(int frame);
// The alpha of a knocked-out card at this frame.
int KnockedOutAlpha(int frame);
// Height of a card falling into place during its entry (the back of the card).
float EnteringCardY(int frame);
// Height of the back of a leaving card (it flies up from frame 60).
float LeavingCardY(int frame);

// Draws the side's card with its motion at pos; the flip motions draw at the resting place.
void DrawBattleCard(int side, const KitVector3* pos);
void DrawCardEntering(int side, const KitVector3* pos);
void DrawCardLeaving(int side, const KitVector3* pos);
// Frees the mirrored card faces loaded for the battle's cards (the battle's end).
void ReleaseMirroredCardFaces();
