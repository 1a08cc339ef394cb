// Fonts and text: faces from the data tree, edged text, widths, the rendered-text cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "kit_io_fixture.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_internal.h"
#include "platform/kit/kit_state.h"
#include "platform/os/os.h"

namespace {

constexpr const char* kMplusFolder = "/usr/share/fonts/opentype/mplus/";
constexpr const char* kFallbackSource = "/usr/share/fonts/truetype/umeplus/umeplus-gothic.ttf";
constexpr uint32_t kBackground = 0x0000FF;

struct Box {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;  // inclusive
  int Width() const { return x2 - x1 + 1; }
};

class KitText : public HeadlessKit {
 protected:
  void SetUp() override {
    // The faces the data bake ships, copied from the M+ package.
    ASSERT_TRUE(tree_.CopyFrom(std::string(kMplusFolder) + "Mplus1Code-Medium.otf", "font/mplus12.otf"));
    ASSERT_TRUE(tree_.CopyFrom(std::string(kMplusFolder) + "Mplus1Code-Regular.otf", "font/mplus10.otf"));
    hasFallback_ =
        std::filesystem::exists(kFallbackSource) && tree_.CopyFrom(kFallbackSource, "font/fallback.ttf");
    HeadlessKit::SetUp();
    canvas_ = MakeScreenImage(400, 80, 0);
    ASSERT_NE(canvas_, -1);
  }

  // Clears the canvas to blue, runs the draw into it and returns its pixels.
  template <typename Draw>
  std::vector<uint32_t> DrawOnCanvas(Draw draw) {
    SelectDrawTarget(canvas_);
    SetClearColor(0, 0, 255);
    ClearDrawTarget();
    draw();
    SelectDrawTarget(KIT_BACK_BUFFER);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(ReadImagePixels(canvas_, pixels, &w, &h));
    width_ = w;
    return pixels;
  }

  Box Changed(const std::vector<uint32_t>& pixels) const {
    Box box;
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (pixels[i] == kBackground) continue;
      const int x = static_cast<int>(i) % width_, y = static_cast<int>(i) / width_;
      box.x1 = std::min(box.x1, x);
      box.y1 = std::min(box.y1, y);
      box.x2 = std::max(box.x2, x);
      box.y2 = std::max(box.y2, y);
    }
    return box;
  }

  uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const {
    return pixels[static_cast<size_t>(y) * width_ + x];
  }

  int canvas_ = -1;
  int width_ = 0;
  bool hasFallback_ = false;
};

}  // namespace

TEST_F(KitText, HalfAndFullWidthCharactersHaveFixedWidths) {
  struct Case {
    const wchar_t* face;
    int size;
    int type;
  } cases[] = {
      {L"PixelMplus12 Regular", 12, 0}, {L"PixelMplus12 Regular", 24, 1}, {L"PixelMplus10 Regular", 16, 1},
      {L"PixelMplus10 Regular", 20, 1}, {L"PixelMplus10 Regular", 20, 0},
  };
  for (const Case& c : cases) {
    const int font = MakeFont(c.face, c.size, 2, c.type);
    ASSERT_NE(font, -1);
    const int edge = c.type == 1 ? 2 : 0;
    // Half-width letters take half the size, so a line of them fits 14 pixels a character.
    EXPECT_EQ(MeasureStringWidth(L"Decide: Z", -1, font), 9 * c.size / 2 + edge) << c.size;
    EXPECT_LE(c.size / 2, 14);
    EXPECT_EQ(MeasureStringWidth(L"日本語", -1, font), 3 * c.size + edge) << c.size;
    EXPECT_EQ(MeasureStringWidth(L"Decide: Z", 3, font), 3 * c.size / 2 + edge);
    EXPECT_EQ(MeasureStringWidth(L"", -1, font), 0);
    EXPECT_GE(GetFontLineHeight(font), c.size + edge);
    ReleaseHandle(font);
  }
}

