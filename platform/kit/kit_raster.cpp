// The software rasterizer: sampling (nearest and bilinear, axis-aligned and rotated), blending
// (over and additive on premultiplied ARGB8888), fills, lines and convex polygons.
//
// Every textured draw is one affine map from target pixels to source coordinates. Each target
// row gets the exact span of pixels whose centres map inside the source rectangle, so the inner
// loops step fixed-point (16.16) coordinates without a bounds test; the one-pixel border of every
// plane absorbs the last bit of rounding. Sampling fills a short buffer that one blend routine
// then lays onto the target, four pixels at a time where SSE2 is there; with AVX2 the filtered
// samplers of rotated and stretched draws blend each group of eight as they sample it.
#include "platform/kit/kit_raster.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KIT_RASTER_SSE2 1
#else
#define KIT_RASTER_SSE2 0
#endif

namespace {

constexpr int kChunk = 512;  // pixels sampled before they are blended

inline uint32_t Div255(uint32_t x) {  // x / 255 rounded, for x <= 65535
  x += 128;
  return (x + (x >> 8)) >> 8;
}

inline uint32_t ScaleByte(uint32_t v, uint32_t mul) {
  return (v * mul + 128) >> 8;
}

inline uint32_t ScalePixel(uint32_t s, const KitPaint& p) {
  return ScaleByte(s & 255, p.mul[0]) | ScaleByte((s >> 8) & 255, p.mul[1]) << 8 |
         ScaleByte((s >> 16) & 255, p.mul[2]) << 16 | ScaleByte(s >> 24, p.mul[3]) << 24;
}

inline uint32_t OverPixel(uint32_t d, uint32_t s) {
  uint32_t ia = 255 - (s >> 24);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t v = ((s >> shift) & 255) + Div255(((d >> shift) & 255) * ia);
    out |= std::min<uint32_t>(v, 255) << shift;
  }
  return out;
}

inline uint32_t AddPixel(uint32_t d, uint32_t s) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t v = ((s >> shift) & 255) + ((d >> shift) & 255);
    out |= std::min<uint32_t>(v, 255) << shift;
  }
  return out;
}

template <bool Plain>
void OverSpan(uint32_t* dst, const uint32_t* src, int n, const KitPaint& p) {
  int i = 0;
#if KIT_RASTER_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i c128 = _mm_set1_epi16(128);
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i mul =
      _mm_setr_epi16(p.mul[0], p.mul[1], p.mul[2], p.mul[3], p.mul[0], p.mul[1], p.mul[2], p.mul[3]);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    // Whole groups of clear pixels (the corners of sprites) change nothing; opaque ones replace.
    const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), zero));
    if (clear == 0xFFFF) continue;
    if (Plain && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), alpha)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
      continue;
    }
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i slo = _mm_unpacklo_epi8(s, zero);
    __m128i shi = _mm_unpackhi_epi8(s, zero);
    if (!Plain) {
      slo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(slo, mul), c128), 8);
      shi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(shi, mul), c128), 8);
    }
    __m128i alo = _mm_sub_epi16(c255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF));
    __m128i ahi = _mm_sub_epi16(c255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF));
    __m128i tlo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), alo), c128);
    __m128i thi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ahi), c128);
    tlo = _mm_srli_epi16(_mm_add_epi16(tlo, _mm_srli_epi16(tlo, 8)), 8);
    thi = _mm_srli_epi16(_mm_add_epi16(thi, _mm_srli_epi16(thi, 8)), 8);
    __m128i out = _mm_packus_epi16(_mm_add_epi16(slo, tlo), _mm_add_epi16(shi, thi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
#endif
  for (; i < n; ++i) dst[i] = OverPixel(dst[i], Plain ? src[i] : ScalePixel(src[i], p));
}

template <bool Plain>
void AddSpan(uint32_t* dst, const uint32_t* src, int n, const KitPaint& p) {
  int i = 0;
#if KIT_RASTER_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i c128 = _mm_set1_epi16(128);
  const __m128i mul =
      _mm_setr_epi16(p.mul[0], p.mul[1], p.mul[2], p.mul[3], p.mul[0], p.mul[1], p.mul[2], p.mul[3]);
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
    if (!Plain) {
      __m128i slo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), mul), c128), 8);
      __m128i shi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), mul), c128), 8);
      s = _mm_packus_epi16(slo, shi);
    }
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(d, s));
  }
#endif
  for (; i < n; ++i) dst[i] = AddPixel(dst[i], Plain ? src[i] : ScalePixel(src[i], p));
}

// ---- sampling ----

void SampleNearestRow(uint32_t* out, const uint32_t* row, int32_t u, int32_t du, int n) {
  for (int i = 0; i < n; ++i, u += du) out[i] = row[u >> 16];
}

void SampleNearestAffine(uint32_t* out, const uint32_t* origin, int stride, int32_t u, int32_t v, int32_t du,
                         int32_t dv, int n) {
  for (int i = 0; i < n; ++i, u += du, v += dv) out[i] = origin[(v >> 16) * stride + (u >> 16)];
}

// Weights are 7-bit (0..128). The rotated sampler keeps the vertical blend unrounded (14 bits)
// and rounds once; the stretch sampler rounds its cached row blend to 8 bits.
inline uint32_t BilinearScalar(const uint32_t* p, int stride, int fx, int fy) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t t0 = (p[0] >> shift) & 255, t1 = (p[1] >> shift) & 255;
    uint32_t b0 = (p[stride] >> shift) & 255, b1 = (p[stride + 1] >> shift) & 255;
    uint32_t l = t0 * (128 - fy) + b0 * fy;
    uint32_t r = t1 * (128 - fy) + b1 * fy;
    out |= ((l * (128 - fx) + r * fx + 8192) >> 14) << shift;
  }
  return out;
}

#if KIT_RASTER_SSE2
// 0, d, 2d, 3d: the offsets of four neighbouring pixels (wrapping like the lanes they fill).
inline __m128i Steps(int32_t d) {
  const __m128i one = _mm_set1_epi32(d);
  return _mm_setr_epi32(0, _mm_cvtsi128_si32(one), _mm_cvtsi128_si32(_mm_add_epi32(one, one)),
                        _mm_cvtsi128_si32(_mm_add_epi32(_mm_add_epi32(one, one), one)));
}

// Weight pairs (128 - f, f) of four 16.16 coordinates, one pair per 32-bit lane.
inline __m128i WeightPairs(__m128i coords) {
  const __m128i f = _mm_and_si128(_mm_srli_epi32(coords, 9), _mm_set1_epi32(127));
  return _mm_or_si128(_mm_slli_epi32(f, 16), _mm_sub_epi32(_mm_set1_epi32(128), f));
}

inline __m128i BilinearPixel(const uint32_t* p, int stride, __m128i wx, __m128i wy) {
  const __m128i zero = _mm_setzero_si128();
  __m128i tb = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)));
  __m128i pair = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(tb, zero), wy),
                                 _mm_madd_epi16(_mm_unpackhi_epi8(tb, zero), wy));
  __m128i lanes = _mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8));
  return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(lanes, wx), _mm_set1_epi32(8192)), 14);
}
#endif

}  // namespace

