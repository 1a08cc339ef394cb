// The field disc: a textured disc on the ground that fades out toward its rim and scrolls;
// the card shadows drawn on it.
#pragma once

#include "battle/battle_records.h"

constexpr float FIELD_DISC_RADIUS = 750.0f;
constexpr float FIELD_DISC_SCROLL = 0.001f;  // taken from v each update

// Radius 750 at the origin, offsets 0, drawn with the given image handle.
void InitFieldDisc(CFieldDisc* disc, int* texture);
// Ring i 0..16 (centre to rim), segment j 0..32 (segment 32 closes the ring with u one higher).
CFieldVertex MakeFieldDiscVertex(const CFieldDisc* disc, int ring, int segment);
// The 1024 triangles of the disc from the formula, into disc->vertices.
void BuildFieldDisc(CFieldDisc* disc);
// Each vertex's u and v from the offsets again, positions and colours left as built (a
// mesh that BuildFieldDisc made for the disc's radius and centre).
void RetextureFieldDisc(CFieldDisc* disc);
// Every vertex's u and v (FIELD_DISC_VERTICES of them, in BuildFieldDisc's order) with both
// offsets 0: the disc's texture before it has moved.
struct CFieldTexel {
  float u, v;
};
const CFieldTexel* StillFieldDiscTexels();
// One update: v scrolls back by 0.001 and wraps into [0, 1), then the texture coordinates are
// worked out again (RetextureFieldDisc): the mesh equals a full rebuild's.
void ScrollFieldDisc(CFieldDisc* disc);
// The mesh with its texture moved by the offsets (the kit's texture offset over the still
// mesh, so the kit can draw the same triangles again from what it kept).
void DrawFieldDisc(const CFieldDisc* disc);
// The shadow model under each side's active card, scaled by CARD_SHADOW_SCALE; a leaving
// card's shadow is gone once the card flies up.
constexpr float CARD_SHADOW_SCALE = 2.5f;
void DrawCardShadows();
