/*
 * Turns shapes described by signed distance into antialiased pixels, and scales, masks and
 * composites the resulting images. The builder functions fill in a Shape; Canvas::Draw takes a
 * pixel range from its Bounds, evaluates Distance at each pixel to get coverage, shading and
 * outline, and passes the colour to Blend. Blend composites over what the canvas already holds, so
 * the order of drawing is the stacking order. Images keep straight alpha, which is why code that
 * averages pixels weights colour by alpha and divides it out afterwards. Coordinates are in pixels
 * with y growing downward and pixel centres at .5.
 */
#include "bake_paint.h"

#include <algorithm>

static float Clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Hue is in degrees and may have any finite value; saturation and value are expected in 0..1.
Rgb Hsv(float h, float s, float v) {
  h = std::fmod(h, 360.0f);
  // fmod keeps the sign of its argument, so -30 stays -30 and needs this step to become 330.
  if (h < 0) h += 360.0f;
  // c is the strongest channel's share, x the middle one's, and m lifts all three to the requested
  // value. For hue 90 at full saturation and value, c = 1, x = 1 - |1.5 - 1| = 0.5 and m = 0,
  // giving (0.5, 1, 0).
  float c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1)), m = v - c;
  float r = 0, g = 0, b = 0;
  if (h < 60)
    r = c, g = x;
  else if (h < 120)
    r = x, g = c;
  else if (h < 180)
    g = c, b = x;
  else if (h < 240)
    g = x, b = c;
  else if (h < 300)
    r = x, b = c;
  else
    r = c, b = x;
  return {r + m, g + m, b + m};
}

// t is not clamped: values outside 0..1 extrapolate beyond a or b. Lighten clamps its amount
// before calling this.
Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Scale(Rgb c, float s) {
  return {Clamp01(c.r * s), Clamp01(c.g * s), Clamp01(c.b * s)};
}
Rgb Lighten(Rgb c, float t) {
  return Mix(c, {1, 1, 1}, Clamp01(t));
}
// Bits above the low 24 are ignored. 0x804020 gives about (0.50, 0.25, 0.13).
Rgb FromHex(uint32_t v) {
  return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f};
}

Shape Circle(Vec2 c, float r) {
  Shape s;
  s.kind = Shape::CIRCLE, s.c = c, s.r = {r, r};
  return s;
}
Shape Ellipse(Vec2 c, float rx, float ry, float angle) {
  Shape s;
  s.kind = Shape::ELLIPSE, s.c = c, s.r = {rx, ry}, s.angle = angle, s.pivot = c;
  return s;
}
Shape Box(Vec2 c, float hw, float hh, float round, float angle) {
  Shape s;
  // The corner radius is limited to the smaller half size, because Distance subtracts it from
  // both: a 10 by 4 half size with round 6 gets 4, which makes fully round ends.
  s.kind = Shape::BOX, s.c = c, s.r = {hw, hh}, s.round = std::min(round, std::min(hw, hh)), s.angle = angle,
  s.pivot = c;
  return s;
}
Shape Capsule(Vec2 a, Vec2 b, float r) {
  Shape s;
  s.kind = Shape::CAPSULE, s.pts = {a, b}, s.round = r;
  return s;
}
Shape Polygon(std::vector<Vec2> pts) {
  Shape s;
  s.kind = Shape::POLYGON, s.pts = std::move(pts);
  return s;
}
Shape Ring(Vec2 c, float r, float thickness) {
  Shape s;
  s.kind = Shape::RING, s.c = c, s.r = {r, r}, s.round = thickness;
  return s;
}
Shape Polyline(std::vector<Vec2> pts, float r) {
  Shape s;
  s.kind = Shape::SEGMENTS, s.pts = std::move(pts), s.round = r;
  return s;
}
// Builds a polygon of 2 * points corners that alternate between the outer and inner radius. With
// angle 0 the first outer corner points straight up, as -pi/2 is up when y grows downward. Five
// points give ten corners 36 degrees apart.
Shape Star(Vec2 c, float outer, float inner, int points, float angle) {
  std::vector<Vec2> pts;
  for (int i = 0; i < points * 2; ++i) {
    float a = angle - float(M_PI) / 2 + float(M_PI) * i / points;
    float rr = (i % 2) ? inner : outer;
    pts.push_back({c.x + std::cos(a) * rr, c.y + std::sin(a) * rr});
  }
  return Polygon(pts);
}
// Appends steps + 1 points by repeated interpolation, both ends included. steps is a divisor and
// must be at least 1.
void AppendQuad(std::vector<Vec2>& pts, Vec2 a, Vec2 k, Vec2 b, int steps) {
  for (int i = 0; i <= steps; ++i) {
    float t = float(i) / steps;
    Vec2 p = Lerp(Lerp(a, k, t), Lerp(k, b, t), t);
    // When curves are chained, the start of one is the end of the last, so a first point within
    // 0.001 of it is dropped to avoid a zero-length edge.
    if (!pts.empty() && i == 0 && Length(pts.back() - p) < 1e-3f) continue;
    pts.push_back(p);
  }
}
Shape Rotated(Shape s, float angle, Vec2 pivot) {
  // Points are baked in; the centre-based kinds keep an angle about their pivot.
  if (s.kind == Shape::POLYGON || s.kind == Shape::CAPSULE || s.kind == Shape::SEGMENTS) {
    for (auto& p : s.pts) p = pivot + Rotate(p - pivot, angle);
  } else {
    s.c = pivot + Rotate(s.c - pivot, angle);
    // The pivot moves along with the centre, so the added angle spins the shape in place after its
    // centre has been carried round the given pivot. A cut is not rotated with it.
    s.pivot = s.c;
    s.angle += angle;
  }
  return s;
}

