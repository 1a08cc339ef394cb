#include "covered_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/os/os.h"

namespace {

constexpr int kScreenW = 640, kScreenH = 480;
constexpr int kInk = 128;    // a pixel laid at least this opaque is part of a word
constexpr int kCover = 192;  // a later draw laying at least this much hides what is under it
constexpr int kLeast = 3;    // fewer concerned pixels than this are an edge's rounding

struct CRect {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -(1 << 30), y2 = -(1 << 30);
  bool Empty() const { return x1 >= x2 || y1 >= y2; }
  void Add(int x, int y) {
    x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x + 1), y2 = std::max(y2, y + 1);
  }
  bool Meets(int ax1, int ay1, int ax2, int ay2) const {
    return x1 < ax2 && ax1 < x2 && y1 < ay2 && ay1 < y2;
  }
};

// Where the baked card pictures (256 pixels square) hold what a player reads on a card.
struct CCardRegion {
  const char* name;
  int x0, y0, x1, y1;
};
constexpr CCardRegion kCardRegions[] = {{"name plate", 24, 168, 232, 192},
                                        {"rarity badge", 17, 131, 47, 153},
                                        {"figure", 40, 30, 216, 130},
                                        {"rarity stars", 88, 211, 168, 229}};

// One thing a player reads: a record's pixels (of a card, one region's).
struct CItem {
  int record = 0;
  const char* region = nullptr;
  std::vector<std::pair<int, int>> ink;
  CRect bounds;
};

std::string Rect(int x1, int y1, int x2, int y2) {
  char text[64];
  std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", x1, y1, x2, y2);
  return text;
}

std::string Describe(const KitDrawRecord& r, const CItem* item) {
  std::string what;
  switch (r.tag) {
    case KIT_TAG_TEXT:
      what = "text \"" + WideToUtf8(r.name) + "\"";
      break;
    case KIT_TAG_BADGE:
      what = "badge " + WideToUtf8(r.name);
      break;
    case KIT_TAG_CURSOR:
    case KIT_TAG_POINTER:
      what = WideToUtf8(r.name);
      break;
    case KIT_TAG_CARD:
    case KIT_TAG_CARD_MIRRORED:
      what = "card " + WideToUtf8(r.name);
      break;
    case KIT_TAG_WINDOW:
      what = r.note ? "window" : "window frame";
      break;
    case KIT_TAG_DIM:
    case KIT_TAG_OWN_CARD:
      what = WideToUtf8(r.name);
      break;
    default:
      if (r.fill) {
        char text[40];
        std::snprintf(text, sizeof text, "fill #%08X", r.colour);
        what = text;
      } else if (r.triangles) {
        what = "3D draw";
      } else {
        what = r.name.empty() ? "picture" : "picture " + WideToUtf8(r.name);
      }
  }
  if (item && item->region) what += std::string(" ") + item->region;
  const CRect b = item ? item->bounds : CRect{r.x1, r.y1, r.x2, r.y2};
  return what + " " + Rect(b.x1, b.y1, b.x2, b.y2);
}

bool IsCard(const KitDrawRecord& r) {
  return r.tag == KIT_TAG_CARD || r.tag == KIT_TAG_CARD_MIRRORED;
}

// The area a record is drawn in, when it is the player's own card's.
bool InOwnCard(const std::vector<KitDrawRecord>& records, const KitDrawRecord& r) {
  return r.area >= 0 && records[r.area].tag == KIT_TAG_OWN_CARD;
}

bool IsItem(const std::vector<KitDrawRecord>& records, const KitDrawRecord& r) {
  return !r.note &&
         (r.tag == KIT_TAG_TEXT || r.tag == KIT_TAG_BADGE || r.tag == KIT_TAG_CURSOR || IsCard(r)) &&
         (r.area < 0 || InOwnCard(records, r));
}

// A window, or words, over a card the camera sees from behind: the windows stand in front of it.
bool WindowOverOwnCard(const std::vector<KitDrawRecord>& records, const KitDrawRecord& item,
                       const KitDrawRecord& cover) {
  if (!InOwnCard(records, item)) return false;
  if (cover.note) return cover.tag == KIT_TAG_WINDOW;
  return cover.tag == KIT_TAG_TEXT || (cover.area >= 0 && records[cover.area].tag == KIT_TAG_WINDOW);
}

