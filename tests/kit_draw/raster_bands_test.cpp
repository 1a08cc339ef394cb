// The recorded draw list and the faster paths of the rasterizer give the same pixels as the
// plain ones: any number of band threads, the three bilinear samplers, the blending spans (and
// the samplers that blend as they sample), the
// two 3D span shaders (and the triangles shaded straight into the target), the exact 2x to 16x stretches, the
// skipping of clear source pixels, and images freed while draws of them wait.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <utility>

#include "kit_test_support.h"
#include "platform/kit/kit_drawlist.h"
#include "platform/kit/kit_raster.h"
#include "platform/kit/kit_state.h"

using namespace kittest;

namespace {

// A sprite with a keyed background, a disc and a stray pixel on its edge (the clear-run
// octagon must keep edge pixels), and a soft-alpha image made as a screen.
struct Sprites {
  int keyed = -1, wide = -1, soft = -1, font = -1;
};

class RasterBands : public KitFixture {
 protected:
  void BeforeInit() override { SetDisplayMode(1280, 960, 32, 60); }

  Sprites Load() {
    Sprites s;
    std::vector<uint32_t> pixels(48 * 40, kKey);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 48; ++x)
        if ((x - 24) * (x - 24) + (y - 20) * (y - 20) < 15 * 15) pixels[y * 48 + x] = Rgb(200, x * 5, y * 6);
    pixels[0 * 48 + 47] = Rgb(255, 255, 0);
    pixels[39 * 48 + 0] = Rgb(0, 255, 255);
    s.keyed = LoadBmp("texture/keyed.bmp", 48, 40, pixels);
    std::vector<uint32_t> wide(200 * 30);
    for (int i = 0; i < 200 * 30; ++i) wide[i] = Rgb(i % 200, (i / 200) * 8, 90);
    s.wide = LoadBmp("texture/wide.bmp", 200, 30, wide);
    s.soft = MakeScreenImage(32, 32, 1);
    SelectDrawTarget(s.soft);
    ClearDrawTarget();
    SetBlendState(1, 128);
    DrawRectangle(4, 4, 28, 28, Rgb(40, 200, 90), 1);
    SetBlendState(0, 255);
    DrawLineSegment(0, 31, 31, 0, Rgb(250, 250, 250), 3);
    SelectDrawTarget(KIT_BACK_BUFFER);
    return s;
  }

  // Frames that use every kind of draw: blends, brightness, clips, rotated, mirrored and
  // stretched images, lines, rectangles, a clear, and the 2x present with bars.
  std::vector<Picture> Render(const Sprites& s, int threads) {
    KitSetRasterThreads(threads);
    std::vector<Picture> frames;
    const int canvas = MakeScreenImage(640, 480, 0);
    for (int frame = 0; frame < 3; ++frame) {
      SelectDrawTarget(canvas);
      SetClearColor(20, 30 + frame, 40);
      ClearDrawTarget();
      SetTextureFiltering(frame % 2);
      DrawImageStretched(0, 0, 640, 480, s.wide, 0);
      for (int i = 0; i < 40; ++i) {
        SetBlendState(1 + i % 2, 90 + i * 4);
        SetDrawBrightness(255, 200 + i, 160 + 2 * i);
        const int image = i % 3 == 0 ? s.soft : s.keyed;
        DrawImageRotated(30 + (i % 8) * 80 + frame, 30 + (i / 8) * 90, 0.7 + 0.1 * (i % 5),
                         0.3 * i + 0.05 * frame, image, 1, i % 4 == 1);
      }
      SetDrawBrightness(255, 255, 255);
      SetBlendState(1, 200);
      SetClipRect(100, 50, 500, 400);
      DrawImageTransformed(300, 240, 10, 5, 3.5, 2.25, 0.4, s.wide, 1);
      DrawRectangle(120, 60, 480, 380, Rgb(255, 0, 0), 0);
      ResetClipRect();
      SetBlendState(0, 255);
      DrawLineSegment(5, 470, 630, 10 + frame, Rgb(255, 255, 255));
      DrawLineSegment(600, 20, 20, 460, Rgb(0, 255, 0), 5);
      DrawImagePart(500, 400, 10, 5, 30, 20, s.keyed, 1, 1);
      DrawImageMirrored(560, 300, s.keyed, 0);
      frames.push_back(Read(canvas));
      SelectDrawTarget(KIT_BACK_BUFFER);
      SetTextureFiltering(1);
      DrawRectangle(0, 0, 1280, 960, Rgb(10, 10, 10), 1);
      DrawImageStretched(0 + 64 * frame, 0, 1280 - 64 * frame, 960, canvas, 0);
      PresentFrame();
      frames.push_back(Read(KIT_BACK_BUFFER));
    }
    FreeGraphic(canvas);
    KitSetRasterThreads(0);
    return frames;
  }
};

void ExpectSamePictures(const std::vector<Picture>& a, const std::vector<Picture>& b, const char* what) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t f = 0; f < a.size(); ++f) {
    ASSERT_EQ(a[f].pixels.size(), b[f].pixels.size());
    for (size_t i = 0; i < a[f].pixels.size(); ++i) {
      ASSERT_EQ(a[f].pixels[i], b[f].pixels[i])
          << what << ": picture " << f << " pixel " << i % a[f].width << "," << i / a[f].width;
    }
  }
}

}  // namespace

TEST_F(RasterBands, EveryThreadCountDrawsTheSamePixels) {
  const Sprites s = Load();
  const std::vector<Picture> one = Render(s, 1);
  ExpectSamePictures(one, Render(s, 2), "2 threads");
  ExpectSamePictures(one, Render(s, 8), "8 threads");
}

