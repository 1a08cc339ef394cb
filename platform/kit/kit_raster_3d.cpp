// Triangles of the 3D draws, already projected: the pixels whose centres lie inside, each with
// its own perspective-correct texture coordinates and colour, sampled nearest or bilinear with
// wrapping or clamping, then blended like every other draw.
//
// A row's span is found in double precision from the triangle's edges; the attributes over the
// depth (1/w, u/w, v/w and the colour over w) are then taken at the span's first pixel and
// stepped along it in single precision, four pixels at a time with SSE2 (eight with AVX2, in
// kit_raster_avx2.cpp, the same arithmetic, blended into the target as they come), each pixel
// divided by its own depth. The row sampler, for a ground whose depth is the same along each
// row, works that depth out once a row in double precision and multiplies every pixel's
// attributes by it instead; its texture coordinates then move by the same amount from pixel to
// pixel, so a wrapping bilinear texture whose sides are powers of two is walked in fixed point,
// the wrap a mask. Every pixel depends on its row alone, so a row draws the same in
// any band.
// Texel coordinates are clamped before they become indices, so no value of the attributes
// (huge, infinite, not a number) reads outside the texture and its one-pixel border.
#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/kit/kit_raster.h"

namespace {

constexpr int kChunk = 512;

KitTriangleEdge MakeEdge(const KitScreenVertex& a, const KitScreenVertex& b) {
  const KitScreenVertex* p = &a;
  const KitScreenVertex* q = &b;
  if (q->y < p->y || (q->y == p->y && q->x < p->x)) std::swap(p, q);
  return KitTriangleEdge{p->x, p->y, (q->x - p->x) / (q->y - p->y)};
}

inline double EdgeX(const KitTriangleEdge& e, double yc) {
  return e.x + (yc - e.y) * e.slope;
}

// static_cast<int>(std::clamp(std::ceil(v), -1e9, 1e9)) without the library's ceil: the clamp
// first (its ends are whole numbers, so the order does not matter), then the truncation moved
// up where it fell below v.
inline int CeilToInt(double v) {
  v = std::clamp(v, -1e9, 1e9);
  const int t = static_cast<int>(v);
  return t + (t < v ? 1 : 0);
}

// One axis of four texture coordinates (0..1 across the texture) as texel positions: in 16.16
// with the half texel taken off for bilinear sampling, in whole texels for nearest. Wrapping
// keeps the fraction of the coordinate; clamping holds it at the edge texel (for bilinear, at
// the border pixel that repeats the edge, with weight 0 beyond it).
inline __m128i AxisPosition(__m128 t, int size, bool wrap, bool bilinear) {
  const __m128 n = _mm_set1_ps(static_cast<float>(size));
  if (wrap) {
    // Beyond 2^22 a float has no fraction left: such coordinates land on texel 0.
    t = _mm_min_ps(_mm_max_ps(t, _mm_set1_ps(-4194304.0f)), _mm_set1_ps(4194304.0f));
    __m128 whole = _mm_cvtepi32_ps(_mm_cvttps_epi32(t));
    whole = _mm_sub_ps(whole, _mm_and_ps(_mm_cmpgt_ps(whole, t), _mm_set1_ps(1.0f)));
    t = _mm_mul_ps(_mm_sub_ps(t, whole), n);  // [0, size]
    if (bilinear)
      return _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(t, _mm_set1_ps(0.5f)), _mm_set1_ps(65536.0f)));
    return _mm_cvttps_epi32(_mm_min_ps(t, _mm_set1_ps(static_cast<float>(size - 1))));
  }
  t = _mm_mul_ps(t, n);
  if (bilinear) {
    t = _mm_min_ps(_mm_max_ps(_mm_sub_ps(t, _mm_set1_ps(0.5f)), _mm_set1_ps(-1.0f)),
                   _mm_set1_ps(static_cast<float>(size - 1)));
    return _mm_cvttps_epi32(_mm_mul_ps(t, _mm_set1_ps(65536.0f)));
  }
  return _mm_cvttps_epi32(
      _mm_min_ps(_mm_max_ps(t, _mm_setzero_ps()), _mm_set1_ps(static_cast<float>(size - 1))));
}

// The first and second texel of four bilinear positions along one axis: wrapped round the
// texture, or the second on the border when clamping.
inline void TexelPair(__m128i position, int size, bool wrap, __m128i* first, __m128i* second) {
  const __m128i i = _mm_srai_epi32(position, 16);
  const __m128i next = _mm_add_epi32(i, _mm_set1_epi32(1));
  if (!wrap) {
    *first = i;
    *second = next;
    return;
  }
  const __m128i n = _mm_set1_epi32(size);
  *first = _mm_add_epi32(i, _mm_and_si128(_mm_cmplt_epi32(i, _mm_setzero_si128()), n));
  *second = _mm_sub_epi32(next, _mm_and_si128(_mm_cmpgt_epi32(next, _mm_set1_epi32(size - 1)), n));
}

