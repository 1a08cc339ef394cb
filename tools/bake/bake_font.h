// Text for the generated art, rasterised with FreeType from the fonts the tree ships.
#pragma once

#include <string>

#include "bake_generators.h"
#include "bake_paint.h"

struct TextLook {
  std::string font;                   // path of an OpenType file
  std::string package;                // the Debian package that provides it
  int size = 16;                      // pixel height of the em
  Rgb top{1, 1, 1}, bottom{1, 1, 1};  // fill, as a vertical gradient
  Rgb edge{0, 0, 0};
  float edgeWidth = 0;  // outline radius in pixels, 0 none
  float shadow = 0;     // drop shadow offset down-right, 0 none
};

// An image just large enough for the text (with its edge); the text's baseline sits at
// `baseline` rows from the top. The font is read through the context, so the recipe's stamp
// follows it.
Image RenderText(BakeContext& ctx, const TextLook& look, const std::string& utf8, int* baseline = nullptr);
// Width in pixels the text takes without its edge.
int MeasureText(BakeContext& ctx, const TextLook& look, const std::string& utf8);
// Renders at the largest size up to look.size whose width fits maxWidth.
Image RenderTextFitting(BakeContext& ctx, TextLook look, const std::string& utf8, int maxWidth,
                        int minSize = 8);
