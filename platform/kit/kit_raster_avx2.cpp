// The rotated bilinear sampler, the filtered stretch's sampler and the 3D span shader eight
// pixels at a time with AVX2; the two samplers can blend each group of eight into the target as
// it comes, by the arithmetic of the blending spans further down. This file
// alone is compiled with -mavx2; it runs only when the processor reports AVX2
// (KitBestSamplerPath). The same pixels as the SSE2 and scalar twins: 7-bit weights, the vertical
// blend kept at 14 bits (here multiplied out into one weight per texel, the same sum), one
// rounding at the end; the shader's single-precision steps are those of KitShadeSpanSse2,
// operation for operation, and its fixed-point texel steps the same integers.
#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "platform/kit/kit_raster.h"

namespace {

// Eight offsets put where the loads that follow read them. The empty statement after the store
// keeps the compiler from taking them out of the vector instead, two instructions an offset
// where a load from memory is one.
inline void StoreOffsets(int32_t* at, __m256i offsets) {
  _mm256_store_si256(reinterpret_cast<__m256i*>(at), offsets);
  asm("" : "+m"(*reinterpret_cast<int32_t(*)[8]>(at)));
}

// Weight pairs (128 - f, f) of eight 16.16 coordinates, one pair per 32-bit lane.
inline __m256i WeightPairs(__m256i coords) {
  const __m256i f = _mm256_and_si256(_mm256_srli_epi32(coords, 9), _mm256_set1_epi32(127));
  return _mm256_or_si256(_mm256_slli_epi32(f, 16), _mm256_sub_epi32(_mm256_set1_epi32(128), f));
}

// The four texels of pixel a in the low half and of pixel b in the high half: each half holds the
// top pair (p, p + 1) and after it the bottom pair.
inline __m256i TexelQuads(const uint32_t* aTop, const uint32_t* aBottom, const uint32_t* bTop,
                          const uint32_t* bBottom) {
  const __m128i qa =
      _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(aTop))),
                                    reinterpret_cast<const double*>(aBottom)));
  const __m128i qb =
      _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bTop))),
                                    reinterpret_cast<const double*>(bBottom)));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(qa), qb, 1);
}

// Two filtered pixels (one per half) as four 32-bit channels each. The two blends of the scalar
// sampler multiply out to one weight per texel, (128 - fx)(128 - fy), fx(128 - fy), (128 - fx)fy
// and fx fy (each at most 2^14): the same sum of products, so the same pixels. A byte shuffle
// sets each channel of a texel pair side by side, and a multiply-add per pair does the rest.
inline __m256i BilinearQuads(__m256i quads, __m256i top, __m256i bottom) {
  const __m256i topPairs = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 0, -1, 4,
                                            -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
  const __m256i bottomPairs = _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1,
                                               8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
  const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(quads, topPairs), top),
                                       _mm256_madd_epi16(_mm256_shuffle_epi8(quads, bottomPairs), bottom));
  return _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(8192)), 14);
}

// The texel weights of eight 16.16 positions (u, v) for BilinearQuads: per pixel the pair
// (128 - fx, fx), times 128 - fy for the top texels and fy for the bottom ones.
inline void TexelWeights(__m256i u, __m256i v, __m256i* top, __m256i* bottom) {
  const __m256i wx = WeightPairs(u);
  const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(v, 9), _mm256_set1_epi32(127));
  const __m256i fy1 = _mm256_sub_epi32(_mm256_set1_epi32(128), fy);
  *top = _mm256_mullo_epi16(wx, _mm256_or_si256(fy1, _mm256_slli_epi32(fy1, 16)));
  *bottom = _mm256_mullo_epi16(wx, _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16)));
}

// Eight filtered pixels, in order: pixel k's top-left texel at topBase[topAt[k]] and its
// bottom-left one at bottomBase[bottomAt[k]], the right ones beside them, and their weights.
// Where the bottom row is the top one's next (bottomAt the same array, the base one row on),
// one offset a pixel serves both loads: half the offsets to take out of the vector.
// The eight as two vectors of 16-bit channels before the last pack: pixels 0, 1, 4 and 5 in
// *first, 2, 3, 6 and 7 in *second, the halves that unpacking the packed eight gives back.
[[gnu::always_inline]] inline void BilinearEightHalves(const uint32_t* topBase, const uint32_t* bottomBase,
                                                       const int32_t* topAt, const int32_t* bottomAt,
                                                       __m256i top, __m256i bottom, __m256i* first,
                                                       __m256i* second) {
  // Pixel k in the low half pairs with pixel k + 4 in the high half, so that the packs below
  // leave the eight pixels in order.
  auto quads = [&](int k, __m256i topWeights, __m256i bottomWeights) {
    return BilinearQuads(TexelQuads(topBase + topAt[k], bottomBase + bottomAt[k], topBase + topAt[k + 4],
                                    bottomBase + bottomAt[k + 4]),
                         topWeights, bottomWeights);
  };
  const __m256i p0 = quads(0, _mm256_shuffle_epi32(top, 0x00), _mm256_shuffle_epi32(bottom, 0x00));
  const __m256i p1 = quads(1, _mm256_shuffle_epi32(top, 0x55), _mm256_shuffle_epi32(bottom, 0x55));
  const __m256i p2 = quads(2, _mm256_shuffle_epi32(top, 0xAA), _mm256_shuffle_epi32(bottom, 0xAA));
  const __m256i p3 = quads(3, _mm256_shuffle_epi32(top, 0xFF), _mm256_shuffle_epi32(bottom, 0xFF));
  *first = _mm256_packs_epi32(p0, p1);
  *second = _mm256_packs_epi32(p2, p3);
}

[[gnu::always_inline]] inline __m256i BilinearEight(const uint32_t* topBase, const uint32_t* bottomBase,
                                                    const int32_t* topAt, const int32_t* bottomAt,
                                                    __m256i top, __m256i bottom) {
  __m256i first, second;
  BilinearEightHalves(topBase, bottomBase, topAt, bottomAt, top, bottom, &first, &second);
  return _mm256_packus_epi16(first, second);
}

}  // namespace

namespace {

// The rotated sampler's loop: the eight filtered pixels of each group handed to group (the
// target offset of the first and the pixels as BilinearEightHalves leaves them), then the last n % 8 to last
// (their offset, the pixels with the lanes past the end clear, the lanes kept and how many).
template <typename Group, typename Last>
[[gnu::always_inline]] inline void SampleAffine(const uint32_t* origin, int stride, int32_t u, int32_t v,
                                                int32_t du, int32_t dv, int n, Group group, Last last) {
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(steps, _mm256_set1_epi32(du)));
  __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(steps, _mm256_set1_epi32(dv)));
  const __m256i stepU = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(du) * 8u));
  const __m256i stepV = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(dv) * 8u));
  const __m256i rowStride = _mm256_set1_epi32(stride);
  const uint32_t* below = origin + stride;
  auto offsetsOf = [&](__m256i uu, __m256i vv) {
    return _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(vv, 16), rowStride),
                            _mm256_srai_epi32(uu, 16));
  };
  // The offsets of the next group are stored while this one is sampled, so its texel loads
  // need not wait for the store to reach them.
  alignas(32) int32_t at[2][8];
  int i = 0, cur = 0;
  if (n >= 8) StoreOffsets(at[0], offsetsOf(uu, vv));
  for (; i + 8 <= n; i += 8) {
    __m256i top, bottom;
    TexelWeights(uu, vv, &top, &bottom);
    const __m256i nu = _mm256_add_epi32(uu, stepU), nv = _mm256_add_epi32(vv, stepV);
    if (i + 16 <= n) StoreOffsets(at[cur ^ 1], offsetsOf(nu, nv));
    __m256i first, second;
    BilinearEightHalves(origin, below, at[cur], at[cur], top, bottom, &first, &second);
    group(i, first, second);
    cur ^= 1;
    uu = nu;
    vv = nv;
  }
  if (i < n) {
    // The last few pixels: the lanes past the end read the first one's texels (theirs may lie
    // outside the picture) and come out clear.
    __m256i top, bottom;
    TexelWeights(uu, vv, &top, &bottom);
    const __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), steps);
    const __m256i offsets = offsetsOf(uu, vv);
    StoreOffsets(at[0], _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(offsets, _mm256_setzero_si256()),
                                           offsets, keep));
    last(i, _mm256_and_si256(BilinearEight(origin, below, at[0], at[0], top, bottom), keep), keep, n - i);
  }
}

}  // namespace

