// Image handles (never reused, -1 does nothing), loading failures and saved captures.
#include <functional>

#include "kit_test_support.h"

using namespace kittest;

// Checks the kit's integer image handles on a headless kit that the fixture starts for each test
// over its own temporary folder. Image files are written into that folder and loaded back by a
// relative path, so the loader runs on real bytes. Failure shows as -1 or false, and the tests
// then read the draw target or its pixels to see that a refused call changed nothing. Captures go
// full circle: drawn, read, saved, loaded and compared.
class ImagesTest : public KitFixture {};

TEST_F(ImagesTest, HandlesAreNeverReusedAfterFreeOrDeleteAll) {
  const std::vector<uint32_t> pixels(4, Rgb(1, 2, 3));
  int first = LoadBmp("a.bmp", 2, 2, pixels);
  int screen = MakeScreenImage(4, 4, 0);
  ASSERT_GE(first, 0);
  ASSERT_GE(screen, 0);
  EXPECT_EQ(FreeGraphic(first), 0);
  EXPECT_EQ(FreeGraphic(first), -1);
  // The file LoadBmp wrote is still on disk, so the same picture can be loaded again under a new
  // handle.
  int second = LoadImageFile(L".\\a.bmp");
  // Compared with screen, the highest handle so far; handing the freed number out again would give
  // first, which is lower.
  EXPECT_GT(second, screen);

  // Selected first so that deleting everything has to drop the current target, which then falls
  // back to the back buffer.
  EXPECT_EQ(SelectDrawTarget(screen), 0);
  EXPECT_EQ(DeleteAllGraphics(), 0);
  EXPECT_EQ(GetDrawTarget(), KIT_BACK_BUFFER);
  for (int stale : {first, second, screen}) {
    int w = 0, h = 0;
    EXPECT_EQ(QueryImageSize(stale, &w, &h), -1);
    EXPECT_EQ(DrawImage(0, 0, stale, 1), -1);
    EXPECT_EQ(SelectDrawTarget(stale), -1);
  }
  int third = LoadImageFile(L".\\a.bmp");
  EXPECT_GT(third, second);
  // Files draw from the same counter.
  WriteDataFile("text.txt", {0xFF, 0xFE, 'a', 0});
  int file = OpenFileRead(L".\\text.txt");
  EXPECT_GT(file, third);
  ReleaseHandle(file);
  EXPECT_GT(MakeScreenImage(2, 2, 0), file);
}