// The same frames drawn with the SSE2 spans and with the AVX2 ones (blends, stretches, the
// rotated sampler, the 2x present) are the same pixels.
TEST_F(RasterBands, EverySamplerPathDrawsTheSameFrames) {
  const Sprites s = Load();
  const int best = KitBestSamplerPath();
  KitSetSamplerPath(KIT_SAMPLER_SSE2);
  const std::vector<Picture> sse2 = Render(s, 1);
  for (int path = KIT_SAMPLER_SSE2 + 1; path <= best; ++path) {
    KitSetSamplerPath(path);
    ExpectSamePictures(sse2, Render(s, 1), path == KIT_SAMPLER_AVX2 ? "AVX2" : "other path");
  }
  KitSetSamplerPath(best);
}

// Filtered stretches by exactly 2, 4, 8 and 16 (each target pixel a phase of its source column):
// the AVX2 rows (the 2x one from packed columns) give the SSE2 pixels for keyed and opaque
// pictures, every blend, and spans cut by the target's edges.
TEST_F(RasterBands, ExactStretchesByTwoToSixteenAgreeOnEveryPath) {
  const Sprites s = Load();
  const int canvas = MakeScreenImage(640, 480, 0);
  auto draw = [&]() {
    SelectDrawTarget(canvas);
    SetClearColor(60, 20, 90);
    ClearDrawTarget();
    SetTextureFiltering(1);
    struct Case {
      int scale, x, y, mode, param, trans;
      bool wide;
    } cases[] = {
        {4, 3, 5, 0, 255, 1, false},    {4, -37, 200, 1, 128, 1, false},  {8, 250, -60, 2, 255, 1, false},
        {8, -101, 90, 1, 77, 0, true},  {16, 411, 133, 2, 140, 1, false}, {4, 17, 301, 0, 255, 0, true},
        {2, -51, 77, 1, 128, 1, false}, {2, 333, 417, 2, 200, 1, true},   {2, 101, 9, 0, 255, 1, false}};
    for (const Case& c : cases) {
      SetBlendState(c.mode, c.param);
      const int w = c.wide ? 200 : 48, h = c.wide ? 30 : 40;
      DrawImageStretched(c.x, c.y, c.x + w * c.scale, c.y + h * c.scale, c.wide ? s.wide : s.keyed, c.trans);
    }
    SetBlendState(0, 255);
    std::vector<Picture> out{Read(canvas)};
    SelectDrawTarget(KIT_BACK_BUFFER);
    return out;
  };
  const int best = KitBestSamplerPath();
  KitSetSamplerPath(KIT_SAMPLER_SSE2);
  const std::vector<Picture> sse2 = draw();
  for (int path = KIT_SAMPLER_SSE2 + 1; path <= best; ++path) {
    KitSetSamplerPath(path);
    ExpectSamePictures(sse2, draw(), "exact stretch");
  }
  KitSetSamplerPath(best);
  FreeGraphic(canvas);
}

TEST_F(RasterBands, SamplerPathsAgree) {
  std::mt19937 random(7);
  KitPlane plane;
  const int w = 37, h = 23;
  plane.Allocate(w, h, 0);
  {
    KitPlaneWriter out(plane);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.Row(y)[x] = KitPremultiply(random());
  }
  plane.RefreshBorder(w, h);
  const int best = KitBestSamplerPath();
  for (int run = 0; run < 400; ++run) {
    const int n = 1 + static_cast<int>(random() % 41);
    // Positions and steps that keep every sample inside the bordered plane.
    // Starts far enough inside that 40 steps of the largest slope stay within the plane.
    const int32_t u = static_cast<int32_t>(random() % (17 << 16)) + (10 << 16);
    const int32_t v = static_cast<int32_t>(random() % (9 << 16)) + (6 << 16);
    const int32_t du = static_cast<int32_t>(random() % 30000) - 15000;
    const int32_t dv = static_cast<int32_t>(random() % 16000) - 8000;
    std::vector<uint32_t> scalar(n), other(n);
    KitSetSamplerPath(KIT_SAMPLER_SCALAR);
    KitSampleBilinearAffine(scalar.data(), plane.Origin(), plane.Stride(), u, v, du, dv, n);
    for (int path = KIT_SAMPLER_SSE2; path <= best; ++path) {
      KitSetSamplerPath(path);
      ASSERT_EQ(KitSamplerPathInUse(), path);
      KitSampleBilinearAffine(other.data(), plane.Origin(), plane.Stride(), u, v, du, dv, n);
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(other[i], scalar[i]) << "path " << path << " run " << run << " pixel " << i;
    }
  }
  KitSetSamplerPath(best);
}

// Blending spans eight pixels at a time (with AVX2) gives the pixels of the four-at-a-time
// spans for every paint, from any start and length: groups of clear, opaque and zero pixels
// (and clear ones that still carry colour, which a group of four clear ones leaves alone).
TEST_F(RasterBands, BlendSpansAgreeAtEveryWidth) {
  if (KitBestSamplerPath() != KIT_SAMPLER_AVX2) GTEST_SKIP() << "no AVX2 here";
  std::mt19937 random(9);
  for (int run = 0; run < 2000; ++run) {
    const int n = static_cast<int>(random() % 40);
    std::vector<uint32_t> src(n), dst(n);
    for (int i = 0; i < n; ++i) {
      const uint32_t kind = (static_cast<uint32_t>(i) / 4 + random()) % 5;
      const uint32_t any = random();
      src[i] = kind == 0   ? 0u
               : kind == 1 ? (any | 0xFF000000u)
               : kind == 2 ? (any & 0x00FFFFFFu)
                           : KitPremultiply(any);
      dst[i] = random();
    }
    KitPaint paint;
    KitMakePaint(1 + run % 2, run % 3 == 0 ? 255 : static_cast<int>(random() % 256), 255,
                 run % 5 == 0 ? 255 : static_cast<int>(random() % 256), 255, &paint);
    const bool opaque = run % 7 == 0;
    std::vector<uint32_t> four = dst, eight = dst;
    KitSetSamplerPath(KIT_SAMPLER_SSE2);
    KitCompositeSpan(four.data(), src.data(), n, paint, opaque);
    KitSetSamplerPath(KIT_SAMPLER_AVX2);
    KitCompositeSpan(eight.data(), src.data(), n, paint, opaque);
    ASSERT_EQ(eight, four) << "run " << run << " width " << n;
  }
}