void CollectItems(const std::vector<KitDrawRecord>& records, int index, std::vector<CItem>& items) {
  const KitDrawRecord& r = records[index];
  const int x1 = std::max(r.x1, 0), y1 = std::max(r.y1, 0);
  const int x2 = std::min(r.x2, kScreenW), y2 = std::min(r.y2, kScreenH);
  if (!IsCard(r)) {
    CItem item;
    item.record = index;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x)
        if (KitDrawRecordAlphaAt(r, x, y) >= kInk) item.ink.emplace_back(x, y), item.bounds.Add(x, y);
    if (!item.ink.empty()) items.push_back(std::move(item));
    return;
  }
  int w = 0, h = 0;
  if (r.image) w = r.sw, h = r.sh;
  if (w <= 0 || h <= 0) return;
  // A square card drawn less than half as wide as it is tall is turned more than partly away as
  // it spins in or out: what it shows then is not read.
  if ((x2 - x1) * 2 < y2 - y1) return;
  for (const CCardRegion& region : kCardRegions) {
    CItem item;
    item.record = index;
    item.region = region.name;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) {
        double u = 0, v = 0;
        if (KitDrawRecordAlphaAt(r, x, y, &u, &v) < kInk) continue;
        double pu = (u + r.sx) * 256.0 / w;
        const double pv = (v + r.sy) * 256.0 / h;
        if (r.tag == KIT_TAG_CARD_MIRRORED) pu = 256.0 - pu;
        if (pu >= region.x0 && pu < region.x1 && pv >= region.y0 && pv < region.y1)
          item.ink.emplace_back(x, y), item.bounds.Add(x, y);
      }
    if (!item.ink.empty()) items.push_back(std::move(item));
  }
}

bool CoversScreen(const KitDrawRecord& r) {
  return (r.x2 - r.x1) * (r.y2 - r.y1) >= kScreenW * kScreenH * 9 / 10;
}
bool Dims(const KitDrawRecord& r) {
  if (r.note && r.tag == KIT_TAG_DIM) return true;
  return r.fill && CoversScreen(r) && r.alpha > 0 && (r.colour >> 24) * r.alpha / 256 < kCover;
}

// The window that holds an item: the latest drawn before it whose outer rectangle holds the
// item's middle.
int HoldingWindow(const std::vector<KitDrawRecord>& records, const CItem& item) {
  const int cx = (item.bounds.x1 + item.bounds.x2) / 2, cy = (item.bounds.y1 + item.bounds.y2) / 2;
  for (int w = item.record - 1; w >= 0; --w) {
    const KitDrawRecord& r = records[w];
    if (r.note && r.tag == KIT_TAG_WINDOW && cx >= r.x1 && cx < r.x2 && cy >= r.y1 && cy < r.y2) return w;
  }
  return -1;
}

// The pixels of a window's border: what the draws that make it lay opaque, outside its box.
std::vector<uint8_t> BorderMask(const std::vector<KitDrawRecord>& records, int window) {
  const KitDrawRecord& w = records[window];
  const int width = w.x2 - w.x1, height = w.y2 - w.y1;
  std::vector<uint8_t> mask(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0), 0);
  for (size_t i = window + 1; i < records.size() && records[i].area == window; ++i) {
    const KitDrawRecord& r = records[i];
    if (r.fill) continue;  // the box
    for (int y = std::max(r.y1, w.y1); y < std::min(r.y2, w.y2); ++y)
      for (int x = std::max(r.x1, w.x1); x < std::min(r.x2, w.x2); ++x) {
        unsigned argb = 0;
        // The frame's line, not the dark of the box its tiles carry inside it.
        if (KitDrawRecordAlphaAt(r, x, y, nullptr, nullptr, &argb) >= kInk &&
            std::max({argb >> 16 & 255u, argb >> 8 & 255u, argb & 255u}) >= 96)
          mask[static_cast<size_t>(y - w.y1) * width + (x - w.x1)] = 1;
      }
  }
  return mask;
}

}  // namespace