void KitSampleBilinearAffineAvx2(uint32_t* out, const uint32_t* origin, int stride, int32_t u, int32_t v,
                                 int32_t du, int32_t dv, int n) {
  SampleAffine(
      origin, stride, u, v, du, dv, n,
      [out](int i, __m256i first, __m256i second) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(first, second));
      },
      [out](int i, __m256i pixels, __m256i keep, int) {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), keep, pixels);
      });
}

namespace {

// One texture axis as the shader's sampler meets it: its size and last texel as floats and as
// integers, made once for a span rather than again for every group.
struct Axis {
  __m256 size, last;
  __m256i wholeSize, wholeLast;
  bool wrap;
};

inline Axis MakeAxis(int size, bool wrap) {
  return Axis{_mm256_set1_ps(static_cast<float>(size)), _mm256_set1_ps(static_cast<float>(size - 1)),
              _mm256_set1_epi32(size), _mm256_set1_epi32(size - 1), wrap};
}

// KitShadeSpanSse2's AxisPosition on eight lanes.
inline __m256i AxisPosition(__m256 t, const Axis& axis, bool bilinear) {
  if (axis.wrap) {
    t = _mm256_min_ps(_mm256_max_ps(t, _mm256_set1_ps(-4194304.0f)), _mm256_set1_ps(4194304.0f));
    t = _mm256_mul_ps(_mm256_sub_ps(t, _mm256_floor_ps(t)), axis.size);
    if (bilinear)
      return _mm256_cvttps_epi32(
          _mm256_mul_ps(_mm256_sub_ps(t, _mm256_set1_ps(0.5f)), _mm256_set1_ps(65536.0f)));
    return _mm256_cvttps_epi32(_mm256_min_ps(t, axis.last));
  }
  t = _mm256_mul_ps(t, axis.size);
  if (bilinear) {
    t = _mm256_min_ps(_mm256_max_ps(_mm256_sub_ps(t, _mm256_set1_ps(0.5f)), _mm256_set1_ps(-1.0f)),
                      axis.last);
    return _mm256_cvttps_epi32(_mm256_mul_ps(t, _mm256_set1_ps(65536.0f)));
  }
  return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(t, _mm256_setzero_ps()), axis.last));
}

inline void TexelPair(__m256i position, const Axis& axis, __m256i* first, __m256i* second) {
  const __m256i i = _mm256_srai_epi32(position, 16);
  const __m256i next = _mm256_add_epi32(i, _mm256_set1_epi32(1));
  if (!axis.wrap) {
    *first = i;
    *second = next;
    return;
  }
  *first =
      _mm256_add_epi32(i, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), i), axis.wholeSize));
  *second =
      _mm256_sub_epi32(next, _mm256_and_si256(_mm256_cmpgt_epi32(next, axis.wholeLast), axis.wholeSize));
}

// Eight texels at eight offsets: plain loads (the processor's gather is slower on some).
inline __m256i Gather(const uint32_t* origin, __m256i offsets) {
  alignas(32) int32_t at[8];
  StoreOffsets(at, offsets);
  const __m128i lo = _mm_setr_epi32(static_cast<int>(origin[at[0]]), static_cast<int>(origin[at[1]]),
                                    static_cast<int>(origin[at[2]]), static_cast<int>(origin[at[3]]));
  const __m128i hi = _mm_setr_epi32(static_cast<int>(origin[at[4]]), static_cast<int>(origin[at[5]]),
                                    static_cast<int>(origin[at[6]]), static_cast<int>(origin[at[7]]));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

template <int C>
inline __m256i Channel(__m256i pixels) {
  return _mm256_and_si256(_mm256_srli_epi32(pixels, 8 * C), _mm256_set1_epi32(255));
}

// One channel of eight bilinear samples, one pixel a lane: the two vertical blends (14-bit, as
// the SSE2 sampler keeps them) and the horizontal one, each a multiply-add of 16-bit pairs.
template <int C>
inline __m256i BilinearChannel(__m256i p00, __m256i p10, __m256i p01, __m256i p11, __m256i wx, __m256i wy) {
  const __m256i left =
      _mm256_madd_epi16(_mm256_or_si256(Channel<C>(p00), _mm256_slli_epi32(Channel<C>(p01), 16)), wy);
  const __m256i right =
      _mm256_madd_epi16(_mm256_or_si256(Channel<C>(p10), _mm256_slli_epi32(Channel<C>(p11), 16)), wy);
  const __m256i across = _mm256_madd_epi16(_mm256_or_si256(left, _mm256_slli_epi32(right, 16)), wx);
  return _mm256_slli_epi32(_mm256_srli_epi32(_mm256_add_epi32(across, _mm256_set1_epi32(8192)), 14), 8 * C);
}

inline __m256i Bilinear(__m256i p00, __m256i p10, __m256i p01, __m256i p11, __m256i wx, __m256i wy) {
  return _mm256_or_si256(_mm256_or_si256(BilinearChannel<0>(p00, p10, p01, p11, wx, wy),
                                         BilinearChannel<1>(p00, p10, p01, p11, wx, wy)),
                         _mm256_or_si256(BilinearChannel<2>(p00, p10, p01, p11, wx, wy),
                                         BilinearChannel<3>(p00, p10, p01, p11, wx, wy)));
}

// The texture's axes and stride, made once for a span.
struct Texture {
  Axis u, v;
  __m256i stride;
};

// Eight texels (or bilinear samples) at eight texel positions (AxisPosition's), handed to
// packed (the eight pixels) or, where the filter leaves them so, to halves (the two vectors of
// 16-bit channels before BilinearEight's last pack); what either returns is returned.
template <typename Packed, typename Halves>
[[gnu::always_inline]] inline auto SampleWith(const KitSpanShader& t, const Texture& texture, __m256i pu,
                                              __m256i pv, Packed packed, Halves halves) {
  const __m256i stride = texture.stride;
  if (!t.bilinear) return packed(Gather(t.origin, _mm256_add_epi32(_mm256_mullo_epi32(pv, stride), pu)));
  __m256i u0, u1, v0, v1;
  TexelPair(pu, texture.u, &u0, &u1);
  TexelPair(pv, texture.v, &v0, &v1);
  const __m256i top = _mm256_add_epi32(_mm256_mullo_epi32(v0, stride), u0);
  const __m256i bottom = _mm256_add_epi32(_mm256_mullo_epi32(v1, stride), u0);
  const __m256i across = _mm256_sub_epi32(u1, u0);
  // Where no lane wraps from the last column to the first, each row's texel pair lies side by
  // side: the 2D sampler's blend, which gives the same pixels from half the loads.
  if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(across, _mm256_set1_epi32(1))) == -1) {
    __m256i topWeights, bottomWeights, first, second;
    TexelWeights(pu, pv, &topWeights, &bottomWeights);
    alignas(32) int32_t topAt[8], bottomAt[8];
    StoreOffsets(topAt, top);
    // Where no lane wraps from the last row to the first either, each bottom pair is the row
    // below its top one: one offset a pixel serves both loads.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_sub_epi32(v1, v0), _mm256_set1_epi32(1))) == -1) {
      BilinearEightHalves(t.origin, t.origin + t.stride, topAt, topAt, topWeights, bottomWeights, &first,
                          &second);
      return halves(first, second);
    }
    StoreOffsets(bottomAt, bottom);
    BilinearEightHalves(t.origin, t.origin, topAt, bottomAt, topWeights, bottomWeights, &first, &second);
    return halves(first, second);
  }
  return packed(Bilinear(Gather(t.origin, top), Gather(t.origin, _mm256_add_epi32(top, across)),
                         Gather(t.origin, bottom), Gather(t.origin, _mm256_add_epi32(bottom, across)),
                         WeightPairs(pu), WeightPairs(pv)));
}