// Filtered draws whose samples AVX2 blends into the target as they come (rotated, and stretched
// by a factor of their own, mirrored or not, magnified from packed columns or made smaller)
// give the pixels of the SSE2 path, which samples a span first and blends it after: every blend
// and brightness, opaque copies, pictures with clear and soft pixels, and spans of every length,
// cut by the target's edges.
TEST_F(RasterBands, SamplesBlendedAsTheyComeMatchTheSpanPath) {
  if (KitBestSamplerPath() != KIT_SAMPLER_AVX2) GTEST_SKIP() << "no AVX2 here";
  std::mt19937 random(13);
  const int w = 29, h = 21;
  KitPlane plane;
  plane.Allocate(w, h, 0);
  {
    KitPlaneWriter out(plane);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t any = random();
        const int kind = (x / 5 + y / 4) % 4;  // runs of clear, opaque, soft and colour-carrying clear pixels
        out.Row(y)[x] = kind == 0   ? 0u
                        : kind == 1 ? (any | 0xFF000000u)
                        : kind == 2 ? KitPremultiply(any)
                                    : (any & 0x00FFFFFFu);
      }
  }
  plane.RefreshBorder(w, h);
  KitPlane solid;
  solid.Allocate(w, h, 0);
  {
    KitPlaneWriter out(solid);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.Row(y)[x] = 0xFF000000u | random();
  }
  solid.RefreshBorder(w, h);
  for (int run = 0; run < 600; ++run) {
    const double angle = (random() % 6283) / 1000.0, scale = 0.3 + (random() % 500) / 100.0;
    const double cx = (random() % 800) / 10.0 - 8, cy = (random() % 800) / 10.0 - 8;
    const double c = std::cos(angle) / scale, s = std::sin(angle) / scale;
    KitAffine m{c, s, w / 2.0 - c * cx - s * cy, -s, c, h / 2.0 + s * cx - c * cy};
    if (run % 3 == 2) {
      // One in three of them at one source column a pixel exactly (the most a packed row takes),
      // one in three magnified exactly 2 or 4 times (a fixed pattern of phases unless mirrored).
      const double factor = run % 9 == 8 ? 1.0 : run % 9 == 5 ? (random() % 2 ? 2.0 : 4.0) : scale;
      const double kx = (run % 6 == 5 ? -1.0 : 1.0) / factor, ky = 1.0 / (0.3 + (random() % 500) / 100.0);
      m = KitAffine{kx, 0.0, w / 2.0 - kx * cx, 0.0, ky, h / 2.0 - ky * cy};
    }
    const bool opaque = run % 4 == 0;
    const KitSourceRect source{opaque ? &solid : &plane, 0, 0, w, h, opaque};
    const int mode = run % 5 == 0 ? 0 : 1 + static_cast<int>(random() % 2);
    KitPaint paint;
    // Every third run at full strength and every other one at full brightness, so that plain
    // paints meet opaque pictures too.
    const int param = run % 3 == 0 ? 255 : 1 + static_cast<int>(random() % 255);
    if (!KitMakePaint(mode, param, 255, run % 2 || run % 8 == 0 ? 255 : static_cast<int>(random() % 256), 255,
                      &paint))
      continue;
    std::vector<uint32_t> spans(72 * 72), fused(72 * 72);
    for (auto* out : {&spans, &fused}) {
      std::mt19937 fill(static_cast<uint32_t>(run));
      for (uint32_t& p : *out) p = fill();
      KitSetSamplerPath(out == &spans ? KIT_SAMPLER_SSE2 : KIT_SAMPLER_AVX2);
      KitRasterImage(KitRasterTarget{out->data(), 72, 0, 0, 72, 72}, source, m, true, paint);
    }
    ASSERT_EQ(fused, spans) << "run " << run;
  }
  KitSetSamplerPath(KitBestSamplerPath());
}

