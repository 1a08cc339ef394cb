// The kit's software rasterizer: images in memory and the span routines every draw goes through.
// Defined in kit_raster.cpp, kit_raster_avx2.cpp and kit_raster_3d.cpp; included by those and by
// kit_state.h, kit_drawlist.h and kit_backend.h, so every kit file that draws, presents or keeps
// an image reads it (and the kit's tests and benchmarks); never by code outside platform/.
//
// Pixels are ARGB8888 words (0xAARRGGBB) with premultiplied alpha, so filtering and blending
// never bleed the colour of transparent pixels into their neighbours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// A picture with a one-pixel border that repeats its edge: filtered sampling at the edge and
// rounding at the end of a span may read one pixel outside without any test in the inner loop.
//
// Every plane carries a content id, a number no other pixels ever had, and every result the kit
// keeps from a plane's pixels (a band's hash, the draws hashed with a picture, an image's opaque
// rows, its straight colours, the border) is keyed on it. The pixels are read through Origin()
// and written only through a KitPlaneWriter, whose end gives the plane a new id: a writer cannot
// leave a result of the old pixels looking current.
class KitPlane {
 public:
  KitPlane() = default;
  KitPlane(const KitPlane& other) { *this = other; }
  KitPlane(KitPlane&& other) noexcept { *this = std::move(other); }
  KitPlane& operator=(const KitPlane& other);
  KitPlane& operator=(KitPlane&& other) noexcept;

  // width x height pixels of `fill`, with a new content id.
  void Allocate(int width, int height, uint32_t fill);
  // Copies the edge pixels into the border, once for each content.
  void RefreshBorder(int width, int height);
  bool Empty() const { return origin_ == nullptr; }
  uint64_t Content() const { return content_; }
  const uint32_t* Origin() const { return origin_; }  // pixel (0, 0); null until Allocate
  int Stride() const { return stride_; }              // pixels from one row to the next

 private:
  friend class KitPlaneWriter;
  const uint32_t* origin_ = nullptr;
  int stride_ = 0;
  std::vector<uint32_t> store_;
  uint64_t content_ = 0;
  uint64_t borderFor_ = 0;  // the content whose edges the border repeats
};

// Write access to a plane's pixels for as long as it lives; when it ends, the plane takes a new
// content id. Written pixels are the pixels of its new id only.
class KitPlaneWriter {
 public:
  explicit KitPlaneWriter(KitPlane& plane) : plane_(plane) {}
  ~KitPlaneWriter();
  KitPlaneWriter(const KitPlaneWriter&) = delete;
  KitPlaneWriter& operator=(const KitPlaneWriter&) = delete;
  uint32_t* Origin() const {
    return plane_.store_.empty() ? nullptr : plane_.store_.data() + plane_.stride_ + 1;
  }
  int Stride() const { return plane_.stride_; }
  uint32_t* Row(int y) const { return Origin() + static_cast<ptrdiff_t>(y) * plane_.stride_; }

 private:
  KitPlane& plane_;
};

// A number no plane's pixels and no kept result had before: the id a plane takes with its
// pixels (KitPlaneWriter), and the identity of a result that never changes once made (kept
// spans, a model's plans), by which a draw of it is hashed.
uint64_t KitNewContentId();

// Per row of a plane, the columns [first, last] outside which every pixel is clear (alpha 0);
// a row with first > last is clear throughout. From them, the octagon that holds every visible
// pixel: the least and greatest of x, y, x + y and x - y over the visible pixels (x, y).
struct KitRowExtents {
  std::vector<int32_t> first, last;
  bool any = false;      // some pixel is visible
  int32_t lo[4], hi[4];  // of x, y, x + y, x - y
  void Build(const KitPlane& plane, int width, int height);
};

// A rectangle of pixels, [x1, x2) x [y1, y2).
struct KitPixelRect {
  int x1, y1, x2, y2;
};