[[gnu::always_inline]] inline __m256i SampleAt(const KitSpanShader& t, const Texture& texture, __m256i pu,
                                               __m256i pv) {
  return SampleWith(
      t, texture, pu, pv, [](__m256i pixels) { return pixels; },
      [](__m256i first, __m256i second) { return _mm256_packus_epi16(first, second); });
}

// SampleAt's pixels as two halves of 16-bit channels: pixels 0, 1, 4 and 5 in *first, 2, 3, 6
// and 7 in *second, as unpacking the packed eight gives them.
[[gnu::always_inline]] inline void SampleAtHalves(const KitSpanShader& t, const Texture& texture, __m256i pu,
                                                  __m256i pv, __m256i* first, __m256i* second) {
  SampleWith(
      t, texture, pu, pv,
      [&](__m256i pixels) {
        *first = _mm256_unpacklo_epi8(pixels, _mm256_setzero_si256());
        *second = _mm256_unpackhi_epi8(pixels, _mm256_setzero_si256());
      },
      [&](__m256i a, __m256i b) {
        *first = a;
        *second = b;
      });
}

[[gnu::always_inline]] inline __m256i Sample(const KitSpanShader& t, const Texture& texture, __m256 u,
                                             __m256 v) {
  return SampleAt(t, texture, AxisPosition(u, texture.u, t.bilinear), AxisPosition(v, texture.v, t.bilinear));
}

// 16-bit channels times their factors (each at most 256), rounded: (c f + 128) >> 8.
inline __m256i ScaledChannels(__m256i s16, __m256i mul) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s16, mul), _mm256_set1_epi16(128)), 8);
}

// Eight premultiplied pixels times their factors (0..256 a channel, one pixel a 32-bit lane of
// each): each channel beside its factor in 16-bit lanes, where the product (at most 255 * 256)
// and its rounding fit, as they do in the SSE2 shader's 32-bit lanes.
inline __m256i Modulate(__m256i pixels, __m256i b, __m256i g, __m256i r, __m256i a) {
  const __m256i bg = _mm256_or_si256(b, _mm256_slli_epi32(g, 16)),
                ra = _mm256_or_si256(r, _mm256_slli_epi32(a, 16));
  const __m256i zero = _mm256_setzero_si256();
  // unpacklo takes pixels 0, 1 (4, 5 in the high half) and their factors, unpackhi 2, 3 (6, 7);
  // the pack puts them back in order.
  return _mm256_packus_epi16(
      ScaledChannels(_mm256_unpacklo_epi8(pixels, zero), _mm256_unpacklo_epi32(bg, ra)),
      ScaledChannels(_mm256_unpackhi_epi8(pixels, zero), _mm256_unpackhi_epi32(bg, ra)));
}