// The 3D span shaders: SSE2 and AVX2 give the same pixels for every addressing and colour
// mode, and follow the arithmetic written out in double precision (within the rounding of
// single precision and the weights of 7 bits). Attributes that are huge, infinite, not
// numbers or behind the eye still sample inside the texture and its border (a sanitizer build
// sees any read outside).
TEST_F(RasterBands, SpanShadersAgreeAndFollowTheirArithmetic) {
  std::mt19937 random(5);
  struct Size {
    int w, h;
  } sizes[] = {{8, 4}, {5, 3}, {1, 1}};
  const float hostile[] = {std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           3e38f,
                           -3e38f,
                           1e-30f,
                           -1e-3f,
                           0.0f};
  const int best = KitBestSamplerPath();
  for (const Size& size : sizes) {
    KitPlane plane;
    plane.Allocate(size.w, size.h, 0);
    {
      KitPlaneWriter out(plane);
      for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w; ++x) out.Row(y)[x] = KitPremultiply(random());
    }
    plane.RefreshBorder(size.w, size.h);
    for (int run = 0; run < 600; ++run) {
      KitSpanShader shader;
      if (run % 7 != 6) {
        shader.origin = plane.Origin();
        shader.stride = plane.Stride();
        shader.width = size.w;
        shader.height = size.h;
      }
      shader.wrapU = run % 2 == 0;
      shader.wrapV = run % 3 == 0;
      shader.bilinear = run % 5 < 3;
      shader.colour = run % 3;
      for (int c = 0; c < 4; ++c) shader.factor[c] = static_cast<int32_t>(random() % 257);
      // A receding floor: 1/w from 1/100 to 1/400, texture coordinates over [-2, 3].
      float start[7], step[7];
      auto uniform = [&](double lo, double hi) {
        return static_cast<float>(lo + (hi - lo) * (random() % 10001) / 10000.0);
      };
      start[0] = uniform(0.0025, 0.01);
      step[0] = uniform(-1e-5, 1e-5);
      for (int k = 1; k < 3; ++k) {
        start[k] = uniform(-2.0, 3.0) * start[0];
        step[k] = uniform(-0.05, 0.05) * start[0];
      }
      for (int k = 3; k < 7; ++k) {
        start[k] = uniform(-0.2, 1.2) * start[0];
        step[k] = uniform(-0.01, 0.01) * start[0];
      }
      const bool spoilt = run % 4 == 1;
      if (spoilt) start[random() % 7] = hostile[random() % 8], step[random() % 7] = hostile[random() % 8];
      const int n = 1 + static_cast<int>(random() % 40);
      std::vector<uint32_t> sse2(48), avx2(48);
      KitShadeSpanSse2(shader, start, step, sse2.data(), n);
      if (best == KIT_SAMPLER_AVX2) {
        KitShadeSpanAvx2(shader, start, step, avx2.data(), n);
        for (int i = 0; i < n; ++i)
          ASSERT_EQ(avx2[i], sse2[i]) << "size " << size.w << " run " << run << " pixel " << i;
      }
      if (spoilt) continue;
      for (int i = 0; i < n; ++i) {
        // The pixel written out: texel (or filtered texels) times the colour factors.
        const double invW = start[0] + static_cast<double>(i) * step[0], w = 1.0 / invW;
        auto value = [&](int k) { return (start[k] + static_cast<double>(i) * step[k]) * w; };
        auto axis = [&](double t, int n, bool wrap, int* i0, int* i1, double* f) {
          t = wrap ? t - std::floor(t) : t;
          double p = t * n - (shader.bilinear ? 0.5 : 0.0);
          if (!wrap) p = std::clamp(p, shader.bilinear ? -1.0 : 0.0, n - 1.0);
          const double whole = std::floor(p);
          *f = p - whole;
          *i0 = static_cast<int>(whole);
          *i1 = *i0 + 1;
          if (wrap && shader.bilinear) *i0 = (*i0 + n) % n, *i1 %= n;
          if (!shader.bilinear) *i0 = std::min(*i0, n - 1);
        };
        double texel[4] = {255, 255, 255, 255};
        if (shader.origin) {
          int x0, x1, y0, y1;
          double fx, fy;
          axis(value(1), size.w, shader.wrapU, &x0, &x1, &fx);
          axis(value(2), size.h, shader.wrapV, &y0, &y1, &fy);
          auto at = [&](int x, int y, int c) {
            return (plane.Origin()[y * plane.Stride() + x] >> (8 * c)) & 255;
          };
          for (int c = 0; c < 4; ++c) {
            texel[c] = shader.bilinear ? (at(x0, y0, c) * (1 - fx) + at(x1, y0, c) * fx) * (1 - fy) +
                                             (at(x0, y1, c) * (1 - fx) + at(x1, y1, c) * fx) * fy
                                       : at(x0, y0, c);
          }
        }
        double factor[4] = {256, 256, 256, 256};
        if (shader.colour == KIT_SPAN_COLOUR_FIXED) {
          for (int c = 0; c < 4; ++c) factor[c] = shader.factor[c];
        } else if (shader.colour == KIT_SPAN_COLOUR_PER_PIXEL) {
          const double alpha = std::clamp(value(6), 0.0, 1.0);
          for (int c = 0; c < 3; ++c) factor[c] = std::clamp(value(3 + c), 0.0, 1.0) * alpha * 256;
          factor[3] = alpha * 256;
        }
        for (int c = 0; c < 4; ++c) {
          const double expected = texel[c] * factor[c] / 256.0;
          const double got = (sse2[i] >> (8 * c)) & 255;
          ASSERT_NEAR(got, expected, 5.0)
              << "size " << size.w << " run " << run << " pixel " << i << " channel " << c;
        }
      }
    }
  }
}

namespace {

// A blend (laid over or added) with a brightness on every fourth run and an alpha on every
// fifth; false where the paint draws nothing.
bool RandomPaint(std::mt19937& random, int run, KitPaint* paint) {
  return KitMakePaint(1 + static_cast<int>(random() % 2), run % 4 ? 255 : static_cast<int>(random() % 256),
                      255, run % 5 ? 255 : static_cast<int>(random() % 256), 255, paint);
}

// A target 100 pixels wide (its pixels left to the caller) clipped to within 10 of its edges
// and of row 72.
KitRasterTarget RandomClip(std::mt19937& random) {
  return KitRasterTarget{nullptr,
                         100,
                         static_cast<int>(random() % 10),
                         static_cast<int>(random() % 10),
                         100 - static_cast<int>(random() % 10),
                         72 - static_cast<int>(random() % 10)};
}

}  // namespace