void KitSampleBilinearScalar(uint32_t* out, const uint32_t* origin, int stride, int32_t u, int32_t v,
                             int32_t du, int32_t dv, int n) {
  for (int i = 0; i < n; ++i, u += du, v += dv) {
    const uint32_t* p = origin + (v >> 16) * stride + (u >> 16);
    out[i] = BilinearScalar(p, stride, (u >> 9) & 127, (v >> 9) & 127);
  }
}

namespace {

// u and v are sample positions (pixel centres already taken off).
void SampleBilinearAffineSse2(uint32_t* out, const uint32_t* origin, int stride, int32_t u, int32_t v,
                              int32_t du, int32_t dv, int n) {
  int i = 0;
#if KIT_RASTER_SSE2
  // Four pixels at a time: coordinates, weights and texel offsets in vector lanes. The offset
  // (v >> 16) * stride + (u >> 16) is one multiply-add of 16-bit halves (both fit: images are at
  // most 16384 pixels wide, the stride two more).
  __m128i uu = _mm_add_epi32(_mm_set1_epi32(u), Steps(du)), vv = _mm_add_epi32(_mm_set1_epi32(v), Steps(dv));
  const __m128i stepU = _mm_slli_epi32(_mm_set1_epi32(du), 2), stepV = _mm_slli_epi32(_mm_set1_epi32(dv), 2);
  const __m128i low16 = _mm_set1_epi32(0xFFFF), rowStep = _mm_set1_epi32(stride << 16 | 1);
  alignas(16) int32_t at[4];
  for (; i + 4 <= n; i += 4) {
    const __m128i wx = WeightPairs(uu), wy = WeightPairs(vv);
    const __m128i halves = _mm_or_si128(_mm_and_si128(_mm_srai_epi32(uu, 16), low16),
                                        _mm_slli_epi32(_mm_srai_epi32(vv, 16), 16));
    _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_madd_epi16(halves, rowStep));
    __m128i a = _mm_packs_epi32(
        BilinearPixel(origin + at[0], stride, _mm_shuffle_epi32(wx, 0x00), _mm_shuffle_epi32(wy, 0x00)),
        BilinearPixel(origin + at[1], stride, _mm_shuffle_epi32(wx, 0x55), _mm_shuffle_epi32(wy, 0x55)));
    __m128i b = _mm_packs_epi32(
        BilinearPixel(origin + at[2], stride, _mm_shuffle_epi32(wx, 0xAA), _mm_shuffle_epi32(wy, 0xAA)),
        BilinearPixel(origin + at[3], stride, _mm_shuffle_epi32(wx, 0xFF), _mm_shuffle_epi32(wy, 0xFF)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    uu = _mm_add_epi32(uu, stepU);
    vv = _mm_add_epi32(vv, stepV);
  }
  u = _mm_cvtsi128_si32(uu);
  v = _mm_cvtsi128_si32(vv);
#endif
  KitSampleBilinearScalar(out + i, origin, stride, u, v, du, dv, n - i);
}

int SamplerPathFor(int wanted) {
  return std::clamp(wanted, static_cast<int>(KIT_SAMPLER_SCALAR), KitBestSamplerPath());
}

int g_SamplerPath = -1;  // -1: not chosen yet

}  // namespace

// kit_raster_avx2.cpp: the column blend below, eight pixels at a time.
void KitBlendColumnsAvx2(uint16_t* out, const uint32_t* top, const uint32_t* bottom, int fy, int count);
// The stretch's column pairs and its sampler from them, whole groups (returns the columns or
// pixels done; the rest is left to the SSE2 loops here).
int KitPairColumnsAvx2(uint16_t* pairs, const uint16_t* columns, int count);
int KitSampleColumnsAvx2(uint32_t* out, const uint16_t* pairs, int32_t u, int32_t du, int n);
// The same sampler with KitCompositeSpan's blend of each group into the target as it comes.
int KitSampleBlendColumnsAvx2(uint32_t* dst, const uint16_t* pairs, int32_t u, int32_t du, int n,
                              const KitPaint& paint, bool srcOpaque);
// BlendOnePixel below on eight target pixels at a time; returns the pixels done.
int KitBlendOnePixelAvx2(uint32_t* dst, int n, uint32_t scaled, bool add);
// The same stretch from packed columns (the vertical blend of each column as one ARGB word):
// the blend itself, the sampler of a stretch that magnifies (|du| at most 1.0, columns readable
// eight past the last one a pixel reads) blending every pixel of the span, and the exact 2x row.
void KitBlendColumnsPackedAvx2(uint32_t* out, const uint32_t* top, const uint32_t* bottom, int fy, int count);
int KitSampleBlendPackedAvx2(uint32_t* dst, const uint32_t* columns, int32_t u, int32_t du, int n,
                             const KitPaint& paint, bool srcOpaque);
// What that sampler works out from u and du alone, kept for the span's every row (32 words per
// group of eight pixels, room for (n + 7) / 8 groups; returns the words written), and the
// sampler from it.
int KitPackedRowPatternAvx2(int32_t* pattern, int32_t u, int32_t du, int n);
void KitSampleBlendPatternAvx2(uint32_t* dst, const uint32_t* columns, const int32_t* pattern, int n,
                               const KitPaint& paint, bool srcOpaque);
void KitStretchTwicePackedAvx2(uint32_t* out, const uint32_t* columns, int left0, int fx0, int left1, int fx1,
                               int n);

namespace {

// Vertical blend of two source rows into 16-bit lanes B, G, R, A per column, rounded to 8 bits.
void BlendColumns(uint16_t* out, const uint32_t* top, const uint32_t* bot, int fy, int count) {
  if (KitSamplerPathInUse() == KIT_SAMPLER_AVX2) {
    KitBlendColumnsAvx2(out, top, bot, fy, count);
    return;
  }
  int i = 0;
#if KIT_RASTER_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i c64 = _mm_set1_epi16(64);
  const __m128i wy = _mm_set1_epi16(static_cast<short>(fy));
  const __m128i wy1 = _mm_set1_epi16(static_cast<short>(128 - fy));
  for (; i + 4 <= count; i += 4) {
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bot + i));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), wy1),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wy));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), wy1),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wy));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), _mm_srli_epi16(_mm_add_epi16(lo, c64), 7));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4 + 8), _mm_srli_epi16(_mm_add_epi16(hi, c64), 7));
  }
#endif
  for (; i < count; ++i) {
    for (int c = 0; c < 4; ++c) {
      uint32_t t = (top[i] >> (8 * c)) & 255, b = (bot[i] >> (8 * c)) & 255;
      out[i * 4 + c] = static_cast<uint16_t>((t * (128 - fy) + b * fy + 64) >> 7);
    }
  }
}

