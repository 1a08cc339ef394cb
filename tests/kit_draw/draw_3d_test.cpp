// The 3D operations: the projection, perspective-correct and wrapping textures, camera-facing
// quads, the field disc at any thread count, the shadow model and its file format.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit_test_support.h"
#include "platform/kit/kit_3d.h"
#include "platform/kit/kit_drawlist.h"
#include "platform/kit/kit_model_format.h"
#include "platform/kit/kit_state.h"

using namespace kittest;

namespace {

constexpr float kPi = 3.14159265f;

// A camera pose as the battle gives it: the eye at (-d cos a, height, -d sin a), looking at
// the target with y up.
void LookFrom(float fov, float distance, float angle, float height, KitVector3 target) {
  SetCameraAspectScale(1.0f);
  SetCameraClipRange(50.0f, 10000.0f);
  SetCameraFov(fov);
  SetCameraLookAt(KitVector3{-distance * std::cos(angle), height, -distance * std::sin(angle)}, target);
}

KitVertex3D Vertex(float x, float y, float z, float u, float v, uint8_t alpha = 255) {
  KitVertex3D p{};
  p.pos = {x, y, z};
  p.dif = {255, 255, 255, alpha};
  p.u = u;
  p.v = v;
  return p;
}

// Two triangles of a quad given by its corners in the image's order TL, TR, BR, BL.
std::vector<KitVertex3D> Quad(const KitVertex3D& tl, const KitVertex3D& tr, const KitVertex3D& br,
                              const KitVertex3D& bl) {
  return {tl, tr, br, tl, br, bl};
}

class Draw3D : public KitFixture {};

}  // namespace

TEST_F(Draw3D, TheWidePoseProjectsTheCardCentresWhereTheEffectsAreAnchored) {
  LookFrom(kPi / 12.0f, 3000.0f, kPi / 2.0f, 500.0f, {0.0f, 100.0f, 0.0f});
  struct Case {
    KitVector3 world;
    double x, y;
  } cases[] = {{{-350.0f, 108.0f, 0.0f}, 109.1, 235.2},
               {{350.0f, 108.0f, 0.0f}, 530.9, 235.2},
               {{0.0f, 100.0f, 0.0f}, 320.0, 240.0}};
  for (const Case& c : cases) {
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(KitProjectPoint(c.world, &x, &y, &z));
    EXPECT_NEAR(x, c.x, 0.05) << c.world.x;
    EXPECT_NEAR(y, c.y, 0.05) << c.world.x;
  }
  // Left-handed: a point nearer the eye than the target lands lower on screen (the eye is
  // above), a point behind the eye does not project.
  double x, y, z;
  ASSERT_TRUE(KitProjectPoint({0.0f, 100.0f, -500.0f}, &x, &y, &z));
  EXPECT_GT(y, 240.0);
  EXPECT_FALSE(KitProjectPoint({0.0f, 500.0f, -3500.0f}, &x, &y, &z));
}