// Offsets row * stride + column of four texels: one multiply-add of 16-bit halves (columns
// and rows are at least -1 and at most 16384, the stride at most 16386).
inline __m128i Offsets(__m128i column, __m128i row, int stride) {
  const __m128i halves = _mm_or_si128(_mm_and_si128(column, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(row, 16));
  return _mm_madd_epi16(halves, _mm_set1_epi32(stride << 16 | 1));
}

// Weight pairs (128 - f, f) of four 16.16 positions, one pair per 32-bit lane.
inline __m128i WeightPairs(__m128i position) {
  const __m128i f = _mm_and_si128(_mm_srli_epi32(position, 9), _mm_set1_epi32(127));
  return _mm_or_si128(_mm_slli_epi32(f, 16), _mm_sub_epi32(_mm_set1_epi32(128), f));
}

// One filtered pixel from its four texels and weight pairs: four 32-bit channels.
inline __m128i Bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, __m128i wx, __m128i wy) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i top =
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p00)), _mm_cvtsi32_si128(static_cast<int>(p10)));
  const __m128i bottom =
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p01)), _mm_cvtsi32_si128(static_cast<int>(p11)));
  const __m128i tb = _mm_unpacklo_epi8(top, bottom);
  const __m128i pair = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(tb, zero), wy),
                                       _mm_madd_epi16(_mm_unpackhi_epi8(tb, zero), wy));
  const __m128i lanes = _mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8));
  return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(lanes, wx), _mm_set1_epi32(8192)), 14);
}

// Four texels (or four bilinear samples) at four texel positions (AxisPosition's).
inline __m128i SampleFourAt(const KitSpanShader& t, __m128i pu, __m128i pv) {
  alignas(16) int32_t at[4][4];
  if (!t.bilinear) {
    _mm_store_si128(reinterpret_cast<__m128i*>(at[0]), Offsets(pu, pv, t.stride));
    return _mm_setr_epi32(static_cast<int>(t.origin[at[0][0]]), static_cast<int>(t.origin[at[0][1]]),
                          static_cast<int>(t.origin[at[0][2]]), static_cast<int>(t.origin[at[0][3]]));
  }
  __m128i u0, u1, v0, v1;
  TexelPair(pu, t.width, t.wrapU, &u0, &u1);
  TexelPair(pv, t.height, t.wrapV, &v0, &v1);
  const __m128i top = Offsets(u0, v0, t.stride), bottom = Offsets(u0, v1, t.stride);
  const __m128i across = _mm_sub_epi32(u1, u0);
  _mm_store_si128(reinterpret_cast<__m128i*>(at[0]), top);
  _mm_store_si128(reinterpret_cast<__m128i*>(at[1]), _mm_add_epi32(top, across));
  _mm_store_si128(reinterpret_cast<__m128i*>(at[2]), bottom);
  _mm_store_si128(reinterpret_cast<__m128i*>(at[3]), _mm_add_epi32(bottom, across));
  const __m128i wx = WeightPairs(pu), wy = WeightPairs(pv);
  __m128i pixel[4];
  auto texel = [&](int k, int lane) { return t.origin[at[k][lane]]; };
  pixel[0] = Bilinear(texel(0, 0), texel(1, 0), texel(2, 0), texel(3, 0), _mm_shuffle_epi32(wx, 0x00),
                      _mm_shuffle_epi32(wy, 0x00));
  pixel[1] = Bilinear(texel(0, 1), texel(1, 1), texel(2, 1), texel(3, 1), _mm_shuffle_epi32(wx, 0x55),
                      _mm_shuffle_epi32(wy, 0x55));
  pixel[2] = Bilinear(texel(0, 2), texel(1, 2), texel(2, 2), texel(3, 2), _mm_shuffle_epi32(wx, 0xAA),
                      _mm_shuffle_epi32(wy, 0xAA));
  pixel[3] = Bilinear(texel(0, 3), texel(1, 3), texel(2, 3), texel(3, 3), _mm_shuffle_epi32(wx, 0xFF),
                      _mm_shuffle_epi32(wy, 0xFF));
  return _mm_packus_epi16(_mm_packs_epi32(pixel[0], pixel[1]), _mm_packs_epi32(pixel[2], pixel[3]));
}

// Four texels (or four bilinear samples) at four texture coordinates.
inline __m128i SampleFour(const KitSpanShader& t, __m128 u, __m128 v) {
  return SampleFourAt(t, AxisPosition(u, t.width, t.wrapU, t.bilinear),
                      AxisPosition(v, t.height, t.wrapV, t.bilinear));
}

// KitFixedTexelSteps. The first positions as AxisPosition finds them for a wrapping bilinear
// sampler (u and v side by side in one vector, each lane with its own side), then scaled up to
// 2^32 a turn; the steps likewise, to a unit. Worked out for every span, so kept to a few
// instructions.
inline int Log2(int size) {
  return 31 - __builtin_clz(static_cast<unsigned>(size));
}

inline void FixedTexelSteps(const KitSpanShader& shader, const float* start, const float* step,
                            KitFixedSteps* fixed) {
  const float w = start[0];
  const __m128 n =
      _mm_setr_ps(static_cast<float>(shader.width), static_cast<float>(shader.height), 0.0f, 0.0f);
  __m128 t = _mm_mul_ps(_mm_setr_ps(start[1], start[2], 0.0f, 0.0f), _mm_set1_ps(w));
  t = _mm_min_ps(_mm_max_ps(t, _mm_set1_ps(-4194304.0f)), _mm_set1_ps(4194304.0f));
  __m128 whole = _mm_cvtepi32_ps(_mm_cvttps_epi32(t));
  whole = _mm_sub_ps(whole, _mm_and_ps(_mm_cmpgt_ps(whole, t), _mm_set1_ps(1.0f)));
  t = _mm_mul_ps(_mm_sub_ps(t, whole), n);
  alignas(16) int32_t first[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(first),
                  _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(t, _mm_set1_ps(0.5f)), _mm_set1_ps(65536.0f))));
  const int size[2] = {shader.width, shader.height};
  for (int k = 0; k < 2; ++k) {
    const int shift = 16 - Log2(size[k]);  // 16.16 to 2^32 a turn
    fixed->shift[k] = shift;
    fixed->first[k] = static_cast<uint32_t>(first[k]) << shift;
    // A step matters only modulo a turn: the low 32 bits of its whole units. Held within 2^62
    // for the conversion; not a number fails both tests and is held at 0.
    const double d = static_cast<double>(step[1 + k]) * static_cast<double>(w) * 4294967296.0;
    const double held = d > -4.6e18 ? (d < 4.6e18 ? d : 4.6e18) : (d <= -4.6e18 ? -4.6e18 : 0.0);
    fixed->step[k] =
        static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(held))));
  }
}