// One target row of a filtered stretch: the two source rows are blended once per source
// column, and each column is stored beside its right neighbour (16-bit lanes B, B', G, G', R,
// R', A, A'), so that every target pixel is one multiply-add of two neighbouring columns. With
// AVX2 a magnifying stretch keeps the blend packed instead, one word a column.
struct StretchRowCache {
  std::vector<uint16_t> columns;  // 4 lanes per column, from column `first`
  std::vector<uint16_t> pairs;    // 8 lanes per column, from column `first`
  std::vector<uint32_t> packed;   // one word per column, from column `first`, eight more after
  std::vector<int32_t> pattern;   // the packed sampler's row pattern of the draw's span
  int first = 0, last = -1;
  const uint32_t* row = nullptr;
  int fy = -1;

  // True when the rows and weight are those already blended over [first, last]; otherwise
  // takes them as the ones about to be.
  bool Holds(const uint32_t* r, int f, int from, int to) {
    if (row == r && fy == f && first <= from && last >= to) return true;
    row = r;
    fy = f;
    first = from;
    last = to;
    return false;
  }
};

// Each thread's storage for the rows of its stretches, kept from draw to draw (a draw runs once
// per band); every draw starts it empty.
StretchRowCache& StretchCacheForDraw() {
  thread_local StretchRowCache cache;
  cache.row = nullptr;
  cache.fy = -1;
  return cache;
}

void BlendRowsPacked(StretchRowCache& cache, const uint32_t* row, int stride, int fy, int first, int last) {
  if (cache.Holds(row, fy, first, last)) return;
  const int count = last - first + 1;
  if (cache.packed.size() < static_cast<size_t>(count) + 8)
    cache.packed.resize(static_cast<size_t>(count) + 8);
  KitBlendColumnsPackedAvx2(cache.packed.data(), row + first, row + first + stride, fy, count);
}

void BlendRows(StretchRowCache& cache, const uint32_t* row, int stride, int fy, int first, int last) {
  if (cache.Holds(row, fy, first, last)) return;
  const int count = last - first + 1;
  cache.columns.resize(static_cast<size_t>(count + 2) * 4);
  cache.pairs.resize(static_cast<size_t>(count + 1) * 8);
  uint16_t* out = cache.columns.data();
  BlendColumns(out, row + first, row + first + stride, fy, count);
  uint16_t* pairs = cache.pairs.data();
  int i = KitSamplerPathInUse() == KIT_SAMPLER_AVX2 ? KitPairColumnsAvx2(pairs, out, count) : 0;
#if KIT_RASTER_SSE2
  for (; i + 1 < count; ++i) {
    __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i * 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + i * 8),
                     _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8)));
  }
#endif
  for (; i + 1 < count; ++i) {
    for (int c = 0; c < 4; ++c) {
      pairs[i * 8 + 2 * c] = out[i * 4 + c];
      pairs[i * 8 + 2 * c + 1] = out[(i + 1) * 4 + c];
    }
  }
}

// u is the sample position in 16.16 of the first pixel; columns are those of the cache.
void SampleBilinearColumns(uint32_t* out, const StretchRowCache& cache, int32_t u, int32_t du, int n) {
  const uint16_t* pairs = cache.pairs.data() - cache.first * 8;
  int i = 0;
  if (KitSamplerPathInUse() == KIT_SAMPLER_AVX2) {
    i = KitSampleColumnsAvx2(out, pairs, u, du, n);
    u = static_cast<int32_t>(static_cast<uint32_t>(u) + static_cast<uint32_t>(du) * static_cast<uint32_t>(i));
  }
#if KIT_RASTER_SSE2
  const __m128i round = _mm_set1_epi32(64);
  const __m128i step = Steps(du);
  auto one = [&](int32_t at, __m128i w) {
    __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + (at >> 16) * 8));
    return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(lanes, w), round), 7);
  };
  for (; i + 4 <= n; i += 4, u += 4 * du) {
    const __m128i w = WeightPairs(_mm_add_epi32(_mm_set1_epi32(u), step));
    __m128i a = _mm_packs_epi32(one(u, _mm_shuffle_epi32(w, 0x00)), one(u + du, _mm_shuffle_epi32(w, 0x55)));
    __m128i b = _mm_packs_epi32(one(u + 2 * du, _mm_shuffle_epi32(w, 0xAA)),
                                one(u + 3 * du, _mm_shuffle_epi32(w, 0xFF)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
  }
#endif
  for (; i < n; ++i, u += du) {
    const int fx = (u >> 9) & 127;
    const uint16_t* l = pairs + (u >> 16) * 8;
    uint32_t pixel = 0;
    for (int c = 0; c < 4; ++c) pixel |= ((l[2 * c] * (128 - fx) + l[2 * c + 1] * fx + 64) >> 7) << (8 * c);
    out[i] = pixel;
  }
}

// ---- spans ----

inline int ClampToInt(double v) {
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

// Narrows [*lo, *hi) to the pixels whose centre X = px + 0.5 gives 0 <= k*X + c < limit.
void NarrowSpan(double k, double c, double limit, int* lo, int* hi) {
  int start, end;
  if (k == 0.0) {
    if (c >= 0.0 && c < limit) return;
    *hi = *lo;
    return;
  }
  if (k > 0.0) {
    start = ClampToInt(std::ceil(-c / k - 0.5));
    end = ClampToInt(std::ceil((limit - c) / k - 0.5));
  } else {
    start = ClampToInt(std::floor((limit - c) / k - 0.5)) + 1;
    end = ClampToInt(std::floor(-c / k - 0.5)) + 1;
  }
  *lo = std::max(*lo, start);
  *hi = std::min(*hi, end);
}

// v in 16.16, rounded half away from zero as llround rounds, without the library call: the
// fraction left by truncation is exact in double, so comparing it with one half decides the
// rounding exactly. A coordinate that is not a number comes out 0.
inline int32_t ToFixed(double v) {
  const double x = std::clamp(v, -32000.0, 32000.0) * 65536.0;
  if (!(x == x)) return 0;
  const int64_t whole = static_cast<int64_t>(x);
  const double fraction = x - static_cast<double>(whole);
  return static_cast<int32_t>(whole + (fraction >= 0.5) - (fraction <= -0.5));
}

// Drops pixels at either end of a span whose coordinate left [low, high]; rounding can push
// the last pixel of a long span a hair outside the exact span.
void TrimSpan(int32_t* u, int32_t du, int64_t low, int64_t high, int* start, int* count, int32_t* v = nullptr,
              int32_t dv = 0, int64_t vlow = 0, int64_t vhigh = 0) {
  auto outside = [&](int i) {
    int64_t x = static_cast<int64_t>(*u) + static_cast<int64_t>(du) * i;
    if (x < low || x > high) return true;
    if (!v) return false;
    int64_t y = static_cast<int64_t>(*v) + static_cast<int64_t>(dv) * i;
    return y < vlow || y > vhigh;
  };
  while (*count > 0 && outside(0)) {
    *u += du;
    if (v) *v += dv;
    ++*start;
    --*count;
  }
  while (*count > 0 && outside(*count - 1)) --*count;
}

void ReverseCopy(uint32_t* out, const uint32_t* in, int n) {
  for (int i = 0; i < n; ++i) out[i] = in[-i];
}

void FillPixels(uint32_t* out, int n, uint32_t pixel) {
  int i = 0;
#if KIT_RASTER_SSE2
  const __m128i four = _mm_set1_epi32(static_cast<int>(pixel));
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), four);
#endif
  for (; i < n; ++i) out[i] = pixel;
}

