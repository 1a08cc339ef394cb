// The figure on a card picture: a character built from a body plan and parts, or an item.
// A recipe row describes one with words ("body=blob hue=200 top=antenna hold=sword").
#pragma once

#include <map>
#include <string>
#include <vector>

#include "bake_paint.h"

struct FigureSpec {
  std::string body = "kid";  // body plan, or "item"
  float hue = 30;            // main colour (skin, fur, metal)
  float sat = 0.55f;
  float val = 0.92f;
  float hue2 = 210;  // clothes and second colour
  std::string head = "round";
  std::string eyes = "round";
  std::string mouth = "smile";
  std::string top = "none";
  std::string hold = "none";
  std::string wear = "none";
  std::string extra = "none";
  std::string aura = "none";
  std::string item;                // item kind when body is "item"
  float size = 1.0f;               // figure scale
  std::vector<std::string> group;  // pair or trio: the identifiers shown together
};

// Reads "key=value" words over a base look. Unknown keys or values throw BakeError.
void ApplyFigureWords(FigureSpec& look, const std::vector<std::string>& words, size_t first);

// The figure of one row of the card recipe: "@NAME words…" (a figure that stands only in
// groups) or "ID type rarity [like=ID] words…", where like= starts from an earlier row's figure
// without its group. `earlier` holds the rows above it; group members must be among them.
FigureSpec FigureOfCardRow(const std::vector<std::string>& fields,
                           const std::map<std::string, FigureSpec>& earlier);

// Where a character's head sits, in the units of its body plan (about -50..50 over the height
// PaintFigure draws it at before `size` scales it, y down from its centre): for framing a
// portrait on the face.
void FigureHead(const FigureSpec& look, Vec2* centre, float* radiusX, float* radiusY);

// Paints one figure centred on (cx, cy), about `height` pixels tall, onto the canvas.
// hurt: the picture of the card taking a blow (squeezed eyes, sweat, a wince).
void PaintFigure(Canvas& cv, const FigureSpec& look, float cx, float cy, float height, bool hurt);
