// The field disc's mesh, built from its formula inside the battle record; each update moves
// its texture coordinates.
#include "battle/battle_field.h"

#include <cmath>

namespace {
constexpr float kPi = 3.14159265358979f;
}

void InitFieldDisc(CFieldDisc* disc, int* texture) {
  disc->radius = FIELD_DISC_RADIUS;
  disc->centre[0] = disc->centre[1] = disc->centre[2] = 0.0f;
  disc->textureU = 0.0f;
  disc->textureV = 0.0f;
  disc->texture = texture;
}

CFieldVertex MakeFieldDiscVertex(const CFieldDisc* disc, int ring, int segment) {
  const float t = static_cast<float>(ring) / static_cast<float>(FIELD_DISC_RINGS);
  const float angle = static_cast<float>(segment % FIELD_DISC_SEGMENTS) /
                      static_cast<float>(FIELD_DISC_SEGMENTS) * 2.0f * kPi;
  CFieldVertex v{};
  v.x = std::cos(angle) * disc->radius * t + disc->centre[0];
  v.y = disc->centre[1];
  v.z = std::sin(angle) * disc->radius * t + disc->centre[2];
  v.nx = 0.0f;
  v.ny = 0.0f;
  v.nz = -1.0f;
  v.diffuse[0] = v.diffuse[1] = v.diffuse[2] = 255;  // white: the texture shows as it is
  v.diffuse[3] = static_cast<uint8_t>(static_cast<int>((1.0f - t) * 255.0f));  // opaque centre, clear rim
  v.u = static_cast<float>(segment) / static_cast<float>(FIELD_DISC_SEGMENTS) + disc->textureU;
  v.v = static_cast<float>(ring) / static_cast<float>(FIELD_DISC_RINGS) + disc->textureV;
  return v;
}

// The six corners of the two triangles of ring i, segment j, as (ring, segment) offsets.
namespace {
constexpr int kCornerRing[6] = {0, 1, 1, 1, 0, 0};
constexpr int kCornerSegment[6] = {0, 0, 1, 1, 0, 1};
}  // namespace

void BuildFieldDisc(CFieldDisc* disc) {
  CFieldVertex* out = disc->vertices;
  for (int i = 0; i < FIELD_DISC_RINGS; ++i) {
    for (int j = 0; j < FIELD_DISC_SEGMENTS; ++j) {
      for (int k = 0; k < 6; ++k)
        *out++ = MakeFieldDiscVertex(disc, i + kCornerRing[k], j + kCornerSegment[k]);
    }
  }
}

namespace {
// Worked out once: each update and each draw reads all of them.
struct StillTexels {
  CFieldTexel at[FIELD_DISC_VERTICES];
  StillTexels() {
    for (int vertex = 0; vertex < FIELD_DISC_VERTICES; ++vertex) {
      const int k = vertex % 6, j = vertex / 6 % FIELD_DISC_SEGMENTS, i = vertex / (6 * FIELD_DISC_SEGMENTS);
      at[vertex].u = static_cast<float>(j + kCornerSegment[k]) / static_cast<float>(FIELD_DISC_SEGMENTS);
      at[vertex].v = static_cast<float>(i + kCornerRing[k]) / static_cast<float>(FIELD_DISC_RINGS);
    }
  }
};
}  // namespace

const CFieldTexel* StillFieldDiscTexels() {
  static const StillTexels texels;
  return texels.at;
}

// Only the texture offsets change from one update to the next: the positions and colours of
// the mesh stay as BuildFieldDisc made them, and each vertex's u and v are worked out again
// with MakeFieldDiscVertex's expressions (the same floats as a full rebuild, without its
// 3,072 sines and cosines).
void RetextureFieldDisc(CFieldDisc* disc) {
  const CFieldTexel* still = StillFieldDiscTexels();
  for (int i = 0; i < FIELD_DISC_VERTICES; ++i) {
    disc->vertices[i].u = still[i].u + disc->textureU;
    disc->vertices[i].v = still[i].v + disc->textureV;
  }
}

void ScrollFieldDisc(CFieldDisc* disc) {
  disc->textureV -= FIELD_DISC_SCROLL;
  if (disc->textureV < 0.0f) disc->textureV += 1.0f;
  RetextureFieldDisc(disc);
}