struct KitImage {
  int width = 0;
  int height = 0;
  bool screen = false;     // made by MakeScreenImage or the back buffer: may be a draw target
  bool withAlpha = false;  // a screen that keeps an alpha channel
  bool allOpaque = true;   // every pixel of `pixels` has alpha 255
  KitPlane pixels;         // premultiplied: what a transparent draw shows
  // What is worked out from `pixels` is kept with the content id it was worked out from, and
  // worked out again when the pixels have another.
  // Straight colours with alpha 255, what an opaque draw (trans 0) shows: colour-keyed pixels
  // keep their key colour. Unused while allOpaque; rebuilt from `pixels` when it is not theirs.
  KitPlane straight;
  uint64_t straightFrom = 0;
  KitRowExtents extents;  // of `pixels`, built on demand
  uint64_t extentsFrom = 0;
  // The largest rectangle of `pixels` whose every pixel has alpha 255 (empty when there is
  // none), built on demand: what a draw of the picture overwrites for certain.
  KitPixelRect solid{0, 0, 0, 0};
  uint64_t solidFrom = 0;
  // What the last flush into it drew, a hash for each band of rows (0: not known), while
  // pixels.Content() is drawnContent: the draw list redraws only the bands whose draws change.
  std::vector<uint64_t> drawnBands;
  uint64_t drawnContent = 0;

  // The visible runs of the rows of `pixels`; null when every pixel is opaque.
  const KitRowExtents* VisibleRows();
  const KitPixelRect& OpaqueInterior();
  // The plane to sample for a draw with or without transparency, border up to date.
  const KitPlane& SourcePlane(bool trans);
};

struct KitRasterTarget {
  uint32_t* origin;
  int stride;
  int clipX1, clipY1, clipX2, clipY2;  // end-exclusive, inside the target
};

// KIT_OP_SET (fills only) writes the colour word as it is, alpha included: a clear.
enum KitRasterOp { KIT_OP_OVER = 0, KIT_OP_ADD = 1, KIT_OP_SET = 2 };

// How source pixels meet the target: each premultiplied channel is scaled by mul/256 (the
// brightness and the blend parameter), then laid over or added to the target.
struct KitPaint {
  int op = KIT_OP_OVER;
  uint16_t mul[4] = {256, 256, 256, 256};  // B, G, R, A, the byte order of an ARGB8888 word
  bool plain = true;                       // every factor 256: nothing to scale
};

// The paint for a blend mode (0 none, 1 alpha, 2 additive), its parameter and brightness.
// Returns false when the draw would leave the target unchanged (parameter 0).
bool KitMakePaint(int mode, int param, int brightR, int brightG, int brightB, KitPaint* paint);

// An affine map from target coordinates to source coordinates: u = a*x + b*y + c,
// v = d*x + e*y + f, both measured from the top-left corner of the source rectangle.
struct KitAffine {
  double a, b, c, d, e, f;
};

struct KitSourceRect {
  const KitPlane* plane;
  int x, y, width, height;  // the part of the plane drawn
  bool opaque;              // every pixel drawn has alpha 255
};

// Draws the source rectangle wherever the centre of a target pixel maps inside it.
// toSource is the inverse of the placement; bilinear selects filtered sampling.
void KitRasterImage(const KitRasterTarget& target, const KitSourceRect& source, const KitAffine& toSource,
                    bool bilinear, const KitPaint& paint);

// Like KitRasterImage, with the visible runs of the source's rows: target pixels whose samples
// fall wholly on clear source pixels are skipped (they would change nothing).
void KitRasterImageVisible(const KitRasterTarget& target, const KitSourceRect& source,
                           const KitAffine& toSource, bool bilinear, const KitPaint& paint,
                           const KitRowExtents* extents);