bool NearInteger(double v) {
  return std::fabs(v - std::round(v)) < 1e-9;
}

// n target pixels with one opaque pixel laid over or added through the paint: the arithmetic of
// OverSpan and AddSpan with the source's scaled channels worked out once.
void BlendOnePixel(uint32_t* dst, int n, uint32_t pixel, const KitPaint& p) {
  const uint32_t scaled = p.plain ? pixel : ScalePixel(pixel, p);
  int i = KitSamplerPathInUse() == KIT_SAMPLER_AVX2 ? KitBlendOnePixelAvx2(dst, n, scaled, p.op == KIT_OP_ADD)
                                                    : 0;
#if KIT_RASTER_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i source = _mm_set1_epi32(static_cast<int>(scaled));
  if (p.op == KIT_OP_ADD) {
    for (; i + 4 <= n; i += 4) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(d, source));
    }
  } else {
    const __m128i c128 = _mm_set1_epi16(128);
    const __m128i s16 = _mm_unpacklo_epi8(source, zero);
    const __m128i ia =
        _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF));
    for (; i + 4 <= n; i += 4) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
      __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), ia), c128);
      __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ia), c128);
      lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
      hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                       _mm_packus_epi16(_mm_add_epi16(s16, lo), _mm_add_epi16(s16, hi)));
    }
  }
#endif
  for (; i < n; ++i) dst[i] = p.op == KIT_OP_ADD ? AddPixel(dst[i], scaled) : OverPixel(dst[i], scaled);
}

// Narrows [*lo, *hi] to the i with low <= g0 + dg * i <= high.
void KeepBetween(int64_t g0, int64_t dg, int64_t low, int64_t high, int64_t* lo, int64_t* hi) {
  if (dg == 0) {
    if (g0 < low || g0 > high) *hi = *lo - 1;
    return;
  }
  auto floorDiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
  auto ceilDiv = [&](int64_t a, int64_t b) { return -floorDiv(-a, b); };
  int64_t from, to;
  if (dg > 0) {
    from = ceilDiv(low - g0, dg);
    to = floorDiv(high - g0, dg);
  } else {
    from = ceilDiv(high - g0, dg);
    to = floorDiv(low - g0, dg);
  }
  *lo = std::max(*lo, from);
  *hi = std::min(*hi, to);
}

// Moves a span to its pixels [lo, hi] (none when lo > hi).
void KeepPixels(int64_t lo, int64_t hi, int32_t* u, int32_t du, int32_t* v, int32_t dv, int* start,
                int* count) {
  if (lo > hi) {
    *count = 0;
    return;
  }
  *u += static_cast<int32_t>(du * lo);
  if (v) *v += static_cast<int32_t>(dv * lo);
  *start += static_cast<int>(lo);
  *count = static_cast<int>(hi - lo + 1);
}

