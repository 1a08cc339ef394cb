// Colour key, blend modes, brightness, clip and the end-exclusive rectangles and lines.
#include "kit_test_support.h"
#include "platform/kit/kit_internal.h"

using namespace kittest;

// Draws small images, rectangles and lines onto a canvas of known colour, reads the canvas back
// and compares its pixels. Key, blend, brightness and clip are set by calls of their own and hold
// for the draws that follow, so a test sets them first and puts blend and brightness back
// afterwards. Colours that come out of a multiplication are mostly compared within 1 per channel,
// while plain copies must match exactly. Shapes are compared as text through Coverage, which needs
// a canvas that starts at 0.
class DrawBlendTest : public KitFixture {};

// The same sprite is drawn twice on one row, at x 0 with transparency and at x 4 without. Columns
// 3 and 7 and the whole second row lie outside both draws, so they must stay blue.
TEST_F(DrawBlendTest, ColourKeyedPixelsAreTransparentOnlyInTransparentDraws) {
  const uint32_t red = Rgb(220, 10, 10), blue = Rgb(0, 0, 200);
  int sprite = LoadBmp("sprite.bmp", 3, 1, {kKey, red, kKey});
  ASSERT_GE(sprite, 0);
  int canvas = MakeCanvas(8, 2, blue);

  DrawImage(0, 0, sprite, 1);
  DrawImage(4, 0, sprite, 0);
  Picture p = Read(canvas);
  const uint32_t row[8] = {blue, red, blue, blue, kKey, red, kKey, blue};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(p.at(x, 0), row[x]) << "x " << x;
  for (int x = 0; x < 8; ++x) EXPECT_EQ(p.at(x, 1), blue) << "x " << x;
}

TEST_F(DrawBlendTest, KeyChosenBeforeLoadingDecidesTransparency) {
  // This has to come before LoadBmp, because the test covers a key already in force when the
  // picture is loaded. Pixel 0, now the key colour, lets the black canvas through, and the former
  // key at pixel 1 is drawn like any other colour.
  SetColorKey(255, 0, 255);
  const uint32_t magenta = Rgb(255, 0, 255), green = Rgb(0, 200, 0), black = 0;
  int sprite = LoadBmp("magenta.bmp", 3, 1, {magenta, kKey, green});
  ASSERT_GE(sprite, 0);
  int canvas = MakeCanvas(3, 1, black);
  DrawImage(0, 0, sprite, 1);
  Picture p = Read(canvas);
  EXPECT_EQ(p.at(0, 0), black);
  EXPECT_EQ(p.at(1, 0), kKey);  // no longer the key
  EXPECT_EQ(p.at(2, 0), green);
}

// The parameter weighs the drawn colour as param/255. In red, alpha 64 gives 100 + (200 - 100) *
// 64/255 = 125, and additive 128 gives 100 + 200 * 128/255 = 200. Additive 255 would reach 300 and
// stops at 255.
TEST_F(DrawBlendTest, BlendModesMixAtTheirParameter) {
  struct Case {
    const char* name;
    int mode, param;
    uint32_t expected;
  };
  const uint32_t under = Rgb(100, 100, 100), over = Rgb(200, 50, 0);
  const Case cases[] = {
      {"none ignores the parameter", 0, 10, over},
      {"alpha 255 replaces", 1, 255, over},
      {"alpha 128 is halfway", 1, 128, Rgb(150, 75, 50)},
      {"alpha 64 is a quarter", 1, 64, Rgb(125, 87, 75)},
      {"alpha 0 leaves the target", 1, 0, under},
      {"additive 255 adds and saturates", 2, 255, Rgb(255, 150, 100)},
      {"additive 128 adds half", 2, 128, Rgb(200, 125, 100)},
      {"additive 0 adds nothing", 2, 0, under},
  };
  int image = LoadBmp("over.bmp", 2, 2, {over, over, over, over});
  ASSERT_GE(image, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int canvas = MakeCanvas(4, 2, under);
    SetBlendState(c.mode, c.param);
    // The image fills columns 0 and 1 and the rectangle columns 2 and 3, so one canvas shows that
    // both kinds of draw blend alike.
    DrawImage(0, 0, image, 1);
    DrawRectangle(2, 0, 4, 2, over, 1);
    SetBlendState(0, 255);
    Picture p = Read(canvas);
    EXPECT_TRUE(Near(p.at(1, 1), c.expected, 1)) << "image";
    EXPECT_TRUE(Near(p.at(3, 1), c.expected, 1)) << "rectangle";
    FreeGraphic(canvas);
  }
}