// Triangles whose shaded pixels AVX2 blends into the target as they come give the pixels of the
// SSE2 path, which shades a span first and blends it after: every texture and colour mode
// (per pixel, one colour at every corner, none, white corners with their own alphas), every
// blend and brightness, opaque copies, textures with runs of clear, opaque, soft and
// colour-carrying clear texels, corners of clear colour, and spans of every length, cut by the
// clip; with a divide at every pixel and, on every other run, row-sampled ground triangles (one
// depth a row), whose texels step in fixed point where the texture's sides are powers of two and
// it wraps both ways (every other run's texture is 16 by 8), across its last column and row.
TEST_F(RasterBands, TrianglesShadedIntoTheTargetMatchTheSpanPath) {
  if (KitBestSamplerPath() != KIT_SAMPLER_AVX2) GTEST_SKIP() << "no AVX2 here";
  std::mt19937 random(17);
  const int w = 16, heights[2] = {12, 8};
  KitPlane planes[2], solids[2];
  for (int k = 0; k < 2; ++k) {
    const int h = heights[k];
    KitPlane &plane = planes[k], &solid = solids[k];
    plane.Allocate(w, h, 0);
    solid.Allocate(w, h, 0);
    {
      KitPlaneWriter out(plane), outSolid(solid);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const uint32_t any = random();
          const int kind = (x / 3 + y / 2) % 4;
          out.Row(y)[x] = kind == 0   ? 0u
                          : kind == 1 ? (any | 0xFF000000u)
                          : kind == 2 ? KitPremultiply(any)
                                      : (any & 0x00FFFFFFu);
          outSolid.Row(y)[x] = 0xFF000000u | random();
        }
    }
    plane.RefreshBorder(w, h);
    solid.RefreshBorder(w, h);
  }
  auto unit = [&]() { return (random() % 1001) / 1000.0; };
  int grounds = 0, rowSampled = 0, stepped = 0;
  for (int run = 0; run < 3000; ++run) {
    const int textureKind = run % 3;  // none, soft, opaque
    const int size = run / 3 % 2;
    KitTextureMode texture;
    if (textureKind) {
      texture.plane = textureKind == 1 ? &planes[size] : &solids[size];
      texture.width = w;
      texture.height = heights[size];
      texture.wrapU = random() % 2;
      texture.wrapV = random() % 2;
      texture.opaque = textureKind == 2;
    }
    // per pixel, fixed, white, clear corners, white with each corner's own alpha
    const int colourKind = static_cast<int>(random() % 5);
    const double fixed[4] = {unit(), unit(), unit(), unit()};
    const bool ground = run % 2 == 1;
    // A ground's depth: 1/w the same along each row, from 1/7 to 1 down the target.
    const double nearInvW = 1.0 / (1.0 + unit() * 6), farInvW = 1.0 / (1.0 + unit() * 6);
    KitScreenTriangle tri;
    for (KitScreenVertex& v : tri.v) {
      v.x = (random() % 1200) / 10.0 - 10;
      v.y = (random() % 800) / 10.0 - 8;
      v.invW = ground ? farInvW + (nearInvW - farInvW) * (v.y + 8) / 80.0 : 1.0 / (1.0 + unit() * 6);
      v.uOverW = (unit() * 3 - 1) * v.invW;
      v.vOverW = (unit() * 3 - 1) * v.invW;
      double colour[4] = {unit(), unit(), unit(), unit()};
      if (colourKind == 1) std::copy(fixed, fixed + 4, colour);
      if (colourKind == 2 || colourKind == 4) std::fill(colour, colour + (colourKind == 2 ? 4 : 3), 1.0);
      if (colourKind == 3 && random() % 2) colour[3] = 0.0;
      v.r = colour[0] * v.invW;
      v.g = colour[1] * v.invW;
      v.b = colour[2] * v.invW;
      v.a = colour[3] * v.invW;
    }
    KitPaint paint;
    if (!RandomPaint(random, run, &paint)) continue;
    const bool bilinear = random() % 3 != 0;
    const KitRasterTarget target = RandomClip(random);
    KitTrianglePlan plan;
    KitPlanTriangle(tri, &plan, ground);
    if (plan.drawable && ground) ++grounds, rowSampled += plan.rowSampled;
    if (plan.drawable && plan.rowSampled && KitTextureStepsFixed(texture, bilinear)) ++stepped;
    // SSE2, then AVX2 with the ground's loop as the file compiles it and with AVX-512's
    // registers (the second as the first where the processor has none).
    std::vector<uint32_t> spans(100 * 72), direct(100 * 72), wide(100 * 72);
    for (auto* out : {&spans, &direct, &wide}) {
      std::mt19937 fill(static_cast<uint32_t>(run));
      for (uint32_t& p : *out) p = fill();
      KitSetSamplerPath(out == &spans ? KIT_SAMPLER_SSE2 : KIT_SAMPLER_AVX2);
      KitSetWideShader(out == &wide);
      KitRasterTarget into = target;
      into.origin = out->data();
      KitRasterTrianglePlan(into, plan, texture, bilinear, paint);
    }
    ASSERT_EQ(direct, spans) << "run " << run;
    ASSERT_EQ(wide, spans) << "run " << run << " (AVX-512 registers)";
  }
  KitSetSamplerPath(KitBestSamplerPath());
  KitSetWideShader(true);
  // Only slivers whose rounding leaves 1/w visibly changing along a row keep the divide.
  EXPECT_GT(rowSampled, grounds * 9 / 10);
  EXPECT_GT(stepped, 50);
}

