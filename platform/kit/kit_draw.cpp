// Draw state (target, blend, brightness, filtering, clip, colour key, clear colour) and the draw
// operations: each one becomes an affine placement or a fill for the rasterizer.
#include <algorithm>
#include <cmath>

#include "platform/kit/kit_drawlist.h"
#include "platform/kit/kit_state.h"

namespace {

KitDrawState g_Draw;

bool CurrentPaint(KitPaint* paint) {
  return KitMakePaint(g_Draw.blendMode, g_Draw.blendParam, g_Draw.bright[0], g_Draw.bright[1],
                      g_Draw.bright[2], paint);
}

// The rows of the target that the source rectangle can reach through toSource.
void ReachedRows(const KitAffine& m, int sw, int sh, int* lo, int* hi) {
  const double det = m.a * m.e - m.b * m.d;
  double ymin = 1e300, ymax = -1e300;
  for (int corner = 0; corner < 4; ++corner) {
    const double u = (corner & 1) ? sw : 0, v = (corner & 2) ? sh : 0;
    const double y = (-m.d * (u - m.c) + m.a * (v - m.f)) / det;
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  *lo = static_cast<int>(std::clamp(std::floor(ymin), -1e9, 1e9)) - 1;
  *hi = static_cast<int>(std::clamp(std::ceil(ymax), -1e9, 1e9)) + 1;
  if (!(ymin <= ymax)) *lo = *hi = 0;  // a degenerate placement draws nothing
}

}  // namespace

int KitDrawThrough(int handle, int sx, int sy, int sw, int sh, const KitAffine& toSource, int trans) {
  KitImage* targetImage = nullptr;
  KitRasterTarget target;
  std::shared_ptr<KitImage> image = KitShareImage(handle);
  if (!image || !KitCurrentTarget(&targetImage, &target)) return -1;
  if (image.get() == targetImage) return -1;  // a screen cannot be drawn onto itself
  KitDrawCommand c;
  if (sw <= 0 || sh <= 0 || !CurrentPaint(&c.paint)) return 0;
  const KitPlane& plane = image->SourcePlane(trans != 0);
  c.kind = KIT_DRAW_IMAGE;
  c.target = target;
  c.source = KitSourceRect{&plane, sx, sy, sw, sh, trans == 0 || image->allOpaque};
  c.toSource = toSource;
  c.bilinear = g_Draw.filter == 1;
  // Rotated, sheared and scaled draws skip the clear runs of the source's rows (a copy of
  // whole pixels samples nothing and gains nothing from them).
  const bool wholePixels =
      toSource.b == 0.0 && toSource.d == 0.0 && std::fabs(toSource.a) == 1.0 && std::fabs(toSource.e) == 1.0;
  if (!c.source.opaque && !wholePixels) c.extents = image->VisibleRows();
  // An unrotated picture with an opaque middle (a card inside its rounded corners) hides what
  // was drawn under that middle; a screen's pixels change from frame to frame and are not
  // searched for one.
  if (!c.source.opaque && !image->screen && toSource.b == 0.0 && toSource.d == 0.0) {
    const KitPixelRect& solid = image->OpaqueInterior();
    const int x1 = std::max(solid.x1, sx), y1 = std::max(solid.y1, sy);
    const int x2 = std::min(solid.x2, sx + sw), y2 = std::min(solid.y2, sy + sh);
    if (x1 < x2 && y1 < y2) c.solid = KitPixelRect{x1 - sx, y1 - sy, x2 - sx, y2 - sy};
  }
  ReachedRows(toSource, sw, sh, &c.rowLo, &c.rowHi);
  if (g_KitRecordingDraws) KitRecordDrawNote(handle, c, image);
  KitRecordDraw(KitShareImage(g_Draw.target), c, std::move(image));
  return 0;
}

namespace {

// The placement of an image at (x, y) rotated by angle about its point (cx, cy), scaled and
// optionally mirrored (the picture is mirrored first, (cx, cy) is a point of the mirrored picture).
KitAffine RotatedPlacement(double x, double y, double cx, double cy, double scaleX, double scaleY,
                           double angle, int width, bool mirror) {
  const double c = std::cos(angle), s = std::sin(angle);
  KitAffine m;
  m.a = c / scaleX;
  m.b = s / scaleX;
  m.c = cx - m.a * x - m.b * y;
  m.d = -s / scaleY;
  m.e = c / scaleY;
  m.f = cy - m.d * x - m.e * y;
  if (mirror) {
    m.a = -m.a;
    m.b = -m.b;
    m.c = width - m.c;
  }
  return m;
}

int FillArea(int x1, int y1, int x2, int y2, unsigned colour) {
  KitImage* targetImage = nullptr;
  KitDrawCommand c;
  if (!KitCurrentTarget(&targetImage, &c.target)) return -1;
  if (!CurrentPaint(&c.paint)) return 0;
  c.kind = KIT_DRAW_FILL;
  c.x1 = x1, c.y1 = y1, c.x2 = x2, c.y2 = y2;
  c.colour = colour;
  c.rowLo = y1, c.rowHi = y2;
  if (g_KitRecordingDraws) KitRecordDrawNote(-1, c, nullptr);
  KitRecordDraw(KitShareImage(g_Draw.target), c);
  return 0;
}

}  // namespace

KitDrawState& KitDraw() {
  return g_Draw;
}

bool KitCurrentTarget(KitImage** image, KitRasterTarget* target) {
  KitImage* found = KitFindImage(g_Draw.target);
  if (!found || !found->screen) return false;
  *image = found;
  // The pixels are the flush's to write (KitPlaneWriter): a recorded draw keeps only its clip.
  target->origin = nullptr;
  target->stride = 0;
  target->clipX1 = 0;
  target->clipY1 = 0;
  target->clipX2 = found->width;
  target->clipY2 = found->height;
  if (g_Draw.clipSet) {
    target->clipX1 = std::max(target->clipX1, g_Draw.clip[0]);
    target->clipY1 = std::max(target->clipY1, g_Draw.clip[1]);
    target->clipX2 = std::min(target->clipX2, g_Draw.clip[2]);
    target->clipY2 = std::min(target->clipY2, g_Draw.clip[3]);
  }
  return true;
}

void KitResetDrawState() {
  g_Draw.target = KIT_BACK_BUFFER;
  g_Draw.clipSet = false;
}

// ---- state -------------------------------------------------------------------------------

int SelectDrawTarget(int handle) {
  KitImage* image = KitFindImage(handle);
  if (!image || !image->screen) return -1;
  if (handle != g_Draw.target) KitFlushDraws();
  g_Draw.target = handle;
  // A clip belongs to the target it was set for.
  g_Draw.clipSet = false;
  return 0;
}

int GetDrawTarget() {
  return g_Draw.target;
}

int SetColorKey(int r, int g, int b) {
  g_Draw.colourKey[0] = std::clamp(r, 0, 255);
  g_Draw.colourKey[1] = std::clamp(g, 0, 255);
  g_Draw.colourKey[2] = std::clamp(b, 0, 255);
  return 0;
}

int SetBlendState(int mode, int param) {
  if (mode < 0 || mode > 2) return -1;
  g_Draw.blendMode = mode;
  g_Draw.blendParam = std::clamp(param, 0, 255);
  return 0;
}

int SetDrawBrightness(int r, int g, int b) {
  g_Draw.bright[0] = std::clamp(r, 0, 255);
  g_Draw.bright[1] = std::clamp(g, 0, 255);
  g_Draw.bright[2] = std::clamp(b, 0, 255);
  return 0;
}

int SetTextureFiltering(int mode) {
  if (mode != 0 && mode != 1) return -1;
  g_Draw.filter = mode;
  return 0;
}

int SetClipRect(int x1, int y1, int x2, int y2) {
  g_Draw.clipSet = true;
  g_Draw.clip[0] = x1;
  g_Draw.clip[1] = y1;
  g_Draw.clip[2] = x2;
  g_Draw.clip[3] = y2;
  return 0;
}

int ResetClipRect() {
  g_Draw.clipSet = false;
  return 0;
}

int SetClearColor(int r, int g, int b) {
  g_Draw.clear[0] = std::clamp(r, 0, 255);
  g_Draw.clear[1] = std::clamp(g, 0, 255);
  g_Draw.clear[2] = std::clamp(b, 0, 255);
  return 0;
}

int ClearDrawTarget() {
  KitImage* image = KitFindImage(g_Draw.target);
  if (!image || !image->screen) return -1;
  // A screen with alpha clears to transparent; the clip does not limit a clear.
  KitDrawCommand c;
  c.kind = KIT_DRAW_FILL;
  c.target = KitRasterTarget{nullptr, 0, 0, 0, image->width, image->height};
  c.paint.op = KIT_OP_SET;
  c.colour = image->withAlpha
                 ? 0u
                 : 0xFF000000u | PackScreenColor(g_Draw.clear[0], g_Draw.clear[1], g_Draw.clear[2]);
  c.x1 = 0, c.y1 = 0, c.x2 = image->width, c.y2 = image->height;
  c.rowLo = 0, c.rowHi = image->height;
  if (g_KitRecordingDraws) KitRecordDrawNote(-1, c, nullptr);
  KitRecordDraw(KitShareImage(g_Draw.target), c);
  return 0;
}

// ---- images ------------------------------------------------------------------------------

int DrawImage(int x, int y, int handle, int trans) {
  KitImage* image = KitFindImage(handle);
  if (!image) return -1;
  return KitDrawThrough(handle, 0, 0, image->width, image->height,
                        KitAffine{1, 0, -double(x), 0, 1, -double(y)}, trans);
}

int DrawImageMirrored(int x, int y, int handle, int trans) {
  KitImage* image = KitFindImage(handle);
  if (!image) return -1;
  return KitDrawThrough(handle, 0, 0, image->width, image->height,
                        KitAffine{-1, 0, double(x) + image->width, 0, 1, -double(y)}, trans);
}

int DrawImageStretched(int x1, int y1, int x2, int y2, int handle, int trans) {
  KitImage* image = KitFindImage(handle);
  if (!image) return -1;
  if (x1 == x2 || y1 == y2) return 0;
  // Reversed corners mirror the picture.
  const double a = double(image->width) / (x2 - x1), e = double(image->height) / (y2 - y1);
  return KitDrawThrough(handle, 0, 0, image->width, image->height, KitAffine{a, 0, -x1 * a, 0, e, -y1 * e},
                        trans);
}

int DrawImagePart(int dstX, int dstY, int srcX, int srcY, int w, int h, int handle, int trans, int mirror) {
  KitImage* image = KitFindImage(handle);
  if (!image) return -1;
  if (w <= 0 || h <= 0) return 0;
  // Only the part inside the image is drawn, where it would have been.
  const int x0 = std::max(srcX, 0), x1 = std::min<long long>(static_cast<long long>(srcX) + w, image->width);
  const int y0 = std::max(srcY, 0), y1 = std::min<long long>(static_cast<long long>(srcY) + h, image->height);
  if (x0 >= x1 || y0 >= y1) return 0;
  const int lo = x0 - srcX, hi = x1 - srcX, kw = x1 - x0;
  const double top = double(dstY) + (y0 - srcY);
  KitAffine m{1, 0, -(double(dstX) + lo), 0, 1, -top};
  if (mirror) m = KitAffine{-1, 0, double(dstX) + w - hi + kw, 0, 1, -top};
  return KitDrawThrough(handle, x0, y0, kw, y1 - y0, m, trans);
}

int DrawImageRotated(double x, double y, double scale, double angle, int handle, int trans, int mirror) {
  KitImage* image = KitFindImage(handle);
  if (!image) return -1;
  if (scale == 0.0 || !std::isfinite(scale) || !std::isfinite(angle)) return 0;
  return KitDrawThrough(handle, 0, 0, image->width, image->height,
                        RotatedPlacement(x, y, image->width / 2.0, image->height / 2.0, scale, scale, angle,
                                         image->width, mirror != 0),
                        trans);
}

int DrawImageTransformed(double x, double y, double cx, double cy, double scaleX, double scaleY, double angle,
                         int handle, int trans, int mirror) {
  KitImage* image = KitFindImage(handle);
  if (!image) return -1;
  if (scaleX == 0.0 || scaleY == 0.0 || !std::isfinite(scaleX) || !std::isfinite(scaleY) ||
      !std::isfinite(angle))
    return 0;
  return KitDrawThrough(handle, 0, 0, image->width, image->height,
                        RotatedPlacement(x, y, cx, cy, scaleX, scaleY, angle, image->width, mirror != 0),
                        trans);
}

// ---- shapes ------------------------------------------------------------------------------

int DrawRectangle(int x1, int y1, int x2, int y2, unsigned colour, int fill) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (fill || x2 - x1 <= 2 || y2 - y1 <= 2) return FillArea(x1, y1, x2, y2, colour);
  // The outline: each pixel once, so that a blended outline has even corners.
  int result = FillArea(x1, y1, x2, y1 + 1, colour);
  if (result != 0) return result;
  FillArea(x1, y2 - 1, x2, y2, colour);
  FillArea(x1, y1 + 1, x1 + 1, y2 - 1, colour);
  FillArea(x2 - 1, y1 + 1, x2, y2 - 1, colour);
  return 0;
}

