// The game's small mesh format (".mv1" files of the data tree), shared by the kit, which loads
// it, and the bake, which writes it. Header-only and free of SDL.
//
// Layout, all little-endian:
//   0  4 bytes  "VMSH"
//   4  uint32   version, 1
//   8  uint32   vertex count V, 1..65535
//  12  uint32   index count I, a multiple of 3, 3..196608
//  16  V x 16 bytes: float x, y, z (IEEE 754), uint8 r, g, b, a (straight alpha)
//      I x uint16: vertex indices, each < V
// Nothing follows. A file of any other length or content is refused.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/os/byte_fields.h"

struct KitModelVertex {
  float x;
  float y;
  float z;
  uint8_t r;
  uint8_t g;
  uint8_t b;
  uint8_t a;
};

struct KitModelMesh {
  std::vector<KitModelVertex> vertices;
  std::vector<uint16_t> indices;  // three per triangle
};

constexpr uint32_t KIT_MODEL_VERSION = 1;
constexpr uint32_t KIT_MODEL_MAX_VERTICES = 65535;
constexpr uint32_t KIT_MODEL_MAX_INDICES = 3 * 65536;
constexpr size_t KIT_MODEL_HEADER_BYTES = 16;
constexpr size_t KIT_MODEL_VERTEX_BYTES = 16;

// The bytes of a mesh file; empty when the mesh breaks the limits above.
inline std::vector<uint8_t> EncodeKitModel(const KitModelMesh& mesh) {
  std::vector<uint8_t> out;
  size_t v = mesh.vertices.size(), n = mesh.indices.size();
  if (v < 1 || v > KIT_MODEL_MAX_VERTICES || n < 3 || n > KIT_MODEL_MAX_INDICES || n % 3 != 0) return out;
  for (uint16_t i : mesh.indices) {
    if (i >= v) return out;
  }
  out.reserve(KIT_MODEL_HEADER_BYTES + v * KIT_MODEL_VERTEX_BYTES + n * 2);
  out.insert(out.end(), {'V', 'M', 'S', 'H'});
  AppendUint32(out, KIT_MODEL_VERSION);
  AppendUint32(out, uint32_t(v));
  AppendUint32(out, uint32_t(n));
  for (const KitModelVertex& p : mesh.vertices) {
    AppendFloat32(out, p.x);
    AppendFloat32(out, p.y);
    AppendFloat32(out, p.z);
    out.insert(out.end(), {p.r, p.g, p.b, p.a});
  }
  for (uint16_t i : mesh.indices) AppendUint16(out, i);
  return out;
}

// Reads a mesh file; false (and mesh left empty) for anything but a well-formed file. Vertex
// coordinates must be finite.
inline bool DecodeKitModel(const uint8_t* data, size_t size, KitModelMesh& mesh) {
  mesh.vertices.clear();
  mesh.indices.clear();
  if (data == nullptr || size < KIT_MODEL_HEADER_BYTES || std::memcmp(data, "VMSH", 4) != 0) return false;
  uint32_t version = GetUint32(data + 4), v = GetUint32(data + 8), n = GetUint32(data + 12);
  if (version != KIT_MODEL_VERSION || v < 1 || v > KIT_MODEL_MAX_VERTICES || n < 3 ||
      n > KIT_MODEL_MAX_INDICES || n % 3 != 0)
    return false;
  if (size != KIT_MODEL_HEADER_BYTES + size_t(v) * KIT_MODEL_VERTEX_BYTES + size_t(n) * 2) return false;
  const uint8_t* p = data + KIT_MODEL_HEADER_BYTES;
  std::vector<KitModelVertex> vertices(v);
  for (KitModelVertex& q : vertices) {
    q.x = GetFloat32(p);
    q.y = GetFloat32(p + 4);
    q.z = GetFloat32(p + 8);
    // A NaN or infinity fails x - x == 0.
    if (!(q.x - q.x == 0.0f && q.y - q.y == 0.0f && q.z - q.z == 0.0f)) return false;
    q.r = p[12];
    q.g = p[13];
    q.b = p[14];
    q.a = p[15];
    p += KIT_MODEL_VERTEX_BYTES;
  }
  std::vector<uint16_t> indices(n);
  for (uint16_t& i : indices) {
    i = GetUint16(p);
    if (i >= v) return false;
    p += 2;
  }
  mesh.vertices = std::move(vertices);
  mesh.indices = std::move(indices);
  return true;
}

// The shadow under a card: a flat disc of the given radius on the ground (y = 0), black, alpha
// centreAlpha at the centre falling off smoothly to 0 at the rim, in `rings` rings of
// `segments` slices.
inline KitModelMesh MakeKitShadowDisc(int rings = 4, int segments = 32, uint8_t centreAlpha = 160,
                                      float radius = 1.0f) {
  KitModelMesh mesh;
  if (rings < 1) rings = 1;
  if (segments < 3) segments = 3;
  const double pi = 3.14159265358979323846;
  mesh.vertices.push_back({0.0f, 0.0f, 0.0f, 0, 0, 0, centreAlpha});
  for (int i = 1; i <= rings; ++i) {
    double t = double(i) / rings;
    uint8_t alpha = uint8_t(centreAlpha * (1.0 - t * t) + 0.5);
    for (int j = 0; j < segments; ++j) {
      double a = j * 2.0 * pi / segments;
      mesh.vertices.push_back(
          {float(std::cos(a) * t) * radius, 0.0f, float(std::sin(a) * t) * radius, 0, 0, 0, alpha});
    }
  }
  auto at = [&](int ring, int j) {
    return uint16_t(ring == 0 ? 0 : 1 + (ring - 1) * segments + j % segments);
  };
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      if (i == 0) {
        mesh.indices.insert(mesh.indices.end(), {at(0, 0), at(1, j), at(1, j + 1)});
      } else {
        mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        mesh.indices.insert(mesh.indices.end(), {at(i + 1, j + 1), at(i, j + 1), at(i, j)});
      }
    }
  }
  return mesh;
}