// The colour factors of eight pixels from their straight colour (0..1 each; a lane that is not
// a number becomes 0), then the pixels times them. The alpha is scaled to 256 before it meets
// the colour rather than after: a power of two, so the same products wherever the factor can
// be more than 0.
inline __m256 Unit(__m256 c) {
  return _mm256_min_ps(_mm256_max_ps(c, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
}

inline __m256i ModulateByColour(__m256i pixels, __m256 b, __m256 g, __m256 r, __m256 a) {
  const __m256 alpha = _mm256_mul_ps(Unit(a), _mm256_set1_ps(256.0f));
  auto factor = [&](__m256 c) { return _mm256_cvtps_epi32(_mm256_mul_ps(Unit(c), alpha)); };
  return Modulate(pixels, factor(b), factor(g), factor(r), _mm256_cvtps_epi32(alpha));
}

// The shader's loop, made once for each texture and colour mode so that no test of them is left
// in it: the eight pixels of each group handed to group (the offset of the first and the
// pixels), then the last n % 8 to last (their offset, the pixels with the lanes past the end
// clear, the lanes kept and how many). The lanes past the end are shaded like the others, from
// attributes stepped on past the span (their texels are clamped inside the texture as any are).
// What the shader's loop needs that is the same for every span of a triangle: the steps, the
// fixed colour factors and the texture's axes, made once for all of its rows.
struct ShadeSetup {
  __m256 step8[7];
  __m256i fb, fg, fr, fa;
  Texture texture;
  __m256i lastU, lastV;  // the last column and row
};

// SampleAtHalves at positions stepped in fixed point (bilinear, wrapping both ways on sides of
// powers of two): every position lies inside the texture, so only a right or lower neighbour
// can wrap, to column or row 0. Where no lane's does, each pixel's four texels are the pair at
// its offset and the pair a row below; where only rows wrap, the lower pairs have offsets of
// their own; where a column wraps, SampleAtHalves.
[[gnu::always_inline]] inline void SampleSteppedHalves(const KitSpanShader& t, const ShadeSetup& setup,
                                                       __m256i pu, __m256i pv, __m256i* first,
                                                       __m256i* second) {
  const __m256i u0 = _mm256_srli_epi32(pu, 16), v0 = _mm256_srli_epi32(pv, 16);
  const __m256i wrapsU = _mm256_cmpeq_epi32(u0, setup.lastU), wrapsV = _mm256_cmpeq_epi32(v0, setup.lastV);
  if (!_mm256_testz_si256(wrapsU, wrapsU)) {
    SampleAtHalves(t, setup.texture, pu, pv, first, second);
    return;
  }
  __m256i topWeights, bottomWeights;
  TexelWeights(pu, pv, &topWeights, &bottomWeights);
  alignas(32) int32_t topAt[8], bottomAt[8];
  StoreOffsets(topAt, _mm256_add_epi32(_mm256_mullo_epi32(v0, setup.texture.stride), u0));
  if (_mm256_testz_si256(wrapsV, wrapsV)) {
    BilinearEightHalves(t.origin, t.origin + t.stride, topAt, topAt, topWeights, bottomWeights, first,
                        second);
    return;
  }
  const __m256i v1 = _mm256_and_si256(_mm256_add_epi32(v0, _mm256_set1_epi32(1)), setup.lastV);
  StoreOffsets(bottomAt, _mm256_add_epi32(_mm256_mullo_epi32(v1, setup.texture.stride), u0));
  BilinearEightHalves(t.origin, t.origin, topAt, bottomAt, topWeights, bottomWeights, first, second);
}

inline ShadeSetup MakeShadeSetup(const KitSpanShader& shader, const float* step) {
  ShadeSetup setup{{},
                   _mm256_set1_epi32(shader.factor[0]),
                   _mm256_set1_epi32(shader.factor[1]),
                   _mm256_set1_epi32(shader.factor[2]),
                   _mm256_set1_epi32(shader.factor[3]),
                   Texture{MakeAxis(shader.width, shader.wrapU), MakeAxis(shader.height, shader.wrapV),
                           _mm256_set1_epi32(shader.stride)},
                   _mm256_set1_epi32(shader.width - 1),
                   _mm256_set1_epi32(shader.height - 1)};
#pragma GCC unroll 7
  for (int k = 0; k < 7; ++k) setup.step8[k] = _mm256_set1_ps(step[k]);
  return setup;
}

// Perspective false: the first attribute is the span's one depth (the row sampler), every
// pixel's attributes times it with no divide, as KitShadeSpanSse2 does then.
// With fixed steps (one depth a span), the texel positions come from fixed instead
// (KitFixedTexelSteps), moved on eight steps a group.
// With Halves (a textured shader with the alpha as its colour), each whole group goes to group
// as the two halves of 16-bit channels that SampleAtHalves leaves, the alpha applied to them,
// so that a blend that unpacks them again is spared the pack and the unpacks between.
template <bool Textured, int Colour, bool Perspective, bool Halves = false, typename Group, typename Last>
[[gnu::always_inline]] inline void ShadeGroups(const KitSpanShader& shader, const ShadeSetup& setup,
                                               const float* start, const KitFixedSteps* fixed, int n,
                                               Group group, Last last) {
  __m256 at[7];
#pragma GCC unroll 7
  for (int k = 0; k < 7; ++k) at[k] = _mm256_set1_ps(start[k]);
  const __m256 lane = _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
  const __m256* step8 = setup.step8;
  const __m256i fb = setup.fb, fg = setup.fg, fr = setup.fr, fa = setup.fa;
  const Texture& texture = setup.texture;
  const bool stepped = !Perspective && Textured && shader.fixedSteps && fixed;
  // KitShadeSpanSse2's fixed steps, eight lanes at a time.
  __m256i fixedU = _mm256_setzero_si256(), fixedV = fixedU, eightU = fixedU, eightV = fixedU;
  __m128i shiftU = _mm_setzero_si128(), shiftV = shiftU;
  if (stepped) {
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    fixedU = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(fixed->first[0])),
                              _mm256_mullo_epi32(_mm256_set1_epi32(fixed->step[0]), steps));
    fixedV = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(fixed->first[1])),
                              _mm256_mullo_epi32(_mm256_set1_epi32(fixed->step[1]), steps));
    eightU = _mm256_set1_epi32(static_cast<int>(8u * static_cast<uint32_t>(fixed->step[0])));
    eightV = _mm256_set1_epi32(static_cast<int>(8u * static_cast<uint32_t>(fixed->step[1])));
    shiftU = _mm_cvtsi32_si128(fixed->shift[0]);
    shiftV = _mm_cvtsi32_si128(fixed->shift[1]);
  }
  // Group i's pixels: packed, or with halvesKind true its first half returned and its second
  // into *second.
  auto shade = [&](int i, auto steppedKind, auto halvesKind, __m256i* second) __attribute__((always_inline)) {
    constexpr bool Stepped = decltype(steppedKind)::value, AsHalves = decltype(halvesKind)::value;
    const __m256 offset = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(i)), lane);
    auto attribute = [&](int k) { return _mm256_add_ps(at[k], _mm256_mul_ps(offset, step8[k])); };
    __m256 w = at[0];
    if (Perspective) {
      const __m256 invW = attribute(0);
      w = _mm256_and_ps(_mm256_div_ps(_mm256_set1_ps(1.0f), invW),
                        _mm256_cmp_ps(invW, _mm256_setzero_ps(), _CMP_GT_OQ));
    }
    auto divided = [&](int k) { return _mm256_mul_ps(attribute(k), w); };
    auto alpha = [&] { return _mm256_cvtps_epi32(_mm256_mul_ps(Unit(divided(6)), _mm256_set1_ps(256.0f))); };
    __m256i pixels = _mm256_set1_epi32(-1);
    if constexpr (AsHalves) {
      if constexpr (Stepped) {
        SampleSteppedHalves(shader, setup, _mm256_srl_epi32(fixedU, shiftU), _mm256_srl_epi32(fixedV, shiftV),
                            &pixels, second);
        fixedU = _mm256_add_epi32(fixedU, eightU);
        fixedV = _mm256_add_epi32(fixedV, eightV);
      } else {
        const __m256i packed = Sample(shader, texture, divided(1), divided(2));
        pixels = _mm256_unpacklo_epi8(packed, _mm256_setzero_si256());
        *second = _mm256_unpackhi_epi8(packed, _mm256_setzero_si256());
      }
      // Modulate's arithmetic on the halves, every factor the alpha's.
      const __m256i a = alpha(), factors = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
      *second = ScaledChannels(*second, _mm256_unpackhi_epi32(factors, factors));
      return ScaledChannels(pixels, _mm256_unpacklo_epi32(factors, factors));
    }
    if constexpr (Stepped) {
      __m256i high;
      SampleSteppedHalves(shader, setup, _mm256_srl_epi32(fixedU, shiftU), _mm256_srl_epi32(fixedV, shiftV),
                          &pixels, &high);
      pixels = _mm256_packus_epi16(pixels, high);
      fixedU = _mm256_add_epi32(fixedU, eightU);
      fixedV = _mm256_add_epi32(fixedV, eightV);
    } else if (Textured) {
      pixels = Sample(shader, texture, divided(1), divided(2));
    }
    if (Colour == KIT_SPAN_COLOUR_ALPHA) {
      // ModulateByColour with B, G and R at 1: every factor the alpha's.
      const __m256i a = alpha();
      pixels = Modulate(pixels, a, a, a, a);
    } else if (Colour == KIT_SPAN_COLOUR_PER_PIXEL) {
      pixels = ModulateByColour(pixels, divided(3), divided(4), divided(5), divided(6));
    } else if (Colour == KIT_SPAN_COLOUR_FIXED) {
      pixels = Modulate(pixels, fb, fg, fr, fa);
    }
    return pixels;
  };
  auto run = [&](auto steppedKind) __attribute__((always_inline)) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
      if constexpr (Halves) {
        __m256i second;
        const __m256i first = shade(i, steppedKind, std::true_type{}, &second);
        group(i, first, second);
      } else {
        group(i, shade(i, steppedKind, std::false_type{}, nullptr));
      }
    }
    if (i < n) {
      const __m256i keep =
          _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
      last(i, _mm256_and_si256(shade(i, steppedKind, std::false_type{}, nullptr), keep), keep, n - i);
    }
  };
  if constexpr (!Perspective && Textured) {
    if (stepped) {
      run(std::true_type{});
      return;
    }
  }
  run(std::false_type{});
}

template <bool Textured, int Colour, bool Perspective>
[[gnu::flatten]] void ShadeSpan(const KitSpanShader& shader, const float* start, const float* step,
                                uint32_t* out, int n, const KitFixedSteps* fixed) {
  auto store = [out](int i, __m256i pixels) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), pixels);
  };
  ShadeGroups<Textured, Colour, Perspective>(shader, MakeShadeSetup(shader, step), start, fixed, n, store,
                                             [&](int i, __m256i pixels, __m256i, int) { store(i, pixels); });
}

// A shader template for each texture mode, colour mode and perspective, chosen from a table.
template <template <bool, int, bool> class Pick>
auto ForShader(const KitSpanShader& shader) {
  static const decltype(Pick<false, 0, false>::value) kTable[2][4][2] = {
      {{Pick<false, 0, false>::value, Pick<false, 0, true>::value},
       {Pick<false, 1, false>::value, Pick<false, 1, true>::value},
       {Pick<false, 2, false>::value, Pick<false, 2, true>::value},
       {Pick<false, 3, false>::value, Pick<false, 3, true>::value}},
      {{Pick<true, 0, false>::value, Pick<true, 0, true>::value},
       {Pick<true, 1, false>::value, Pick<true, 1, true>::value},
       {Pick<true, 2, false>::value, Pick<true, 2, true>::value},
       {Pick<true, 3, false>::value, Pick<true, 3, true>::value}}};
  return kTable[shader.origin ? 1 : 0][std::clamp(shader.colour, 0, 3)][shader.perspective ? 1 : 0];
}

template <bool Textured, int Colour, bool Perspective>
struct PickShadeSpan {
  static constexpr void (*value)(const KitSpanShader&, const float*, const float*, uint32_t*, int,
                                 const KitFixedSteps*) = ShadeSpan<Textured, Colour, Perspective>;
};

}  // namespace

void KitShadeSpanAvx2(const KitSpanShader& shader, const float* start, const float* step, uint32_t* out,
                      int n, const KitFixedSteps* fixed) {
  ForShader<PickShadeSpan>(shader)(shader, start, step, out, n, fixed);
}