TEST_F(KitText, EdgedTextIsDrawnWithinItsMeasuredWidth) {
  for (int size : {12, 16, 20, 24}) {
    for (int type : {0, 1}) {
      const int font = MakeFont(L"PixelMplus12 Regular", size, 4, type);
      ASSERT_NE(font, -1);
      const wchar_t* text = L"MWM日本M";
      const int width = MeasureStringWidth(text, -1, font), height = GetFontLineHeight(font);
      std::vector<uint32_t> pixels =
          DrawOnCanvas([&] { DrawTextWithFont(20, 10, text, PackScreenColor(255, 255, 255), font, 0); });
      const Box box = Changed(pixels);
      SCOPED_TRACE(testing::Message() << "size " << size << " type " << type);
      EXPECT_GE(box.x1, 20);
      EXPECT_LT(box.x2, 20 + width);
      EXPECT_GE(box.y1, 10);
      EXPECT_LT(box.y2, 10 + height);
      EXPECT_GE(box.Width(), width - 3);  // the M's ink reaches nearly to both ends
      // Only fill and edge colours: the text is drawn crisp, without blended fringes.
      int fill = 0, edge = 0;
      for (int y = box.y1; y <= box.y2; ++y) {
        for (int x = box.x1; x <= box.x2; ++x) {
          const uint32_t p = At(pixels, x, y);
          if (p == 0xFFFFFF) {
            ++fill;
            // Every fill pixel is surrounded by fill or edge.
            if (type == 1) {
              for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) EXPECT_NE(At(pixels, x + dx, y + dy), kBackground);
            }
          } else if (p == 0x000000) {
            ++edge;
          } else {
            EXPECT_EQ(p, kBackground) << x << "," << y;
          }
        }
      }
      EXPECT_GT(fill, 0);
      EXPECT_EQ(edge > 0, type == 1);
      // The outline is the outermost ring of an edged text.
      if (type == 1) {
        EXPECT_NE(At(pixels, box.x1, (box.y1 + box.y2) / 2), 0xFFFFFFu);
      }
      ReleaseHandle(font);
    }
  }
}

TEST_F(KitText, TextIsDrawnThroughTheCurrentBrightness) {
  const int font = MakeFont(L"PixelMplus10 Regular", 16, 2, 1);
  std::vector<uint32_t> pixels = DrawOnCanvas([&] {
    SetDrawBrightness(128, 128, 128);
    DrawTextWithFont(4, 4, L"HHHH", PackScreenColor(255, 255, 255), font, PackScreenColor(255, 0, 0));
    SetDrawBrightness(255, 255, 255);
  });
  std::set<uint32_t> colours(pixels.begin(), pixels.end());
  EXPECT_TRUE(colours.count(0x808080) || colours.count(0x7F7F7F));
  EXPECT_TRUE(colours.count(0x800000) || colours.count(0x7F0000));
  EXPECT_FALSE(colours.count(0xFFFFFF));
}

// A text drawn again is drawn from its cached image only where the image is the one its font,
// colours and characters would render: each draw is compared with the same text drawn by a font
// made afresh (which has no cached image).
TEST_F(KitText, RedrawingUnchangedTextRendersNoGlyph) {
  const int font = MakeFont(L"PixelMplus12 Regular", 16, 2, 1);
  const int other = MakeFont(L"PixelMplus12 Regular", 16, 2, 1);
  const int plain = MakeFont(L"PixelMplus12 Regular", 16, 2, 0);
  const unsigned white = PackScreenColor(255, 255, 255);
  int before = GetKitGlyphRenderCount();
  DrawOnCanvas([&] { DrawTextWithFont(0, 0, L"Hello", white, font); });
  EXPECT_EQ(GetKitGlyphRenderCount(), before + 5);

  struct Step {
    const wchar_t* text;
    int font;
    unsigned colour;
    unsigned edge;
    int rendered;
  };
  const Step steps[] = {
      {L"Hello", font, white, 0, 0},                         // cached
      {L"Hello", font, PackScreenColor(1, 2, 3), 0, 5},      // another colour
      {L"Hello", font, white, PackScreenColor(9, 9, 9), 5},  // another edge colour
      {L"Hello", other, white, 0, 5},                        // another font
      {L"Hello!", font, white, 0, 6},
      {L"Hello", font, white, 0, 0},
      {L"Hello", plain, white, 0, 5},
      {L"Hello", plain, white, PackScreenColor(9, 9, 9), 0},  // a font without edges draws none
  };
  for (const Step& s : steps) {
    before = GetKitGlyphRenderCount();
    const std::vector<uint32_t> drawn =
        DrawOnCanvas([&] { DrawTextWithFont(0, 0, s.text, s.colour, s.font, s.edge); });
    EXPECT_EQ(GetKitGlyphRenderCount() - before, s.rendered) << WideToUtf8(s.text);
    const int fresh = MakeFont(L"PixelMplus12 Regular", 16, 2, s.font == plain ? 0 : 1);
    const std::vector<uint32_t> afresh =
        DrawOnCanvas([&] { DrawTextWithFont(0, 0, s.text, s.colour, fresh, s.edge); });
    EXPECT_TRUE(drawn == afresh) << WideToUtf8(s.text) << " in font " << s.font;
    ReleaseHandle(fresh);
  }

  // After every image is deleted the text is rendered again, not drawn from a dead image.
  DeleteAllGraphics();
  canvas_ = MakeScreenImage(400, 80, 0);
  before = GetKitGlyphRenderCount();
  std::vector<uint32_t> pixels = DrawOnCanvas([&] { DrawTextWithFont(0, 0, L"Hello", white, font); });
  EXPECT_EQ(GetKitGlyphRenderCount() - before, 5);
  EXPECT_GT(std::count(pixels.begin(), pixels.end(), 0xFFFFFFu), 10);

  // A released font's text is gone with it.
  ReleaseHandle(font);
  EXPECT_EQ(DrawTextWithFont(0, 0, L"Hello", white, font), -1);
  EXPECT_EQ(MeasureStringWidth(L"Hello", -1, font), -1);
}