// Four premultiplied pixels times their colours: each channel by its factor of 0..256 (the
// straight colour times the alpha for B, G and R, the alpha for A), one lane a pixel.
inline __m128i Modulate(__m128i pixels, const __m128i factor[4]) {
  __m128i out = _mm_setzero_si128();
  for (int c = 0; c < 4; ++c) {
    const __m128i channel = _mm_and_si128(_mm_srli_epi32(pixels, 8 * c), _mm_set1_epi32(255));
    // Both fit 16 bits, and so does their product (at most 255 * 256).
    const __m128i scaled =
        _mm_srli_epi32(_mm_add_epi32(_mm_mullo_epi16(channel, factor[c]), _mm_set1_epi32(128)), 8);
    out = _mm_or_si128(out, _mm_slli_epi32(scaled, 8 * c));
  }
  return out;
}

// The colour factors of four pixels from their straight colour (0..1 each, B, G, R, A).
inline void Factors(const __m128 colour[4], __m128i factor[4]) {
  const __m128 one = _mm_set1_ps(1.0f), scale = _mm_set1_ps(256.0f);
  // The value first: a lane that is not a number becomes 0.
  auto unit = [&](__m128 c) { return _mm_min_ps(_mm_max_ps(c, _mm_setzero_ps()), one); };
  const __m128 alpha = unit(colour[3]);
  for (int c = 0; c < 3; ++c)
    factor[c] = _mm_cvtps_epi32(_mm_mul_ps(_mm_mul_ps(unit(colour[c]), alpha), scale));
  factor[3] = _mm_cvtps_epi32(_mm_mul_ps(alpha, scale));
}

}  // namespace

bool KitFixedStepsFit(const KitSpanShader& shader) {
  auto powerOfTwo = [](int size) { return size > 0 && size <= 16384 && (size & (size - 1)) == 0; };
  return shader.origin && !shader.perspective && shader.bilinear && shader.wrapU && shader.wrapV &&
         powerOfTwo(shader.width) && powerOfTwo(shader.height);
}

void KitFixedTexelSteps(const KitSpanShader& shader, const float* start, const float* step,
                        KitFixedSteps* fixed) {
  FixedTexelSteps(shader, start, step, fixed);
}

void KitShadeSpanSse2(const KitSpanShader& shader, const float* start, const float* step, uint32_t* out,
                      int n, const KitFixedSteps* fixed) {
  __m128 at[7], step4[7];
  for (int k = 0; k < 7; ++k) {
    at[k] = _mm_set1_ps(start[k]);
    step4[k] = _mm_set1_ps(step[k]);
  }
  const __m128 lane = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
  __m128i fixedFactor[4];
  for (int c = 0; c < 4; ++c) fixedFactor[c] = _mm_set1_epi32(shader.factor[c]);
  // Fixed steps: each lane's texel positions, moved on four steps a group; a position wraps
  // round the texture with the integer, and one shift makes it the sampler's 16.16.
  const bool stepped = shader.fixedSteps && fixed;
  __m128i fixedU = _mm_setzero_si128(), fixedV = fixedU, fourU = fixedU, fourV = fixedU, shiftU = fixedU,
          shiftV = fixedU;
  if (stepped) {
    auto lanes = [](uint32_t first, int32_t step) {
      const uint32_t d = static_cast<uint32_t>(step);
      return _mm_setr_epi32(static_cast<int>(first), static_cast<int>(first + d),
                            static_cast<int>(first + 2 * d), static_cast<int>(first + 3 * d));
    };
    fixedU = lanes(fixed->first[0], fixed->step[0]);
    fixedV = lanes(fixed->first[1], fixed->step[1]);
    fourU = _mm_set1_epi32(static_cast<int>(4u * static_cast<uint32_t>(fixed->step[0])));
    fourV = _mm_set1_epi32(static_cast<int>(4u * static_cast<uint32_t>(fixed->step[1])));
    shiftU = _mm_cvtsi32_si128(fixed->shift[0]);
    shiftV = _mm_cvtsi32_si128(fixed->shift[1]);
  }
  for (int i = 0; i < n; i += 4) {
    const __m128 offset = _mm_add_ps(_mm_set1_ps(static_cast<float>(i)), lane);
    auto attribute = [&](int k) { return _mm_add_ps(at[k], _mm_mul_ps(offset, step4[k])); };
    // Over the depth: each pixel divided by its own, or the span's one depth times them all.
    __m128 w = at[0];
    if (shader.perspective) {
      const __m128 invW = attribute(0);
      w = _mm_and_ps(_mm_div_ps(_mm_set1_ps(1.0f), invW), _mm_cmpgt_ps(invW, _mm_setzero_ps()));
    }
    auto divided = [&](int k) { return _mm_mul_ps(attribute(k), w); };
    __m128i pixels = _mm_set1_epi32(-1);
    if (stepped) {
      pixels = SampleFourAt(shader, _mm_srl_epi32(fixedU, shiftU), _mm_srl_epi32(fixedV, shiftV));
      fixedU = _mm_add_epi32(fixedU, fourU);
      fixedV = _mm_add_epi32(fixedV, fourV);
    } else if (shader.origin) {
      pixels = SampleFour(shader, divided(1), divided(2));
    }
    if (shader.colour == KIT_SPAN_COLOUR_ALPHA) {
      const __m128 one = _mm_set1_ps(1.0f);
      const __m128 colour[4] = {one, one, one, divided(6)};
      __m128i factor[4];
      Factors(colour, factor);
      pixels = Modulate(pixels, factor);
    } else if (shader.colour == KIT_SPAN_COLOUR_PER_PIXEL) {
      const __m128 colour[4] = {divided(3), divided(4), divided(5), divided(6)};
      __m128i factor[4];
      Factors(colour, factor);
      pixels = Modulate(pixels, factor);
    } else if (shader.colour == KIT_SPAN_COLOUR_FIXED) {
      pixels = Modulate(pixels, fixedFactor);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), pixels);
  }
}