void KitBlendColumnsAvx2(uint16_t* out, const uint32_t* top, const uint32_t* bottom, int fy, int count) {
  const __m256i wy = _mm256_set1_epi16(static_cast<short>(fy)),
                wy1 = _mm256_set1_epi16(static_cast<short>(128 - fy));
  const __m256i c64 = _mm256_set1_epi16(64);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256i t = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i)));
    const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i)));
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(t, wy1), _mm256_mullo_epi16(b, wy));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4),
                        _mm256_srli_epi16(_mm256_add_epi16(sum, c64), 7));
  }
  for (; i < count; ++i) {
    for (int c = 0; c < 4; ++c) {
      const uint32_t t = (top[i] >> (8 * c)) & 255, b = (bottom[i] >> (8 * c)) & 255;
      out[i * 4 + c] = static_cast<uint16_t>((t * (128 - fy) + b * fy + 64) >> 7);
    }
  }
}

namespace {

// Div255's x / 255 rounded from t = x + 128 in 16-bit lanes: (t + (t >> 8)) >> 8 is the high half
// of t * 257 for every t below 65536 (with t = 256a + b, both are a plus the whole part of
// (a + b) / 256, as b / 65536 never carries the fraction of (a + b) / 256 past one).
inline __m256i Div255Lanes(__m256i t) {
  return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

// 255 minus each pixel's alpha, in all four of its 16-bit lanes.
inline __m256i InverseAlphaLanes(__m256i s16) {
  const __m256i alpha = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7,
                                         6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
  return _mm256_sub_epi16(_mm256_set1_epi16(255), _mm256_shuffle_epi8(s16, alpha));
}

// Eight source pixels laid over eight target pixels: OverPixel's arithmetic (the source scaled
// first unless Plain).
// The source comes as its two unpacked halves.
template <bool Plain>
inline __m256i OverHalves(__m256i slo, __m256i shi, __m256i d, __m256i mul) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c128 = _mm256_set1_epi16(128);
  if (!Plain) {
    slo = ScaledChannels(slo, mul);
    shi = ScaledChannels(shi, mul);
  }
  const __m256i tlo =
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), InverseAlphaLanes(slo)), c128);
  const __m256i thi =
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), InverseAlphaLanes(shi)), c128);
  return _mm256_packus_epi16(_mm256_add_epi16(slo, Div255Lanes(tlo)),
                             _mm256_add_epi16(shi, Div255Lanes(thi)));
}

template <bool Plain>
inline __m256i OverGroup(__m256i s, __m256i d, __m256i mul) {
  const __m256i zero = _mm256_setzero_si256();
  return OverHalves<Plain>(_mm256_unpacklo_epi8(s, zero), _mm256_unpackhi_epi8(s, zero), d, mul);
}

// Eight source pixels added to eight target pixels: AddPixel's arithmetic.
template <bool Plain>
inline __m256i AddGroup(__m256i s, __m256i d, __m256i mul) {
  if (!Plain) {
    const __m256i zero = _mm256_setzero_si256();
    s = _mm256_packus_epi16(ScaledChannels(_mm256_unpacklo_epi8(s, zero), mul),
                            ScaledChannels(_mm256_unpackhi_epi8(s, zero), mul));
  }
  return _mm256_adds_epu8(d, s);
}

inline __m256i PaintFactors(const KitPaint& p) {
  return _mm256_setr_epi16(p.mul[0], p.mul[1], p.mul[2], p.mul[3], p.mul[0], p.mul[1], p.mul[2], p.mul[3],
                           p.mul[0], p.mul[1], p.mul[2], p.mul[3], p.mul[0], p.mul[1], p.mul[2], p.mul[3]);
}

// How eight source pixels meet the target: laid over it, added to it, or copied (an opaque
// source with a plain paint, where laying over is a copy).
enum GroupOp { GROUP_OVER, GROUP_ADD, GROUP_COPY };

// One blend as template arguments: its GroupOp, whether the paint is plain, and whether the
// source is opaque everywhere (which only the rotated sampler's halves make use of).
template <int Op, bool Plain, bool Opaque = false>
struct BlendChoice {
  static constexpr int op = Op;
  static constexpr bool plain = Plain;
  static constexpr bool opaque = Opaque;
};

// Calls `call` with the BlendChoice of a paint and source, as KitCompositeSpan chooses the
// blend: added, copied (an opaque source with a plain paint, where laying over is a copy) or
// laid over.
template <typename Call>
[[gnu::always_inline]] inline auto WithBlend(const KitPaint& paint, bool srcOpaque, Call call) {
  if (paint.op == KIT_OP_ADD) {
    if (paint.plain && srcOpaque) return call(BlendChoice<GROUP_ADD, true, true>{});
    return paint.plain ? call(BlendChoice<GROUP_ADD, true>{}) : call(BlendChoice<GROUP_ADD, false>{});
  }
  if (paint.plain && srcOpaque) return call(BlendChoice<GROUP_COPY, true>{});
  if (srcOpaque) return call(BlendChoice<GROUP_OVER, false, true>{});
  return paint.plain ? call(BlendChoice<GROUP_OVER, true>{}) : call(BlendChoice<GROUP_OVER, false>{});
}

// Eight source pixels onto dst: OverSpan's, AddSpan's or the copy's arithmetic. A group of four
// clear source pixels laid over leaves its four target pixels as they are, as the SSE2 span
// does (a clear pixel that still carries colour would otherwise add it), so both give the same
// pixels from any start.
template <int Op, bool Plain>
[[gnu::always_inline]] inline void BlendGroup(uint32_t* dst, __m256i s, __m256i mul) {
  if (Op == GROUP_COPY) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), s);
    return;
  }
  const __m256i zero = _mm256_setzero_si256();
  if (Op == GROUP_ADD) {
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(s, zero)) == -1) return;
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), AddGroup<Plain>(s, d, mul));
    return;
  }
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i a = _mm256_and_si256(s, alpha);
  const uint32_t clear = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, zero)));
  const bool lowClear = (clear & 0xFFFFu) == 0xFFFFu, highClear = (clear >> 16) == 0xFFFFu;
  if (lowClear && highClear) return;
  if (Plain && _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, alpha)) == -1) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), s);
    return;
  }
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
  __m256i out = OverGroup<Plain>(s, d, mul);
  if (lowClear) out = _mm256_blend_epi32(out, d, 0x0F);
  if (highClear) out = _mm256_blend_epi32(out, d, 0xF0);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), out);
}

// The last n < 8 pixels (the lanes in keep): the source's other lanes clear, which the
// arithmetic leaves out of the lanes kept. The SSE2 span blends its last one to three pixels one
// by one, clear or not, so only a whole group of four clear pixels among them stays as it is.
template <int Op, bool Plain>
[[gnu::always_inline]] inline void BlendLast(uint32_t* dst, __m256i s, __m256i keep, int n, __m256i mul) {
  int* at = reinterpret_cast<int*>(dst);
  if (Op == GROUP_COPY) {
    _mm256_maskstore_epi32(at, keep, s);
    return;
  }
  const __m256i d = _mm256_maskload_epi32(at, keep);
  if (Op == GROUP_ADD) {
    _mm256_maskstore_epi32(at, keep, AddGroup<Plain>(s, d, mul));
    return;
  }
  __m256i out = OverGroup<Plain>(s, d, mul);
  const __m256i a = _mm256_and_si256(s, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
  const bool lowClear =
      n >= 4 && (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, _mm256_setzero_si256())) & 0xFFFF) == 0xFFFF;
  if (lowClear) out = _mm256_blend_epi32(out, d, 0x0F);
  _mm256_maskstore_epi32(at, keep, out);
}

template <int Op, bool Plain>
void BlendSpan(uint32_t* dst, const uint32_t* src, int n, const KitPaint& p) {
  const __m256i mul = PaintFactors(p);
  int i = 0;
  for (; i + 8 <= n; i += 8)
    BlendGroup<Op, Plain>(dst + i, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)), mul);
  if (i < n) {
    const __m256i keep =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    BlendLast<Op, Plain>(dst + i, _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), keep), keep,
                         n - i, mul);
  }
}