// The refused call must change neither mode nor parameter. Under the kept state the rectangle
// gives 200 * 128/255 = 100 over black; had mode 0 or the parameter 255 taken hold, it would give
// 200.
TEST_F(DrawBlendTest, UnknownBlendModeIsRefusedAndKeepsTheState) {
  EXPECT_EQ(SetBlendState(1, 128), 0);
  EXPECT_EQ(SetBlendState(7, 255), -1);
  int canvas = MakeCanvas(1, 1, 0);
  DrawRectangle(0, 0, 1, 1, Rgb(200, 200, 200), 1);
  EXPECT_TRUE(Near(Read(canvas).at(0, 0), Rgb(100, 100, 100), 1));
}

// Each channel is scaled by its own brightness over 255: 200 becomes 100 in red, stays 200 in
// green and falls to 0 in blue. The three pixels are an image, a rectangle and an additive image,
// and over black they must agree.
TEST_F(DrawBlendTest, BrightnessMultipliesImagesAndShapesPerChannel) {
  const uint32_t grey = Rgb(200, 200, 200);
  int image = LoadBmp("grey.bmp", 1, 1, {grey});
  ASSERT_GE(image, 0);
  int canvas = MakeCanvas(3, 1, 0);
  SetDrawBrightness(128, 255, 0);
  DrawImage(0, 0, image, 1);
  DrawRectangle(1, 0, 2, 1, grey, 1);
  SetBlendState(2, 255);  // additive with brightness: the added colour is darkened
  DrawImage(2, 0, image, 1);
  SetBlendState(0, 255);
  SetDrawBrightness(255, 255, 255);
  Picture p = Read(canvas);
  for (int x = 0; x < 3; ++x) EXPECT_TRUE(Near(p.at(x, 0), Rgb(100, 200, 0), 1)) << "x " << x;
}

// The two alphas multiply. The image's own 0x80 is 128 of 255, which gives 128 over black, and
// blend 128 on top of that gives 128 * 128/255 = 64.
TEST_F(DrawBlendTest, AlphaOfAnImageCombinesWithTheBlendParameter) {
  // Half-transparent white over black, then at blend 128: a quarter of white.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  *static_cast<uint32_t*>(surface->pixels) = 0x80FFFFFFu;
  int image = KitImageFromSurface(surface, false);
  SDL_FreeSurface(surface);
  ASSERT_GE(image, 0);
  int canvas = MakeCanvas(2, 1, 0);
  DrawImage(0, 0, image, 1);
  SetBlendState(1, 128);
  DrawImage(1, 0, image, 1);
  SetBlendState(0, 255);
  Picture p = Read(canvas);
  EXPECT_TRUE(Near(p.at(0, 0), Rgb(128, 128, 128), 1));
  EXPECT_TRUE(Near(p.at(1, 0), Rgb(64, 64, 64), 1));
}

// Which pixels of a 10x10 canvas a draw coloured, as a string of rows ('#' coloured).
std::string Coverage(const Picture& p) {
  std::string rows;
  for (int y = 0; y < p.height; ++y) {
    // Any value other than 0 counts as coloured, so the canvas must start at 0 and the draw must
    // use a colour that isn't black. The size comes from the picture, with the top row first.
    for (int x = 0; x < p.width; ++x) rows += p.at(x, y) ? '#' : '.';
    rows += '\n';
  }
  return rows;
}