// ---- triangles (3D draws), already projected to the target ----
// KIT_SPAN_COLOUR_ALPHA: white at every corner, the alpha per pixel (B, G and R taken as the
// 1 they are rather than read back through the depth's rounding; row-sampled plans only).
enum KitSpanColour {
  KIT_SPAN_COLOUR_PER_PIXEL = 0,
  KIT_SPAN_COLOUR_FIXED = 1,
  KIT_SPAN_COLOUR_NONE = 2,
  KIT_SPAN_COLOUR_ALPHA = 3
};
struct KitScreenVertex {
  double x, y;  // target pixel coordinates
  double invW;  // 1 / view depth
  double uOverW, vOverW;
  double r, g, b, a;  // the vertex colour 0..1, each over the depth as well (perspective-correct)
};
struct KitScreenTriangle {
  KitScreenVertex v[3];
};
struct KitTextureMode {
  const KitPlane* plane = nullptr;  // null: the vertex colour alone
  int width = 0, height = 0;
  bool wrapU = false, wrapV = false;
  bool opaque = false;  // every texel has alpha 255
  // How far the texture is moved under the triangles whose texels step in fixed point
  // (KitFixedSteps), added to each of their positions: a turn in 2^32 units, u then v.
  uint32_t turns[2] = {0, 0};
};
// A texture moved under a draw by (u, v) turns: where a triangle's texels step in fixed point
// (fixed: its texture allows it, and the triangle is row-sampled) the move is the texture
// mode's turns, added to the positions; elsewhere it is added to the corners' coordinates.
struct KitTexelOffset {
  double u = 0.0, v = 0.0;
  bool fixed = false;
};
// A move of `turns` turns (any float) in 2^32 units a turn, wrapping.
uint32_t KitTurnUnits(double turns);
// What a triangle's rows need that is the same in every band, worked out once when it is
// recorded: its rows, its edges as the rows meet them (x at the row centre yc is
// x + (yc - y) * slope, the end points taken in one order whatever the winding, so a shared
// edge gives both triangles the same x), its attribute planes from corner 0 and its colour
// (KitSpanShader's, below).
struct KitTriangleEdge {
  double x, y, slope;
};
struct KitTrianglePlan {
  bool drawable;  // not degenerate; nothing else is set when it is false
  double xmin, xmax, ymin, ymax;
  int rowFirst, rowEnd;
  double top, middle, bottom;           // the corners' rows, in order
  KitTriangleEdge along, upper, lower;  // top to bottom, top to middle, middle to bottom
  double ax, ay;                        // corner 0
  // 1/w, u/w, v/w, then b, g, r, a over w at corner 0, and their gradients over x and y (the
  // eighth lane zero).
  alignas(16) double value[8], gradX[8], gradY[8];
  float step[7];  // along a row, from one pixel to the next
  int colour;
  int32_t factor[4];
  // The depth is the same along each row (to far below a float's rounding): each row's depth
  // is worked out once and its pixels' attributes multiplied by it (KitSpanShader's perspective
  // false). Only where the plan was asked for it (KitPlanTriangle's rowSampled).
  bool rowSampled;
};
// rowSampled: a triangle whose depth does not change along its rows is drawn by the row
// sampler, the perspective exact at every row and its rounding that of one divide a row rather
// than one a pixel (up to a unit of a channel on a few pixels; everything else stays per pixel).
// offset: the draw's texture move (null: none), which goes into the corners' coordinates of a
// triangle that does not step its texels in fixed point.
void KitPlanTriangle(const KitScreenTriangle& triangle, KitTrianglePlan* plan, bool rowSampled = false,
                     const KitTexelOffset* offset = nullptr);
