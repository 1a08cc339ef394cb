// Triangles of the 3D draws, already projected: the pixels whose centres lie inside, each with
// its own perspective-correct texture coordinates and colour, sampled nearest or bilinear with
// wrapping or clamping, then blended like every other draw. Every pixel is computed from its
// own position alone, so a row draws the same in any band.
#include <algorithm>
#include <cmath>

#include "platform/kit/kit_raster.h"

namespace {

constexpr int kChunk = 512;

// The x where the edge from a to b crosses the row centre yc; the end points are taken in one
// order whatever the triangle's winding, so a shared edge gives both triangles the same x.
double EdgeX(const KitScreenVertex& a, const KitScreenVertex& b, double yc) {
  const KitScreenVertex* p = &a;
  const KitScreenVertex* q = &b;
  if (q->y < p->y || (q->y == p->y && q->x < p->x)) std::swap(p, q);
  return p->x + (yc - p->y) * (q->x - p->x) / (q->y - p->y);
}

int Wrapped(int i, int n) {
  const int m = i % n;
  return m < 0 ? m + n : m;
}

// Texel index along one axis: repeated or held at the edges.
int TexelIndex(int i, int n, bool wrap) { return wrap ? Wrapped(i, n) : std::clamp(i, 0, n - 1); }

uint32_t Texel(const KitTextureMode& t, int x, int y) {
  return t.plane->origin[TexelIndex(y, t.height, t.wrapV) * t.plane->stride + TexelIndex(x, t.width, t.wrapU)];
}

uint32_t Sample(const KitTextureMode& t, double u, double v, bool bilinear) {
  if (!bilinear) {
    const double x = std::floor(std::clamp(u * t.width, -1e9, 1e9)), y = std::floor(std::clamp(v * t.height, -1e9, 1e9));
    return Texel(t, static_cast<int>(x), static_cast<int>(y));
  }
  const double fu = std::clamp(u * t.width - 0.5, -1e9, 1e9), fv = std::clamp(v * t.height - 0.5, -1e9, 1e9);
  const double x0 = std::floor(fu), y0 = std::floor(fv);
  const int fx = static_cast<int>((fu - x0) * 128.0), fy = static_cast<int>((fv - y0) * 128.0);
  const int ix = static_cast<int>(x0), iy = static_cast<int>(y0);
  const uint32_t p00 = Texel(t, ix, iy), p10 = Texel(t, ix + 1, iy), p01 = Texel(t, ix, iy + 1), p11 = Texel(t, ix + 1, iy + 1);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t l = ((p00 >> shift) & 255) * (128 - fy) + ((p01 >> shift) & 255) * fy;
    const uint32_t r = ((p10 >> shift) & 255) * (128 - fy) + ((p11 >> shift) & 255) * fy;
    out |= ((l * (128 - fx) + r * fx + 8192) >> 14) << shift;
  }
  return out;
}

inline uint32_t Byte(double v) { return static_cast<uint32_t>(std::clamp(std::lround(v * 255.0), 0l, 255l)); }

}  // namespace

void KitRasterTriangle(const KitRasterTarget& target, const KitScreenTriangle& tri, const KitTextureMode& texture,
                       bool bilinear, const KitPaint& paint) {
  const KitScreenVertex& a = tri.v[0];
  const KitScreenVertex& b = tri.v[1];
  const KitScreenVertex& c = tri.v[2];
  const double det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  if (!(std::fabs(det) > 1e-12) || !std::isfinite(det)) return;
  // Each attribute over the depth is a plane over the target: value at a plus gradients.
  auto gradient = [&](double va, double vb, double vc, double* dx, double* dy) {
    *dx = ((vb - va) * (c.y - a.y) - (vc - va) * (b.y - a.y)) / det;
    *dy = ((vc - va) * (b.x - a.x) - (vb - va) * (c.x - a.x)) / det;
  };
  double values[3][7], grad[7][2];
  for (int i = 0; i < 3; ++i) {
    const KitScreenVertex& p = tri.v[i];
    const double q[7] = {p.invW, p.uOverW, p.vOverW, p.r, p.g, p.b, p.a};
    std::copy(q, q + 7, values[i]);
  }
  for (int k = 0; k < 7; ++k) gradient(values[0][k], values[1][k], values[2][k], &grad[k][0], &grad[k][1]);

  const double ymin = std::min({a.y, b.y, c.y}), ymax = std::max({a.y, b.y, c.y});
  const int rowFirst = std::max(target.clipY1, static_cast<int>(std::clamp(std::floor(ymin), -1e9, 1e9)));
  const int rowEnd = std::min(target.clipY2, static_cast<int>(std::clamp(std::ceil(ymax), -1e9, 1e9)) + 1);
  uint32_t buffer[kChunk];
  for (int y = rowFirst; y < rowEnd; ++y) {
    const double yc = y + 0.5;
    double left = 1e300, right = -1e300;
    for (int i = 0; i < 3; ++i) {
      const KitScreenVertex& p = tri.v[i];
      const KitScreenVertex& q = tri.v[(i + 1) % 3];
      if ((p.y <= yc && yc < q.y) || (q.y <= yc && yc < p.y)) {
        const double x = EdgeX(p, q, yc);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    if (left > right) continue;
    const int x0 = std::max(target.clipX1, static_cast<int>(std::clamp(std::ceil(left - 0.5), -1e9, 1e9)));
    const int x1 = std::min(target.clipX2, static_cast<int>(std::clamp(std::ceil(right - 0.5), -1e9, 1e9)));
    uint32_t* out = target.origin + y * target.stride;
    for (int x = x0; x < x1; x += kChunk) {
      const int n = std::min(kChunk, x1 - x);
      for (int i = 0; i < n; ++i) {
        const double xc = x + i + 0.5 - a.x, yd = yc - a.y;
        double at[7];
        for (int k = 0; k < 7; ++k) at[k] = values[0][k] + grad[k][0] * xc + grad[k][1] * yd;
        const double w = at[0] > 0.0 ? 1.0 / at[0] : 0.0;
        const uint32_t cr = Byte(at[3] * w), cg = Byte(at[4] * w), cb = Byte(at[5] * w), ca = Byte(at[6] * w);
        uint32_t texel = 0xFFFFFFFFu;
        if (texture.plane) texel = Sample(texture, at[1] * w, at[2] * w, bilinear);
        // Premultiplied texel times the straight vertex colour and its alpha.
        const uint32_t ta = texel >> 24;
        auto mix = [&](uint32_t t, uint32_t k) { return (t * k * ca + 32512) / 65025; };
        buffer[i] = ((ta * ca + 127) / 255) << 24 | mix((texel >> 16) & 255, cr) << 16 | mix((texel >> 8) & 255, cg) << 8 |
                    mix(texel & 255, cb);
      }
      KitCompositeSpan(out + x, buffer, n, paint, false);
    }
  }
}