// The right and bottom edges are left out: 1, 1, 4, 3 colours columns 1 to 3 and rows 1 to 2.
// Reversed corners must give the same pixels, so they have to be put in order before the end is
// dropped. A clip reaching past the canvas is limited to it, as 2, 2, 99, 99 shows.
TEST_F(DrawBlendTest, RectanglesAndClipAreEndExclusive) {
  struct Case {
    const char* name;
    int clip[4];  // x1 < 0: no clip
    int rect[4];
    int fill;
    const char* expected;
  };
  const Case cases[] = {
      {"filled", {-1}, {1, 1, 4, 3}, 1, "....\n.###\n.###\n....\n"},
      {"reversed corners", {-1}, {4, 3, 1, 1}, 1, "....\n.###\n.###\n....\n"},
      {"empty", {-1}, {2, 2, 2, 4}, 1, "....\n....\n....\n....\n"},
      {"outline", {-1}, {0, 0, 4, 4}, 0, "####\n#..#\n#..#\n####\n"},
      {"clipped fill", {1, 1, 3, 4}, {0, 0, 4, 4}, 1, "....\n.##.\n.##.\n.##.\n"},
      {"clip outside the target", {2, 2, 99, 99}, {0, 0, 4, 4}, 1, "....\n....\n..##\n..##\n"},
      {"fill off the target", {-1}, {-5, -5, 2, 1}, 1, "##..\n....\n....\n....\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int canvas = MakeCanvas(4, 4, 0);
    if (c.clip[0] >= 0) SetClipRect(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
    DrawRectangle(c.rect[0], c.rect[1], c.rect[2], c.rect[3], Rgb(255, 255, 255), c.fill);
    ResetClipRect();
    EXPECT_EQ(Coverage(Read(canvas)), c.expected);
    FreeGraphic(canvas);
  }
}

TEST_F(DrawBlendTest, ClipLimitsImagesAndBelongsToItsTarget) {
  int image = LoadBmp("white.bmp", 4, 4, std::vector<uint32_t>(16, Rgb(255, 255, 255)));
  ASSERT_GE(image, 0);
  int canvas = MakeCanvas(4, 4, 0);
  SetClipRect(1, 0, 3, 2);
  DrawImage(0, 0, image, 0);
  EXPECT_EQ(Coverage(Read(canvas)), ".##.\n.##.\n....\n....\n");
  // Selecting a target (even the same one) starts it without a clip.
  SelectDrawTarget(canvas);
  // Drawn at y 3, only the image's first row lands on the canvas. The earlier clip covered rows 0
  // and 1, so it would have hidden this row completely; the pixels from the first draw remain.
  DrawImage(0, 3, image, 0);
  EXPECT_EQ(Coverage(Read(canvas)), ".##.\n.##.\n....\n####\n");
}

// The point left out is the second one given, not the larger one: the line from y 3 up to y 0
// colours rows 3, 2 and 1. The diagonal's end at 4, 4 is off the canvas, so four pixels show. With
// thickness 2 the extra row lies above the line.
TEST_F(DrawBlendTest, LinesLeaveOutTheirEndPoint) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2, thickness;
    const char* expected;
  };
  const Case cases[] = {
      {"horizontal", 0, 1, 3, 1, 1, "....\n###.\n....\n....\n"},
      {"vertical upwards", 2, 3, 2, 0, 1, "....\n..#.\n..#.\n..#.\n"},
      {"diagonal", 0, 0, 4, 4, 1, "#...\n.#..\n..#.\n...#\n"},
      {"a point draws nothing", 1, 1, 1, 1, 1, "....\n....\n....\n....\n"},
      {"thick horizontal", 0, 1, 3, 1, 2, "###.\n###.\n....\n....\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int canvas = MakeCanvas(4, 4, 0);
    DrawLineSegment(c.x1, c.y1, c.x2, c.y2, Rgb(255, 255, 255), c.thickness);
    EXPECT_EQ(Coverage(Read(canvas)), c.expected);
    FreeGraphic(canvas);
  }
}

TEST_F(DrawBlendTest, ScreensWithAlphaKeepWhatWasDrawnIntoThem) {
  const uint32_t blue = Rgb(0, 0, 200), red = Rgb(200, 0, 0);
  int layer = MakeScreenImage(3, 1, 1);
  ASSERT_GE(layer, 0);
  ASSERT_EQ(SelectDrawTarget(layer), 0);
  // The layer must start fully clear, because its third pixel is never drawn: it has to let the
  // blue through at x 2 and read as 0 at x 5.
  ClearDrawTarget();
  SetBlendState(1, 128);
  DrawRectangle(0, 0, 1, 1, red, 1);  // half red
  SetBlendState(0, 255);
  DrawRectangle(1, 0, 2, 1, red, 1);  // red; the third pixel stays clear

  int canvas = MakeCanvas(6, 1, blue);
  DrawImage(0, 0, layer, 1);
  DrawImage(3, 0, layer, 0);
  Picture p = Read(canvas);
  // The half-covered red mixes with the canvas here: 200 * 128/255 is about 100 of red, and the
  // remaining 127/255 of the blue 200 is about 100.
  EXPECT_TRUE(Near(p.at(0, 0), Rgb(100, 0, 100), 1));
  EXPECT_EQ(p.at(1, 0), red);
  EXPECT_EQ(p.at(2, 0), blue);
  // Drawn opaque, the layer shows its colours without their coverage.
  EXPECT_TRUE(Near(p.at(3, 0), red, 2));
  EXPECT_EQ(p.at(4, 0), red);
  EXPECT_EQ(p.at(5, 0), 0u);
}