// Narrows a span to the pixels whose samples may read a visible source pixel: those inside the
// octagon of the visible pixels, widened by what a sample reads around its position (two pixels
// per axis: the pixel pair of a filtered sample and the edge copy of the border). Pixels left
// out would change nothing. Integer arithmetic on the span's own 16.16 steps, so the pixels
// kept are the same whatever band the row is drawn in.
void TrimClearEnds(const KitRowExtents& e, const KitSourceRect& s, int32_t* u, int32_t du, int32_t* v,
                   int32_t dv, int* start, int* count) {
  if (!e.any) {
    *count = 0;
    return;
  }
  static const int kDir[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
  int64_t lo = 0, hi = static_cast<int64_t>(*count) - 1;
  for (int k = 0; k < 4 && lo <= hi; ++k) {
    const int dx = kDir[k][0], dy = kDir[k][1];
    const int64_t margin = int64_t{2} * (dx + (dy < 0 ? -dy : dy)) * 65536;
    // g(i) = d . (plane position of sample i), in 16.16.
    const int64_t g0 = dx * (int64_t{s.x} * 65536 + *u) + dy * (int64_t{s.y} * 65536 + *v);
    const int64_t dg = int64_t{dx} * du + int64_t{dy} * dv;
    KeepBetween(g0, dg, int64_t{e.lo[k]} * 65536 - margin, int64_t{e.hi[k]} * 65536 + margin, &lo, &hi);
  }
  KeepPixels(lo, hi, u, du, v, dv, start, count);
}

// The same for a span of an unrotated draw, exact for its rows: the samples u + du * i (16.16,
// sample positions) read the source rows [row, row + rows) (relative to the source rectangle,
// the border rows included) and the column of u, with the next one when `pair` (filtered).
// A pixel is kept when a column it reads may be visible in one of those rows; the visible runs
// are widened by a column each way for the border's edge copies.
void TrimClearColumns(const KitRowExtents& e, const KitSourceRect& s, int row, int rows, bool pair,
                      int32_t* u, int32_t du, int* start, int* count) {
  const int planeRows = static_cast<int>(e.first.size());
  int first = INT32_MAX, last = INT32_MIN;
  for (int r = row; r < row + rows; ++r) {
    const int at = std::clamp(s.y + r, 0, planeRows - 1);
    if (e.first[at] > e.last[at]) continue;
    first = std::min(first, e.first[at] - 1);
    last = std::max(last, e.last[at] + 1);
  }
  if (first > last) {
    *count = 0;
    return;
  }
  // Plane column of sample i: (s.x * 65536 + u_i) >> 16; it and the next (when pair) against
  // [first, last].
  int64_t lo = 0, hi = static_cast<int64_t>(*count) - 1;
  const int64_t g0 = int64_t{s.x} * 65536 + *u;
  KeepBetween(g0, du, (int64_t{first} - (pair ? 1 : 0)) * 65536, (int64_t{last} + 1) * 65536 - 1, &lo, &hi);
  KeepPixels(lo, hi, u, du, nullptr, 0, start, count);
}

// Target pixels i, i + s, i + 2s ... of one phase: columns l, l + 1, ... blended with column
// l + 1, l + 2, ... at weight fx.
inline uint32_t BlendPair(const uint16_t* left, int fx) {
  uint32_t pixel = 0;
  for (int c = 0; c < 4; ++c) pixel |= ((left[c] * (128 - fx) + left[c + 4] * fx + 64) >> 7) << (8 * c);
  return pixel;
}

// A filtered stretch by exactly `scale` horizontally (du = 1 / scale is exact in 16.16): pixel
// p + scale * k of a span blends columns l_p + k and l_p + k + 1 at the weight of phase p, so
// every row is one vertical blend of the columns it needs and a fixed pattern of column pairs.
// The arithmetic is that of the general stretch (BlendRows and SampleBilinearColumns).
void IntegerStretch(const KitRasterTarget& target, const KitSourceRect& source, const KitAffine& m,
                    const KitPaint& paint, int x0, int x1, int y0, int y1, int scale) {
  const int sw = source.width, sh = source.height;
  const KitPlane& plane = *source.plane;
  const uint32_t* base = plane.Origin() + source.y * plane.Stride() + source.x;
  const int stride = plane.Stride();
  const int32_t du = 65536 / scale;
  // With AVX2 every scale works from packed columns, without it from 16-bit lanes.
  const bool avx2 = KitSamplerPathInUse() == KIT_SAMPLER_AVX2;
  thread_local std::vector<uint16_t> columns;
  thread_local std::vector<uint32_t> packed;
  thread_local std::vector<int32_t> pattern;
  uint32_t buffer[kChunk];
  // The same span on every row.
  int start = x0, count = x1 - x0;
  int32_t u = ToFixed(m.a * (x0 + 0.5) + m.c);
  TrimSpan(&u, du, -32768, static_cast<int64_t>(sw) * 65536 + 32767, &start, &count);
  if (count <= 0) return;
  u -= 32768;
  if (avx2 && scale > 2) {
    pattern.resize(static_cast<size_t>((count + 7) / 8) * 32);
    KitPackedRowPatternAvx2(pattern.data(), u, du, count);
  }
  for (int y = y0; y < y1; ++y) {
    uint32_t* out = target.origin + y * target.stride;
    const int32_t vf = ToFixed(m.e * (y + 0.5) + m.f - 0.5);
    const int iv = std::clamp(vf >> 16, -1, sh - 1);
    const int fy = iv == (vf >> 16) ? (vf >> 9) & 127 : 0;
    const int first = u >> 16, last = ((u + du * (count - 1)) >> 16) + 1;
    const uint32_t* top = base + iv * stride + first;
    if (avx2) {
      const int columnCount = last - first + 1;
      if (packed.size() < static_cast<size_t>(columnCount) + 8)
        packed.resize(static_cast<size_t>(columnCount) + 8);
      KitBlendColumnsPackedAvx2(packed.data(), top, top + stride, fy, columnCount);
      if (scale > 2) {
        // The magnifying stretch's sampler gives these pixels (the phases of a fixed pattern).
        KitSampleBlendPatternAvx2(out + start, packed.data() - first, pattern.data(), count, paint,
                                  source.opaque);
        continue;
      }
      // An opaque plain copy is written straight into the target.
      const bool direct = paint.op == KIT_OP_OVER && paint.plain && source.opaque;
      for (int i = 0; i < count; i += kChunk) {
        const int n = std::min(kChunk, count - i);
        const int32_t u0 = u + du * i, u1 = u0 + du;
        uint32_t* to = direct ? out + start + i : buffer;
        KitStretchTwicePackedAvx2(to, packed.data(), (u0 >> 16) - first, (u0 >> 9) & 127, (u1 >> 16) - first,
                                  (u1 >> 9) & 127, n);
        if (!direct) KitCompositeSpan(out + start + i, buffer, n, paint, source.opaque);
      }
      continue;
    }
    if (columns.size() < static_cast<size_t>(last - first + 1) * 4)
      columns.resize(static_cast<size_t>(last - first + 1) * 4);
    BlendColumns(columns.data(), top, top + stride, fy, last - first + 1);
    for (int i = 0; i < count; i += kChunk) {
      const int n = std::min(kChunk, count - i);
      for (int p = 0; p < scale && p < n; ++p) {
        const int32_t up = u + du * (i + p);
        const int fx = (up >> 9) & 127;
        const uint16_t* left = columns.data() + ((up >> 16) - first) * 4;
        int j = p;
#if KIT_RASTER_SSE2
        if (scale == 2) {
          // Two pixels of this phase per step: columns k, k + 1 against k + 1, k + 2.
          const __m128i w1 = _mm_set1_epi16(static_cast<short>(128 - fx)),
                        w = _mm_set1_epi16(static_cast<short>(fx));
          const __m128i c64 = _mm_set1_epi16(64);
          for (; j + 2 < n; j += 4, left += 8) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + 4));
            __m128i r = _mm_srli_epi16(
                _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, w1), _mm_mullo_epi16(b, w)), c64), 7);
            r = _mm_packus_epi16(r, r);
            buffer[j] = static_cast<uint32_t>(_mm_cvtsi128_si32(r));
            buffer[j + 2] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(r, 4)));
          }
        }
#endif
        for (; j < n; j += scale, left += 4) buffer[j] = BlendPair(left, fx);
      }
      KitCompositeSpan(out + start + i, buffer, n, paint, source.opaque);
    }
  }
}
}  // namespace

uint64_t KitNewContentId() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

KitPlane& KitPlane::operator=(const KitPlane& other) {
  if (this == &other) return *this;
  store_ = other.store_;
  stride_ = other.stride_;
  origin_ = other.origin_ ? store_.data() + (other.origin_ - other.store_.data()) : nullptr;
  content_ = other.content_;
  borderFor_ = other.borderFor_;
  return *this;
}

KitPlane& KitPlane::operator=(KitPlane&& other) noexcept {
  if (this == &other) return *this;
  store_ = std::move(other.store_);  // the buffer moves with its pixels: origin stays inside it
  origin_ = other.origin_;
  stride_ = other.stride_;
  content_ = other.content_;
  borderFor_ = other.borderFor_;
  other.store_.clear();
  other.origin_ = nullptr;
  other.stride_ = 0;
  other.content_ = other.borderFor_ = 0;
  return *this;
}

void KitPlane::Allocate(int width, int height, uint32_t fill) {
  stride_ = width + 2;
  store_.assign(static_cast<size_t>(stride_) * static_cast<size_t>(height + 2), fill);
  origin_ = store_.data() + stride_ + 1;
  content_ = KitNewContentId();
}

KitPlaneWriter::~KitPlaneWriter() {
  plane_.content_ = KitNewContentId();
}

void KitPlane::RefreshBorder(int width, int height) {
  if (borderFor_ == content_ || !origin_ || width <= 0 || height <= 0) return;
  const int stride = stride_;
  uint32_t* const pixel0 = store_.data() + stride + 1;
  for (int y = 0; y < height; ++y) {
    uint32_t* row = pixel0 + y * stride;
    row[-1] = row[0];
    row[width] = row[width - 1];
  }
  std::memcpy(pixel0 - stride - 1, pixel0 - 1, sizeof(uint32_t) * (width + 2));
  std::memcpy(pixel0 + height * stride - 1, pixel0 + (height - 1) * stride - 1,
              sizeof(uint32_t) * (width + 2));
  borderFor_ = content_;
}

