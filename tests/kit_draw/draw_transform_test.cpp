// Placement of images: rotation about the centre or a pivot, scaling, mirroring, parts and the
// filtered sampling at their edges.
#include <array>
#include <cmath>
#include <functional>

#include "kit_test_support.h"

using namespace kittest;

namespace {

// A 3x2 picture with six different colours, none of them black.
uint32_t Tile(int x, int y) {
  // Red runs 40, 110, 180 across and green 60, 180 down, so a pixel's colour tells which source
  // pixel it came from. No channel reaches 0, so a tile pixel can't pass for empty canvas.
  return Rgb(40 + 70 * x, 60 + 120 * y, 200 - 50 * x);
}

// Lists the pixels row by row from the top, the order in which ExpectPlacement later asks Tile for
// them.
std::vector<uint32_t> TilePixels() {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) pixels.push_back(Tile(x, y));
  return pixels;
}

using Mapping = std::function<void(int sx, int sy, int* dx, int* dy)>;

// Every source pixel landed where the mapping says and nothing else was drawn.
void ExpectPlacement(const Picture& p, int sw, int sh, const std::function<uint32_t(int, int)>& source,
                     const Mapping& map) {
  // Marks the target pixels that the mapping accounts for. The first pass compares colours and
  // sets the marks, and the second requires 0 everywhere else, so the canvas must have been made
  // with colour 0.
  std::vector<bool> expected(p.pixels.size(), false);
  for (int sy = 0; sy < sh; ++sy) {
    for (int sx = 0; sx < sw; ++sx) {
      int dx, dy;
      map(sx, sy, &dx, &dy);
      // Guards the indexing below. A failed ASSERT leaves only this helper, so the stray-pixel
      // pass is skipped but the calling test goes on to its next case.
      ASSERT_TRUE(dx >= 0 && dy >= 0 && dx < p.width && dy < p.height);
      EXPECT_EQ(p.at(dx, dy), source(sx, sy)) << "source " << sx << "," << sy << " at " << dx << "," << dy;
      expected[dy * p.width + dx] = true;
    }
  }
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (!expected[y * p.width + x]) {
        EXPECT_EQ(p.at(x, y), 0u) << "stray pixel at " << x << "," << y;
      }
    }
  }
}

}  // namespace

// Most tests here load a small picture of known colours, draw it on a fresh canvas and work out by
// hand where its pixels must land. Filtering is switched on only where a test asks for it.
class DrawTransformTest : public KitFixture {};

// With y pointing down, a clockwise quarter turn takes an offset (x, y) to (-y, x). Source pixel
// 0, 0 has its centre at (-1, -0.5) from the picture's middle, which turns to (0.5, -1); added to
// 10, 10.5 that falls in pixel 10, 9, as the mapping says. The mirrored case flips the picture
// before turning it, so sx is replaced by 2 - sx in the plain quarter turn's mapping.
TEST_F(DrawTransformTest, RotationTurnsClockwiseAboutTheCentre) {
  struct Case {
    const char* name;
    double x, y, angle;
    int mirror;
    Mapping map;
  };
  const double pi = std::acos(-1.0);
  const Case cases[] = {
      {"quarter turn", 10, 10.5, pi / 2, 0,
       [](int sx, int sy, int* dx, int* dy) { *dx = 10 - sy, *dy = 9 + sx; }},
      {"half turn", 10.5, 10, pi, 0, [](int sx, int sy, int* dx, int* dy) { *dx = 11 - sx, *dy = 10 - sy; }},
      {"quarter turn back", 10, 10.5, -pi / 2, 0,
       [](int sx, int sy, int* dx, int* dy) { *dx = 9 + sy, *dy = 11 - sx; }},
      {"mirrored quarter turn", 10, 10.5, pi / 2, 1,
       [](int sx, int sy, int* dx, int* dy) { *dx = 10 - sy, *dy = 11 - sx; }},
      {"no turn", 10.5, 10, 0, 0, [](int sx, int sy, int* dx, int* dy) { *dx = 9 + sx, *dy = 9 + sy; }},
  };
  int tile = LoadBmp("tile.bmp", 3, 2, TilePixels());
  ASSERT_GE(tile, 0);
  // Both filters must give exact colours. The half in each centre puts the odd side of the 3 x 2
  // picture on whole pixel edges, so samples fall on source pixel centres and bilinear filtering
  // has nothing to mix. Moving a centre by half a pixel would break that.
  for (int filter = 0; filter < 2; ++filter) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (filter ? ", bilinear" : ", nearest"));
      int canvas = MakeCanvas(20, 20, 0);
      SetTextureFiltering(filter);
      EXPECT_EQ(DrawImageRotated(c.x, c.y, 1.0, c.angle, tile, 0, c.mirror), 0);
      ExpectPlacement(Read(canvas), 3, 2, Tile, c.map);
      FreeGraphic(canvas);
    }
  }
}