// BlendGroup with the source as the two halves of 16-bit channels that BilinearEightHalves
// leaves: laying a scaled source over needs them unpacked, so they are not packed first. From a
// picture opaque everywhere (its border too) every filtered pixel is opaque, so no group of it
// is clear and the tests for clear groups are left out.
template <int Op, bool Plain, bool Opaque = false>
[[gnu::always_inline]] inline void BlendHalves(uint32_t* dst, __m256i first, __m256i second, __m256i mul) {
  if (Op == GROUP_OVER && !Plain && Opaque) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), OverHalves<Plain>(first, second, d, mul));
    return;
  }
  if (Op == GROUP_ADD && Opaque) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                        AddGroup<Plain>(_mm256_packus_epi16(first, second), d, mul));
    return;
  }
  if (Op != GROUP_OVER) {
    BlendGroup<Op, Plain>(dst, _mm256_packus_epi16(first, second), mul);
    return;
  }
  // BlendGroup's tests on the halves. The alpha lanes of pixels 0 to 3 are bytes 6, 7, 14 and 15
  // of both halves; of pixels 4 to 7, the same bytes 16 on.
  auto alphasAre = [&](__m256i value) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(first, value))) &
           static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(second, value)));
  };
  const uint32_t clear = alphasAre(_mm256_setzero_si256());
  const bool lowClear = (clear & 0xC0C0u) == 0xC0C0u, highClear = (clear & 0xC0C00000u) == 0xC0C00000u;
  if (lowClear && highClear) return;
  if (Plain && (alphasAre(_mm256_set1_epi16(255)) & 0xC0C0C0C0u) == 0xC0C0C0C0u) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_packus_epi16(first, second));
    return;
  }
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
  __m256i out = OverHalves<Plain>(first, second, d, mul);
  if (lowClear) out = _mm256_blend_epi32(out, d, 0x0F);
  if (highClear) out = _mm256_blend_epi32(out, d, 0xF0);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), out);
}

// The rotated sampler's pixels blended into the target as they come, without a span between.
template <int Op, bool Plain, bool Opaque = false>
[[gnu::always_inline]] inline void SampleBlendAffine(uint32_t* dst, const uint32_t* origin, int stride,
                                                     int32_t u, int32_t v, int32_t du, int32_t dv, int n,
                                                     const KitPaint& p) {
  const __m256i mul = PaintFactors(p);
  SampleAffine(
      origin, stride, u, v, du, dv, n,
      [&](int i, __m256i first, __m256i second) {
        BlendHalves<Op, Plain, Opaque>(dst + i, first, second, mul);
      },
      [&](int i, __m256i pixels, __m256i keep, int rest) {
        BlendLast<Op, Plain>(dst + i, pixels, keep, rest, mul);
      });
}

}  // namespace

int KitBlendSpanAvx2(uint32_t* dst, const uint32_t* src, int n, const KitPaint& paint) {
  WithBlend(paint, false, [&](auto b) {
    using B = decltype(b);
    BlendSpan<B::op, B::plain>(dst, src, n, paint);
  });
  return n;
}

namespace {

// Kept out of line: each blend's loop is compiled on its own, not inside the dispatch.
template <int Op, bool Plain, bool Opaque = false>
[[gnu::noinline]] void SampleBlendAffineRows(const KitAffineRow* rows, int count, const uint32_t* origin,
                                             int stride, int32_t du, int32_t dv, const KitPaint& p) {
  for (int r = 0; r < count; ++r)
    SampleBlendAffine<Op, Plain, Opaque>(rows[r].out, origin, stride, rows[r].u, rows[r].v, du, dv, rows[r].n,
                                         p);
}

}  // namespace

void KitSampleBlendAffineRowsAvx2(const KitAffineRow* rows, int count, const uint32_t* origin, int stride,
                                  int32_t du, int32_t dv, const KitPaint& paint, bool srcOpaque) {
  WithBlend(paint, srcOpaque, [&](auto b) {
    using B = decltype(b);
    SampleBlendAffineRows<B::op, B::plain, B::opaque>(rows, count, origin, stride, du, dv, paint);
  });
}

namespace {

// The 3D span shader's pixels blended into the target as they come, without a span between:
// the pixels of KitShadeSpanAvx2 through KitBlendSpanAvx2's arithmetic (or the copy
// KitCompositeSpan makes of an opaque source with a plain paint), for all the rows of a
// triangle with one set-up.
// The alpha laid over with a plain paint (the ground's blend): the blend takes the shader's
// halves as they come.
template <bool Textured, int Colour, int Op, bool Plain>
constexpr bool kBlendsHalves = Textured&& Colour == KIT_SPAN_COLOUR_ALPHA&& Op == GROUP_OVER&& Plain;

template <bool Textured, int Colour, bool Perspective, int Op, bool Plain>
[[gnu::always_inline]] inline void ShadeBlendRows(const KitShadeRow* rows, int count,
                                                  const KitSpanShader& shader, const float* step,
                                                  const KitPaint& p) {
  const __m256i mul = PaintFactors(p);
  const ShadeSetup setup = MakeShadeSetup(shader, step);
  constexpr bool Halves = kBlendsHalves<Textured, Colour, Op, Plain>;
  for (int r = 0; r < count; ++r) {
    uint32_t* dst = rows[r].out;
    auto last = [&](int i, __m256i pixels, __m256i keep, int rest) {
      BlendLast<Op, Plain>(dst + i, pixels, keep, rest, mul);
    };
    if constexpr (Halves) {
      ShadeGroups<Textured, Colour, Perspective, true>(
          shader, setup, rows[r].start, &rows[r].fixed, rows[r].n,
          [&](int i, __m256i first, __m256i second) { BlendHalves<Op, Plain>(dst + i, first, second, mul); },
          last);
    } else {
      ShadeGroups<Textured, Colour, Perspective>(
          shader, setup, rows[r].start, &rows[r].fixed, rows[r].n,
          [&](int i, __m256i pixels) { BlendGroup<Op, Plain>(dst + i, pixels, mul); }, last);
    }
  }
}

template <bool Textured, int Colour, bool Perspective, int Op, bool Plain>
[[gnu::flatten]] void ShadeBlendSpan(const KitShadeRow* rows, int count, const KitSpanShader& shader,
                                     const float* step, const KitPaint& p) {
  ShadeBlendRows<Textured, Colour, Perspective, Op, Plain>(rows, count, shader, step, p);
}

// The same loop compiled for a processor with AVX-512: the same AVX2 instructions, with its 32
// vector registers, so that the ground's shader (ShadeGroups with halves) keeps in registers
// what it otherwise spills. Only this function is compiled so: what it does not inline keeps
// the file's own instructions.
template <bool Textured, int Colour, bool Perspective, int Op, bool Plain>
[[gnu::flatten]] __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"))) void ShadeBlendSpanWide(
    const KitShadeRow* rows, int count, const KitSpanShader& shader, const float* step, const KitPaint& p) {
  ShadeBlendRows<Textured, Colour, Perspective, Op, Plain>(rows, count, shader, step, p);
}

bool WideSupported() {
  static const bool supported = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
  return supported;
}

std::atomic<int> g_wide{-1};  // -1: not set, on where the processor has it

// The blend for a paint (and whether the source is opaque) as KitCompositeSpan chooses it.
template <bool Textured, int Colour, bool Perspective>
KitShadeBlendFunction ShadeBlendFor(const KitPaint& paint, bool srcOpaque) {
  return WithBlend(paint, srcOpaque, [](auto b) -> KitShadeBlendFunction {
    using B = decltype(b);
    if constexpr (kBlendsHalves<Textured, Colour, B::op, B::plain>) {
      if (KitWideShaderInUse()) return ShadeBlendSpanWide<Textured, Colour, Perspective, B::op, B::plain>;
    }
    return ShadeBlendSpan<Textured, Colour, Perspective, B::op, B::plain>;
  });
}

template <bool Textured, int Colour, bool Perspective>
struct PickShadeBlend {
  static constexpr KitShadeBlendFunction (*value)(const KitPaint&,
                                                  bool) = ShadeBlendFor<Textured, Colour, Perspective>;
};

}  // namespace

void KitSetWideShader(bool on) {
  g_wide.store(on && WideSupported() ? 1 : 0, std::memory_order_relaxed);
}