const KitPlane& KitImage::SourcePlane(bool trans) {
  if (trans || allOpaque) {
    pixels.RefreshBorder(width, height);
    return pixels;
  }
  if (straightFrom != pixels.Content()) {
    if (straight.Empty()) straight.Allocate(width, height, 0xFF000000u);
    KitPlaneWriter out(straight);
    for (int y = 0; y < height; ++y) {
      const uint32_t* in = pixels.Origin() + y * pixels.Stride();
      uint32_t* row = out.Row(y);
      for (int x = 0; x < width; ++x) row[x] = KitUnpremultiply(in[x]) | 0xFF000000u;
    }
    straightFrom = pixels.Content();
  }
  straight.RefreshBorder(width, height);
  return straight;
}

void KitRowExtents::Build(const KitPlane& plane, int width, int height) {
  first.assign(static_cast<size_t>(height), 0);
  last.assign(static_cast<size_t>(height), -1);
  any = false;
  for (int k = 0; k < 4; ++k) {
    lo[k] = INT32_MAX;
    hi[k] = INT32_MIN;
  }
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = plane.Origin() + y * plane.Stride();
    int a = 0, b = width - 1;
    while (a < width && (row[a] >> 24) == 0) ++a;
    while (b >= a && (row[b] >> 24) == 0) --b;
    first[y] = a;
    last[y] = b;
    if (a > b) continue;
    any = true;
    const int32_t rowLo[4] = {a, y, a + y, a - y}, rowHi[4] = {b, y, b + y, b - y};
    for (int k = 0; k < 4; ++k) {
      lo[k] = std::min(lo[k], rowLo[k]);
      hi[k] = std::max(hi[k], rowHi[k]);
    }
  }
}

const KitRowExtents* KitImage::VisibleRows() {
  if (allOpaque) return nullptr;
  if (extentsFrom != pixels.Content()) {
    extents.Build(pixels, width, height);
    extentsFrom = pixels.Content();
  }
  return &extents;
}

const KitPixelRect& KitImage::OpaqueInterior() {
  if (solidFrom == pixels.Content()) return solid;
  solidFrom = pixels.Content();
  solid = KitPixelRect{0, 0, 0, 0};
  if (allOpaque) {
    solid = KitPixelRect{0, 0, width, height};
    return solid;
  }
  // The largest rectangle under the histogram of each row's opaque runs reaching up to it.
  std::vector<int> up(static_cast<size_t>(width), 0), stack;
  int64_t best = 0;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels.Origin() + static_cast<ptrdiff_t>(y) * pixels.Stride();
    for (int x = 0; x < width; ++x) up[x] = (row[x] >> 24) == 255 ? up[x] + 1 : 0;
    stack.clear();
    for (int x = 0; x <= width; ++x) {
      const int h = x < width ? up[x] : 0;
      while (!stack.empty() && up[stack.back()] >= h) {
        const int top = up[stack.back()];
        stack.pop_back();
        const int left = stack.empty() ? 0 : stack.back() + 1;
        const int64_t area = int64_t{top} * (x - left);
        if (top > 0 && area > best) {
          best = area;
          solid = KitPixelRect{left, y + 1 - top, x, y + 1};
        }
      }
      stack.push_back(x);
    }
  }
  return solid;
}

// kit_raster_avx2.cpp, compiled for AVX2 alone.
void KitSampleBilinearAffineAvx2(uint32_t* out, const uint32_t* origin, int stride, int32_t u, int32_t v,
                                 int32_t du, int32_t dv, int n);

int KitBestSamplerPath() {
  static const int best = [] {
#if KIT_RASTER_SSE2
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? static_cast<int>(KIT_SAMPLER_AVX2)
                                          : static_cast<int>(KIT_SAMPLER_SSE2);
#else
    return static_cast<int>(KIT_SAMPLER_SCALAR);
#endif
  }();
  return best;
}

void KitSetSamplerPath(int path) {
  g_SamplerPath = SamplerPathFor(path);
}

int KitSamplerPathInUse() {
  if (g_SamplerPath < 0) g_SamplerPath = KitBestSamplerPath();
  return g_SamplerPath;
}

void KitSampleBilinearAffine(uint32_t* out, const uint32_t* origin, int stride, int32_t u, int32_t v,
                             int32_t du, int32_t dv, int n) {
  switch (KitSamplerPathInUse()) {
    case KIT_SAMPLER_AVX2:
      KitSampleBilinearAffineAvx2(out, origin, stride, u, v, du, dv, n);
      break;
    case KIT_SAMPLER_SSE2:
      SampleBilinearAffineSse2(out, origin, stride, u, v, du, dv, n);
      break;
    default:
      KitSampleBilinearScalar(out, origin, stride, u, v, du, dv, n);
      break;
  }
}

uint32_t KitPremultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  uint32_t r = Div255(((argb >> 16) & 255) * a), g = Div255(((argb >> 8) & 255) * a),
           b = Div255((argb & 255) * a);
  return a << 24 | r << 16 | g << 8 | b;
}

uint32_t KitUnpremultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return a << 24 | un((argb >> 16) & 255) << 16 | un((argb >> 8) & 255) << 8 | un(argb & 255);
}

bool KitMakePaint(int mode, int param, int brightR, int brightG, int brightB, KitPaint* paint) {
  param = mode == 0 ? 255 : std::clamp(param, 0, 255);
  if (param == 0) return false;
  auto factor = [param](int bright) {
    return static_cast<uint16_t>((std::clamp(bright, 0, 255) * param * 256 + 32512) / 65025);
  };
  paint->op = mode == 2 ? KIT_OP_ADD : KIT_OP_OVER;
  paint->mul[0] = factor(brightB);
  paint->mul[1] = factor(brightG);
  paint->mul[2] = factor(brightR);
  paint->mul[3] = factor(255);
  paint->plain = paint->mul[0] == 256 && paint->mul[1] == 256 && paint->mul[2] == 256 && paint->mul[3] == 256;
  return true;
}

// kit_raster_avx2.cpp: OverSpan and AddSpan eight pixels at a time, the last few through
// masked loads; returns the pixels done (all of them). And the rotated bilinear sampler with
// KitCompositeSpan's blend of its pixels done eight at a time as they are sampled.
int KitBlendSpanAvx2(uint32_t* dst, const uint32_t* src, int n, const KitPaint& paint);

void KitCompositeSpan(uint32_t* dst, const uint32_t* src, int count, const KitPaint& paint, bool srcOpaque) {
  if (count <= 0) return;
  if (!(paint.plain && srcOpaque && paint.op != KIT_OP_ADD) && KitSamplerPathInUse() == KIT_SAMPLER_AVX2) {
    KitBlendSpanAvx2(dst, src, count, paint);
    return;
  }
  if (paint.op == KIT_OP_ADD) {
    if (paint.plain)
      AddSpan<true>(dst, src, count, paint);
    else
      AddSpan<false>(dst, src, count, paint);
    return;
  }
  if (paint.plain && srcOpaque) {
    std::memcpy(dst, src, sizeof(uint32_t) * static_cast<size_t>(count));
  } else if (paint.plain) {
    OverSpan<true>(dst, src, count, paint);
  } else {
    OverSpan<false>(dst, src, count, paint);
  }
}