// The expected corners follow from the sizes: at scale 2 the picture is 6 x 4, so centred on 10,
// 10 it starts at 7, 8. With the pivot at the source corner, a quarter turn about 5, 5 swings the
// picture to the left, and its first pixel lands at 4, 5. Reversed corners in a stretch mirror the
// picture without moving the area it fills.
TEST_F(DrawTransformTest, ScalingAndPivotsPlaceWholePixels) {
  struct Case {
    const char* name;
    // Takes the image as an argument because the table is built before the tile is loaded.
    std::function<int(int image)> draw;
    Mapping map;  // of the top-left target pixel of each source pixel's block
    int block[2];
  };
  const double pi = std::acos(-1.0);
  const Case cases[] = {
      {"rotated draw at scale 2",
       [](int i) { return DrawImageRotated(10, 10, 2.0, 0, i, 0); },
       [](int sx, int sy, int* dx, int* dy) { *dx = 7 + 2 * sx, *dy = 8 + 2 * sy; },
       {2, 2}},
      {"pivot at the corner, quarter turn",
       [pi](int i) { return DrawImageTransformed(5, 5, 0, 0, 1, 1, pi / 2, i, 0); },
       [](int sx, int sy, int* dx, int* dy) { *dx = 4 - sy, *dy = 5 + sx; },
       {1, 1}},
      {"separate scales",
       [](int i) { return DrawImageTransformed(2, 3, 0, 0, 2, 1, 0, i, 0); },
       [](int sx, int sy, int* dx, int* dy) { *dx = 2 + 2 * sx, *dy = 3 + sy; },
       {2, 1}},
      {"stretched",
       [](int i) { return DrawImageStretched(0, 0, 6, 4, i, 0); },
       [](int sx, int sy, int* dx, int* dy) { *dx = 2 * sx, *dy = 2 * sy; },
       {2, 2}},
      {"stretched with reversed corners",
       [](int i) { return DrawImageStretched(6, 0, 0, 4, i, 0); },
       [](int sx, int sy, int* dx, int* dy) { *dx = 4 - 2 * sx, *dy = 2 * sy; },
       {2, 2}},
      {"mirrored",
       [](int i) { return DrawImageMirrored(1, 0, i, 0); },
       [](int sx, int sy, int* dx, int* dy) { *dx = 3 - sx, *dy = sy; },
       {1, 1}},
  };
  int tile = LoadBmp("tile.bmp", 3, 2, TilePixels());
  ASSERT_GE(tile, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int canvas = MakeCanvas(16, 16, 0);
    EXPECT_EQ(c.draw(tile), 0);
    Picture p = Read(canvas);
    const int bw = c.block[0], bh = c.block[1];
    // Checks the enlarged picture as if it were a source of 3 * bw by 2 * bh pixels. Dividing by
    // the block size finds the source pixel and the remainder gives the place inside its block.
    // With reversed corners, x 3 is source pixel 1 with remainder 1, so it lands at 4 - 2 + 1 = 3.
    ExpectPlacement(
        p, 3 * bw, 2 * bh, [&](int x, int y) { return Tile(x / bw, y / bh); },
        [&](int x, int y, int* dx, int* dy) {
          c.map(x / bw, y / bh, dx, dy);
          *dx += x % bw;
          *dy += y % bh;
        });
    FreeGraphic(canvas);
  }
}