TEST_F(ImagesTest, CallsOnMinusOneDoNothing) {
  // MakeCanvas also selects the canvas, so the checks after the loop cover both its pixels and its
  // place as the target.
  int canvas = MakeCanvas(4, 4, Rgb(9, 9, 9));
  const std::vector<std::pair<const char*, std::function<int()>>> calls = {
      {"DrawImage", [] { return DrawImage(0, 0, -1, 1); }},
      {"DrawImageMirrored", [] { return DrawImageMirrored(0, 0, -1, 1); }},
      {"DrawImageStretched", [] { return DrawImageStretched(0, 0, 4, 4, -1, 1); }},
      {"DrawImagePart", [] { return DrawImagePart(0, 0, 0, 0, 2, 2, -1, 1); }},
      {"DrawImageRotated", [] { return DrawImageRotated(2, 2, 1, 0.5, -1, 1); }},
      {"DrawImageTransformed", [] { return DrawImageTransformed(2, 2, 0, 0, 1, 1, 0.5, -1, 1); }},
      {"FreeGraphic", [] { return FreeGraphic(-1); }},
      {"QueryImageSize", [] { return QueryImageSize(-1, nullptr, nullptr); }},
      {"SelectDrawTarget", [] { return SelectDrawTarget(-1); }},
      {"ReleaseHandle", [] { return ReleaseHandle(-1); }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(call(), -1) << name;
  std::vector<uint32_t> pixels;
  EXPECT_FALSE(ReadImagePixels(-1, pixels, nullptr, nullptr));
  EXPECT_FALSE(SaveImagePng(-1, (root_ + "/x.png").c_str()));
  EXPECT_EQ(GetDrawTarget(), canvas);
  for (uint32_t pixel : Read(canvas).pixels) EXPECT_EQ(pixel, Rgb(9, 9, 9));
}

TEST_F(ImagesTest, OnlyScreensCanBeDrawTargets) {
  int image = LoadBmp("a.bmp", 2, 2, std::vector<uint32_t>(4, Rgb(1, 2, 3)));
  int canvas = MakeCanvas(2, 2, 0);
  EXPECT_EQ(SelectDrawTarget(image), -1);
  EXPECT_EQ(GetDrawTarget(), canvas);
  EXPECT_EQ(DrawImage(0, 0, canvas, 0), -1);  // not onto itself
}

TEST_F(ImagesTest, MissingOrDamagedFilesGiveMinusOne) {
  std::vector<uint8_t> good = MakeBmp(4, 4, std::vector<uint32_t>(16, Rgb(5, 6, 7)));
  std::vector<uint8_t> huge = good;
  // The width is stored low byte first, so FF FF FF 7F reads as 0x7FFFFFFF; the height and pixel
  // data stay those of the 4x4 picture.
  huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F;  // width 2^31 - 1
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool write;
    const wchar_t* path;
  };
  const Case cases[] = {
      {"missing", {}, false, L".\\missing.bmp"},
      {"empty", {}, true, L".\\img.bmp"},
      {"not an image", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, true, L".\\img.bmp"},
      {"cut after the header", std::vector<uint8_t>(good.begin(), good.begin() + 60), true, L".\\img.bmp"},
      {"absurd size", huge, true, L".\\img.bmp"},
      {"damaged png",
       {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 1, 2},
       true,
       L".\\img.bmp"},
      {"outside the data tree", {}, false, L".\\..\\img.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.write) WriteDataFile("img.bmp", c.bytes);
    EXPECT_EQ(LoadImageFile(c.path), -1);
  }
  // Good bytes under the name that just failed must load, so an earlier failure may not stick to
  // the path.
  WriteDataFile("img.bmp", good);
  EXPECT_GE(LoadImageFile(L".\\img.bmp"), 0);
}

TEST_F(ImagesTest, SavedCapturesLoadBackWithTheSamePixels) {
  int canvas = MakeCanvas(6, 4, Rgb(10, 20, 30));
  DrawRectangle(2, 1, 4, 3, Rgb(250, 128, 1), 1);
  // This key-coloured pixel at (0, 0) lies left of the area saved below, which starts at x 1, so
  // only the PNG of the whole canvas carries it.
  DrawRectangle(0, 0, 1, 1, kKey, 1);
  Picture drawn = Read(canvas);

  // An area of the draw target as a BMP, written through the atomic file writer.
  ASSERT_EQ(SaveScreenArea(1, 0, 5, 3, Utf8ToWide(root_ + "/area.bmp").c_str()), 0);
  int area = LoadImageFile(L".\\area.bmp");
  ASSERT_GE(area, 0);
  Picture loaded = Read(area);
  // Right and bottom are exclusive: 5 - 1 = 4 wide and 3 - 0 = 3 high.
  ASSERT_EQ(loaded.width, 4);
  ASSERT_EQ(loaded.height, 3);
  // The area began at x 1, so loaded (1, 1) is canvas (2, 1), the first pixel of the orange
  // rectangle.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(loaded.at(x, y), drawn.at(x + 1, y)) << x << "," << y;

  ASSERT_TRUE(SaveImagePng(canvas, (root_ + "/whole.png").c_str()));
  int whole = LoadImageFile(L".\\whole.png");
  ASSERT_GE(whole, 0);
  EXPECT_TRUE(Read(whole).pixels == drawn.pixels);  // the key colour reads back as itself

  EXPECT_EQ(SaveScreenArea(0, 0, 6, 4, Utf8ToWide(root_ + "/no/such/folder/x.bmp").c_str()), -1);
  // Left equals right, so the area is 0 pixels wide and is refused although the folder exists.
  EXPECT_EQ(SaveScreenArea(3, 3, 3, 4, Utf8ToWide(root_ + "/empty.bmp").c_str()), -1);
}
