// The recorded draw list: draws are recorded in call order against the current target and run
// later by the rasterizer in horizontal row bands on a few worker threads. Every command draws
// each target row from that row alone, so the picture is bit-identical whatever the number of
// threads and bands. Shared by the kit's core files only.
//
// The list is flushed at present, when the draw target changes (so a pending target is never
// a source), before any read of pixels and before an image that is a pending target goes
// away. Sources that are freed while the list holds draws of them stay alive until the flush.
#pragma once

#include <memory>
#include <vector>

#include "platform/kit/kit_raster.h"

// A plan left uninitialised until it is planned: a frame records a thousand or more, and
// zeroing each (several hundred bytes) before planning it cost as much as planning it.
struct KitPlanSlot {
  KitPlanSlot() {}
  KitTrianglePlan plan;
};

// Triangles planned once, and their pixels shaded once for each clip, for as long as they come
// again the same: a model's draw from one place (kit_3d.cpp keeps a model's last places), drawn
// again from there.
// Never changed once made; `id` stands for its plans in the hash of a draw of them.
struct KitKeptPlans {
  uint64_t id = 0;  // KitNewContentId() when they were planned
  std::vector<KitPlanSlot> plans;
  // The pixels they shaded in the clip of their last draw (KitShadedFor): kept plans are a
  // model's, which has no texture.
  mutable std::shared_ptr<const KitShadedSpans> shaded;
};

enum KitDrawKind : uint8_t {
  KIT_DRAW_IMAGE,
  KIT_DRAW_FILL,
  KIT_DRAW_LINE,
  KIT_DRAW_CONVEX,
  KIT_DRAW_TRIANGLES
};

struct KitDrawCommand {
  KitDrawKind kind = KIT_DRAW_FILL;
  // The clip of the draw; its origin and stride are left null, the flush's writer gives them.
  KitRasterTarget target{};
  KitPaint paint;
  int rowLo = 0, rowHi = 0;  // the rows the draw can touch
  // KIT_DRAW_IMAGE
  KitSourceRect source{};
  KitAffine toSource{};
  bool bilinear = false;
  const KitRowExtents* extents = nullptr;  // visible runs of the source rows; null: all visible
  // The picture whose `pixels` the source is (set when recorded), for its record of what drew
  // each band of its rows.
  const KitImage* sourceImage = nullptr;
  // Where the source is not opaque throughout, a rectangle of it that is ([x1, x2) x [y1, y2)
  // from the source rectangle's corner; empty: none known).
  KitPixelRect solid{0, 0, 0, 0};
  // KIT_DRAW_FILL, KIT_DRAW_LINE: [x1, x2) x [y1, y2), or the line's end points
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint32_t colour = 0;
  // KIT_DRAW_CONVEX
  double xs[4] = {}, ys[4] = {};
  int count = 0;
  // KIT_DRAW_TRIANGLES: triangles [first, first + triangles) of the list's triangle store, or
  // where keptSpans or shaded is set, their pixels instead
  int first = 0, triangles = 0;
  KitTextureMode texture{};
  std::shared_ptr<const KitKeptSpans> keptSpans;
  // A model's draw: the pixels its kept plans shaded in the draw's clip, blended as they are;
  // the plans' id stands for them in the draw's hash.
  std::shared_ptr<const KitKeptPlans> keptPlans;
  std::shared_ptr<const KitShadedSpans> shaded;
  // Kept spans: what later draws of the flush overwrite for certain (found when it runs).
  static constexpr int kMaxCovers = 4;
  KitPixelRect covers[kMaxCovers] = {};
  int coverCount = 0;
};

// Records a draw into `target` (which becomes the list's target; a draw into another target
// flushes first). `keep` is the source image, kept alive until the draw has run.
void KitRecordDraw(const std::shared_ptr<KitImage>& target, KitDrawCommand command,
                   std::shared_ptr<KitImage> keep = nullptr);
// Triangles for a KIT_DRAW_TRIANGLES command: planned (KitPlanTriangle) and appended to the
// list's store, so that the bands they meet share one set-up; returns the index of the first.
// Valid until the flush. rowSampled: KitPlanTriangle's.
int KitRecordTriangles(const KitScreenTriangle* triangles, int count, bool rowSampled = false,
                       const KitTexelOffset* offset = nullptr);
// Triangles planned for a KIT_DRAW_TRIANGLES command's keptPlans. rowSampled, offset:
// KitPlanTriangle's.
std::shared_ptr<const KitKeptPlans> KitPlanKept(const KitScreenTriangle* triangles, int count,
                                                bool rowSampled, const KitTexelOffset* offset);
// The pixels of kept untextured plans shaded in target's clip: those shaded for the plans'
// last draw where its clip was the same, else shaded now (and kept with the plans).
std::shared_ptr<const KitShadedSpans> KitShadedFor(const KitKeptPlans& kept, const KitRasterTarget& target);
// Runs every recorded draw. Safe to call at any time; does nothing when the list is empty.
void KitFlushDraws();
// Drops the recorded draws without running them (shutdown).
void KitDiscardDraws();
// Whether image is the target of recorded draws.
bool KitIsPendingTarget(const KitImage* image);
// Makes image's pixels current: runs the draws recorded into it and those kept back by a
// present on the GPU.
void KitFlushFor(const KitImage* image);

// One step of a present that the window's renderer can do itself: a fill, or a scaled copy of
// an opaque source rectangle.
struct KitPresentStep {
  bool fill = false;
  uint32_t colour = 0;                 // fill: 0xAARRGGBB
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // fill: the rectangle
  const KitPlane* plane = nullptr;     // copy: the source
  int sx = 0, sy = 0, sw = 0, sh = 0;
  double dx = 0, dy = 0, dw = 0, dh = 0;  // copy: where the source rectangle lands
  bool bilinear = false;
  bool operator==(const KitPresentStep&) const = default;
};
// When every recorded draw into `back` is a plain fill or an opaque axis-aligned copy, and the
// first covers all of it, the steps of the present; the draws are then kept back (with copies
// of their sources) and run on the CPU only if the back buffer's pixels are wanted later.
bool KitTakeGpuPresent(const std::shared_ptr<KitImage>& back, std::vector<KitPresentStep>& steps);
// Drops draws kept back for an image that goes away (a new back buffer).
void KitDropKeptBack();

// Rasterizer threads: 0 follows the machine (the cores minus one, at most 8, 1 on one core).
// That is the most a flush uses: with the machine's count a flush is shared out only as far as
// each thread gets a few milliseconds of drawing, so a frame of the game draws on the calling
// thread; a count set here is used for every flush large enough to share.
void KitSetRasterThreads(int threads);
int KitRasterThreads();
// The threads that drew the last flush that had draws in it (tests).
int KitLastFlushThreads();
// Whether a flush draws only the bands of rows whose draws differ from the last flush into the
// same target (on unless turned off: for the tests and benchmarks that compare the two), and
// the rows the last flush with draws in it drew.
void KitSetRedrawChangedOnly(bool on);
int KitLastFlushDrawnRows();
// The rows of `image` that flushes drew since its pixels had the content id `since`, as runs
// [lo, hi) from the top: false when that is not known (something else wrote its pixels, another
// target was flushed in between, or more than eight flushes drew it since). No runs: nothing
// changed.
bool KitRowsDrawnSince(const KitImage& image, uint64_t since, std::vector<std::pair<int, int>>& runs);