int DrawLineSegment(int x1, int y1, int x2, int y2, unsigned colour, int thickness) {
  KitImage* targetImage = nullptr;
  KitDrawCommand c;
  if (!KitCurrentTarget(&targetImage, &c.target)) return -1;
  if ((x1 == x2 && y1 == y2) || !CurrentPaint(&c.paint)) return 0;
  c.colour = colour;
  if (thickness <= 1) {
    c.kind = KIT_DRAW_LINE;
    c.x1 = x1, c.y1 = y1, c.x2 = x2, c.y2 = y2;
    c.rowLo = std::min(y1, y2), c.rowHi = std::max(y1, y2) + 1;
  } else {
    // A thick line is the rectangle around the segment between the two pixel centres.
    const double ax = x1 + 0.5, ay = y1 + 0.5, bx = x2 + 0.5, by = y2 + 0.5;
    const double length = std::hypot(bx - ax, by - ay);
    const double nx = -(by - ay) / length * thickness / 2.0, ny = (bx - ax) / length * thickness / 2.0;
    const double xs[4] = {ax + nx, bx + nx, bx - nx, ax - nx};
    const double ys[4] = {ay + ny, by + ny, by - ny, ay - ny};
    c.kind = KIT_DRAW_CONVEX;
    c.count = 4;
    double lo = ys[0], hi = ys[0];
    for (int i = 0; i < 4; ++i) {
      c.xs[i] = xs[i];
      c.ys[i] = ys[i];
      lo = std::min(lo, ys[i]);
      hi = std::max(hi, ys[i]);
    }
    c.rowLo = static_cast<int>(std::clamp(std::floor(lo), -1e9, 1e9));
    c.rowHi = static_cast<int>(std::clamp(std::ceil(hi), -1e9, 1e9)) + 1;
  }
  if (g_KitRecordingDraws) KitRecordDrawNote(-1, c, nullptr);
  KitRecordDraw(KitShareImage(g_Draw.target), c);
  return 0;
}