namespace {
bool g_RowSampler = true;
}

void KitSetRowSampler(bool on) {
  g_RowSampler = on;
}
bool KitRowSamplerOn() {
  return g_RowSampler;
}

uint32_t KitTurnUnits(double turns) {
  if (!std::isfinite(turns)) return 0;
  const double fraction = turns - std::floor(turns);  // [0, 1]
  return static_cast<uint32_t>(static_cast<uint64_t>(std::llround(fraction * 4294967296.0)));
}

void KitPlanTriangle(const KitScreenTriangle& tri, KitTrianglePlan* plan, bool rowSampled,
                     const KitTexelOffset* offset) {
  const KitScreenVertex& a = tri.v[0];
  const KitScreenVertex& b = tri.v[1];
  const KitScreenVertex& c = tri.v[2];
  const double det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  plan->drawable = std::fabs(det) > 1e-12 && std::isfinite(det);
  if (!plan->drawable) return;
  const double ymin = std::min({a.y, b.y, c.y}), ymax = std::max({a.y, b.y, c.y});
  plan->xmin = std::min({a.x, b.x, c.x});
  plan->xmax = std::max({a.x, b.x, c.x});
  // Far out the edges' rounding could pass a pixel: such a triangle is never skipped by columns.
  if (!(std::fabs(plan->xmin) < 1e6 && std::fabs(plan->xmax) < 1e6)) {
    plan->xmin = -std::numeric_limits<double>::infinity();
    plan->xmax = std::numeric_limits<double>::infinity();
  }
  plan->ymin = ymin;
  plan->ymax = ymax;
  plan->rowFirst = static_cast<int>(std::clamp(std::floor(ymin), -1e9, 1e9));
  plan->rowEnd = static_cast<int>(std::clamp(std::ceil(ymax), -1e9, 1e9)) + 1;
  plan->ax = a.x;
  plan->ay = a.y;
  // Each attribute over the depth is a plane over the target: value at a plus gradients.
  // Attributes: 1/w, u/w, v/w, then b, g, r, a over w (the order of a pixel's channels).
  double values[3][7];
  for (int i = 0; i < 3; ++i) {
    const KitScreenVertex& p = tri.v[i];
    const double q[7] = {p.invW, p.uOverW, p.vOverW, p.b, p.g, p.r, p.a};
    std::copy(q, q + 7, values[i]);
  }
  const double inverse = 1.0 / det;
  auto planes = [&](int from, int to) {
    for (int k = from; k < to; ++k) {
      const double va = values[0][k], vb = values[1][k], vc = values[2][k];
      plan->value[k] = va;
      plan->gradX[k] = ((vb - va) * (c.y - a.y) - (vc - va) * (b.y - a.y)) * inverse;
      plan->gradY[k] = ((vc - va) * (b.x - a.x) - (vb - va) * (c.x - a.x)) * inverse;
      plan->step[k] = static_cast<float>(plan->gradX[k]);
    }
  };
  planes(0, 7);
  plan->value[7] = plan->gradX[7] = plan->gradY[7] = 0.0;
  // One depth along a row: 1/w changes across the triangle's columns by less than a
  // billionth of its least corner value, far below what a float holds (a flat ground under a
  // camera that does not roll; in exact arithmetic the gradient is 0, in doubles a rounding).
  const double leastInvW = std::min({a.invW, b.invW, c.invW});
  plan->rowSampled = rowSampled && leastInvW > 0.0 && std::isfinite(std::max({a.invW, b.invW, c.invW})) &&
                     std::fabs(plan->gradX[0]) * (plan->xmax - plan->xmin + 2.0) <= 1e-9 * leastInvW;
  // A texture move that the fixed-point steps will not add goes into the corners' u and v.
  if (offset && !(offset->fixed && plan->rowSampled) && (offset->u != 0.0 || offset->v != 0.0)) {
    for (int i = 0; i < 3; ++i) {
      values[i][1] += offset->u * tri.v[i].invW;
      values[i][2] += offset->v * tri.v[i].invW;
    }
    planes(1, 3);
  }
  plan->colour = KIT_SPAN_COLOUR_PER_PIXEL;
  std::fill(plan->factor, plan->factor + 4, 256);
  // One colour at every corner is that colour at every pixel: its factors are fixed. (The
  // corners hold colour / w: corner p has a's colour when p.c * a.invW equals a.c * p.invW, up
  // to the rounding of the products.)
  auto same = [](double x, double y) { return std::fabs(x - y) <= 1e-9 * (std::fabs(x) + std::fabs(y)); };
  bool fixedColour = a.invW > 0.0;
  for (int i = 1; i < 3; ++i) {
    const KitScreenVertex& p = tri.v[i];
    fixedColour = fixedColour && same(p.r * a.invW, a.r * p.invW) && same(p.g * a.invW, a.g * p.invW) &&
                  same(p.b * a.invW, a.b * p.invW) && same(p.a * a.invW, a.a * p.invW);
  }
  if (fixedColour) {
    const double w = 1.0 / a.invW;
    const __m128 colour[4] = {
        _mm_set1_ps(static_cast<float>(a.b * w)), _mm_set1_ps(static_cast<float>(a.g * w)),
        _mm_set1_ps(static_cast<float>(a.r * w)), _mm_set1_ps(static_cast<float>(a.a * w))};
    __m128i factor[4];
    Factors(colour, factor);
    for (int k = 0; k < 4; ++k) plan->factor[k] = _mm_cvtsi128_si32(factor[k]);
    const bool plain =
        plan->factor[0] == 256 && plan->factor[1] == 256 && plan->factor[2] == 256 && plan->factor[3] == 256;
    plan->colour = plain ? KIT_SPAN_COLOUR_NONE : KIT_SPAN_COLOUR_FIXED;
  }
  // White corners (each colour over w equal to 1/w) with their own alphas, row-sampled: B, G
  // and R are 1 at every pixel, so only the alpha is read.
  if (plan->rowSampled && plan->colour == KIT_SPAN_COLOUR_PER_PIXEL) {
    bool white = true;
    for (const KitScreenVertex& p : tri.v) white = white && p.r == p.invW && p.g == p.invW && p.b == p.invW;
    if (white) plan->colour = KIT_SPAN_COLOUR_ALPHA;
  }
  // The corners from top to bottom: a row centre in [top, bottom) meets the long edge and one
  // of the short ones (an edge covers the rows from its upper end, not its lower one).
  const KitScreenVertex* sorted[3] = {&a, &b, &c};
  if (sorted[1]->y < sorted[0]->y) std::swap(sorted[0], sorted[1]);
  if (sorted[2]->y < sorted[1]->y) std::swap(sorted[1], sorted[2]);
  if (sorted[1]->y < sorted[0]->y) std::swap(sorted[0], sorted[1]);
  plan->top = sorted[0]->y;
  plan->middle = sorted[1]->y;
  plan->bottom = sorted[2]->y;
  plan->along = MakeEdge(*sorted[0], *sorted[2]);
  plan->upper = MakeEdge(*sorted[0], *sorted[1]);
  plan->lower = MakeEdge(*sorted[1], *sorted[2]);
}

