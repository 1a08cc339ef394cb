// The covered-words check: from the draws of one frame (the kit's draw records), every word,
// badge, card label and cursor that a later opaque draw covers, that a translucent window drawn
// later lets show through, or that runs outside or onto the border of the window holding it, and
// every right-pointing cursor that does not stand on its item's line.
#pragma once

#include <string>
#include <vector>

#include "platform/kit/kit.h"

enum CoveredKind {
  COVERED_BY_LATER_DRAW,     // a later opaque draw lies over it
  COVERED_SHOWS_THROUGH,     // a later translucent window lies over it
  COVERED_ON_WINDOW_BORDER,  // it runs onto (or within a pixel of) its window's border
  COVERED_OUTSIDE_WINDOW,    // it runs past its window's outer edge
  COVERED_CURSOR_OFF_LINE    // a cursor's middle lies outside its item's line
};

// Why a finding may be deliberate: what lay between the item and what covers it.
enum CoveredContext {
  COVERED_PLAIN = 0,
  COVERED_UNDER_DIM,     // a dimming cover (a fade, a modal window's shade) came first
  COVERED_WHOLE_SCREEN,  // what covers it covers (nearly) the whole screen: a fade or a change of screen
  COVERED_BY_CURSOR,     // a cursor drawn over the picture it points at
  COVERED_HIDDEN_WHOLE,  // words that a window's box drawn later hides whole: none of them shows
  COVERED_OWN_CARD       // a window or words over a card marked as seen from behind (KIT_TAG_OWN_CARD)
};

struct CCoveredFinding {
  CoveredKind kind = COVERED_BY_LATER_DRAW;
  CoveredContext context = COVERED_PLAIN;
  std::string item;  // the draw read, described
  std::string by;    // the other draw (the cover, the window), described
  int pixels = 0;    // how many of the item's pixels are concerned (for a cursor: how far off)
};

const char* CoveredKindName(CoveredKind kind);
const char* CoveredContextName(CoveredContext context);
// "text \"OK\" (12,40)-(40,58)", "card CHR_X rarity stars (...)", "window (...)", "fill ...".
std::string DescribeDrawRecord(const KitDrawRecord& record);
std::vector<CCoveredFinding> CheckCoveredWords(const std::vector<KitDrawRecord>& records);