// Projects p onto the segment and clamps to its ends. From (0,0) to (10,0) with p = (13,4), h is
// 1.3 clamped to 1 and the distance is 5. A zero-length segment is treated as the point a.
static float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 pa = p - a, ba = b - a;
  float den = Dot(ba, ba);
  float h = den > 0 ? Clamp01(Dot(pa, ba) / den) : 0;
  return Length(pa - ba * h);
}

float Shape::Distance(Vec2 p) const {
  const Vec2 orig = p;
  // Turning the query point backwards is equivalent to turning the shape forwards, and lets the
  // cases below work unrotated.
  if (angle != 0) p = pivot + Rotate(p - pivot, -angle);
  float d = 0;
  switch (kind) {
    case CIRCLE:
      d = Length(p - c) - r.x;
      break;
    case ELLIPSE: {
      Vec2 q = p - c;
      // An estimate, not the exact distance: k0 is 1 on the edge and k1 scales the result back to
      // pixels. Radii 10 and 5 with q = (12,0) give k0 = 1.2, k1 = 0.12 and d = 2. At the centre
      // k1 is 0, so the smaller radius is used. Both radii must be nonzero.
      float k0 = Length({q.x / r.x, q.y / r.y});
      float k1 = Length({q.x / (r.x * r.x), q.y / (r.y * r.y)});
      d = k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(r.x, r.y);
      break;
    }
    case BOX: {
      // Measures against a box shrunk by the corner radius, then takes the radius off again, which
      // rounds the corners. For half size 10 by 6, round 2 and a point 13 to the right, q = (5,-4)
      // and d = 5 - 2 = 3.
      Vec2 q = {std::fabs(p.x - c.x) - (r.x - round), std::fabs(p.y - c.y) - (r.y - round)};
      Vec2 m = {std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
      d = Length(m) + std::min(std::max(q.x, q.y), 0.0f) - round;
      break;
    }
    case CAPSULE:
      d = SegmentDistance(p, pts[0], pts[1]) - round;
      break;
    case SEGMENTS: {
      // The minimum over all segments joins them into one stroke. An empty list stays at a huge
      // distance and draws nothing; a single point becomes a disc.
      d = 1e9f;
      for (size_t i = 0; i + 1 < pts.size(); ++i) d = std::min(d, SegmentDistance(p, pts[i], pts[i + 1]));
      if (pts.size() == 1) d = Length(p - pts[0]);
      d -= round;
      break;
    }
    case RING:
      // The thickness is centred on the radius: radius 10 with thickness 4 covers 8 to 12.
      d = std::fabs(Length(p - c) - r.x) - round * 0.5f;
      break;
    case POLYGON: {
      size_t n = pts.size();
      if (n < 3) return 1e9f;
      // Squared distances are compared so that one square root at the end is enough.
      float best = Dot(p - pts[0], p - pts[0]);
      float sign = 1;
      for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        Vec2 e = pts[j] - pts[i], w = p - pts[i];
        float den = Dot(e, e);
        Vec2 b = w - e * (den > 0 ? Clamp01(Dot(w, e) / den) : 0);
        best = std::min(best, Dot(b, b));
        // Even-odd test: the sign flips for each edge crossed by a horizontal ray from p. Using >=
        // at one end and < at the other counts a shared corner once. Where a polygon overlaps
        // itself an even number of times, it is outside.
        bool c1 = p.y >= pts[i].y, c2 = p.y<pts[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
      }
      d = sign * std::sqrt(best);
      break;
    }
  }
  if (cut) {
    // The cut is given in the same (unrotated) canvas frame as the caller's point.
    d = std::max(d, -cut->Distance(orig));
  }
  return d;
}

// May be larger than the shape but must not be smaller, or Draw would clip it. The cut is ignored
// because it can only remove area. An empty point list gives inverted bounds, so Draw visits no
// pixels.
void Shape::Bounds(float* x0, float* y0, float* x1, float* y1) const {
  float a = 1e9f, b = 1e9f, c2 = -1e9f, d = -1e9f;
  auto take = [&](Vec2 p, float pad) {
    a = std::min(a, p.x - pad), b = std::min(b, p.y - pad), c2 = std::max(c2, p.x + pad),
    d = std::max(d, p.y + pad);
  };
  switch (kind) {
    case CIRCLE:
      take(c, r.x);
      break;
    case RING:
      take(c, r.x + round);
      break;
    case ELLIPSE:
    case BOX:
      if (angle == 0) {
        take({c.x - r.x, c.y - r.y}, 0), take({c.x + r.x, c.y + r.y}, 0);
      } else {
        // A rotated box or ellipse fits in a circle with the half diagonal as radius, whatever the
        // angle.
        float ext = Length(r);
        Vec2 cc = pivot + Rotate(c - pivot, angle);
        take(cc, ext);
      }
      break;
    case CAPSULE:
    case SEGMENTS:
      // The points are used as they stand and angle is not applied, so shapes of these kinds must
      // be turned with Rotated, which moves the points themselves.
      for (auto& p : pts) take(p, round);
      break;
    case POLYGON:
      for (auto& p : pts) take(p, 0);
      break;
  }
  *x0 = a, *y0 = b, *x1 = c2, *y1 = d;
}

Style Flat(Rgb fill, float outline) {
  Style s;
  s.fill = fill, s.outline = outline, s.shade = 0, s.rim = 0;
  return s;
}
Style Toon(Rgb fill, float outline) {
  Style s;
  s.fill = fill, s.outline = outline;
  return s;
}

// Pixels outside the image are ignored, so callers need not clip. The sums are divided by the
// combined alpha to return to straight alpha: white at 0.5 over black at 0.5 gives alpha 0.75 and
// grey 0.5 / 0.75 = 0.67.
void Canvas::Blend(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= img.w || y >= img.h || c.a <= 0) return;
  Rgba& d = img.at(x, y);
  float a = c.a + d.a * (1 - c.a);
  if (a <= 0) return;
  float wd = d.a * (1 - c.a);
  d.r = (c.r * c.a + d.r * wd) / a;
  d.g = (c.g * c.a + d.g * wd) / a;
  d.b = (c.b * c.a + d.b * wd) / a;
  d.a = a;
}

