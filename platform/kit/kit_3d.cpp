// The kit's 3D operations (kit_3d.h): the camera and its projection, the recorded render state,
// textured triangles, camera-facing quads and the models of kit_model_format.h. Every draw is
// projected here, on the calling thread, and recorded as triangles for the banded rasterizer.
#include "platform/kit/kit_3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "platform/kit/kit_asset_limits.h"
#include "platform/kit/kit_drawlist.h"
#include "platform/kit/kit_model_format.h"
#include "platform/kit/kit_state.h"
#include "platform/os/os.h"

namespace {

constexpr double kCentreX = 320.0;
constexpr double kCentreY = 240.0;
constexpr double kHalfHeight = 240.0;  // pixels from the centre to the top edge at the field of view

struct Camera {
  float aspectScale = 1.0f;
  float nearZ = 10.0f, farZ = 10000.0f;
  float fov = 3.14159265f / 3.0f;
  KitVector3 eye{0.0f, 0.0f, -1000.0f}, target{0.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
};

// What a model's projected triangles are made from besides its mesh: where it stands, its
// scale, the camera and whether its rows are sampled as the ground's are. The floats are
// compared as bytes: the same bytes project to the same triangles.
struct ModelPlace {
  KitVector3 position, scale;
  Camera camera;
  bool rowSampled;
};
static_assert(sizeof(KitVector3) == 3 * sizeof(float) && sizeof(Camera) == 13 * sizeof(float),
              "the floats of a place lie side by side");

bool SamePlace(const ModelPlace& a, const ModelPlace& b) {
  return std::memcmp(&a.position, &b.position, sizeof a.position) == 0 &&
         std::memcmp(&a.scale, &b.scale, sizeof a.scale) == 0 &&
         std::memcmp(&a.camera, &b.camera, sizeof a.camera) == 0 && a.rowSampled == b.rowSampled;
}

// A model's draw from one place: the plans it was drawn from (null: no triangle was in view)
// and the rows they reach. known: its corners were projected (not where the draw stopped
// before them, with no target or a paint that draws nothing).
struct PlacedDraw {
  ModelPlace place;
  bool known = false;
  std::shared_ptr<const KitKeptPlans> plans;
  int rowLo = 0, rowHi = 0;
};

struct Model {
  KitModelMesh mesh;
  KitVector3 position{0.0f, 0.0f, 0.0f};
  KitVector3 scale{1.0f, 1.0f, 1.0f};
  bool depthTest = true, depthWrite = true;
  // Its last few places, the latest first, with the plans drawn from each: drawn from one of
  // them again, its corners are not projected at all (the shadow under each side's card is one
  // model in two places a frame).
  static constexpr size_t kPlacesKept = 4;
  std::vector<PlacedDraw> places;
};

// The kept spans of the latest ground drawn (a depth-tested DrawTriangles3D whose texels step in
// fixed point) and what they were made from: its vertices, the camera, the clip, the texture's
// shape and its sampling. The same ground drawn again, its texture moved or not, is drawn from
// them without projecting a corner or planning a span.
struct KeptGround {
  bool valid = false;
  std::vector<KitVertex3D> vertices;
  Camera camera;
  int clip[4] = {};
  int width = 0, height = 0;
  bool bilinear = false;
  int rowLo = 0, rowHi = 0;
  std::shared_ptr<const KitKeptSpans> spans;  // null: that ground could not keep its spans
};

struct State3D {
  Camera camera;
  Kit3DRenderState render;
  std::map<int, Model> models;
  KeptGround ground;
  bool keepSpans = true;
  int keptMade = 0;
  int modelsProjected = 0;
};

State3D& State() {
  static State3D state;
  return state;
}

struct Vec {
  double x, y, z;
};
Vec Sub(Vec a, Vec b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(Vec a, Vec b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec Normalised(Vec a) {
  const double length = std::sqrt(Dot(a, a));
  return length > 0.0 ? Vec{a.x / length, a.y / length, a.z / length} : Vec{0.0, 0.0, 0.0};
}
Vec Of(KitVector3 v) {
  return {v.x, v.y, v.z};
}

// The camera's axes: right, up and forward (left-handed: x right, y up, z away from the eye).
struct View {
  Vec eye, right, up, forward;
  double focal;  // pixels per unit of x / z and y / z
  double aspect;
  double nearZ, farZ;
};

View CurrentView() {
  const Camera& c = State().camera;
  View v;
  v.eye = Of(c.eye);
  v.forward = Normalised(Sub(Of(c.target), v.eye));
  v.right = Normalised(Cross(Of(c.up), v.forward));
  v.up = Cross(v.forward, v.right);
  v.focal = kHalfHeight / std::tan(static_cast<double>(c.fov) / 2.0);
  v.aspect = c.aspectScale;
  v.nearZ = c.nearZ;
  v.farZ = c.farZ;
  return v;
}

Vec ToView(const View& v, Vec world) {
  const Vec d = Sub(world, v.eye);
  return {Dot(d, v.right), Dot(d, v.up), Dot(d, v.forward)};
}

// A point already in view coordinates (ToView) on the target.
KitScreenVertex ToScreen(const View& v, Vec p, double u, double tv, double r, double g, double b, double a) {
  const double inv = 1.0 / p.z;
  KitScreenVertex s;
  s.x = kCentreX + p.x * inv * v.focal * v.aspect;
  s.y = kCentreY - p.y * inv * v.focal;
  s.invW = inv;
  s.uOverW = u * inv;
  s.vOverW = tv * inv;
  s.r = r * inv;
  s.g = g * inv;
  s.b = b * inv;
  s.a = a * inv;
  return s;
}

struct Corner {
  Vec world;
  double u, v;
  double r, g, b, a;  // 0..1
};

// What a draw of triangles has before its corners are projected: the command with its target,
// clip, paint and texture, the target and the texture.
struct PreparedDraw {
  KitDrawCommand c;
  KitImage* targetImage = nullptr;
  std::shared_ptr<KitImage> texture;
};

// 1: ready; 0: nothing to draw (the paint leaves the target as it is); -1: no target or texture.
int PrepareDraw(int image, int trans, const KitPaint* fixedPaint, PreparedDraw* p) {
  KitDrawCommand& c = p->c;
  if (!KitCurrentTarget(&p->targetImage, &c.target)) return -1;
  if (image != -1) {
    p->texture = KitShareImage(image);
    if (!p->texture) return -1;
    if (p->texture.get() == p->targetImage) return -1;
  }
  const KitDrawState& draw = KitDraw();
  if (fixedPaint) {
    c.paint = *fixedPaint;
  } else if (!KitMakePaint(draw.blendMode, draw.blendParam, draw.bright[0], draw.bright[1], draw.bright[2],
                           &c.paint)) {
    return 0;
  }
  c.kind = KIT_DRAW_TRIANGLES;
  c.bilinear = draw.filter == 1;
  if (p->texture) {
    c.texture.plane = &p->texture->SourcePlane(trans != 0);
    c.texture.width = p->texture->width;
    c.texture.height = p->texture->height;
    c.texture.wrapU = State().render.wrapU == KIT_TEXTURE_WRAP;
    c.texture.wrapV = State().render.wrapV == KIT_TEXTURE_WRAP;
    c.texture.opaque = trans == 0 || p->texture->allOpaque;
  }
  return 1;
}

void RecordPrepared(PreparedDraw& p) {
  if (g_KitRecordingDraws) KitRecordDrawNote(-1, p.c, nullptr);
  KitRecordDraw(KitShareImage(KitDraw().target), p.c, std::move(p.texture));
}

// The depth-tested draw is the ground: where its rows have one depth each (a flat field under a
// camera that does not roll) they are drawn by the row sampler, one divide a row. Every other
// draw keeps its divide at every pixel.
bool GroundDraw() {
  return State().render.depthTest && KitRowSamplerOn();
}

// Projects and records triangles of corners (three a triangle) with a texture (-1: none),
// moved by offset (in turns; null: DrawTriangles3D's move does not apply). With ground set
// (a ground whose texels step in fixed point), its spans are kept there, or null where they
// cannot be. With placed set (a model's draw, untextured), the triangles are planned into plans
// of their own, which go there with their rows and pixels, for the model's later draws from the
// same place.
int DrawCorners(const std::vector<Corner>& corners, int image, int trans,
                const KitPaint* fixedPaint = nullptr, const float* offset = nullptr,
                KeptGround* ground = nullptr, PlacedDraw* placed = nullptr) {
  PreparedDraw prepared;
  const int ready = PrepareDraw(image, trans, fixedPaint, &prepared);
  if (ready != 1) return ready;
  KitDrawCommand& c = prepared.c;
  const View view = CurrentView();
  std::vector<KitScreenTriangle> triangles;
  triangles.reserve(corners.size() / 3);  // the disc's thousand would otherwise be copied as the list grows
  double ymin = 1e300, ymax = -1e300;
  for (size_t i = 0; i + 2 < corners.size(); i += 3) {
    bool near = false, allFar = true;
    KitScreenTriangle t;
    for (int k = 0; k < 3; ++k) {
      const Corner& q = corners[i + k];
      const Vec p = ToView(view, q.world);
      near = near || !(p.z >= view.nearZ);
      allFar = allFar && p.z > view.farZ;
      t.v[k] = ToScreen(view, p, q.u, q.v, q.r, q.g, q.b, q.a);
    }
    // No clipping against the near plane: a triangle reaching in front of it is left out.
    if (near || allFar) continue;
    for (const KitScreenVertex& s : t.v) {
      ymin = std::min(ymin, s.y);
      ymax = std::max(ymax, s.y);
    }
    triangles.push_back(t);
  }
  if (placed) placed->known = true;
  if (triangles.empty()) return 0;
  const bool rowSampled = GroundDraw();
  // A moved texture: in the fixed-point steps where they are taken, else in the corners.
  KitTexelOffset moved;
  if (offset) {
    moved.u = offset[0];
    moved.v = offset[1];
    moved.fixed = rowSampled && KitTextureStepsFixed(c.texture, c.bilinear);
    if (moved.fixed) {
      c.texture.turns[0] = KitTurnUnits(moved.u);
      c.texture.turns[1] = KitTurnUnits(moved.v);
    }
  }
  c.rowLo = static_cast<int>(std::clamp(std::floor(ymin), -1e9, 1e9));
  c.rowHi = static_cast<int>(std::clamp(std::ceil(ymax), -1e9, 1e9)) + 1;
  if (ground) {
    // Left uninitialised until planned (KitPlanSlot's reason): the disc has a thousand.
    const std::unique_ptr<KitTrianglePlan[]> plans(new KitTrianglePlan[triangles.size()]);
    for (size_t i = 0; i < triangles.size(); ++i) KitPlanTriangle(triangles[i], &plans[i], true);
    auto spans = std::make_shared<KitKeptSpans>();
    if (KitKeepSpans(plans.get(), static_cast<int>(triangles.size()), c.target, c.texture, c.bilinear,
                     spans.get())) {
      ground->spans = spans;
      c.keptSpans = std::move(spans);
    }
    ground->rowLo = c.rowLo;
    ground->rowHi = c.rowHi;
  }
  if (!c.keptSpans && placed) {
    c.keptPlans = KitPlanKept(triangles.data(), static_cast<int>(triangles.size()), rowSampled,
                              offset ? &moved : nullptr);
    // A model has no texture: its pixels depend on the plans and the clip alone.
    c.shaded = KitShadedFor(*c.keptPlans, c.target);
    placed->plans = c.keptPlans;
    placed->rowLo = c.rowLo;
    placed->rowHi = c.rowHi;
  } else if (!c.keptSpans) {
    c.first = KitRecordTriangles(triangles.data(), static_cast<int>(triangles.size()), rowSampled,
                                 offset ? &moved : nullptr);
    c.triangles = static_cast<int>(triangles.size());
  }
  RecordPrepared(prepared);
  return 0;
}

// A ground drawn again: from the spans kept when it was last drawn, where its vertices, the
// camera, the clip and the texture's shape are all as they were then. 1: drawn (or nothing to
// draw); 0: not kept, to be projected (with *keep set where its spans are to be kept); -1: no
// target or texture.
int DrawKeptGround(const KitVertex3D* vertices, int triangleCount, int image, int trans, bool* keep) {
  *keep = false;
  if (!State().keepSpans || !GroundDraw()) return 0;
  PreparedDraw prepared;
  const int ready = PrepareDraw(image, trans, nullptr, &prepared);
  if (ready != 1) return ready == 0 ? 1 : -1;
  KitDrawCommand& c = prepared.c;
  if (!KitTextureStepsFixed(c.texture, c.bilinear)) return 0;
  KeptGround& ground = State().ground;
  const size_t count = static_cast<size_t>(triangleCount) * 3;
  const int clip[4] = {c.target.clipX1, c.target.clipY1, c.target.clipX2, c.target.clipY2};
  const bool same = ground.valid && ground.vertices.size() == count &&
                    std::memcmp(ground.vertices.data(), vertices, count * sizeof(KitVertex3D)) == 0 &&
                    std::memcmp(&ground.camera, &State().camera, sizeof(Camera)) == 0 &&
                    std::equal(clip, clip + 4, ground.clip) && ground.width == c.texture.width &&
                    ground.height == c.texture.height && ground.bilinear == c.bilinear;
  if (!same) {
    ground = KeptGround{};
    ground.vertices.assign(vertices, vertices + count);
    ground.camera = State().camera;
    std::copy(clip, clip + 4, ground.clip);
    ground.width = c.texture.width;
    ground.height = c.texture.height;
    ground.bilinear = c.bilinear;
    *keep = true;
    return 0;
  }
  if (!ground.spans) return 0;
  if (ground.spans->triangles.empty()) return 1;
  const float* offset = State().render.textureOffset;
  c.texture.turns[0] = KitTurnUnits(offset[0]);
  c.texture.turns[1] = KitTurnUnits(offset[1]);
  c.keptSpans = ground.spans;
  c.rowLo = ground.rowLo;
  c.rowHi = ground.rowHi;
  RecordPrepared(prepared);
  return 1;
}

// A quad facing the camera has its corners at one depth, so its perspective is a uniform scale
// and, when its corners make a parallelogram, the picture lands on the target through one
// affine map: it then draws as a 2D image does (exact spans, the 2D samplers, clear runs of a
// rotated picture skipped). The map is from the target to the image's pixels, the corners in
// the image's order TL, TR, BR, BL. inView: the quad is wholly between the clip distances
// (the triangles would leave it out otherwise).
bool AffineOnScreen(const View& view, Vec tl, Vec tr, Vec br, Vec bl, int image, KitAffine* toSource,
                    bool* inView) {
  const KitImage* picture = KitFindImage(image);
  if (!picture || picture->width <= 0 || picture->height <= 0) return false;
  const Vec corners[4] = {ToView(view, tl), ToView(view, tr), ToView(view, br), ToView(view, bl)};
  const double z = corners[0].z;
  for (const Vec& p : corners) {
    if (!(std::fabs(p.z - z) <= 1e-9 * std::fabs(z))) return false;
  }
  double sx[4], sy[4];
  for (int k = 0; k < 4; ++k) {
    sx[k] = kCentreX + corners[k].x / corners[k].z * view.focal * view.aspect;
    sy[k] = kCentreY - corners[k].y / corners[k].z * view.focal;
  }
  if (!(std::fabs(sx[0] + sx[2] - sx[1] - sx[3]) < 1e-6 && std::fabs(sy[0] + sy[2] - sy[1] - sy[3]) < 1e-6))
    return false;
  *inView = z >= view.nearZ && z <= view.farZ;
  // Target = TL + s * across + t * down for image pixels (s, t).
  const double ax = (sx[1] - sx[0]) / picture->width, ay = (sy[1] - sy[0]) / picture->width;
  const double dx = (sx[3] - sx[0]) / picture->height, dy = (sy[3] - sy[0]) / picture->height;
  const double det = ax * dy - dx * ay;
  if (!std::isfinite(det)) return false;
  if (det == 0.0) {
    *inView = false;  // edge-on: no pixel centre inside
    return true;
  }
  toSource->a = dy / det;
  toSource->b = -dx / det;
  toSource->c = -(toSource->a * sx[0] + toSource->b * sy[0]);
  toSource->d = -ay / det;
  toSource->e = ax / det;
  toSource->f = -(toSource->d * sx[0] + toSource->e * sy[0]);
  return true;
}

Model* FindModel(int handle) {
  auto it = State().models.find(handle);
  return it == State().models.end() ? nullptr : &it->second;
}

}  // namespace

// ---- kit internals -----------------------------------------------------------------------

const Kit3DRenderState& Kit3DState() {
  return State().render;
}

bool KitProjectPoint(KitVector3 world, double* x, double* y, double* z) {
  const View view = CurrentView();
  const Vec p = ToView(view, Of(world));
  if (!(p.z > 0.0)) return false;
  *x = kCentreX + p.x / p.z * view.focal * view.aspect;
  *y = kCentreY - p.y / p.z * view.focal;
  *z = p.z;
  return true;
}

bool KitReleaseModel(int handle) {
  return State().models.erase(handle) > 0;
}

void Kit3DReset() {
  State().models.clear();
  State().camera = Camera{};
  State().render = Kit3DRenderState{};
  State().ground = KeptGround{};
}

void KitSetKeptSpans(bool on) {
  State().keepSpans = on;
  if (!on) State().ground = KeptGround{};
}

int KitKeptSpansMade() {
  return State().keptMade;
}

int KitModelsProjected() {
  return State().modelsProjected;
}

// ---- camera ------------------------------------------------------------------------------

int SetCameraAspectScale(float scale) {
  if (!std::isfinite(scale) || scale <= 0.0f) return -1;
  State().camera.aspectScale = scale;
  return 0;
}

int SetCameraClipRange(float nearZ, float farZ) {
  if (!std::isfinite(nearZ) || !std::isfinite(farZ) || nearZ <= 0.0f || farZ <= nearZ) return -1;
  State().camera.nearZ = nearZ;
  State().camera.farZ = farZ;
  return 0;
}

int SetCameraFov(float fov) {
  if (!std::isfinite(fov) || fov <= 0.0f || fov >= 3.14159f) return -1;
  State().camera.fov = fov;
  return 0;
}

int SetCameraLookAt(KitVector3 eye, KitVector3 target, KitVector3 up) {
  const Vec forward = Sub(Of(target), Of(eye));
  const Vec side = Cross(Of(up), forward);
  // An eye on its target or an up along the line of sight leaves no camera: refused.
  if (!(Dot(forward, forward) > 0.0) || !(Dot(side, side) > 0.0)) return -1;
  State().camera.eye = eye;
  State().camera.target = target;
  State().camera.up = up;
  return 0;
}

// ---- render state ------------------------------------------------------------------------

int SetTextureWrap(int modeU, int modeV, int /*stage*/) {
  State().render.wrapU = modeU;
  State().render.wrapV = modeV;
  return 0;
}

int SetDepthTest(int on) {
  State().render.depthTest = on != 0;
  return 0;
}

int SetDepthWrite(int on) {
  State().render.depthWrite = on != 0;
  return 0;
}

int SetCulling(int mode) {
  State().render.culling = mode;
  return 0;
}

int SetLighting(int on) {
  State().render.lighting = on != 0;
  return 0;
}

int SetDefaultLight(int on) {
  State().render.defaultLight = on != 0;
  return 0;
}

int SetAmbientLight(float r, float g, float b, float a) {
  State().render.ambient[0] = r;
  State().render.ambient[1] = g;
  State().render.ambient[2] = b;
  State().render.ambient[3] = a;
  return 0;
}

int SetFog(int on) {
  State().render.fog = on != 0;
  return 0;
}

int SetTextureOffset(float u, float v) {
  if (!std::isfinite(u) || !std::isfinite(v)) return -1;
  State().render.textureOffset[0] = u;
  State().render.textureOffset[1] = v;
  return 0;
}

// ---- drawing -----------------------------------------------------------------------------

int DrawTriangles3D(const KitVertex3D* vertices, int triangleCount, int image, int trans) {
  if (!vertices || triangleCount <= 0) return triangleCount == 0 ? 0 : -1;
  bool keep = false;
  const int kept = DrawKeptGround(vertices, triangleCount, image, trans, &keep);
  if (kept != 0) return kept == 1 ? 0 : -1;
  std::vector<Corner> corners(static_cast<size_t>(triangleCount) * 3);
  for (size_t i = 0; i < corners.size(); ++i) {
    const KitVertex3D& p = vertices[i];
    corners[i] =
        Corner{Of(p.pos), p.u, p.v, p.dif.r / 255.0, p.dif.g / 255.0, p.dif.b / 255.0, p.dif.a / 255.0};
  }
  KeptGround& ground = State().ground;
  const int drawn =
      DrawCorners(corners, image, trans, nullptr, State().render.textureOffset, keep ? &ground : nullptr);
  if (keep) {
    ground.valid = drawn == 0;
    ++State().keptMade;
  }
  return drawn;
}

int DrawBillboardQuad(KitVector3 position, float x1, float y1, float x2, float y2, float x3, float y3,
                      float x4, float y4, int image, int trans) {
  if (image == -1) return -1;
  const View view = CurrentView();
  const Vec at = Of(position);
  auto corner = [&](float x, float y, double u, double v) {
    const Vec w{at.x + x * view.right.x + y * view.up.x, at.y + x * view.right.y + y * view.up.y,
                at.z + x * view.right.z + y * view.up.z};
    return Corner{w, u, v, 1.0, 1.0, 1.0, 1.0};
  };
  const Corner tl = corner(x1, y1, 0.0, 0.0), tr = corner(x2, y2, 1.0, 0.0), br = corner(x3, y3, 1.0, 1.0),
               bl = corner(x4, y4, 0.0, 1.0);
  KitAffine toSource;
  bool inView = false;
  if (AffineOnScreen(view, tl.world, tr.world, br.world, bl.world, image, &toSource, &inView)) {
    return inView ? KitDrawThrough(image, 0, 0, KitFindImage(image)->width, KitFindImage(image)->height,
                                   toSource, trans)
                  : 0;
  }
  return DrawCorners({tl, tr, br, tl, br, bl}, image, trans);
}

// ---- models ------------------------------------------------------------------------------

int LoadModelFile(const wchar_t* path) {
  std::vector<uint8_t> bytes;
  // No well-formed model is larger than the format's largest counts make it.
  if (!path || !ReadDataFile(path, bytes, KIT_MAX_MODEL_FILE_BYTES)) return -1;
  Model model;
  if (!DecodeKitModel(bytes.data(), bytes.size(), model.mesh)) {
    OsLog("kit: model %s refused: not a well-formed mesh file within the format's counts",
          NormaliseDataPath(path).c_str());
    return -1;
  }
  const int handle = KitNewHandle();
  State().models[handle] = std::move(model);
  return handle;
}

int FreeModel(int model) {
  return KitReleaseModel(model) ? 0 : -1;
}

int SetModelPosition(int model, KitVector3 position) {
  Model* m = FindModel(model);
  if (!m) return -1;
  m->position = position;
  return 0;
}

int SetModelScale(int model, KitVector3 scale) {
  Model* m = FindModel(model);
  if (!m) return -1;
  m->scale = scale;
  return 0;
}

int SetModelDepthTest(int model, int on) {
  Model* m = FindModel(model);
  if (!m) return -1;
  m->depthTest = on != 0;
  return 0;
}

int SetModelDepthWrite(int model, int on) {
  Model* m = FindModel(model);
  if (!m) return -1;
  m->depthWrite = on != 0;
  return 0;
}

int DrawModel(int model) {
  Model* m = FindModel(model);
  if (!m) return -1;
  // A model is blended over by its own vertex alpha, whatever the 2D blend state.
  KitPaint paint;
  const KitDrawState& draw = KitDraw();
  KitMakePaint(1, 255, draw.bright[0], draw.bright[1], draw.bright[2], &paint);
  const ModelPlace place{m->position, m->scale, State().camera, GroundDraw()};
  auto& places = m->places;
  for (size_t k = 0; k < places.size(); ++k) {
    if (!SamePlace(places[k].place, place)) continue;
    std::rotate(places.begin(), places.begin() + static_cast<std::ptrdiff_t>(k),
                places.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    const PlacedDraw& again = places.front();
    PreparedDraw prepared;
    const int ready = PrepareDraw(-1, 1, &paint, &prepared);
    if (ready != 1) return ready;
    if (!again.plans) return 0;
    KitDrawCommand& c = prepared.c;
    c.rowLo = again.rowLo;
    c.rowHi = again.rowHi;
    c.keptPlans = again.plans;
    c.shaded = KitShadedFor(*c.keptPlans, c.target);
    RecordPrepared(prepared);
    return 0;
  }
  ++State().modelsProjected;
  std::vector<Corner> corners;
  corners.reserve(m->mesh.indices.size());
  for (uint16_t i : m->mesh.indices) {
    const KitModelVertex& p = m->mesh.vertices[i];
    const Vec w{m->position.x + static_cast<double>(p.x) * m->scale.x,
                m->position.y + static_cast<double>(p.y) * m->scale.y,
                m->position.z + static_cast<double>(p.z) * m->scale.z};
    corners.push_back(Corner{w, 0.0, 0.0, p.r / 255.0, p.g / 255.0, p.b / 255.0, p.a / 255.0});
  }
  PlacedDraw placed;
  placed.place = place;
  const int drawn = DrawCorners(corners, -1, 1, &paint, nullptr, nullptr, &placed);
  if (placed.known) {
    places.insert(places.begin(), std::move(placed));
    if (places.size() > Model::kPlacesKept) places.pop_back();
  }
  return drawn;
}