bool KitWideShaderInUse() {
  const int wide = g_wide.load(std::memory_order_relaxed);
  return wide < 0 ? WideSupported() : wide == 1;
}

KitShadeBlendFunction KitShadeBlendSpanAvx2(const KitSpanShader& shader, const KitPaint& paint,
                                            bool srcOpaque) {
  return ForShader<PickShadeBlend>(shader)(paint, srcOpaque);
}

namespace {

// The stretch sampler's loop over whole groups of eight from the column pairs (B, B', G, G', R,
// R', A, A' per column), pixel k in the low half beside pixel k + 4 in the high half as in the
// rotated sampler above; each group handed to group with its first pixel. Returns the pixels
// done.
template <typename Group>
[[gnu::always_inline]] inline int SampleColumns(const uint16_t* pairs, int32_t u, int32_t du, int n,
                                                Group group) {
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i round = _mm256_set1_epi32(64);
  alignas(32) int32_t at[8];
  __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(steps, _mm256_set1_epi32(du)));
  const __m256i stepU = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(du) * 8u));
  int i = 0;
  for (; i + 8 <= n; i += 8, uu = _mm256_add_epi32(uu, stepU)) {
    StoreOffsets(at, _mm256_srai_epi32(uu, 16));
    const __m256i w = WeightPairs(uu);
    auto two = [&](int k, __m256i wk) {
      const __m256i lanes = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + at[k] * 8))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + at[k + 4] * 8)), 1);
      return _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(lanes, wk), round), 7);
    };
    const __m256i p01 =
        _mm256_packs_epi32(two(0, _mm256_shuffle_epi32(w, 0x00)), two(1, _mm256_shuffle_epi32(w, 0x55)));
    const __m256i p23 =
        _mm256_packs_epi32(two(2, _mm256_shuffle_epi32(w, 0xAA)), two(3, _mm256_shuffle_epi32(w, 0xFF)));
    group(i, _mm256_packus_epi16(p01, p23));
  }
  return i;
}

template <int Op, bool Plain>
int SampleBlendColumns(uint32_t* dst, const uint16_t* pairs, int32_t u, int32_t du, int n,
                       const KitPaint& p) {
  const __m256i mul = PaintFactors(p);
  return SampleColumns(pairs, u, du, n,
                       [&](int i, __m256i pixels) { BlendGroup<Op, Plain>(dst + i, pixels, mul); });
}

}  // namespace

int KitSampleColumnsAvx2(uint32_t* out, const uint16_t* pairs, int32_t u, int32_t du, int n) {
  return SampleColumns(pairs, u, du, n, [out](int i, __m256i pixels) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), pixels);
  });
}

int KitSampleBlendColumnsAvx2(uint32_t* dst, const uint16_t* pairs, int32_t u, int32_t du, int n,
                              const KitPaint& paint, bool srcOpaque) {
  return WithBlend(paint, srcOpaque, [&](auto b) {
    using B = decltype(b);
    return SampleBlendColumns<B::op, B::plain>(dst, pairs, u, du, n, paint);
  });
}

// ---- the filtered stretch from packed columns ----
//
// A column here is the vertical blend of the two source rows rounded to 8 bits, kept as one
// ARGB word. With 7-bit weights, (a * (128 - f) + b * f + 64) >> 7 is a + ((b - a) * f + 64) >> 7
// (the floor of a quotient by 128 taken off a multiple of 128), and ((b - a) * f + 64) >> 7 is
// what _mm256_mulhrs_epi16 gives for b - a times f << 8: the same pixels as the 16-bit lanes of
// the other kernels, from a quarter of the memory.

namespace {

// b - a times the 7-bit weight f (as f << 8) in every 16-bit lane, rounded, added to a.
inline __m256i LerpLanes(__m256i a, __m256i b, __m256i weights) {
  return _mm256_add_epi16(a, _mm256_mulhrs_epi16(_mm256_sub_epi16(b, a), weights));
}

// What eight pixels of a stretch that magnifies (|du| at most one column a pixel) take from the
// packed columns: their left columns lie within eight of the first (the least when du < 0), so
// one load of eight columns from `base` and a lane permutation gather them, and the load one
// column on gathers their right neighbours; the weights (u >> 9) & 127 shifted up by 8 are
// spread over the four channels of each pixel in the order of the byte unpacks (pixels 0, 1 |
// 4, 5 and 2, 3 | 6, 7). The same for every row of a draw: a row pattern keeps them, 32 words a
// group (lanes, low, high, base).
struct PackedGroup {
  __m256i lanes, low, high;
  int32_t base;
};
constexpr int kPatternWords = 32;

inline PackedGroup PackedPattern(__m256i uu, __m256i baseLane) {
  const __m256i at = _mm256_srai_epi32(uu, 16);
  const __m256i baseAt = _mm256_permutevar8x32_epi32(at, baseLane);
  const __m256i f = _mm256_and_si256(_mm256_srli_epi32(uu, 1), _mm256_set1_epi32(0x7F00));
  const __m256i spreadLow = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1,
                                             0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
  const __m256i spreadHigh = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8,
                                              9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
  return PackedGroup{_mm256_sub_epi32(at, baseAt), _mm256_shuffle_epi8(f, spreadLow),
                     _mm256_shuffle_epi8(f, spreadHigh), _mm256_cvtsi256_si32(baseAt)};
}

inline PackedGroup LoadPattern(const int32_t* at) {
  auto load = [at](int k) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 8 * k)); };
  return PackedGroup{load(0), load(1), load(2), at[24]};
}

// The eight filtered pixels of a group.
[[gnu::always_inline]] inline __m256i PackedPixels(const uint32_t* columns, const PackedGroup& g) {
  const uint32_t* from = columns + g.base;
  const __m256i left =
      _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)), g.lanes);
  const __m256i right =
      _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 1)), g.lanes);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low = LerpLanes(_mm256_unpacklo_epi8(left, zero), _mm256_unpacklo_epi8(right, zero), g.low);
  const __m256i high = LerpLanes(_mm256_unpackhi_epi8(left, zero), _mm256_unpackhi_epi8(right, zero), g.high);
  return _mm256_packus_epi16(low, high);
}

// The groups of a span of n pixels from sample position u, in order: pattern(i, n - i) for the
// group at pixel i. The lanes past the end of the last group sample where the last pixel does,
// inside the columns blended.
struct SpanPattern {
  __m256i uu, stepU, baseLane;
  SpanPattern(int32_t u, int32_t du)
      : uu(_mm256_add_epi32(
            _mm256_set1_epi32(u),
            _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(du)))),
        stepU(_mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(du) * 8u))),
        baseLane(_mm256_set1_epi32(du < 0 ? 7 : 0)) {}
  PackedGroup operator()(int, int rest) {
    __m256i at = uu;
    uu = _mm256_add_epi32(uu, stepU);
    if (rest < 8) {
      const __m256i keep =
          _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
      at = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(at, _mm256_set1_epi32(rest - 1)), at, keep);
    }
    return PackedPattern(at, baseLane);
  }
};

// Every pixel of the span blended as it is sampled; the lanes past the end of the last group
// are cleared before its blend, as the span's masked load leaves them.
template <int Op, bool Plain, typename Pattern>
[[gnu::always_inline]] inline void SampleBlendPacked(uint32_t* dst, const uint32_t* columns, int n,
                                                     const KitPaint& p, Pattern& pattern) {
  const __m256i mul = PaintFactors(p);
  int i = 0;
  for (; i + 8 <= n; i += 8) BlendGroup<Op, Plain>(dst + i, PackedPixels(columns, pattern(i, n - i)), mul);
  if (i < n) {
    const __m256i keep =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    BlendLast<Op, Plain>(dst + i, _mm256_and_si256(PackedPixels(columns, pattern(i, n - i)), keep), keep,
                         n - i, mul);
  }
}