// Whether a planned triangle can reach rows [rowLo, rowHi): one that cannot (it lies in another
// band) costs only this test.
inline bool KitTriangleMeetsRows(const KitTrianglePlan& plan, int rowLo, int rowHi) {
  return plan.drawable && plan.ymax + 1.0 > rowLo && plan.ymin - 1.0 < rowHi;
}
// Whether a planned triangle can reach columns [colLo, colHi): a span's ends lie between the
// corners' columns (up to rounding far below a pixel), so one wholly to a side draws nothing.
inline bool KitTriangleMeetsColumns(const KitTrianglePlan& plan, int colLo, int colHi) {
  return plan.xmax + 1.0 > colLo && plan.xmin - 1.0 < colHi;
}
// Whether the depth-tested 3D draws are planned row-sampled (on unless turned off): for the
// programs that compare the row sampler with a divide at every pixel. Set between frames.
void KitSetRowSampler(bool on);
bool KitRowSamplerOn();
// Whether a ground drawn again with the same triangles over the same clip is drawn from the
// spans kept from the draw before (KitKeptSpans; on unless turned off, which drops them), and
// how many times spans have been kept since the start: for the tests and benchmarks.
void KitSetKeptSpans(bool on);
int KitKeptSpansMade();
// How many model draws have projected their corners since the start: a model drawn again from
// one of its last places under the same camera projects none (for the tests).
int KitModelsProjected();
// The target pixels whose centres lie inside a planned triangle, each from its own centre's
// perspective-correct texture coordinates and colour.
void KitRasterTrianglePlan(const KitRasterTarget& target, const KitTrianglePlan& plan,
                           const KitTextureMode& texture, bool bilinear, const KitPaint& paint);
// The pixels of untextured planned triangles inside a clip, shaded once and kept span by span
// for blending: a model with no texture that stays put (the shadows under the cards) is drawn
// again over a changing background by blending what it shaded the first time, the pixels
// KitRasterTrianglePlan gives.
struct KitShadedSpans {
  int clip[4] = {0, 0, 0, 0};  // the clip they were shaded in: x1, y1, x2, y2
  struct Span {
    int y, x, n;
    int at;  // its first pixel in `pixels`
  };
  struct Triangle {
    int first, count;  // its spans, in rows from top to bottom
  };
  std::vector<Triangle> triangles;
  std::vector<Span> spans;
  std::vector<uint32_t> pixels;
};
// Shades an untextured planned triangle's spans inside target's clip onto the end of shaded
// (one entry in its triangles, empty where it meets no pixel).
void KitShadeSpans(const KitRasterTarget& target, const KitTrianglePlan& plan, KitShadedSpans* shaded);
// Blends the kept pixels of the spans inside target's rows with the paint, triangle after
// triangle: the pixels KitRasterTrianglePlan draws of each, where target's columns are those
// they were shaded in.
void KitRasterShadedSpans(const KitRasterTarget& target, const KitShadedSpans& shaded, const KitPaint& paint);

// What the pixels of a triangle's spans are made from: the texture (origin null: none) and the
// colour, per pixel or fixed. Colour factors are 0..256 for B, G, R (the straight colour times
// the alpha) and A.
struct KitSpanShader {
  const uint32_t* origin = nullptr;
  int stride = 0, width = 0, height = 0;
  bool wrapU = false, wrapV = false, bilinear = false;
  int colour = KIT_SPAN_COLOUR_PER_PIXEL;
  int32_t factor[4] = {256, 256, 256, 256};
  // false: a span of one depth, its first attribute that depth (w in place of 1/w), every
  // pixel's others times it with no divide.
  bool perspective = true;
  // With one depth a span, bilinear, wrapping both ways on a texture whose sides are powers of
  // two: the texel positions step in 32-bit integers along the span (KitFixedTexelSteps), in
  // place of each pixel's coordinates in floats.
  bool fixedSteps = false;
};
// Whether a shader of one depth a span may step its texels in fixed point (fixedSteps).
bool KitFixedStepsFit(const KitSpanShader& shader);
// Whether a row-sampled triangle drawn with texture (and bilinear or nearest sampling) steps its
// texels in fixed point.
bool KitTextureStepsFixed(const KitTextureMode& texture, bool bilinear);
// A span's texel positions in fixed point, u then v: each a whole turn of the texture in 2^32
// units (a side of 2^k texels leaves 32 - k bits of fraction), so the position wraps with the
// integer; the first pixel's as the float sampler finds it (AxisPosition's 16.16, the half
// texel taken off) and the step to the next pixel rounded to a unit. shift[k] turns a position
// into the sampler's 16.16.
struct KitFixedSteps {
  uint32_t first[2];
  int32_t step[2];
  int shift[2];
};
// The fixed-point positions of a span from its attributes (w in place of 1/w).
void KitFixedTexelSteps(const KitSpanShader& shader, const float* start, const float* step,
                        KitFixedSteps* fixed);