namespace {

// Every span of a planned triangle inside the target's clip, row by row and a chunk of at most
// kChunk pixels at a time: span(y, x, n, start) with its row, first column, pixel count and the
// attributes at its first pixel, written where startAt() says (KitShadeSpanSse2's start; for
// a row-sampled triangle the row's depth in place of 1/w).
template <typename StartAt, typename Span>
[[gnu::always_inline]] inline void ForEachSpan(const KitRasterTarget& target, const KitTrianglePlan& plan,
                                               StartAt startAt, Span span) {
  const int rowFirst = std::max(target.clipY1, plan.rowFirst);
  const int rowEnd = std::min(target.clipY2, plan.rowEnd);
  const double top = plan.top, middle = plan.middle, bottom = plan.bottom;
  for (int y = rowFirst; y < rowEnd; ++y) {
    const double yc = y + 0.5;
    if (!(top <= yc && yc < bottom)) continue;
    const double xa = EdgeX(plan.along, yc), xb = EdgeX(yc < middle ? plan.upper : plan.lower, yc);
    const double left = std::min(xa, xb), right = std::max(xa, xb);
    const int x0 = std::max(target.clipX1, CeilToInt(left - 0.5));
    const int x1 = std::min(target.clipX2, CeilToInt(right - 0.5));
    const __m128d dy = _mm_set1_pd(yc - plan.ay);
    for (int x = x0; x < x1; x += kChunk) {
      const int n = std::min(kChunk, x1 - x);
      // The attributes at the chunk's first pixel, value + gradX * dx + gradY * dy in double
      // precision, two at a time, then rounded to single.
      const __m128d dx = _mm_set1_pd(x + 0.5 - plan.ax);
      float* start = startAt();
      for (int k = 0; k < 8; k += 4) {
        auto two = [&](int j) {
          const __m128d sum =
              _mm_add_pd(_mm_add_pd(_mm_load_pd(plan.value + j), _mm_mul_pd(_mm_load_pd(plan.gradX + j), dx)),
                         _mm_mul_pd(_mm_load_pd(plan.gradY + j), dy));
          return _mm_cvtpd_ps(sum);
        };
        _mm_store_ps(start + k, _mm_movelh_ps(two(k), two(k + 2)));
      }
      // Row-sampled: in place of 1/w, the depth of the whole row, from 1/w at its first pixel in
      // double precision (0 at or behind the eye, as the per-pixel divide gives).
      if (plan.rowSampled) {
        const double invW =
            plan.value[0] + plan.gradX[0] * (x + 0.5 - plan.ax) + plan.gradY[0] * (yc - plan.ay);
        start[0] = invW > 0.0 ? static_cast<float>(1.0 / invW) : 0.0f;
      }
      span(y, x, n, start);
    }
  }
}

// The shader of a triangle's spans: its texture and colour (a plan's or a kept triangle's).
KitSpanShader ShaderFor(bool rowSampled, int colour, const int32_t* factor, const KitTextureMode& texture,
                        bool bilinear) {
  KitSpanShader shader;
  shader.colour = colour;
  std::copy(factor, factor + 4, shader.factor);
  if (texture.plane) {
    shader.origin = texture.plane->Origin();
    shader.stride = texture.plane->Stride();
    shader.width = texture.width;
    shader.height = texture.height;
    shader.wrapU = texture.wrapU;
    shader.wrapV = texture.wrapV;
    shader.bilinear = bilinear;
  }
  shader.perspective = !rowSampled;
  shader.fixedSteps = KitFixedStepsFit(shader);
  return shader;
}

// The spans of one triangle drawn with its shader and the paint: with AVX2 gathered a batch at
// a time and shaded straight into the target, sharing one set-up; otherwise each shaded into a
// buffer and composited. A span's attributes go to Start() and its texel steps to Fixed()
// before Draw, which adds the texture's move to the steps.
class SpanDrawer {
 public:
  SpanDrawer(const KitRasterTarget& target, const KitSpanShader& shader, const KitTextureMode& texture,
             const float* step, const KitPaint& paint)
      : target_(target),
        shader_(shader),
        turns_(texture.turns),
        step_(step),
        paint_(paint),
        opaqueSpans_(texture.plane && texture.opaque && shader.colour == KIT_SPAN_COLOUR_NONE),
        shadeBlend_(KitSamplerPathInUse() == KIT_SAMPLER_AVX2
                        ? KitShadeBlendSpanAvx2(shader, paint, opaqueSpans_)
                        : nullptr) {}
  ~SpanDrawer() {
    if (batched_ > 0) shadeBlend_(batch_, batched_, shader_, step_, paint_);
  }
  float* Start() { return shadeBlend_ ? batch_[batched_].start : local_; }
  KitFixedSteps* Fixed() { return shadeBlend_ ? &batch_[batched_].fixed : &localFixed_; }
  void Draw(int y, int x, int n) {
    if (shader_.fixedSteps) {
      KitFixedSteps* fixed = Fixed();
      fixed->first[0] += turns_[0];
      fixed->first[1] += turns_[1];
    }
    uint32_t* out = target_.origin + y * target_.stride + x;
    if (shadeBlend_) {
      batch_[batched_].out = out;
      batch_[batched_].n = n;
      if (++batched_ == kBatch) {
        shadeBlend_(batch_, batched_, shader_, step_, paint_);
        batched_ = 0;
      }
      return;
    }
    KitShadeSpanSse2(shader_, local_, step_, buffer_, n, &localFixed_);
    KitCompositeSpan(out, buffer_, n, paint_, opaqueSpans_);
  }