// A part reaching over the sheet's edge loses the pixels outside, and the rest stay where the full
// part would have put them. From srcX -1, sheet column 0 is the part's second column and lands at
// x 6, not 5. Mirrored from srcX 3, column 3 goes to the right-hand side, again x 6. A part wholly
// outside draws nothing and still returns 0.
TEST_F(DrawTransformTest, PartsComeFromTheirRectangleAndStayInPlaceWhenCut) {
  std::vector<uint32_t> sheet;
  auto cell = [](int x, int y) { return Rgb(20 + 50 * x, 20 + 50 * y, 77); };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) sheet.push_back(cell(x, y));
  int image = LoadBmp("sheet.bmp", 4, 4, sheet);
  ASSERT_GE(image, 0);
  struct Case {
    const char* name;
    int srcX, srcY, w, h, mirror;
    std::vector<std::array<int, 4>> drawn;  // target x, y <- sheet x, y
  };
  const Case cases[] = {
      {"inside", 1, 2, 2, 2, 0, {{5, 5, 1, 2}, {6, 5, 2, 2}, {5, 6, 1, 3}, {6, 6, 2, 3}}},
      {"inside, mirrored", 1, 2, 2, 2, 1, {{5, 5, 2, 2}, {6, 5, 1, 2}, {5, 6, 2, 3}, {6, 6, 1, 3}}},
      {"past the right and bottom", 3, 3, 2, 2, 0, {{5, 5, 3, 3}}},
      {"past the right, mirrored", 3, 3, 2, 1, 1, {{6, 5, 3, 3}}},
      {"before the left", -1, 0, 2, 1, 0, {{6, 5, 0, 0}}},
      {"outside", 4, 0, 2, 2, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int canvas = MakeCanvas(10, 10, 0);
    EXPECT_EQ(DrawImagePart(5, 5, c.srcX, c.srcY, c.w, c.h, image, 0, c.mirror), 0);
    Picture p = Read(canvas);
    // Blue is 77 in every cell, so a drawn pixel is never 0. The count together with the listed
    // positions rules out stray pixels.
    int coloured = 0;
    for (uint32_t pixel : p.pixels) coloured += pixel != 0;
    EXPECT_EQ(coloured, static_cast<int>(c.drawn.size()));
    for (const auto& d : c.drawn) EXPECT_EQ(p.at(d[0], d[1]), cell(d[2], d[3])) << d[0] << "," << d[1];
    FreeGraphic(canvas);
  }
}

// Target centres fall at 0.25, 0.75, 1.25 and 1.75 in the source, whose own centres are at 0.5 and
// 1.5. The outer two lie beyond those and hold the edge colours; the inner two mix a quarter and
// three quarters of 255, which is 64 and 191. The red canvas would show through any pixel left
// undrawn.
TEST_F(DrawTransformTest, BilinearSamplesBetweenPixelCentresAndClampsAtTheEdge) {
  int image = LoadBmp("ramp.bmp", 2, 1, {Rgb(0, 0, 0), Rgb(255, 255, 255)});
  ASSERT_GE(image, 0);
  int canvas = MakeCanvas(4, 1, Rgb(255, 0, 0));
  SetTextureFiltering(1);
  DrawImageStretched(0, 0, 4, 1, image, 0);
  Picture p = Read(canvas);
  const int expected[4] = {0, 64, 191, 255};
  for (int x = 0; x < 4; ++x)
    EXPECT_TRUE(Near(p.at(x, 0), Rgb(expected[x], expected[x], expected[x]), 1)) << x;
}

TEST_F(DrawTransformTest, FilteringNeverBleedsTheKeyColourIntoEdges) {
  // A red square inside a keyed border, stretched and turned with filtering over white: the
  // edges fade from red to white and never towards the key's teal.
  std::vector<uint32_t> pixels(8 * 8, kKey);
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) pixels[y * 8 + x] = Rgb(255, 0, 0);
  int image = LoadBmp("square.bmp", 8, 8, pixels);
  ASSERT_GE(image, 0);
  SetTextureFiltering(1);
  for (double angle : {0.0, 0.4, 1.1}) {
    SCOPED_TRACE(angle);
    int canvas = MakeCanvas(40, 40, Rgb(255, 255, 255));
    DrawImageRotated(20.3, 19.8, 3.7, angle, image, 1);
    Picture p = Read(canvas);
    // A canvas left white would pass both colour checks, so this count proves that the square was
    // drawn. It is 4 * 3.7 = 14.8 pixels a side, about 219 in area, well above the 100 required.
    int reddish = 0;
    for (uint32_t pixel : p.pixels) {
      EXPECT_EQ(pixel >> 16, 255u);                // red stays full
      EXPECT_EQ((pixel >> 8) & 255, pixel & 255);  // green and blue fade together
      reddish += (pixel & 255) < 128;
    }
    EXPECT_GT(reddish, 100);
    FreeGraphic(canvas);
  }
}

// At scale 5 the image is 80 pixels square, so it reaches at least 40 pixels from its centre at
// any angle, while the canvas's far corner is only about 11 away. The image therefore covers the
// whole canvas, and black pixels can come only from the clip, which leaves columns and rows 2 to
// 5.
TEST_F(DrawTransformTest, RotatedDrawsClipToTheTargetAndTheClipRect) {
  std::vector<uint32_t> white(16 * 16, Rgb(255, 255, 255));
  int image = LoadBmp("big.bmp", 16, 16, white);
  ASSERT_GE(image, 0);
  int canvas = MakeCanvas(8, 8, 0);
  SetClipRect(2, 2, 6, 6);
  // Far larger than the canvas and centred on its corner.
  DrawImageRotated(0, 0, 5.0, 0.7, image, 0);
  ResetClipRect();
  Picture p = Read(canvas);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
      EXPECT_EQ(p.at(x, y), inside ? Rgb(255, 255, 255) : 0u) << x << "," << y;
    }
  }
}