// n pixels of a span into out (room for n rounded up to 8): the attributes 1/w, u/w, v/w and
// B, G, R, A over w at the first pixel (start) and their steps to the next (step); with
// perspective false, w in place of 1/w; with fixedSteps, the texel positions of
// KitFixedTexelSteps (fixed). The SSE2 and AVX2 shaders give the same pixels.
void KitShadeSpanSse2(const KitSpanShader& shader, const float* start, const float* step, uint32_t* out,
                      int n, const KitFixedSteps* fixed = nullptr);
void KitShadeSpanAvx2(const KitSpanShader& shader, const float* start, const float* step, uint32_t* out,
                      int n, const KitFixedSteps* fixed = nullptr);
// One span for the shader that blends as it shades: its first target pixel, its pixel count
// (above 0), its attributes at that pixel (KitShadeSpanAvx2's start) and, with fixedSteps, its
// texel positions and steps.
struct KitShadeRow {
  alignas(16) float start[8];
  KitFixedSteps fixed;
  uint32_t* out;
  int n;
};
// The AVX2 shader with the pixels of each of `count` spans blended straight into the target as
// KitCompositeSpan would blend them (srcOpaque: every pixel has alpha 255), eight at a time,
// with no span in between, the spans sharing the steps and one set-up: the one for a shader's
// texture and colour mode and a paint, chosen once for many spans.
using KitShadeBlendFunction = void (*)(const KitShadeRow* rows, int count, const KitSpanShader& shader,
                                       const float* step, const KitPaint& paint);
KitShadeBlendFunction KitShadeBlendSpanAvx2(const KitSpanShader& shader, const KitPaint& paint,
                                            bool srcOpaque);

// The spans of a draw of row-sampled triangles whose texels step in fixed point, kept as they
// were planned (each with its row, first column, pixel count, attributes at its first pixel and
// texel steps before the texture's move), so that the same triangles over the same clip are
// drawn again without projecting or planning anything: only the move of the texture, its
// pixels, the paint and the target may differ from draw to draw.
// A span keeps only what its shader reads of it with the texels stepped in fixed point (the
// depth and the colour over it; the texel positions are in its steps): 32 bytes, so the ground
// of a battle (some 6,600 spans) is read from the caches or memory in 200 KB each frame.
struct KitKeptSpans {
  uint64_t id = 0;  // KitNewContentId() when they were kept
  struct Span {
    float w;            // the row's depth
    float alpha;        // the alpha over w at the first pixel
    uint32_t first[2];  // KitFixedSteps' (the shift is the triangle's)
    int32_t step[2];
    int16_t y, x, n;
  };
  struct Triangle {
    int first, count;  // its spans, in rows from top to bottom
    int rowLo, rowHi;  // the rows they lie in
    float step[7];     // along a row
    int colour;        // KitSpanShader's colour and factors
    int32_t factor[4];
    int shift[2];  // KitFixedSteps' shift of every span
    // With a colour per pixel, each span's B, G and R over w at its first pixel: three floats a
    // span in `colours` from this index on.
    int colourAt;
    // The texels its spans reach before the texture's move: from (u, v) on for (extentU,
    // extentV), in KitFixedSteps' units (a turn in 2^32).
    uint32_t u, v, extentU, extentV;
  };
  std::vector<Triangle> triangles;
  std::vector<Span> spans;
  std::vector<float> colours;
};
// Keeps the spans of `count` planned triangles inside target's clip; false (nothing kept)
// unless every drawable one is row-sampled, the texture's texels step in fixed point
// (KitFixedStepsFit) and the clip ends before row and column 32768.
bool KitKeepSpans(const KitTrianglePlan* plans, int count, const KitRasterTarget& target,
                  const KitTextureMode& texture, bool bilinear, KitKeptSpans* kept);