 private:
  static constexpr int kBatch = 64;
  const KitRasterTarget& target_;
  const KitSpanShader& shader_;
  const uint32_t* turns_;
  const float* step_;
  const KitPaint& paint_;
  const bool opaqueSpans_;
  const KitShadeBlendFunction shadeBlend_;
  KitShadeRow batch_[kBatch];
  int batched_ = 0;
  alignas(16) float local_[8];
  KitFixedSteps localFixed_;
  alignas(32) uint32_t buffer_[kChunk + 8];
};

// The shader of a row-sampled triangle with a plain colour: what decides how its texels step.
KitSpanShader GroundShader(const KitTextureMode& texture, bool bilinear) {
  const int32_t plain[4] = {256, 256, 256, 256};
  return ShaderFor(true, KIT_SPAN_COLOUR_NONE, plain, texture, bilinear);
}

}  // namespace

bool KitTextureStepsFixed(const KitTextureMode& texture, bool bilinear) {
  return GroundShader(texture, bilinear).fixedSteps;
}

void KitRasterTrianglePlan(const KitRasterTarget& target, const KitTrianglePlan& plan,
                           const KitTextureMode& texture, bool bilinear, const KitPaint& paint) {
  // A triangle wholly above or below the rows being drawn (another band's) costs nothing.
  if (!KitTriangleMeetsRows(plan, target.clipY1, target.clipY2) ||
      !KitTriangleMeetsColumns(plan, target.clipX1, target.clipX2))
    return;
  const KitSpanShader shader = ShaderFor(plan.rowSampled, plan.colour, plan.factor, texture, bilinear);
  SpanDrawer drawer(target, shader, texture, plan.step, paint);
  ForEachSpan(
      target, plan, [&] { return drawer.Start(); },
      [&](int y, int x, int n, const float* start) {
        if (shader.fixedSteps) FixedTexelSteps(shader, start, plan.step, drawer.Fixed());
        drawer.Draw(y, x, n);
      });
}

namespace {

// The first of a triangle's spans (kept row after row) on row `row` or below, found by halving.
template <typename Span>
const Span* FirstSpanFrom(const Span* first, const Span* end, int row) {
  return std::partition_point(first, end, [row](const Span& s) { return s.y < row; });
}

}  // namespace