const char* CoveredKindName(CoveredKind kind) {
  switch (kind) {
    case COVERED_BY_LATER_DRAW:
      return "covered";
    case COVERED_SHOWS_THROUGH:
      return "shows-through";
    case COVERED_ON_WINDOW_BORDER:
      return "on-border";
    case COVERED_OUTSIDE_WINDOW:
      return "outside-window";
    case COVERED_CURSOR_OFF_LINE:
      return "cursor-off-line";
  }
  return "?";
}

const char* CoveredContextName(CoveredContext context) {
  switch (context) {
    case COVERED_PLAIN:
      return "plain";
    case COVERED_UNDER_DIM:
      return "under-dim";
    case COVERED_WHOLE_SCREEN:
      return "whole-screen";
    case COVERED_BY_CURSOR:
      return "by-cursor";
    case COVERED_HIDDEN_WHOLE:
      return "hidden-whole";
    case COVERED_OWN_CARD:
      return "own-card";
  }
  return "?";
}

std::string DescribeDrawRecord(const KitDrawRecord& record) {
  return Describe(record, nullptr);
}

std::vector<CCoveredFinding> CheckCoveredWords(const std::vector<KitDrawRecord>& records) {
  std::vector<CItem> items;
  for (int i = 0; i < static_cast<int>(records.size()); ++i)
    if (IsItem(records, records[i])) CollectItems(records, i, items);

  std::vector<CCoveredFinding> findings;
  const auto add = [&](CoveredKind kind, CoveredContext context, const CItem& item, const std::string& by,
                       int pixels) {
    CCoveredFinding f;
    f.kind = kind;
    f.context = context;
    f.item = Describe(records[item.record], &item);
    f.by = by;
    f.pixels = pixels;
    findings.push_back(std::move(f));
  };

  for (const CItem& item : items) {
    const KitDrawRecord& r = records[item.record];
    // What is drawn later over it.
    bool dimmed = false;
    int lastArea = -1;
    for (int j = item.record + 1; j < static_cast<int>(records.size()); ++j) {
      const KitDrawRecord& c = records[j];
      if (Dims(c)) dimmed = true;
      if (c.triangles || !item.bounds.Meets(c.x1, c.y1, c.x2, c.y2)) continue;
      if (c.note) {
        // A translucent window's box over it lets it show through, dimmed.
        if (c.tag != KIT_TAG_WINDOW || c.alpha >= 250) continue;
        int n = 0;
        for (const auto& [x, y] : item.ink)
          n += x >= c.x1 + 8 && x < c.x2 - 8 && y >= c.y1 + 8 && y < c.y2 - 8;
        if (n >= kLeast)
          add(COVERED_SHOWS_THROUGH,
              dimmed                             ? COVERED_UNDER_DIM
              : WindowOverOwnCard(records, r, c) ? COVERED_OWN_CARD
                                                 : COVERED_PLAIN,
              item, Describe(c, nullptr), n);
        continue;
      }
      if (c.alpha < kCover) continue;
      // The same words drawn again a pixel or two away are their own shadow or outline.
      if (c.tag == r.tag && c.name == r.name && std::abs(c.x1 - r.x1) <= 3 && std::abs(c.y1 - r.y1) <= 3)
        continue;
      // A window's draws (its box and frame) are one cover.
      if (c.area >= 0 && c.area == lastArea) continue;
      lastArea = c.area;
      int n = 0;
      for (const auto& [x, y] : item.ink) {
        bool hidden = KitDrawRecordAlphaAt(c, x, y) >= kCover;
        for (int k = j + 1;
             !hidden && c.area >= 0 && k < static_cast<int>(records.size()) && records[k].area == c.area; ++k)
          hidden = records[k].alpha >= kCover && KitDrawRecordAlphaAt(records[k], x, y) >= kCover;
        n += hidden;
      }
      if (n < kLeast) continue;
      const bool windowHidesWords = c.area >= 0 && records[c.area].tag == KIT_TAG_WINDOW &&
                                    n * 50 >= static_cast<int>(item.ink.size()) * 49;
      const CoveredContext context = dimmed                                  ? COVERED_UNDER_DIM
                                     : windowHidesWords                      ? COVERED_HIDDEN_WHOLE
                                     : WindowOverOwnCard(records, r, c)      ? COVERED_OWN_CARD
                                     : CoversScreen(c)                       ? COVERED_WHOLE_SCREEN
                                     : c.tag == KIT_TAG_POINTER && IsCard(r) ? COVERED_BY_CURSOR
                                                                             : COVERED_PLAIN;
      // A window's or a dimming cover's draw is named by its area; a card's by itself.
      const bool ofArea = c.area >= 0 && !InOwnCard(records, c);
      add(COVERED_BY_LATER_DRAW, context, item,
          Describe(ofArea ? records[c.area] : c, nullptr) + (ofArea ? " frame" : ""), n);
      // Hidden whole, nothing later over it shows.
      if (context == COVERED_HIDDEN_WHOLE || context == COVERED_WHOLE_SCREEN) break;
    }

    // The window that holds it: inside its outer edge and clear of its border.
    const int w = HoldingWindow(records, item);
    if (w >= 0) {
      const KitDrawRecord& win = records[w];
      const std::vector<uint8_t> mask = BorderMask(records, w);
      const int width = win.x2 - win.x1, height = win.y2 - win.y1;
      int outside = 0, border = 0;
      for (const auto& [x, y] : item.ink) {
        if (x < win.x1 || x >= win.x2 || y < win.y1 || y >= win.y2) {
          ++outside;
          continue;
        }
        // A cursor stands in the window's margin and may touch the border; words may not run
        // onto it, and pictures (badges, cards) keep a pixel clear of it.
        if (r.tag == KIT_TAG_CURSOR) continue;
        const int reach = r.tag == KIT_TAG_TEXT ? 0 : 1;
        bool near = false;
        for (int dy = -reach; dy <= reach && !near; ++dy)
          for (int dx = -reach; dx <= reach && !near; ++dx) {
            const int mx = x + dx - win.x1, my = y + dy - win.y1;
            near =
                mx >= 0 && my >= 0 && mx < width && my < height && mask[static_cast<size_t>(my) * width + mx];
          }
        border += near;
      }
      if (outside >= kLeast)
        add(COVERED_OUTSIDE_WINDOW, COVERED_PLAIN, item, Describe(win, nullptr), outside);
      if (border >= kLeast)
        add(COVERED_ON_WINDOW_BORDER, COVERED_PLAIN, item, Describe(win, nullptr), border);
    }
  }

  // A cursor stands on the line of the words it points at: its middle within their line.
  for (const CItem& cursor : items) {
    if (records[cursor.record].tag != KIT_TAG_CURSOR) continue;
    const int cy2 = cursor.bounds.y1 + cursor.bounds.y2;  // twice the middle
    const CItem* best = nullptr;
    int bestDistance = 1 << 30;
    for (const CItem& text : items) {
      if (records[text.record].tag != KIT_TAG_TEXT) continue;
      const int gap = text.bounds.x1 - cursor.bounds.x2;
      if (text.bounds.x1 < (cursor.bounds.x1 + cursor.bounds.x2) / 2 || gap > 40) continue;
      const int distance = std::abs(text.bounds.y1 + text.bounds.y2 - cy2);
      if (distance > 40) continue;  // twice 20 pixels
      if (distance < bestDistance || (distance == bestDistance && best && text.bounds.x1 < best->bounds.x1)) {
        best = &text;
        bestDistance = distance;
      }
    }
    if (!best) continue;
    if (cy2 < 2 * best->bounds.y1 || cy2 >= 2 * best->bounds.y2) {
      const int off = cy2 < 2 * best->bounds.y1 ? (2 * best->bounds.y1 - cy2 + 1) / 2
                                                : (cy2 - 2 * best->bounds.y2) / 2 + 1;
      add(COVERED_CURSOR_OFF_LINE, COVERED_PLAIN, cursor, Describe(records[best->record], best), off);
    }
  }
  return findings;
}