// Alpha is left alone, so light added to a fully transparent pixel stays invisible.
void Canvas::Add(int x, int y, Rgb c, float amount) {
  if (x < 0 || y < 0 || x >= img.w || y >= img.h) return;
  Rgba& d = img.at(x, y);
  d.r = Clamp01(d.r + c.r * amount), d.g = Clamp01(d.g + c.g * amount), d.b = Clamp01(d.b + c.b * amount);
}

void Canvas::Paste(const Image& src, int ox, int oy, float alpha) {
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) {
      Rgba p = src.at(x, y);
      p.a *= alpha;
      Blend(ox + x, oy + y, p);
    }
}

void Canvas::Draw(const Shape& s, const Style& st) {
  float bx0, by0, bx1, by1;
  s.Bounds(&bx0, &by0, &bx1, &by1);
  // The outline straddles the edge, half inside and half outside. The pixel range is therefore
  // widened by half the outline plus 2 for the soft edge, then clipped to the image.
  float half = st.outline * 0.5f;
  int x0 = std::max(0, int(std::floor(bx0 - half - 2))), y0 = std::max(0, int(std::floor(by0 - half - 2)));
  int x1 = std::min(img.w - 1, int(std::ceil(bx1 + half + 2))),
      y1 = std::min(img.h - 1, int(std::ceil(by1 + half + 2)));
  float size = std::min(bx1 - bx0, by1 - by0);
  // The floor on the length avoids a division by zero; a zero light vector leaves L at zero.
  Vec2 L = light * (1.0f / std::max(1e-6f, Length(light)));
  // The shadow reach follows the smaller side of the bounds: 16% of it, kept within 1.5 to 16
  // pixels. A side of 50 gives 8, and one of 200 gives 16.
  float k = st.shadeOffset >= 0 ? st.shadeOffset : std::clamp(size * 0.16f, 1.5f, 16.0f);
  float k2 = std::clamp(size * 0.07f, 1.0f, 5.0f);
  Rgb line = st.autoLine ? Mix(Scale(st.fill, 0.28f), {0.10f, 0.05f, 0.14f}, 0.45f) : st.line;
  Rgb shadow = Mix(Scale(st.fill, 1 - st.shade), {0.22f, 0.12f, 0.38f}, st.shade * 0.35f);
  Rgb lit = Lighten(st.fill, 0.35f);
  Vec2 mid{(bx0 + bx1) * 0.5f, (by0 + by1) * 0.5f};
  Vec2 glossAt = mid + L * (size * 0.24f);
  float glossR = std::max(1.0f, size * 0.16f);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      Vec2 p{x + 0.5f, y + 0.5f};
      float d = s.Distance(p);
      // Coverage runs from 1 to 0 over one pixel around the outline's outer edge. With outline 2,
      // d = 0.5 gives 1, d = 1 gives 0.5 and d = 1.5 gives 0.
      float cov = Clamp01(half - d + 0.5f);
      if (cov <= 0) continue;
      Rgb col = st.fill;
      if (st.shade > 0) {
        // Looks k pixels away from the light. If that point has left the shape, this pixel lies
        // near the dark side and takes the shadow colour. The rim below does the same toward the
        // light.
        float ds = s.Distance(p - L * k);
        col = Mix(col, shadow, Clamp01(ds + half + 0.5f));
      }
      if (st.rim > 0) {
        float dr = s.Distance(p + L * k2);
        col = Mix(col, lit, Clamp01(dr + half + 0.5f) * st.rim * 2.0f);
      }
      if (st.gloss > 0) {
        float g = Clamp01(1.0f - Length(p - glossAt) / glossR);
        col = Lighten(col, g * g * st.gloss);
      }
      if (st.outline > 0) {
        // The line colour goes on after shade, rim and gloss so they do not tint it; inner reaches
        // 1 where the pixel is wholly inside the outline.
        float inner = Clamp01(-half - d + 0.5f);
        col = Mix(line, col, inner);
      }
      Blend(x, y, WithAlpha(col, cov * st.alpha));
    }
}