void KitRasterImage(const KitRasterTarget& target, const KitSourceRect& source, const KitAffine& m,
                    bool bilinear, const KitPaint& paint) {
  KitRasterImageVisible(target, source, m, bilinear, paint, nullptr);
}

void KitRasterImageVisible(const KitRasterTarget& target, const KitSourceRect& source, const KitAffine& m,
                           bool bilinear, const KitPaint& paint, const KitRowExtents* extents) {
  const int sw = source.width, sh = source.height;
  if (sw <= 0 || sh <= 0 || target.clipX1 >= target.clipX2 || target.clipY1 >= target.clipY2) return;
  const double det = m.a * m.e - m.b * m.d;
  if (!(std::fabs(det) > 1e-12) || !std::isfinite(det) || !std::isfinite(m.c) || !std::isfinite(m.f)) return;
  // A source pixel wider than 30,000 target pixels or the other way round draws nothing sensible.
  if (std::fabs(m.a) + std::fabs(m.b) > 30000.0 || std::fabs(m.d) + std::fabs(m.e) > 30000.0) return;

  const KitPlane& plane = *source.plane;
  const uint32_t* base = plane.Origin() + source.y * plane.Stride() + source.x;
  const int stride = plane.Stride();
  uint32_t buffer[kChunk];

  // Rows that the source can reach: the target-space bounding box of its corners.
  double ymin = 1e300, ymax = -1e300;
  for (int corner = 0; corner < 4; ++corner) {
    double u = (corner & 1) ? sw : 0, v = (corner & 2) ? sh : 0;
    double y = (-m.d * (u - m.c) + m.a * (v - m.f)) / det;
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  const int rowFirst = std::max(target.clipY1, ClampToInt(std::floor(ymin)) - 1);
  const int rowEnd = std::min(target.clipY2, ClampToInt(std::ceil(ymax)) + 1);

  if (m.b == 0.0 && m.d == 0.0) {
    int x0 = target.clipX1, x1 = target.clipX2, y0 = rowFirst, y1 = rowEnd;
    NarrowSpan(m.a, m.c, sw, &x0, &x1);
    NarrowSpan(m.e, m.f, sh, &y0, &y1);
    if (x0 >= x1 || y0 >= y1) return;
    const double kx = m.a * 0.5 + m.c - 0.5, ky = m.e * 0.5 + m.f - 0.5;
    if (std::fabs(m.a) == 1.0 && std::fabs(m.e) == 1.0 && NearInteger(kx) && NearInteger(ky)) {
      // Whole pixels onto whole pixels: no sampling at all.
      const int ox = static_cast<int>(std::lround(kx)), oy = static_cast<int>(std::lround(ky));
      const int dx = static_cast<int>(m.a), dy = static_cast<int>(m.e);
      for (int y = y0; y < y1; ++y) {
        const uint32_t* row = base + (dy * y + oy) * stride;
        uint32_t* out = target.origin + y * target.stride;
        if (dx == 1) {
          KitCompositeSpan(out + x0, row + x0 + ox, x1 - x0, paint, source.opaque);
        } else {
          for (int x = x0; x < x1; x += kChunk) {
            int n = std::min(kChunk, x1 - x);
            ReverseCopy(buffer, row + (ox - x), n);
            KitCompositeSpan(out + x, buffer, n, paint, source.opaque);
          }
        }
      }
      return;
    }
    const int32_t du = ToFixed(m.a);
    // Exact magnification by 2, 4, 8 or 16 (the scaled present): a fixed pattern of columns
    // and weights per target row, the same pixels as the general filtered stretch below.
    const int scale = du > 0 ? 65536 / du : 0;
    if (bilinear && scale >= 2 && scale <= 16 && scale * du == 65536 && m.a == 1.0 / scale) {
      IntegerStretch(target, source, m, paint, x0, x1, y0, y1, scale);
      return;
    }
    StretchRowCache& cache = StretchCacheForDraw();
    const bool packed = bilinear && KitSamplerPathInUse() == KIT_SAMPLER_AVX2 && du >= -65536 && du <= 65536;
    // Every row's span starts from the same pixel and sample position: trimmed once.
    int rowStart = x0, rowCount = x1 - x0;
    int32_t rowU = ToFixed(m.a * (x0 + 0.5) + m.c);
    if (bilinear)
      TrimSpan(&rowU, du, -32768, static_cast<int64_t>(sw) * 65536 + 32767, &rowStart, &rowCount);
    else
      TrimSpan(&rowU, du, -65536, static_cast<int64_t>(sw + 1) * 65536 - 1, &rowStart, &rowCount);
    if (rowCount <= 0) return;
    if (packed) {
      cache.pattern.resize(static_cast<size_t>((rowCount + 7) / 8) * 32);
      KitPackedRowPatternAvx2(cache.pattern.data(), rowU - 32768, du, rowCount);
    }
    for (int y = y0; y < y1; ++y) {
      uint32_t* out = target.origin + y * target.stride;
      int start = rowStart, count = rowCount;
      int32_t u = rowU;
      double v = m.e * (y + 0.5) + m.f;
      if (!bilinear) {
        const int iv = std::clamp(static_cast<int>(std::floor(v)), 0, sh - 1);
        if (extents && count > 0) TrimClearColumns(*extents, source, iv, 1, false, &u, du, &start, &count);
        const uint32_t* row = base + iv * stride;
        for (int i = 0; i < count; i += kChunk) {
          int n = std::min(kChunk, count - i);
          SampleNearestRow(buffer, row, u + du * i, du, n);
          KitCompositeSpan(out + start + i, buffer, n, paint, source.opaque);
        }
        continue;
      }
      u -= 32768;
      int32_t vf = ToFixed(v - 0.5);
      const int iv = std::clamp(vf >> 16, -1, sh - 1);
      const int fy = iv == (vf >> 16) ? (vf >> 9) & 127 : 0;
      if (extents) {
        TrimClearColumns(*extents, source, iv, 2, true, &u, du, &start, &count);
        if (count <= 0) continue;
      }
      int32_t uLast = u + du * (count - 1);
      int first = std::min(u, uLast) >> 16, last = (std::max(u, uLast) >> 16) + 1;
      if (packed) {
        BlendRowsPacked(cache, base + iv * stride, stride, fy, first, last);
        const uint32_t* columns = cache.packed.data() - cache.first;
        if (start == rowStart && count == rowCount)
          KitSampleBlendPatternAvx2(out + start, columns, cache.pattern.data(), count, paint, source.opaque);
        else  // clear columns trimmed off this row
          KitSampleBlendPackedAvx2(out + start, columns, u, du, count, paint, source.opaque);
        continue;
      }
      BlendRows(cache, base + iv * stride, stride, fy, first, last);
      if (KitSamplerPathInUse() == KIT_SAMPLER_AVX2) {
        // Whole groups of eight blended as they are sampled, the last few through the buffer:
        // the groups of the blend are those of the span either way.
        const int done = KitSampleBlendColumnsAvx2(out + start, cache.pairs.data() - cache.first * 8, u, du,
                                                   count, paint, source.opaque);
        if (done < count) {
          const int32_t rest = static_cast<int32_t>(static_cast<uint32_t>(u) +
                                                    static_cast<uint32_t>(du) * static_cast<uint32_t>(done));
          SampleBilinearColumns(buffer, cache, rest, du, count - done);
          KitCompositeSpan(out + start + done, buffer, count - done, paint, source.opaque);
        }
        continue;
      }
      for (int i = 0; i < count; i += kChunk) {
        int n = std::min(kChunk, count - i);
        SampleBilinearColumns(buffer, cache, u + du * i, du, n);
        KitCompositeSpan(out + start + i, buffer, n, paint, source.opaque);
      }
    }
    return;
  }

  // Rotated or sheared: per row, the span where both coordinates stay inside. With AVX2 the
  // filtered samples are blended into the target as they come, the same pixels as the buffer.
  const int32_t du = ToFixed(m.a), dv = ToFixed(m.d);
  const bool sampleBlend = bilinear && KitSamplerPathInUse() == KIT_SAMPLER_AVX2;
  // With AVX2 the rows go to the sampler a batch at a time: its set-up (the paint, the
  // steps and constants) is made once for the batch rather than for every row.
  constexpr int kBatchRows = 64;
  KitAffineRow batch[kBatchRows];
  int batched = 0;
  for (int y = rowFirst; y < rowEnd; ++y) {
    const double yc = y + 0.5;
    int x0 = target.clipX1, x1 = target.clipX2;
    NarrowSpan(m.a, m.b * yc + m.c, sw, &x0, &x1);
    NarrowSpan(m.d, m.e * yc + m.f, sh, &x0, &x1);
    if (x0 >= x1) continue;
    int start = x0, count = x1 - x0;
    int32_t u = ToFixed(m.a * (x0 + 0.5) + m.b * yc + m.c);
    int32_t v = ToFixed(m.d * (x0 + 0.5) + m.e * yc + m.f);
    uint32_t* out = target.origin + y * target.stride;
    if (bilinear) {
      TrimSpan(&u, du, -32768, static_cast<int64_t>(sw) * 65536 + 32767, &start, &count, &v, dv, -32768,
               static_cast<int64_t>(sh) * 65536 + 32767);
      u -= 32768;
      v -= 32768;
    } else {
      TrimSpan(&u, du, -65536, static_cast<int64_t>(sw + 1) * 65536 - 1, &start, &count, &v, dv, -65536,
               static_cast<int64_t>(sh + 1) * 65536 - 1);
    }
    if (extents) TrimClearEnds(*extents, source, &u, du, &v, dv, &start, &count);
    if (count <= 0) continue;
    if (sampleBlend) {
      batch[batched++] = KitAffineRow{out + start, u, v, count};
      if (batched == kBatchRows) {
        KitSampleBlendAffineRowsAvx2(batch, batched, base, stride, du, dv, paint, source.opaque);
        batched = 0;
      }
      continue;
    }
    for (int i = 0; i < count; i += kChunk) {
      int n = std::min(kChunk, count - i);
      if (bilinear)
        KitSampleBilinearAffine(buffer, base, stride, u + du * i, v + dv * i, du, dv, n);
      else
        SampleNearestAffine(buffer, base, stride, u + du * i, v + dv * i, du, dv, n);
      KitCompositeSpan(out + start + i, buffer, n, paint, source.opaque);
    }
  }
  if (batched > 0) KitSampleBlendAffineRowsAvx2(batch, batched, base, stride, du, dv, paint, source.opaque);
}

void KitRasterFill(const KitRasterTarget& target, int x1, int y1, int x2, int y2, uint32_t colour,
                   const KitPaint& paint) {
  x1 = std::max(x1, target.clipX1);
  y1 = std::max(y1, target.clipY1);
  x2 = std::min(x2, target.clipX2);
  y2 = std::min(y2, target.clipY2);
  if (x1 >= x2 || y1 >= y2) return;
  const uint32_t pixel = paint.op == KIT_OP_SET ? colour : 0xFF000000u | (colour & 0xFFFFFFu);
  if (paint.op == KIT_OP_SET || (paint.op == KIT_OP_OVER && paint.plain)) {
    for (int y = y1; y < y2; ++y) FillPixels(target.origin + y * target.stride + x1, x2 - x1, pixel);
    return;
  }
  for (int y = y1; y < y2; ++y) BlendOnePixel(target.origin + y * target.stride + x1, x2 - x1, pixel, paint);
}

void KitRasterLine(const KitRasterTarget& target, int x1, int y1, int x2, int y2, uint32_t colour,
                   const KitPaint& paint) {
  const uint32_t pixel = 0xFF000000u | (colour & 0xFFFFFFu);
  // A line longer than any target could show is not drawn.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  if (static_cast<int64_t>(dx) - dy > 200000) return;
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy, x = x1, y = y1;
  while (x != x2 || y != y2) {
    if (x >= target.clipX1 && x < target.clipX2 && y >= target.clipY1 && y < target.clipY2)
      KitCompositeSpan(target.origin + y * target.stride + x, &pixel, 1, paint, true);
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void KitRasterConvex(const KitRasterTarget& target, const double* xs, const double* ys, int count,
                     uint32_t colour, const KitPaint& paint) {
  if (count < 3) return;
  double ymin = ys[0], ymax = ys[0];
  for (int i = 1; i < count; ++i) {
    ymin = std::min(ymin, ys[i]);
    ymax = std::max(ymax, ys[i]);
  }
  const int rowFirst = std::max(target.clipY1, ClampToInt(std::floor(ymin)));
  const int rowEnd = std::min(target.clipY2, ClampToInt(std::ceil(ymax)) + 1);
  const uint32_t pixel = 0xFF000000u | (colour & 0xFFFFFFu);
  uint32_t buffer[kChunk];
  std::fill_n(buffer, kChunk, pixel);
  for (int y = rowFirst; y < rowEnd; ++y) {
    const double yc = y + 0.5;
    double left = 1e300, right = -1e300;
    for (int i = 0; i < count; ++i) {
      int j = (i + 1) % count;
      double ya = ys[i], yb = ys[j];
      if ((ya <= yc && yc < yb) || (yb <= yc && yc < ya)) {
        double x = xs[i] + (yc - ya) * (xs[j] - xs[i]) / (yb - ya);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    if (left > right) continue;
    int x0 = std::max(target.clipX1, ClampToInt(std::ceil(left - 0.5)));
    int x1 = std::min(target.clipX2, ClampToInt(std::ceil(right - 0.5)));
    uint32_t* out = target.origin + y * target.stride;
    for (int x = x0; x < x1; x += kChunk)
      KitCompositeSpan(out + x, buffer, std::min(kChunk, x1 - x), paint, true);
  }
}