// A floor receding from z = 100 to z = 300 under an eye at the origin, v running from 0 to 1
// with depth over a texture red in its first half and blue in its second: the colour changes
// on the row of z = 200, not halfway down the floor's picture as an affine mapping would have it.
TEST_F(Draw3D, TexturesArePerspectiveCorrect) {
  std::vector<uint32_t> halves = {Rgb(250, 0, 0), Rgb(250, 0, 0), Rgb(0, 0, 250), Rgb(0, 0, 250)};
  const int texture = LoadBmp("texture/halves.bmp", 1, 4, halves);
  const int canvas = MakeCanvas(640, 480, Rgb(0, 0, 0));
  SetCameraFov(kPi / 2.0f);  // 240 pixels per unit of y / z
  SetCameraClipRange(10.0f, 1000.0f);
  SetCameraLookAt({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  const auto quad = Quad(Vertex(-100, -50, 300, 0, 1), Vertex(100, -50, 300, 1, 1),
                         Vertex(100, -50, 100, 1, 0), Vertex(-100, -50, 100, 0, 0));
  ASSERT_EQ(DrawTriangles3D(quad.data(), 2, texture, 0), 0);
  const Picture out = Read(canvas);
  const double boundary = 240.0 + 50.0 / 200.0 * 240.0;                     // 300
  const double affine = 240.0 + (50.0 / 300.0 + 50.0 / 100.0) / 2 * 240.0;  // 320
  EXPECT_EQ(out.at(320, static_cast<int>(boundary) + 2), Rgb(250, 0, 0));   // nearer: v < 0.5
  EXPECT_EQ(out.at(320, static_cast<int>(boundary) - 2), Rgb(0, 0, 250));
  EXPECT_EQ(out.at(320, static_cast<int>(affine) - 5), Rgb(250, 0, 0));
  EXPECT_EQ(out.at(320, 239), Rgb(0, 0, 0));  // above the floor's far edge (y 280)
}

// A quad facing the camera with u and v over [0, 2) of a 2 x 2 checker shows the checker
// twice each way when wrapping, and holds the edge texels past 1 when clamping.
TEST_F(Draw3D, TexturesWrapInUAndV) {
  const uint32_t a = Rgb(200, 40, 40), b = Rgb(40, 200, 40), c = Rgb(40, 40, 200), d = Rgb(220, 220, 40);
  const int texture = LoadBmp("texture/checker.bmp", 2, 2, {a, b, c, d});
  SetCameraFov(kPi / 2.0f);
  SetCameraLookAt({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  // x and y from -100 to 100 at z = 240: 240 pixels per 100 units, the quad 240 pixels square.
  const auto quad = Quad(Vertex(-100, 100, 240, 0, 0), Vertex(100, 100, 240, 2, 0),
                         Vertex(100, -100, 240, 2, 2), Vertex(-100, -100, 240, 0, 2));
  for (int wrap : {1, 0}) {
    const int canvas = MakeCanvas(640, 480, Rgb(0, 0, 0));
    SetTextureWrap(wrap, wrap, -1);
    ASSERT_EQ(DrawTriangles3D(quad.data(), 2, texture, 0), 0);
    const Picture out = Read(canvas);
    // Quarter cells of 60 pixels from (200, 120); the centre of cell (i, j).
    auto cell = [&](int i, int j) { return out.at(200 + 60 * i + 30, 120 + 60 * j + 30); };
    const uint32_t wrapped[4][4] = {{a, b, a, b}, {c, d, c, d}, {a, b, a, b}, {c, d, c, d}};
    const uint32_t clamped[4][4] = {{a, b, b, b}, {c, d, d, d}, {c, d, d, d}, {c, d, d, d}};
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cell(i, j), wrap ? wrapped[j][i] : clamped[j][i]) << wrap << " " << i << "," << j;
    }
    FreeGraphic(canvas);
  }
}

// From the side pose, a quad at the target faces the camera: it shows as an upright square
// around the centre, its image the right way up, whatever the camera's angle.
TEST_F(Draw3D, BillboardsFaceTheCamera) {
  const uint32_t topLeft = Rgb(250, 250, 0), rest = Rgb(0, 120, 250);
  std::vector<uint32_t> pixels(16 * 16, rest);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pixels[y * 16 + x] = topLeft;
  const int image = LoadBmp("texture/card.bmp", 16, 16, pixels);
  for (float angle : {0.3490659f, 2.7925267f, 1.0f}) {
    const int canvas = MakeCanvas(640, 480, Rgb(0, 0, 0));
    LookFrom(0.3490659f, 1000.0f, angle, 200.0f, {0.0f, 100.0f, 0.0f});
    const float distance = std::sqrt(1000.0f * 1000.0f + 100.0f * 100.0f);
    ASSERT_EQ(DrawBillboardQuad({0.0f, 100.0f, 0.0f}, -50, 50, 50, 50, 50, -50, -50, -50, image, 1), 0);
    const Picture out = Read(canvas);
    const double half = 50.0 / distance * 240.0 / std::tan(0.3490659 / 2.0);
    const int inner = static_cast<int>(half) - 2, outer = static_cast<int>(half) + 2;
    EXPECT_EQ(out.at(320 - inner, 240 - inner), topLeft) << angle;
    EXPECT_EQ(out.at(320 + inner, 240 - inner), rest) << angle;
    EXPECT_EQ(out.at(320 + inner, 240 + inner), rest) << angle;
    EXPECT_EQ(out.at(320 - inner, 240 + inner), rest) << angle;
    for (int k : {-outer, outer}) {
      EXPECT_EQ(out.at(320 + k, 240), Rgb(0, 0, 0)) << angle;
      EXPECT_EQ(out.at(320, 240 + k), Rgb(0, 0, 0)) << angle;
    }
    FreeGraphic(canvas);
  }
}

// The field disc as the battle draws it (rings fading out, v scrolled over [0, 2), wrapping,
// filtered, the depth test on, so row-sampled) gives the same pixels at every thread count and
// on every sampler path, and is within three of a channel of the disc drawn with a divide at
// every pixel (the depth test off) on less than one pixel in a hundred, from the wide pose and
// from a side one.
TEST_F(Draw3D, TheFieldDiscDrawsTheSameAtAnyThreadCount) {
  std::vector<uint32_t> stars(64 * 64);
  for (int i = 0; i < 64 * 64; ++i) stars[i] = Rgb((i * 37) & 255, (i * 11) & 255, 160);
  const int sphere = LoadBmp("texture/sphere.bmp", 64, 64, stars);
  const std::vector<KitVertex3D> disc = FieldDiscMesh(0.7f);
  const uint32_t ground = Rgb(64, 96, 144);
  auto draw = [&](bool depthTest, float fov, float distance, float angle, float height) {
    const int canvas = MakeCanvas(640, 480, ground);
    LookFrom(fov, distance, angle, height, {0.0f, 100.0f, 0.0f});
    SetTextureFiltering(1);
    SetTextureWrap(1, 1, -1);
    SetDepthTest(depthTest ? 1 : 0);
    EXPECT_EQ(DrawTriangles3D(disc.data(), 1024, sphere, 1), 0);
    SetDepthTest(0);
    Picture out = Read(canvas);
    FreeGraphic(canvas);
    return out;
  };
  struct Pose {
    float fov, distance, angle, height;
  } poses[] = {{kPi / 8.0f, 2000.0f, kPi / 2.0f, 400.0f}, {0.3490659f, 1000.0f, 0.3490659f, 200.0f}};
  for (const Pose& pose : poses) {
    std::vector<Picture> pictures;
    for (int path : {KIT_SAMPLER_SCALAR, KIT_SAMPLER_SSE2, KIT_SAMPLER_AVX2}) {
      if (path > KitBestSamplerPath()) continue;
      KitSetSamplerPath(path);
      for (int threads : {1, 2, 8}) {
        KitSetRasterThreads(threads);
        pictures.push_back(draw(true, pose.fov, pose.distance, pose.angle, pose.height));
      }
    }
    KitSetSamplerPath(KitBestSamplerPath());
    KitSetRasterThreads(0);
    EXPECT_NE(pictures[0].at(320, 300), ground);  // the disc is there
    for (const Picture& picture : pictures) EXPECT_EQ(picture.pixels, pictures[0].pixels);
    const Picture divided = draw(false, pose.fov, pose.distance, pose.angle, pose.height);
    int largest = 0, differing = 0, covered = 0;
    for (size_t i = 0; i < divided.pixels.size(); ++i) {
      const uint32_t p = pictures[0].pixels[i], q = divided.pixels[i];
      covered += p != ground || q != ground;
      const int most = LargestChannelDifference(p, q);
      largest = std::max(largest, most);
      differing += most > 0;
    }
    EXPECT_GT(covered, 20000);
    EXPECT_LE(largest, 3);
    EXPECT_LT(differing, covered / 100);
  }
}

// The shadow model: loaded from the data tree, scaled and placed, a dark soft patch under the
// card; the render switches are kept as set.
TEST_F(Draw3D, TheShadowModelDrawsASoftDarkDisc) {
  WriteDataFile("model/battle/shadow.mv1", EncodeKitModel(MakeKitShadowDisc()));
  const int shadow = LoadModelFile(L".\\model\\battle\\shadow.mv1");
  ASSERT_NE(shadow, -1);
  EXPECT_EQ(SetModelDepthTest(shadow, 0), 0);
  EXPECT_EQ(SetModelDepthWrite(shadow, 0), 0);
  const uint32_t ground = Rgb(200, 200, 200);
  const int canvas = MakeCanvas(640, 480, ground);
  LookFrom(kPi / 12.0f, 3000.0f, kPi / 2.0f, 500.0f, {0.0f, 100.0f, 0.0f});
  SetDepthTest(0);
  SetDepthWrite(0);
  SetCulling(0);
  SetDefaultLight(0);
  SetLighting(0);
  SetAmbientLight(1, 1, 1, 1);
  SetFog(0);
  const Kit3DRenderState& state = Kit3DState();
  EXPECT_FALSE(state.depthTest || state.depthWrite || state.lighting || state.defaultLight || state.fog);
  EXPECT_EQ(state.ambient[3], 1.0f);
  SetBlendState(2, 255);  // the model keeps its own blending
  ASSERT_EQ(SetModelPosition(shadow, {350.0f, 0.0f, 0.0f}), 0);
  ASSERT_EQ(SetModelScale(shadow, {2.5f * 40.0f, 2.5f * 40.0f, 2.5f * 40.0f}), 0);
  ASSERT_EQ(DrawModel(shadow), 0);
  SetBlendState(0, 255);
  double x, y, z;
  ASSERT_TRUE(KitProjectPoint({350.0f, 0.0f, 0.0f}, &x, &y, &z));
  const Picture out = Read(canvas);
  const uint32_t centre = out.at(static_cast<int>(x), static_cast<int>(y));
  EXPECT_LT(centre & 255, 120u);  // dark at the centre
  EXPECT_EQ(out.at(static_cast<int>(x), static_cast<int>(y) - 40), ground);
  EXPECT_EQ(out.at(static_cast<int>(x) + 200, static_cast<int>(y)), ground);
  EXPECT_EQ(ReleaseHandle(shadow), 0);
  EXPECT_EQ(DrawModel(shadow), -1);
}

// A model drawn again from one of its last places (the same position, scale, camera and row
// sampling) projects no corner and blends the pixels it shaded there; every frame is still the
// picture of a model loaded afresh for it, whatever else changed: the place, the camera, the
// depth test, the clip (its pixels are shaded again for a clip of another size) or the
// brightness. Drawn in two places a frame (as the shadow under each side's card is), it finds
// both again.
TEST_F(Draw3D, AModelDrawnAgainIsTheModelDrawnAfresh) {
  WriteDataFile("model/battle/shadow.mv1", EncodeKitModel(MakeKitShadowDisc()));
  const int kept = LoadModelFile(L".\\model\\battle\\shadow.mv1");
  ASSERT_NE(kept, -1);
  const int canvas = MakeScreenImage(640, 480, 0);
  // depth: the depth test on, under which its rows are sampled as the ground's are. right: the
  // clip's right edge (a shadow's pixels kept are those of the columns they were shaded in).
  // bright: the draw's brightness.
  struct Step {
    float x, scale, angle;
    bool depth;
    int right, bright;
  } steps[] = {{350.0f, 100.0f, kPi / 2.0f, false, 640, 255}, {350.0f, 100.0f, kPi / 2.0f, false, 640, 255},
               {200.0f, 100.0f, kPi / 2.0f, false, 640, 255}, {200.0f, 80.0f, kPi / 2.0f, false, 640, 255},
               {200.0f, 80.0f, kPi / 2.2f, false, 640, 255},  {200.0f, 80.0f, kPi / 2.2f, false, 640, 255},
               {200.0f, 80.0f, kPi / 2.2f, true, 640, 255},   {200.0f, 80.0f, kPi / 2.2f, true, 640, 255},
               {200.0f, 80.0f, kPi / 2.2f, true, 400, 255},   {200.0f, 80.0f, kPi / 2.2f, true, 400, 255},
               {200.0f, 80.0f, kPi / 2.2f, true, 400, 120},   {200.0f, 80.0f, kPi / 2.2f, true, 640, 120}};
  auto draw = [&](int model, const Step& step) {
    SelectDrawTarget(canvas);
    SetClearColor(200, 200, 200);
    ClearDrawTarget();
    SetDepthTest(step.depth ? 1 : 0);
    SetClipRect(0, 0, step.right, 480);
    SetDrawBrightness(step.bright, step.bright, 255);
    LookFrom(kPi / 12.0f, 3000.0f, step.angle, 500.0f, {0.0f, 100.0f, 0.0f});
    for (float x : {step.x, -step.x}) {
      EXPECT_EQ(SetModelPosition(model, {x, 0.0f, 0.0f}), 0);
      EXPECT_EQ(SetModelScale(model, {step.scale, step.scale, step.scale}), 0);
      EXPECT_EQ(DrawModel(model), 0);
    }
    SetDrawBrightness(255, 255, 255);
    ResetClipRect();
    return Read(canvas);
  };
  const Step* before = nullptr;
  for (const Step& step : steps) {
    const int projected = KitModelsProjected();
    const Picture again = draw(kept, step);
    const bool samePlace = before && before->x == step.x && before->scale == step.scale &&
                           before->angle == step.angle && before->depth == step.depth;
    EXPECT_EQ(KitModelsProjected() - projected, samePlace ? 0 : 2)
        << "at x " << step.x << ", scale " << step.scale;
    before = &step;
    const int fresh = LoadModelFile(L".\\model\\battle\\shadow.mv1");
    const Picture first = draw(fresh, step);
    EXPECT_TRUE(again.pixels == first.pixels) << "at x " << step.x << ", scale " << step.scale << ", right "
                                              << step.right << ", bright " << step.bright;
    EXPECT_EQ(ReleaseHandle(fresh), 0);
  }
  EXPECT_EQ(ReleaseHandle(kept), 0);
  FreeGraphic(canvas);
}

// Any file that is not a whole, well-formed mesh gives no model: every truncation of a good
// file, and each field of the header or body spoilt in turn.
TEST_F(Draw3D, BadModelFilesLoadNothing) {
  const std::vector<uint8_t> good = EncodeKitModel(MakeKitShadowDisc(2, 6));
  ASSERT_FALSE(good.empty());
  KitModelMesh mesh;
  ASSERT_TRUE(DecodeKitModel(good.data(), good.size(), mesh));
  std::vector<std::pair<std::string, std::vector<uint8_t>>> bad;
  for (size_t n = 0; n < good.size(); ++n)
    bad.push_back({"truncated to " + std::to_string(n), {good.begin(), good.begin() + n}});
  auto spoilt = [&](const char* what, size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + at, bytes.data(), bytes.size());
    bad.push_back({what, b});
  };
  spoilt("magic", 0, {'V', 'M', 'S', 'X'});
  spoilt("version", 4, {2, 0, 0, 0});
  spoilt("no vertices", 8, {0, 0, 0, 0});
  spoilt("more vertices than the file holds", 8, {0xFF, 0xFF, 0, 0});
  spoilt("index count not a multiple of 3", 12, {4, 0, 0, 0});
  spoilt("huge index count", 12, {0xFF, 0xFF, 0xFF, 0x7F});
  spoilt("coordinate NaN", 16, {0, 0, 0xC0, 0x7F});
  spoilt("coordinate infinite", 20, {0, 0, 0x80, 0x7F});
  spoilt("index past the vertices", good.size() - 2, {0xFF, 0x00});
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  bad.push_back({"a byte too many", longer});
  for (size_t i = 0; i < bad.size(); ++i) {
    EXPECT_FALSE(DecodeKitModel(bad[i].second.data(), bad[i].second.size(), mesh)) << bad[i].first;
    EXPECT_TRUE(mesh.vertices.empty() && mesh.indices.empty()) << bad[i].first;
    const std::string name = "model/bad" + std::to_string(i) + ".mv1";
    WriteDataFile(name, bad[i].second);
    EXPECT_EQ(LoadModelFile(Utf8ToWide(".\\" + name).c_str()), -1) << bad[i].first;
  }
  EXPECT_EQ(LoadModelFile(L".\\model\\missing.mv1"), -1);
  EXPECT_EQ(DrawModel(-1), -1);
}