template <typename Pattern>
void SampleBlendPackedAny(uint32_t* dst, const uint32_t* columns, int n, const KitPaint& paint,
                          bool srcOpaque, Pattern pattern) {
  WithBlend(paint, srcOpaque, [&](auto b) {
    using B = decltype(b);
    SampleBlendPacked<B::op, B::plain>(dst, columns, n, paint, pattern);
  });
}

}  // namespace

void KitBlendColumnsPackedAvx2(uint32_t* out, const uint32_t* top, const uint32_t* bottom, int fy,
                               int count) {
  if (fy == 0) {  // (t * 128 + 64) >> 7 is t
    std::copy(top, top + count, out);
    return;
  }
  // Each channel pair (top, bottom) times (128 - fy, fy), both below 128 here: one
  // multiply-add of unsigned bytes by signed ones, at most 255 * 128, then rounded by 128.
  const __m256i weights = _mm256_set1_epi16(static_cast<short>(fy << 8 | (128 - fy)));
  const __m256i round = _mm256_set1_epi16(256);  // mulhrs by 256: (x + 64) >> 7
  auto blend = [&](__m256i t, __m256i b) {
    const __m256i low = _mm256_mulhrs_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(t, b), weights), round);
    const __m256i high =
        _mm256_mulhrs_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(t, b), weights), round);
    return _mm256_packus_epi16(low, high);
  };
  int i = 0;
  for (; i + 8 <= count; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        blend(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i)),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i))));
  if (i < count) {
    const __m256i keep =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), keep,
                           blend(_mm256_maskload_epi32(reinterpret_cast<const int*>(top + i), keep),
                                 _mm256_maskload_epi32(reinterpret_cast<const int*>(bottom + i), keep)));
  }
}

int KitSampleBlendPackedAvx2(uint32_t* dst, const uint32_t* columns, int32_t u, int32_t du, int n,
                             const KitPaint& paint, bool srcOpaque) {
  if (n > 0) SampleBlendPackedAny(dst, columns, n, paint, srcOpaque, SpanPattern(u, du));
  return n;
}

int KitPackedRowPatternAvx2(int32_t* pattern, int32_t u, int32_t du, int n) {
  SpanPattern groups(u, du);
  int words = 0;
  for (int i = 0; i < n; i += 8, words += kPatternWords) {
    const PackedGroup g = groups(i, n - i);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pattern + words), g.lanes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pattern + words + 8), g.low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pattern + words + 16), g.high);
    pattern[words + 24] = g.base;
  }
  return words;
}

void KitSampleBlendPatternAvx2(uint32_t* dst, const uint32_t* columns, const int32_t* pattern, int n,
                               const KitPaint& paint, bool srcOpaque) {
  if (n > 0)
    SampleBlendPackedAny(dst, columns, n, paint, srcOpaque,
                         [pattern](int i, int) { return LoadPattern(pattern + (i / 8) * kPatternWords); });
}

namespace {

// Pixel 2m blends columns left + m and left + m + 1 at fx0, pixel 2m + 1 columns
// left + Shift + m and the next at fx1: four pixel pairs from three loads of four columns.
template <int Shift>
void StretchTwicePacked(uint32_t* out, const uint32_t* columns, int left, int fx0, int fx1, int n) {
  const __m256i w0 = _mm256_set1_epi16(static_cast<short>(fx0 << 8)),
                w1 = _mm256_set1_epi16(static_cast<short>(fx1 << 8));
  auto load = [&](int column) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + column)));
  };
  const int pairs = n / 2;
  int m = 0;
  if (fx0 != 0 && fx1 != 0) {
    // Both weights of each phase below 128: each channel pair (left, right) times
    // (128 - fx, fx) is one multiply-add of unsigned bytes by signed ones (at most 255 * 128),
    // the same sum as the lanes below, rounded by 128. Eight pixel pairs from three loads of
    // eight columns.
    const __m256i b0 = _mm256_set1_epi16(static_cast<short>(fx0 << 8 | (128 - fx0)));
    const __m256i b1 = _mm256_set1_epi16(static_cast<short>(fx1 << 8 | (128 - fx1)));
    const __m256i round = _mm256_set1_epi16(256);  // mulhrs by 256: (x + 64) >> 7
    auto eight = [&](int column) {
      return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + column));
    };
    // Pixels m .. m + 7 of one phase from its left columns and their right neighbours.
    auto phase = [&](__m256i l, __m256i r, __m256i weights) {
      return _mm256_packus_epi16(
          _mm256_mulhrs_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(l, r), weights), round),
          _mm256_mulhrs_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(l, r), weights), round));
    };
    for (; m + 8 <= pairs; m += 8) {
      const __m256i a = eight(left + m), b = eight(left + m + 1);
      const __m256i even = phase(a, b, b0);
      const __m256i odd = Shift == 0 ? phase(a, b, b1) : phase(b, eight(left + m + 2), b1);
      const __m256i low = _mm256_unpacklo_epi32(even, odd), high = _mm256_unpackhi_epi32(even, odd);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * m),
                          _mm256_permute2x128_si256(low, high, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * m + 8),
                          _mm256_permute2x128_si256(low, high, 0x31));
    }
  }
  for (; m + 4 <= pairs; m += 4) {
    const __m256i a = load(left + m), b = load(left + m + 1);
    const __m256i even = LerpLanes(a, b, w0);
    const __m256i odd = Shift == 0 ? LerpLanes(a, b, w1) : LerpLanes(b, load(left + m + 2), w1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * m),
                        _mm256_shuffle_epi32(_mm256_packus_epi16(even, odd), 0xD8));
  }
  for (int j = 2 * m; j < n; ++j) {
    const uint32_t* at = columns + left + (j & 1 ? Shift : 0) + j / 2;
    const uint32_t fx = j & 1 ? fx1 : fx0;
    uint32_t pixel = 0;
    for (int c = 0; c < 32; c += 8)
      pixel |= ((((at[0] >> c) & 255) * (128 - fx) + ((at[1] >> c) & 255) * fx + 64) >> 7) << c;
    out[j] = pixel;
  }
}

}  // namespace

void KitStretchTwicePackedAvx2(uint32_t* out, const uint32_t* columns, int left0, int fx0, int left1, int fx1,
                               int n) {
  // The two phases sample half a column apart: the odd pixels start at the even ones' column
  // or at the next.
  if (left1 == left0)
    StretchTwicePacked<0>(out, columns, left0, fx0, fx1, n);
  else
    StretchTwicePacked<1>(out, columns, left0, fx0, fx1, n);
}

int KitPairColumnsAvx2(uint16_t* pairs, const uint16_t* columns, int count) {
  // Pair i is column i beside column i + 1, lane by lane: four pairs from two loads.
  int i = 0;
  for (; i + 4 < count; i += 4) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i * 4));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + (i + 1) * 4));
    const __m256i lo = _mm256_unpacklo_epi16(a, b), hi = _mm256_unpackhi_epi16(a, b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pairs + i * 8), _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pairs + i * 8 + 16),
                        _mm256_permute2x128_si256(lo, hi, 0x31));
  }
  return i;
}

int KitBlendOnePixelAvx2(uint32_t* dst, int n, uint32_t scaled, bool add) {
  // BlendOnePixel's arithmetic on eight target pixels at a time.
  const __m256i zero = _mm256_setzero_si256();
  const __m256i source = _mm256_set1_epi32(static_cast<int>(scaled));
  int i = 0;
  if (add) {
    for (; i + 8 <= n; i += 8) {
      const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_adds_epu8(d, source));
    }
    return i;
  }
  const __m256i c128 = _mm256_set1_epi16(128);
  const __m256i s16 = _mm256_unpacklo_epi8(source, zero);
  const __m256i ia = InverseAlphaLanes(s16);
  for (; i + 8 <= n; i += 8) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    const __m256i lo =
        Div255Lanes(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), ia), c128));
    const __m256i hi =
        Div255Lanes(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), ia), c128));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_packus_epi16(_mm256_add_epi16(s16, lo), _mm256_add_epi16(s16, hi)));
  }
  return i;
}
