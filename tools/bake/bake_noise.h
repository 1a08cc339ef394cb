// Smooth value noise for generated textures; the periodic form repeats every `period`
// lattice cells, so a texture built from it tiles.
#pragma once

#include <cmath>
#include <cstdint>

struct PeriodicNoise {
  int px, py;
  uint64_t seed;
  float Lattice(int i, int j) const {
    i = ((i % px) + px) % px, j = ((j % py) + py) % py;
    uint64_t h = (uint64_t(i) * 0x9E3779B1ull) ^ (uint64_t(j) * 0x85EBCA77ull) ^ seed;
    h ^= h >> 15, h *= 0x2C1B3C6Dull, h ^= h >> 12, h *= 0x297A2D39ull, h ^= h >> 15;
    return float(h & 0xFFFF) / 65535.0f;
  }
  // u, v in [0, 1): one period of the pattern; 0..1.
  float At(float u, float v) const {
    float x = u * px, y = v * py;
    int i = int(std::floor(x)), j = int(std::floor(y));
    float fx = x - i, fy = y - j;
    fx = fx * fx * (3 - 2 * fx), fy = fy * fy * (3 - 2 * fy);
    float a = Lattice(i, j), b = Lattice(i + 1, j), c = Lattice(i, j + 1), d = Lattice(i + 1, j + 1);
    float top = a + (b - a) * fx, bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
  }
};

// Octaves of periodic noise, each twice as fine and half as strong; 0..1.
inline float Fbm(float u, float v, int px, int py, uint64_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    PeriodicNoise n{px << o, py << o, seed + uint64_t(o) * 7919};
    sum += n.At(u, v) * amp;
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}