void FillGradient(Image& img, int x0, int y0, int x1, int y1, Rgb top, Rgb bottom) {
  for (int y = std::max(0, y0); y < std::min(img.h, y1); ++y) {
    // x1 and y1 are exclusive, so dividing by one less makes the last row exactly bottom: five
    // rows get 0, 0.25, 0.5, 0.75 and 1. The ratio uses the unclipped rectangle, so a part off the
    // image does not squeeze the gradient. Existing pixels are replaced, alpha included.
    Rgb c = Mix(top, bottom, y1 - y0 > 1 ? float(y - y0) / (y1 - y0 - 1) : 0);
    for (int x = std::max(0, x0); x < std::min(img.w, x1); ++x) img.at(x, y) = WithAlpha(c, 1);
  }
}

void Glow(Image& img, Vec2 c, float radius, Rgb colour, float strength) {
  int x0 = std::max(0, int(c.x - radius)), x1 = std::min(img.w - 1, int(c.x + radius));
  int y0 = std::max(0, int(c.y - radius)), y1 = std::min(img.h - 1, int(c.y + radius));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float t = 1.0f - Length(Vec2{x + 0.5f, y + 0.5f} - c) / radius;
      if (t <= 0) continue;
      Rgba& d = img.at(x, y);
      // Squaring gives a soft falloff: halfway out, a quarter of the strength is added. Alpha
      // stays unchanged.
      float w = t * t * strength;
      d.r = Clamp01(d.r + colour.r * w), d.g = Clamp01(d.g + colour.g * w), d.b = Clamp01(d.b + colour.b * w);
    }
}