TEST_F(KitText, TheCacheIsBounded) {
  const int font = MakeFont(L"PixelMplus10 Regular", 12, 2, 0);
  SelectDrawTarget(canvas_);
  const int strings = 3000;
  for (int i = 0; i < strings; ++i)
    DrawTextWithFont(0, 0, (L"n" + std::to_wstring(i)).c_str(), 0xFFFFFF, font);
  int before = GetKitGlyphRenderCount();
  DrawTextWithFont(0, 0, (L"n" + std::to_wstring(strings - 1)).c_str(), 0xFFFFFF, font);
  EXPECT_EQ(GetKitGlyphRenderCount(), before);  // recent: still cached
  DrawTextWithFont(0, 0, L"n0", 0xFFFFFF, font);
  EXPECT_EQ(GetKitGlyphRenderCount(), before + 2);  // oldest: dropped
  SelectDrawTarget(KIT_BACK_BUFFER);
}

// A long line whose text changes every frame, presented each frame: the cache counts both
// planes of each image, so what it holds stays within its budget and the images it drops are
// freed, however many frames go by.
TEST_F(KitText, ALineChangingEveryFrameKeepsMemoryFlat) {
  const int font = MakeFont(L"PixelMplus12 Regular", 24, 2, 1);
  const size_t imagesBefore = KitLiveImageCount();
  size_t imagesAfterWarmUp = 0;
  for (int frame = 0; frame < 2500; ++frame) {
    SelectDrawTarget(canvas_);
    const std::wstring line =
        L"Turn " + std::to_wstring(frame) + L": the quick brown fox jumps over the lazy dog";
    DrawTextWithFont(0, 0, line.c_str(), 0xFFFFFF, font, 0x000000);
    SelectDrawTarget(KIT_BACK_BUFFER);
    PresentFrame();
    ASSERT_LE(KitTextCacheBytes(), KitTextCacheBudget()) << "frame " << frame;
    if (frame == 1000) imagesAfterWarmUp = KitLiveImageCount();
  }
  EXPECT_GT(imagesAfterWarmUp, imagesBefore);
  // Entries differ in width by a digit or two, so the count may move by an entry or two.
  EXPECT_LE(KitLiveImageCount(), imagesAfterWarmUp + 3);
}

TEST_F(KitText, InvisibleAndOddTexts) {
  const int font = MakeFont(L"PixelMplus12 Regular", 16, 2, 1);
  // Blanks and control characters draw nothing and measure like what is drawn.
  for (const wchar_t* text : {L"", L"   ", L"\n", L"\t\r"}) {
    std::vector<uint32_t> pixels =
        DrawOnCanvas([&] { EXPECT_EQ(DrawTextWithFont(3, 3, text, 0xFFFFFF, font), 0); });
    EXPECT_EQ(Changed(pixels).x2, -1) << WideToUtf8(text);
  }
  EXPECT_EQ(MeasureStringWidth(L"a\nb", -1, font), MeasureStringWidth(L"ab", -1, font));
  // Typed characters arrive as UTF-16 units: a surrogate pair measures as its character.
  const wchar_t pair[] = {L'x', static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00), 0};
  EXPECT_EQ(MeasureStringWidth(pair, -1, font), MeasureStringWidth(L"x\U0001F600", -1, font));
  EXPECT_EQ(DrawTextWithFont(0, 0, nullptr, 0, font), -1);
  EXPECT_EQ(DrawTextWithFont(0, 0, L"x", 0, -1), -1);
  EXPECT_EQ(GetFontLineHeight(-1), -1);
}

TEST_F(KitText, GlyphsTheFaceLacksComeFromTheFallbackFace) {
  if (!hasFallback_) GTEST_SKIP() << "no fallback face on this machine";
  const int font = MakeFont(L"PixelMplus12 Regular", 24, 4, 0);
  EXPECT_EQ(MeasureStringWidth(L"【Navi】", -1, font), 2 * 24 + 4 * 12);
  EXPECT_EQ(MeasureStringWidth(L"ＢＧＭ♪★", -1, font) % 12, 0);
}

