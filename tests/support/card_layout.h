// Where the baked card pictures (256 pixels square) hold what a player reads on a card, for the
// tests that read them back from drawings: rectangles of the picture, end-exclusive.
#pragma once

namespace card_layout {

struct CRegion {
  const char* name;
  int x0, y0, x1, y1;
};
constexpr CRegion kNamePlate{"name plate", 24, 168, 232, 192};
constexpr CRegion kBadge{"rarity badge", 17, 131, 47, 153};
constexpr CRegion kFigure{"figure", 40, 30, 216, 130};
// The rarity stars in a row under the name plate (five at most).
constexpr CRegion kStars{"rarity stars", 88, 211, 168, 229};

}  // namespace card_layout