// Untextured triangles shaded once (KitShadeSpans) and blended from what they shaded, band by
// band, give the pixels of shading them as they are drawn, on both sampler paths: every colour
// mode, blend and brightness, with the divide and row-sampled, cut by the clip, in bands that
// cut triangles.
TEST_F(RasterBands, ShadedSpansBlendTheShadersPixels) {
  std::mt19937 random(23);
  auto unit = [&]() { return (random() % 1001) / 1000.0; };
  const int best = KitBestSamplerPath();
  for (int run = 0; run < 400; ++run) {
    const bool ground = run % 2 == 1;
    const int colourKind = static_cast<int>(random() % 3);  // per pixel, fixed, white with alphas
    const double fixed[4] = {unit(), unit(), unit(), unit()};
    std::vector<KitTrianglePlan> plans(1 + random() % 4);
    for (KitTrianglePlan& plan : plans) {
      KitScreenTriangle tri;
      for (KitScreenVertex& v : tri.v) {
        v.x = (random() % 1200) / 10.0 - 10;
        v.y = (random() % 800) / 10.0 - 8;
        v.invW = ground ? 0.25 : 1.0 / (1.0 + unit() * 6);
        double colour[4] = {unit(), unit(), unit(), unit()};
        if (colourKind == 1) std::copy(fixed, fixed + 4, colour);
        if (colourKind == 2) std::fill(colour, colour + 3, 1.0);
        v.r = colour[0] * v.invW;
        v.g = colour[1] * v.invW;
        v.b = colour[2] * v.invW;
        v.a = colour[3] * v.invW;
      }
      KitPlanTriangle(tri, &plan, ground);
    }
    KitPaint paint;
    if (!RandomPaint(random, run, &paint)) continue;
    const KitRasterTarget target = RandomClip(random);
    for (int path = KIT_SAMPLER_SSE2; path <= best; ++path) {
      KitSetSamplerPath(path);
      std::vector<uint32_t> drawn(100 * 72), blended(100 * 72);
      for (auto* out : {&drawn, &blended}) {
        std::mt19937 fill(static_cast<uint32_t>(run));
        for (uint32_t& p : *out) p = fill();
      }
      KitRasterTarget into = target;
      into.origin = drawn.data();
      for (const KitTrianglePlan& plan : plans)
        KitRasterTrianglePlan(into, plan, KitTextureMode{}, false, paint);
      KitShadedSpans shaded;
      for (const KitTrianglePlan& plan : plans) KitShadeSpans(target, plan, &shaded);
      into.origin = blended.data();
      const int cut = target.clipY1 + static_cast<int>(random() % 40);
      for (const auto& [lo, hi] : {std::pair{target.clipY1, cut}, std::pair{cut, target.clipY2}}) {
        KitRasterTarget band = into;
        band.clipY1 = lo;
        band.clipY2 = std::max(lo, hi);
        KitRasterShadedSpans(band, shaded, paint);
      }
      ASSERT_EQ(blended, drawn) << "run " << run << " path " << path;
    }
  }
  KitSetSamplerPath(best);
}

// The row sampler against the exact perspective, over random ground triangles (1/w the same
// along each row, texture coordinates over [-2, 3], wrapping): drawn nearest from a texture
// whose texels hold their own column and row, each pixel shows the texel under its centre's
// exact perspective position (worked out in double precision from the corners) wherever that
// position is more than a thousandth of a texel from a texel's edge, as the divide at every
// pixel does. Filtered, with each corner's own alpha and blended, its pixels are within three
// of a channel of the divide's (a 7-bit weight or an alpha's factor rounded the other way).
// Every sampler path draws the same pixels.
TEST_F(RasterBands, TheRowSamplerKeepsToTheExactPerspective) {
  std::mt19937 random(29);
  const int tw = 256, th = 128, w = 160, h = 120;
  KitPlane coordinates, picture;
  coordinates.Allocate(tw, th, 0);
  picture.Allocate(tw, th, 0);
  {
    KitPlaneWriter outCoordinates(coordinates), outPicture(picture);
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) {
        outCoordinates.Row(y)[x] = 0xFF000000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x);
        outPicture.Row(y)[x] = 0xFF000000u | (random() & 0xFFFFFFu);
      }
  }
  coordinates.RefreshBorder(tw, th);
  picture.RefreshBorder(tw, th);
  auto unit = [&]() { return (random() % 10001) / 10000.0; };
  const int paths[] = {KIT_SAMPLER_SCALAR, KIT_SAMPLER_SSE2, KIT_SAMPLER_AVX2};
  long checked = 0, filtered = 0, differing = 0;
  int largest = 0;
  for (int run = 0; run < 300; ++run) {
    const double farInvW = 1.0 / (500 + 1500 * unit()), nearInvW = 1.0 / (100 + 300 * unit());
    KitScreenTriangle tri;
    double u[3], v[3];
    for (int i = 0; i < 3; ++i) {
      KitScreenVertex& p = tri.v[i];
      p.x = unit() * (w + 20) - 10;
      p.y = unit() * (h + 20) - 10;
      p.invW = farInvW + (nearInvW - farInvW) * p.y / h;
      u[i] = unit() * 5 - 2;
      v[i] = unit() * 5 - 2;
      p.uOverW = u[i] * p.invW;
      p.vOverW = v[i] * p.invW;
      const double alpha = run % 2 ? unit() : 1.0;
      p.r = p.g = p.b = p.invW;
      p.a = alpha * p.invW;
    }
    KitTextureMode texture;
    texture.width = tw;
    texture.height = th;
    texture.wrapU = texture.wrapV = true;
    texture.opaque = true;
    KitPaint paint;
    ASSERT_TRUE(KitMakePaint(1, 255, 255, 255, 255, &paint));
    const bool filter = run % 2 == 1;
    texture.plane = filter ? &picture : &coordinates;
    auto draw = [&](bool rows, int path) {
      KitTrianglePlan plan;
      KitPlanTriangle(tri, &plan, rows);
      std::vector<uint32_t> out(w * h, 0);
      KitSetSamplerPath(path);
      KitRasterTrianglePlan(KitRasterTarget{out.data(), w, 0, 0, w, h}, plan, texture, filter, paint);
      return std::make_pair(out, plan.drawable && plan.rowSampled == rows);
    };
    const auto [rows, planned] = draw(true, KIT_SAMPLER_SSE2);
    if (!planned) continue;  // degenerate, or a sliver left to the divide
    for (int path : paths) {
      if (path > KitBestSamplerPath()) continue;
      ASSERT_EQ(draw(true, path).first, rows) << "run " << run << " path " << path;
    }
    const std::vector<uint32_t> divided = draw(false, KIT_SAMPLER_SSE2).first;
    // The exact position at a pixel centre: the corners' attributes over w, weighted by the
    // centre's barycentric coordinates, over 1/w there.
    const KitScreenVertex &a = tri.v[0], &b = tri.v[1], &c = tri.v[2];
    const double det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t got = rows[y * w + x];
        if (filter) {
          const int most = LargestChannelDifference(got, divided[y * w + x]);
          largest = std::max(largest, most);
          filtered += got != 0;
          differing += most > 0;
          continue;
        }
        ASSERT_EQ(got == 0, divided[y * w + x] == 0) << "run " << run;  // the same spans
        if (got == 0) continue;
        const double px = x + 0.5, py = y + 0.5;
        const double lb = ((px - a.x) * (c.y - a.y) - (c.x - a.x) * (py - a.y)) / det;
        const double lc = ((b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y)) / det;
        const double la = 1.0 - lb - lc;
        const double invW = la * a.invW + lb * b.invW + lc * c.invW;
        auto texel = [&](const double* t, int size, double* edge) {
          const double over = la * t[0] * a.invW + lb * t[1] * b.invW + lc * t[2] * c.invW;
          double position = over / invW;
          position = (position - std::floor(position)) * size;
          *edge = std::fabs(position - std::round(position));
          return std::min(static_cast<int>(position), size - 1);
        };
        double edgeU, edgeV;
        const int tx = texel(u, tw, &edgeU), ty = texel(v, th, &edgeV);
        for (const uint32_t pixel : {got, divided[y * w + x]}) {
          if (edgeU > 1e-3) {
            ASSERT_EQ(static_cast<int>(pixel & 255), tx) << "run " << run << " at " << x << "," << y;
          }
          if (edgeV > 1e-3) {
            ASSERT_EQ(static_cast<int>((pixel >> 8) & 255), ty) << "run " << run << " at " << x << "," << y;
          }
        }
        ++checked;
      }
  }
  KitSetSamplerPath(KitBestSamplerPath());
  EXPECT_GT(checked, 100000);
  EXPECT_GT(filtered, 100000);
  EXPECT_LE(largest, 3);
  EXPECT_LT(differing, filtered / 100) << "of " << filtered << " filtered pixels";
}