// The fallback file is large: a font opens it when a text first needs a glyph the primary face
// lacks. Here it is put into the tree only after the font was made and had drawn text its own
// face covers, and the font still finds it; a font whose text needed it while it was missing
// draws that text in its own face, as a font without a fallback does.
TEST_F(KitText, TheFallbackFaceOpensWhenAGlyphFirstNeedsIt) {
  if (!hasFallback_) GTEST_SKIP() << "no fallback face on this machine";
  const std::string fallback = tree_.Root() + "/font/fallback.ttf";
  ASSERT_TRUE(std::filesystem::remove(fallback));
  const int late = MakeFont(L"PixelMplus12 Regular", 24, 4, 0);
  const int missing = MakeFont(L"PixelMplus12 Regular", 24, 4, 0);
  ASSERT_NE(late, -1);
  EXPECT_EQ(MeasureStringWidth(L"Navi", -1, late), 4 * 12);
  const std::vector<uint32_t> own =
      DrawOnCanvas([&] { EXPECT_EQ(DrawTextWithFont(2, 2, L"Navi", 0, late), 0); });
  const int missingWidth = MeasureStringWidth(L"【Navi】", -1, missing);
  const std::vector<uint32_t> withoutFallback =
      DrawOnCanvas([&] { EXPECT_EQ(DrawTextWithFont(2, 2, L"【Navi】", 0, missing), 0); });
  EXPECT_GT(Changed(withoutFallback).Width(), Changed(own).Width());

  ASSERT_TRUE(tree_.CopyFrom(kFallbackSource, "font/fallback.ttf"));
  EXPECT_EQ(MeasureStringWidth(L"【Navi】", -1, late), 2 * 24 + 4 * 12);
  EXPECT_EQ(MeasureStringWidth(L"【Navi】", -1, missing), missingWidth);
  const std::vector<uint32_t> lateText = DrawOnCanvas([&] { DrawTextWithFont(2, 2, L"【Navi】", 0, late); });
  EXPECT_NE(lateText, withoutFallback);
}

TEST_F(KitText, FormattedTextAndFaces) {
  std::vector<uint32_t> pixels = DrawOnCanvas(
      [&] { EXPECT_EQ(DrawTextFormatted(10, 10, PackScreenColor(0, 0, 0), "fps:%0.1f", 59.94), 0); });
  const Box box = Changed(pixels);
  EXPECT_GE(box.x1, 10);
  EXPECT_GT(box.Width(), 30);
  for (uint32_t p : pixels) EXPECT_TRUE(p == kBackground || p == 0) << std::hex << p;

  // A face the game does not know is drawn in the default face rather than not at all.
  const int known = MakeFont(L"PixelMplus12 Regular", 16), unknown = MakeFont(L"No Such Face", 16);
  ASSERT_NE(unknown, -1);
  EXPECT_EQ(MeasureStringWidth(L"abc", -1, unknown), MeasureStringWidth(L"abc", -1, known));
  EXPECT_EQ(OsFontFileForFace(L"PixelMplus10 Regular"), "font/mplus10.otf");
  EXPECT_EQ(OsFontFileForFace(L"pixelmplus12 regular"), "font/mplus12.otf");
  EXPECT_EQ(OsFontFileForFace(L"Arial"), "");
  // At 12 pixels the heavier face would fill the gaps of "m" and "w": the lighter one stands in.
  EXPECT_EQ(OsFontFileForFace(L"PixelMplus12 Regular", 12), "font/mplus10.otf");
  EXPECT_EQ(OsFontFileForFace(L"PixelMplus12 Regular", 13), "font/mplus12.otf");
  EXPECT_EQ(OsFontFileForFace(L"PixelMplus10 Regular", 12), "font/mplus10.otf");
  const int a = OsAddFontResource(999), b = OsAddFontResource(998);
  EXPECT_NE(a, 0);
  EXPECT_NE(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(OsAddFontResource(5), 0);
  OsRemoveFontResource(a);
  OsRemoveFontResource(b);
}

TEST(KitTextFaces, MissingFontFilesGiveNoFont) {
  TempDataTree empty;
  SetKitBackend(KIT_BACKEND_HEADLESS);
  ASSERT_EQ(InitKit(), 0);
  EXPECT_EQ(MakeFont(L"PixelMplus12 Regular", 16), -1);
  EXPECT_EQ(OsAddFontResource(999), 0);
  EXPECT_EQ(DrawTextFormatted(0, 0, 0, "x"), -1);
  ShutdownKit();
}