// Draws kept spans inside target's clip with texture moved by its turns: the pixels
// KitRasterTrianglePlan gives the triangles they were kept from. A span wholly inside one of
// `covers` (rectangles that later draws overwrite for certain) is left out.
void KitRasterKeptSpans(const KitRasterTarget& target, const KitKeptSpans& kept,
                        const KitTextureMode& texture, bool bilinear, const KitPaint& paint,
                        const KitPixelRect* covers = nullptr, int coverCount = 0);
// How many kept spans have been left out under covers so far (for tests).
int64_t KitKeptSpansCovered();

// Rows of a rotated filtered draw blended into the target by the AVX2 sampler as it samples
// them, as KitCompositeSpan would blend the sampled spans: each row's first target pixel, its
// first sample (16.16, the half texel taken off) and its pixel count (above 0); the steps du and
// dv are the draw's.
struct KitAffineRow {
  uint32_t* out;
  int32_t u, v;
  int n;
};
void KitSampleBlendAffineRowsAvx2(const KitAffineRow* rows, int count, const uint32_t* origin, int stride,
                                  int32_t du, int32_t dv, const KitPaint& paint, bool srcOpaque);

// Fills [x1, x2) x [y1, y2) with a colour (0xRRGGBB, opaque before the paint; the whole word
// for KIT_OP_SET).
void KitRasterFill(const KitRasterTarget& target, int x1, int y1, int x2, int y2, uint32_t colour,
                   const KitPaint& paint);
// A one-pixel line from (x1, y1) up to, not including, (x2, y2).
void KitRasterLine(const KitRasterTarget& target, int x1, int y1, int x2, int y2, uint32_t colour,
                   const KitPaint& paint);
// A convex polygon: the target pixels whose centres lie inside it.
void KitRasterConvex(const KitRasterTarget& target, const double* xs, const double* ys, int count,
                     uint32_t colour, const KitPaint& paint);

// Span routines, exposed for the tests of the rasterizer and the present.
// The rotated bilinear sampler's implementations: 0 scalar, 1 SSE2, 2 AVX2 (8 pixels at a time,
// chosen at start-up when the processor has it). All give the same pixels.
enum KitSamplerPath { KIT_SAMPLER_SCALAR = 0, KIT_SAMPLER_SSE2 = 1, KIT_SAMPLER_AVX2 = 2 };
int KitBestSamplerPath();
void KitSetSamplerPath(int path);  // clamped to what the processor has
int KitSamplerPathInUse();
// Whether the AVX2 path shades a ground (a texture modulated by its alpha, laid over with a plain
// paint) with the loop compiled for AVX-512's 32 registers, where the processor has them (on
// unless turned off). The same pixels either way; for the tests that compare the two.
void KitSetWideShader(bool on);  // held off where the processor has no AVX-512
bool KitWideShaderInUse();
void KitSampleBilinearAffine(uint32_t* out, const uint32_t* origin, int stride, int32_t u, int32_t v,
                             int32_t du, int32_t dv, int n);
void KitSampleBilinearScalar(uint32_t* out, const uint32_t* origin, int stride, int32_t u, int32_t v,
                             int32_t du, int32_t dv, int n);
void KitCompositeSpan(uint32_t* dst, const uint32_t* src, int count, const KitPaint& paint, bool srcOpaque);
uint32_t KitPremultiply(uint32_t argb);
uint32_t KitUnpremultiply(uint32_t argb);