void KitShadeSpans(const KitRasterTarget& target, const KitTrianglePlan& plan, KitShadedSpans* shaded) {
  KitShadedSpans::Triangle t{static_cast<int>(shaded->spans.size()), 0};
  if (KitTriangleMeetsRows(plan, target.clipY1, target.clipY2) &&
      KitTriangleMeetsColumns(plan, target.clipX1, target.clipX2)) {
    const KitSpanShader shader =
        ShaderFor(plan.rowSampled, plan.colour, plan.factor, KitTextureMode{}, false);
    const bool avx2 = KitSamplerPathInUse() == KIT_SAMPLER_AVX2;
    alignas(16) float start[8];
    ForEachSpan(
        target, plan, [&] { return start; },
        [&](int y, int x, int n, const float* at) {
          const int first = static_cast<int>(shaded->pixels.size());
          // The shaders write whole groups of eight.
          shaded->pixels.resize(static_cast<size_t>(first) + static_cast<size_t>(n + 7) / 8 * 8);
          uint32_t* out = shaded->pixels.data() + first;
          if (avx2) {
            KitShadeSpanAvx2(shader, at, plan.step, out, n);
          } else {
            KitShadeSpanSse2(shader, at, plan.step, out, n);
          }
          shaded->spans.push_back(KitShadedSpans::Span{y, x, n, first});
        });
  }
  t.count = static_cast<int>(shaded->spans.size()) - t.first;
  shaded->triangles.push_back(t);
}

void KitRasterShadedSpans(const KitRasterTarget& target, const KitShadedSpans& shaded,
                          const KitPaint& paint) {
  const KitShadedSpans::Span* spans = shaded.spans.data();
  for (const KitShadedSpans::Triangle& t : shaded.triangles) {
    const KitShadedSpans::Span* end = spans + t.first + t.count;
    const KitShadedSpans::Span* span = FirstSpanFrom(spans + t.first, end, target.clipY1);
    for (; span < end && span->y < target.clipY2; ++span)
      KitCompositeSpan(target.origin + span->y * target.stride + span->x, shaded.pixels.data() + span->at,
                       span->n, paint, false);
  }
}

bool KitKeepSpans(const KitTrianglePlan* plans, int count, const KitRasterTarget& target,
                  const KitTextureMode& texture, bool bilinear, KitKeptSpans* kept) {
  *kept = KitKeptSpans{};
  kept->id = KitNewContentId();
  const KitSpanShader fit = GroundShader(texture, bilinear);
  if (!fit.fixedSteps || target.clipX2 > INT16_MAX || target.clipY2 > INT16_MAX) return false;
  for (int i = 0; i < count; ++i) {
    if (plans[i].drawable && !plans[i].rowSampled) return false;
  }
  alignas(16) float start[8];
  KitFixedSteps fixed{};
  for (int i = 0; i < count; ++i) {
    const KitTrianglePlan& plan = plans[i];
    if (!KitTriangleMeetsRows(plan, target.clipY1, target.clipY2) ||
        !KitTriangleMeetsColumns(plan, target.clipX1, target.clipX2))
      continue;
    KitKeptSpans::Triangle t{};
    t.first = static_cast<int>(kept->spans.size());
    t.rowLo = std::numeric_limits<int>::max();
    t.rowHi = std::numeric_limits<int>::min();
    std::copy(plan.step, plan.step + 7, t.step);
    t.colour = plan.colour;
    std::copy(plan.factor, plan.factor + 4, t.factor);
    const bool colours = plan.colour == KIT_SPAN_COLOUR_PER_PIXEL;
    t.colourAt = colours ? static_cast<int>(kept->colours.size()) : -1;
    int64_t lo[2] = {0, 0}, hi[2] = {0, 0};
    uint32_t origin[2] = {0, 0};
    ForEachSpan(
        target, plan, [&] { return start; },
        [&](int y, int x, int n, const float* start) {
          FixedTexelSteps(fit, start, plan.step, &fixed);
          if (kept->spans.size() == static_cast<size_t>(t.first)) {
            origin[0] = fixed.first[0];
            origin[1] = fixed.first[1];
            t.shift[0] = fixed.shift[0];
            t.shift[1] = fixed.shift[1];
          }
          for (int k = 0; k < 2; ++k) {
            const int64_t first = static_cast<int32_t>(fixed.first[k] - origin[k]);
            const int64_t last = first + static_cast<int64_t>(n - 1) * fixed.step[k];
            lo[k] = std::min({lo[k], first, last});
            hi[k] = std::max({hi[k], first, last});
          }
          kept->spans.push_back(KitKeptSpans::Span{start[0],
                                                   start[6],
                                                   {fixed.first[0], fixed.first[1]},
                                                   {fixed.step[0], fixed.step[1]},
                                                   static_cast<int16_t>(y),
                                                   static_cast<int16_t>(x),
                                                   static_cast<int16_t>(n)});
          if (colours) kept->colours.insert(kept->colours.end(), start + 3, start + 6);
          t.rowLo = std::min(t.rowLo, y);
          t.rowHi = std::max(t.rowHi, y + 1);
        });
    t.count = static_cast<int>(kept->spans.size()) - t.first;
    t.u = origin[0] + static_cast<uint32_t>(lo[0]);
    t.v = origin[1] + static_cast<uint32_t>(lo[1]);
    t.extentU = static_cast<uint32_t>(std::min<int64_t>(hi[0] - lo[0], UINT32_MAX));
    t.extentV = static_cast<uint32_t>(std::min<int64_t>(hi[1] - lo[1], UINT32_MAX));
    if (t.count > 0) kept->triangles.push_back(t);
  }
  return true;
}