// The exact 2x stretch against the arithmetic of the filtered stretch written out: each row
// blends its two source rows (rounded to 8 bits), then each pixel two neighbouring columns.
TEST_F(RasterBands, ExactDoubleStretchMatchesTheFilteredStretch) {
  std::mt19937 random(3);
  const int w = 21, h = 13;
  std::vector<uint32_t> pixels(w * h);
  for (uint32_t& p : pixels) p = random() & 0xFFFFFF;
  const int image = LoadBmp("texture/noise.bmp", w, h, pixels);
  for (int offset : {0, 3}) {
    const int canvas = MakeCanvas(2 * w + 8, 2 * h + 8, Rgb(0, 0, 0));
    SetTextureFiltering(1);
    DrawImageStretched(offset, offset, offset + 2 * w, offset + 2 * h, image, 0);
    const Picture out = Read(canvas);
    auto texel = [&](int x, int y, int c) {
      x = std::clamp(x, 0, w - 1);
      y = std::clamp(y, 0, h - 1);
      return static_cast<int>((pixels[y * w + x] >> (8 * c)) & 255);
    };
    for (int ty = 0; ty < 2 * h; ++ty) {
      for (int tx = 0; tx < 2 * w; ++tx) {
        // Sample position (t + 0.5) / 2 - 0.5 in 16.16 and 7-bit weights.
        const int32_t su = (tx * 65536 + 32768) / 2 - 32768, sv = (ty * 65536 + 32768) / 2 - 32768;
        const int cx = su >> 16, cy = sv >> 16, fx = (su >> 9) & 127, fy = (sv >> 9) & 127;
        uint32_t expected = 0;
        for (int c = 0; c < 3; ++c) {
          const int l = (texel(cx, cy, c) * (128 - fy) + texel(cx, cy + 1, c) * fy + 64) >> 7;
          const int r = (texel(cx + 1, cy, c) * (128 - fy) + texel(cx + 1, cy + 1, c) * fy + 64) >> 7;
          expected |= static_cast<uint32_t>((l * (128 - fx) + r * fx + 64) >> 7) << (8 * c);
        }
        ASSERT_EQ(out.at(tx + offset, ty + offset), expected) << tx << "," << ty << " offset " << offset;
      }
    }
    FreeGraphic(canvas);
  }
}