Image Resample(const Image& src, int w, int h) {
  Image out(w, h);
  float sx = float(src.w) / w, sy = float(src.h) / h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba acc;
      float n = 0;
      // The box filter needs both axes to shrink or stay equal; if either grows, both use bilinear
      // sampling.
      if (sx >= 1 && sy >= 1) {
        // Boxes cover whole source pixels, at least one each. Going from 10 to 4 wide, they are
        // 0-1, 2-4, 5-6 and 7-9, so widths may differ by one.
        int xa = int(x * sx), xb = std::max(xa + 1, int((x + 1) * sx));
        int ya = int(y * sy), yb = std::max(ya + 1, int((y + 1) * sy));
        for (int yy = ya; yy < std::min(yb, src.h); ++yy)
          for (int xx = xa; xx < std::min(xb, src.w); ++xx) {
            const Rgba& p = src.at(xx, yy);
            acc.r += p.r * p.a, acc.g += p.g * p.a, acc.b += p.b * p.a, acc.a += p.a;
            n += 1;
          }
      } else {
        // The half-pixel shifts line up pixel centres. Doubling a width of 2 puts x = 0 at -0.25,
        // and the clamp below repeats the border pixel there.
        float fx = (x + 0.5f) * sx - 0.5f, fy = (y + 0.5f) * sy - 0.5f;
        int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        float tx = fx - ix, ty = fy - iy;
        for (int j = 0; j < 2; ++j)
          for (int i = 0; i < 2; ++i) {
            int xx = std::clamp(ix + i, 0, src.w - 1), yy = std::clamp(iy + j, 0, src.h - 1);
            float wgt = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
            const Rgba& p = src.at(xx, yy);
            acc.r += p.r * p.a * wgt, acc.g += p.g * p.a * wgt, acc.b += p.b * p.a * wgt, acc.a += p.a * wgt;
            n += wgt;
          }
      }
      // Colour must be divided by the summed alpha before the next line turns that sum into an
      // average.
      if (acc.a > 0) acc.r /= acc.a, acc.g /= acc.a, acc.b /= acc.a;
      acc.a = n > 0 ? acc.a / n : 0;
      out.at(x, y) = acc;
    }
  return out;
}

void MaskWith(Image& img, const Shape& s) {
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) img.at(x, y).a *= Clamp01(0.5f - s.Distance({x + 0.5f, y + 0.5f}));
}

// Works backwards: for each canvas pixel it undoes shift, rotation and scale to find the source
// point, so enlarging leaves no gaps. With pivot (10,10), shift (5,0), scale 2 and no rotation,
// canvas point (19,10) reads source point (12,10). scale must not be zero.
void PasteTransformed(Canvas& dst, const Image& src, Vec2 pivot, float angle, Vec2 shift, float scale) {
  auto sample = [&](float fx, float fy) {
    int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    float tx = fx - ix, ty = fy - iy;
    Rgba acc;
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) {
        int xx = ix + i, yy = iy + j;
        // Neighbours outside the source count as transparent instead of repeating the border, so
        // the pasted image's edges fade smoothly when rotated.
        if (xx < 0 || yy < 0 || xx >= src.w || yy >= src.h) continue;
        float w = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
        const Rgba& p = src.at(xx, yy);
        acc.r += p.r * p.a * w, acc.g += p.g * p.a * w, acc.b += p.b * p.a * w, acc.a += p.a * w;
      }
    if (acc.a > 0) acc.r /= acc.a, acc.g /= acc.a, acc.b /= acc.a;
    return acc;
  };
  for (int y = 0; y < dst.img.h; ++y)
    for (int x = 0; x < dst.img.w; ++x) {
      Vec2 p{x + 0.5f, y + 0.5f};
      Vec2 q = pivot + Rotate(p - shift - pivot, -angle) * (1.0f / scale);
      Rgba c = sample(q.x - 0.5f, q.y - 0.5f);
      if (c.a > 0) dst.Blend(x, y, c);
    }
}