namespace {

// Asks for the texture's cache lines that a kept triangle reaches (its texel rectangle moved by
// the turns, a texel more each way for the bilinear neighbours), so that they arrive while the
// triangle before it is drawn: a ground's texture is walked a patch a triangle, and what the
// caches lost of it since the last frame would otherwise come a line at a time, when a pixel
// needs it. A patch of more than a few hundred lines is not asked for.
void FetchTexels(const KitKeptSpans::Triangle& t, const KitTextureMode& texture) {
  const int logW = Log2(texture.width), logH = Log2(texture.height);
  const int64_t columns = std::min<int64_t>((int64_t{t.extentU} >> (32 - logW)) + 3, texture.width);
  const int64_t rows = std::min<int64_t>((int64_t{t.extentV} >> (32 - logH)) + 3, texture.height);
  if (columns * rows > 4096) return;
  const int column = static_cast<int>((t.u + texture.turns[0]) >> (32 - logW)) - 1;
  const int row = static_cast<int>((t.v + texture.turns[1]) >> (32 - logH)) - 1;
  const KitPlane& plane = *texture.plane;
  for (int r = 0; r < rows; ++r) {
    const uint32_t* line =
        plane.Origin() + static_cast<ptrdiff_t>((row + r) & (texture.height - 1)) * plane.Stride();
    for (int c = 0; c < columns; c += 16)
      _mm_prefetch(reinterpret_cast<const char*>(line + ((column + c) & (texture.width - 1))), _MM_HINT_T0);
  }
}

// A texture of up to kFetchedTextureBytes asked for whole, in one sweep, before a band of a
// ground is drawn from it: the ground walks all of its texture every frame, and the sleep
// between frames leaves little of it in the caches. Asked for in order, it comes at the
// memory's full rate rather than a line at a time as the triangles ahead ask for their patches.
// Where it is still there (the bands after the first), the sweep costs little.
constexpr size_t kFetchedTextureBytes = 512 * 1024;

void FetchTexture(const KitPlane& plane, int height) {
  const char* first = reinterpret_cast<const char*>(plane.Origin());
  const size_t bytes = static_cast<size_t>(height) * static_cast<size_t>(plane.Stride()) * sizeof(uint32_t);
  if (bytes > kFetchedTextureBytes) return;
  for (size_t at = 0; at < bytes; at += 64) _mm_prefetch(first + at, _MM_HINT_T0);
}

}  // namespace

namespace {
std::atomic<int64_t> g_keptSpansCovered{0};
}  // namespace

int64_t KitKeptSpansCovered() {
  return g_keptSpansCovered.load();
}

void KitRasterKeptSpans(const KitRasterTarget& target, const KitKeptSpans& kept,
                        const KitTextureMode& texture, bool bilinear, const KitPaint& paint,
                        const KitPixelRect* covers, int coverCount) {
  if (!texture.plane) return;
  // The covers that meet this band's rows; a span on a row of one, wholly inside it, is left out.
  constexpr int kMostCovers = 8;
  KitPixelRect near[kMostCovers];
  int nearCount = 0;
  for (int k = 0; k < coverCount && nearCount < kMostCovers; ++k)
    if (covers[k].y2 > target.clipY1 && covers[k].y1 < target.clipY2) near[nearCount++] = covers[k];
  auto covered = [&](const KitKeptSpans::Span& span) {
    for (int k = 0; k < nearCount; ++k) {
      const KitPixelRect& r = near[k];
      if (span.y >= r.y1 && span.y < r.y2 && span.x >= r.x1 && span.x + span.n <= r.x2) return true;
    }
    return false;
  };
  int64_t left = 0;
  auto meets = [&](const KitKeptSpans::Triangle& t) {
    return t.rowHi > target.clipY1 && t.rowLo < target.clipY2;
  };
  FetchTexture(*texture.plane, texture.height);
  // The texels of the next triangle that meets the rows are asked for before this one is drawn.
  const size_t count = kept.triangles.size();
  size_t ahead = 0;
  auto fetchNext = [&]() {
    while (ahead < count && !meets(kept.triangles[ahead])) ++ahead;
    if (ahead < count) FetchTexels(kept.triangles[ahead++], texture);
  };
  fetchNext();
  for (size_t i = 0; i < count; ++i) {
    const KitKeptSpans::Triangle& t = kept.triangles[i];
    if (!meets(t)) continue;
    if (ahead <= i + 1) fetchNext();
    const KitSpanShader shader = ShaderFor(true, t.colour, t.factor, texture, bilinear);
    if (!shader.fixedSteps) break;
    SpanDrawer drawer(target, shader, texture, t.step, paint);
    const KitKeptSpans::Span* spans = kept.spans.data();
    const KitKeptSpans::Span* end = spans + t.first + t.count;
    const KitKeptSpans::Span* span = FirstSpanFrom(spans + t.first, end, target.clipY1);
    for (; span < end && span->y < target.clipY2; ++span) {
      if (nearCount > 0 && covered(*span)) {
        ++left;
        continue;
      }
      float* start = drawer.Start();
      std::fill(start, start + 8, 0.0f);
      start[0] = span->w;
      start[6] = span->alpha;
      if (t.colourAt >= 0) {
        const float* bgr = kept.colours.data() + t.colourAt + 3 * (span - (spans + t.first));
        std::copy(bgr, bgr + 3, start + 3);
      }
      *drawer.Fixed() = KitFixedSteps{
          {span->first[0], span->first[1]}, {span->step[0], span->step[1]}, {t.shift[0], t.shift[1]}};
      drawer.Draw(span->y, span->x, span->n);
    }
  }
  if (left > 0) g_keptSpansCovered += left;
}