// Skipping the clear ends of rotated spans changes no pixel: shapes with clear rows, lone
// pixels on the image's edges and an image with nothing visible, at many placements.
TEST_F(RasterBands, SkippingClearSourcePixelsChangesNothing) {
  std::mt19937 random(11);
  const int w = 24, h = 18;
  std::vector<std::vector<uint32_t>> shapes;
  std::vector<uint32_t> ring(w * h, 0), edges(w * h, 0), none(w * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = (x - 12) * (x - 12) + (y - 9) * (y - 9);
      if (d < 64 && d > 16) ring[y * w + x] = 0xFF000000u | random();
    }
  edges[0] = edges[w - 1] = edges[(h - 1) * w] = edges[h * w - 1] = 0xFF80FF40u;
  edges[5 * w + 11] = 0x80402010u;
  shapes = {ring, edges, none};
  uint32_t target[64 * 64];
  for (const std::vector<uint32_t>& shape : shapes) {
    KitPlane plane;
    plane.Allocate(w, h, 0);
    {
      KitPlaneWriter out(plane);
      for (int y = 0; y < h; ++y) std::memcpy(out.Row(y), shape.data() + y * w, w * 4);
    }
    plane.RefreshBorder(w, h);
    KitRowExtents extents;
    extents.Build(plane, w, h);
    for (int run = 0; run < 300; ++run) {
      const double angle = (random() % 6283) / 1000.0, scale = 0.4 + (random() % 300) / 100.0;
      const double cx = 32 + (random() % 200) / 10.0 - 10, cy = 32 + (random() % 200) / 10.0 - 10;
      const double c = std::cos(angle) / scale, s = std::sin(angle) / scale;
      KitAffine m{c, s, w / 2.0 - c * cx - s * cy, -s, c, h / 2.0 + s * cx - c * cy};
      if (run % 4 == 3) {
        // Unrotated: stretched by its own factor each way, mirrored one run in two.
        const double kx = (run % 8 == 3 ? -1.0 : 1.0) / scale, ky = 1.0 / (0.4 + (random() % 300) / 100.0);
        m = KitAffine{kx, 0.0, w / 2.0 - kx * cx, 0.0, ky, h / 2.0 - ky * cy};
      }
      const int sx = static_cast<int>(random() % 4), sy = static_cast<int>(random() % 3);
      const KitSourceRect source{&plane, sx, sy, w - sx - static_cast<int>(random() % 4), h - sy, false};
      const bool bilinear = run % 2 == 0;
      KitPaint paint;
      KitMakePaint(run % 3 == 0 ? 2 : 1, 200, 255, 255, 255, &paint);
      std::vector<uint32_t> plain(64 * 64), skipped(64 * 64);
      for (auto* out : {&plain, &skipped}) {
        for (int i = 0; i < 64 * 64; ++i) target[i] = 0xFF000000u | (i * 2654435761u >> 8);
        const KitRasterTarget t{target, 64, 0, 0, 64, 64};
        KitRasterImageVisible(t, source, m, bilinear, paint, out == &plain ? nullptr : &extents);
        std::memcpy(out->data(), target, sizeof target);
      }
      ASSERT_EQ(plain, skipped) << "run " << run;
    }
  }
}

TEST_F(RasterBands, AnImageFreedBeforeTheFlushStillDraws) {
  const int sprite = LoadBmp("texture/red.bmp", 4, 4, std::vector<uint32_t>(16, Rgb(250, 10, 10)));
  const int canvas = MakeCanvas(8, 8, Rgb(0, 0, 255));
  DrawImage(2, 2, sprite, 0);
  EXPECT_EQ(FreeGraphic(sprite), 0);
  EXPECT_EQ(DrawImage(0, 0, sprite, 0), -1);  // the handle is gone at once
  const Picture out = Read(canvas);
  EXPECT_EQ(out.at(3, 3), Rgb(250, 10, 10));
  EXPECT_EQ(out.at(0, 0), Rgb(0, 0, 255));
}

// With the machine's own count, a frame of the game's size draws on the calling thread (the
// pool's threads sleep through it) and only a flush of several milliseconds is shared out, with
// the same pixels; a count that is set is used for every flush large enough to share.
TEST_F(RasterBands, ThreadsDrawOnlyFlushesLargeEnoughToShare) {
  const Sprites s = Load();
  auto frame = [&](int target, int width, int height) {
    SelectDrawTarget(target);
    SetTextureFiltering(1);
    DrawImageStretched(0, 0, width, height, s.wide, 0);
    for (int i = 0; i < 40; ++i) {
      SetBlendState(1 + i % 2, 90 + i * 4);
      DrawImageRotated(30 + (i % 8) * 80, 30 + (i / 8) * 90, 0.7 + 0.1 * (i % 5), 0.3 * i,
                       i % 3 ? s.keyed : s.soft, 1, 0);
    }
    SetBlendState(0, 255);
    DrawImageStretched(width / 4, height / 4, width, height, s.wide, 0);
    return Read(target);
  };
  KitSetRasterThreads(0);
  const int canvas = MakeScreenImage(640, 480, 0);
  frame(canvas, 640, 480);
  EXPECT_EQ(KitLastFlushThreads(), 1);

  const int huge = MakeScreenImage(3840, 2160, 0);
  const Picture shared = frame(huge, 3840, 2160);
  if (KitRasterThreads() > 1) {
    EXPECT_GT(KitLastFlushThreads(), 1);
  }
  KitSetRasterThreads(1);
  const Picture alone = frame(huge, 3840, 2160);
  EXPECT_EQ(KitLastFlushThreads(), 1);
  EXPECT_TRUE(shared.pixels == alone.pixels);

  KitSetRasterThreads(3);
  frame(canvas, 640, 480);
  EXPECT_EQ(KitLastFlushThreads(), 3);
  KitSetRasterThreads(0);
  FreeGraphic(huge);
  FreeGraphic(canvas);
}

TEST_F(RasterBands, MachineThreadCount) {
  KitSetRasterThreads(0);
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  EXPECT_EQ(KitRasterThreads(), std::clamp(cores - 1, 1, 8));
  KitSetRasterThreads(3);
  EXPECT_EQ(KitRasterThreads(), 3);
  KitSetRasterThreads(0);
}
