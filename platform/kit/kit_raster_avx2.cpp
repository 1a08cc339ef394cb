// The rotated bilinear sampler eight pixels at a time with AVX2: the SSE2 sampler's steps on two
// pixels per register. This file alone is compiled with -mavx2; it runs only when the processor
// reports AVX2 (KitBestSamplerPath). Same arithmetic as the SSE2 and scalar samplers: 7-bit
// weights, the vertical blend kept at 14 bits, one rounding at the end.
#include <immintrin.h>

#include <cstdint>

#include "platform/kit/kit_raster.h"

namespace {

// Weight pairs (128 - f, f) of eight 16.16 coordinates, one pair per 32-bit lane.
inline __m256i WeightPairs(__m256i coords) {
  const __m256i f = _mm256_and_si256(_mm256_srli_epi32(coords, 9), _mm256_set1_epi32(127));
  return _mm256_or_si256(_mm256_slli_epi32(f, 16), _mm256_sub_epi32(_mm256_set1_epi32(128), f));
}

// The top and bottom texel pairs of pixel a in the low half and of pixel b in the high half,
// bytes of the two rows interleaved.
inline __m256i TexelPairs(const uint32_t* a, const uint32_t* b, int stride) {
  const __m128i ta = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + stride)));
  const __m128i tb = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + stride)));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(ta), tb, 1);
}

// Two filtered pixels (one per half) as four 32-bit channels each, like the SSE2 sampler's
// BilinearPixel.
inline __m256i BilinearPair(__m256i tb, __m256i wx, __m256i wy) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i pair = _mm256_packs_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi8(tb, zero), wy),
                                          _mm256_madd_epi16(_mm256_unpackhi_epi8(tb, zero), wy));
  const __m256i lanes = _mm256_unpacklo_epi16(pair, _mm256_srli_si256(pair, 8));
  return _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(lanes, wx), _mm256_set1_epi32(8192)), 14);
}

}  // namespace

void KitSampleBilinearAffineAvx2(uint32_t* out, const uint32_t* origin, int stride, int32_t u, int32_t v, int32_t du,
                                 int32_t dv, int n) {
  int i = 0;
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(steps, _mm256_set1_epi32(du)));
  __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(steps, _mm256_set1_epi32(dv)));
  const __m256i stepU = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(du) * 8u));
  const __m256i stepV = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(dv) * 8u));
  const __m256i rowStride = _mm256_set1_epi32(stride);
  alignas(32) int32_t at[8];
  for (; i + 8 <= n; i += 8) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                       _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(vv, 16), rowStride), _mm256_srai_epi32(uu, 16)));
    const __m256i wx = WeightPairs(uu), wy = WeightPairs(vv);
    // Pixel k in the low half pairs with pixel k + 4 in the high half, so that the packs below
    // leave the eight pixels in order.
    const __m256i p0 = BilinearPair(TexelPairs(origin + at[0], origin + at[4], stride), _mm256_shuffle_epi32(wx, 0x00),
                                    _mm256_shuffle_epi32(wy, 0x00));
    const __m256i p1 = BilinearPair(TexelPairs(origin + at[1], origin + at[5], stride), _mm256_shuffle_epi32(wx, 0x55),
                                    _mm256_shuffle_epi32(wy, 0x55));
    const __m256i p2 = BilinearPair(TexelPairs(origin + at[2], origin + at[6], stride), _mm256_shuffle_epi32(wx, 0xAA),
                                    _mm256_shuffle_epi32(wy, 0xAA));
    const __m256i p3 = BilinearPair(TexelPairs(origin + at[3], origin + at[7], stride), _mm256_shuffle_epi32(wx, 0xFF),
                                    _mm256_shuffle_epi32(wy, 0xFF));
    const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(p0, p1), _mm256_packs_epi32(p2, p3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    uu = _mm256_add_epi32(uu, stepU);
    vv = _mm256_add_epi32(vv, stepV);
  }
  KitSampleBilinearScalar(out + i, origin, stride, _mm256_cvtsi256_si32(uu), _mm256_cvtsi256_si32(vv), du, dv, n - i);
}
