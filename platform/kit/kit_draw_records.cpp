// Draw records: what each draw into the watched target laid where, kept for the checks of tools
// and tests that ask what covers what. Off by default, when a draw pays one test.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/kit/kit.h"
#include "platform/kit/kit_drawlist.h"
#include "platform/kit/kit_state.h"

namespace {

struct Tag {
  int tag = KIT_TAG_NONE;
  std::wstring name;
};

// The list holds two kinds of entry, area notes and draws, in the order they were made. Tags are
// kept apart from it, so they outlast any emptying of the list.
struct Records {
  int target = -1;
  std::vector<KitDrawRecord> list;
  std::unordered_map<int, Tag> tags;
  // An index into list, so whatever empties list must also set this back to -1.
  int area = -1;  // the open area's record, -1 none
  // Borrowed, not copied: the string must stay alive until the next noted draw takes it.
  const wchar_t* text = nullptr;
};

Records& State() {
  static Records records;
  return records;
}

}  // namespace

bool g_KitRecordingDraws = false;

void KitTagImage(int handle, int tag, const wchar_t* name) {
  if (handle < 0) return;
  Tag& entry = State().tags[handle];
  entry.tag = tag;
  if (name && *name) entry.name = name;
}

// A path is only a fallback name: once KitTagImage has given the handle a real tag, its name
// stays.
void KitNameImage(int handle, const wchar_t* path) {
  Tag& tag = State().tags[handle];
  if (tag.tag == KIT_TAG_NONE && path) tag.name = path;
}

// Areas do not nest: a second begin replaces the open one, and draws noted until KitEndArea copy
// its tag and name.
void KitBeginArea(int tag, int x1, int y1, int x2, int y2, int alpha, const wchar_t* name) {
  Records& s = State();
  if (!g_KitRecordingDraws || KitDraw().target != s.target) return;
  KitDrawRecord r;
  r.tag = tag;
  r.name = name ? name : L"";
  r.note = true;
  r.x1 = x1, r.y1 = y1, r.x2 = x2, r.y2 = y2;
  r.alpha = alpha;
  s.area = static_cast<int>(s.list.size());
  s.list.push_back(std::move(r));
}

void KitEndArea() {
  State().area = -1;
}

// Passing -1 stops recording and drops the list; moving straight to another target keeps what was
// gathered so far.
void KitRecordDrawsInto(int target) {
  Records& s = State();
  s.target = target;
  s.area = -1;
  g_KitRecordingDraws = target != -1;
  if (!g_KitRecordingDraws) s.list.clear();
}

std::vector<KitDrawRecord> KitTakeDrawRecords() {
  std::vector<KitDrawRecord> out;
  out.swap(State().list);
  // The open area's record has just left with the list, so later draws carry no area until the
  // next KitBeginArea.
  State().area = -1;
  return out;
}

void KitRecordingText(const wchar_t* text) {
  State().text = text;
}

void KitRecordDrawNote(int source, const KitDrawCommand& c, const std::shared_ptr<KitImage>& image) {
  Records& s = State();
  const wchar_t* text = s.text;
  // Cleared before the target test, so text meant for a draw into another target cannot stick to a
  // later draw.
  s.text = nullptr;
  if (KitDraw().target != s.target) return;
  KitDrawRecord r;
  r.area = s.area;
  if (r.area >= 0) {
    r.tag = s.list[r.area].tag;
    r.name = s.list[r.area].name;
  }
  r.alpha = c.paint.op == KIT_OP_ADD ? 0 : c.paint.mul[3];
  // For images these rows have a margin of one: 20 rows placed at y = 10 give 9 to 31, and
  // KitDrawRecordAlphaAt sorts out the edge.
  r.y1 = std::max(c.rowLo, c.target.clipY1);
  r.y2 = std::min(c.rowHi, c.target.clipY2);
  r.x1 = c.target.clipX1, r.x2 = c.target.clipX2;
  switch (c.kind) {
    case KIT_DRAW_FILL:
      // A fill lays its colour opaque (times the paint); a clear replaces what was there.
      r.fill = true;
      r.colour = 0xFF000000u | (c.colour & 0xFFFFFFu);
      r.x1 = std::max(r.x1, c.x1), r.x2 = std::min(r.x2, c.x2);
      r.y1 = std::max(r.y1, c.y1), r.y2 = std::min(r.y2, c.y2);
      if (c.paint.op == KIT_OP_SET) r.alpha = 256;
      break;
    case KIT_DRAW_IMAGE: {
      const KitAffine& m = c.toSource;
      r.toSource[0] = m.a, r.toSource[1] = m.b, r.toSource[2] = m.c;
      r.toSource[3] = m.d, r.toSource[4] = m.e, r.toSource[5] = m.f;
      r.sx = c.source.x, r.sy = c.source.y, r.sw = c.source.width, r.sh = c.source.height;
      r.opaqueSource = c.source.opaque;
      // Shared, so the image outlives its handle here; its pixels are read when asked for, not as
      // they were when drawn.
      r.image = image;
      // The columns the source reaches: its corners placed on the target.
      const double det = m.a * m.e - m.b * m.d;
      // Without an inverse the corners cannot be placed, and the draw leaves no record.
      if (det == 0.0) return;
      double xmin = 1e300, xmax = -1e300;
      for (int corner = 0; corner < 4; ++corner) {
        const double u = (corner & 1) ? r.sw : 0, v = (corner & 2) ? r.sh : 0;
        // The inverse of toSource. A 20 wide image at x = 10 has c = -10 and gives 10 and 30;
        // mirrored, a = -1 and c = 30 give 30 and 10, hence the min and max.
        xmin = std::min(xmin, (m.e * (u - m.c) - m.b * (v - m.f)) / det);
        xmax = std::max(xmax, (m.e * (u - m.c) - m.b * (v - m.f)) / det);
      }
      r.x1 = std::max(r.x1, static_cast<int>(std::clamp(std::floor(xmin), -1e9, 1e9)));
      r.x2 = std::min(r.x2, static_cast<int>(std::clamp(std::ceil(xmax), -1e9, 1e9)));
      const auto found = s.tags.find(source);
      // Text wins over the image's own tag, which wins over the area's.
      if (text) {
        r.tag = KIT_TAG_TEXT;
        r.name = text;
      } else if (found != s.tags.end()) {
        r.tag = found->second.tag;
        r.name = found->second.name;
      }
      break;
    }
    case KIT_DRAW_LINE:
    case KIT_DRAW_CONVEX:
      // Only the rows are narrowed here; the columns stay those of the whole clip.
      r.fill = true;
      r.colour = c.colour;
      r.alpha = 0;  // a line's reach is not its pixels: it covers nothing for certain
      break;
    case KIT_DRAW_TRIANGLES:
      r.triangles = true;
      r.alpha = 0;
      break;
  }
  if (r.x1 >= r.x2 || r.y1 >= r.y2) return;
  s.list.push_back(std::move(r));
}

// The result leaves out the record's own alpha, which holds the paint's share. u and v are set
// only for image draws, relative to the drawn part, even where the point misses it.
int KitDrawRecordAlphaAt(const KitDrawRecord& r, int x, int y, double* u, double* v, unsigned* argb) {
  if (r.note || r.triangles || x < r.x1 || x >= r.x2 || y < r.y1 || y >= r.y2) return 0;
  if (argb) *argb = r.colour;
  if (r.fill) return static_cast<int>(r.colour >> 24);
  const double px = x + 0.5, py = y + 0.5;
  const double su = r.toSource[0] * px + r.toSource[1] * py + r.toSource[2];
  const double sv = r.toSource[3] * px + r.toSource[4] * py + r.toSource[5];
  if (u) *u = su;
  if (v) *v = sv;
  // Written as a negated test so that NaN fails too.
  if (!(su >= 0 && su < r.sw && sv >= 0 && sv < r.sh) || !r.image) return 0;
  const KitPlane& plane = r.image->pixels;
  if (plane.Empty()) return r.opaqueSource ? 255 : 0;
  const int ix = r.sx + static_cast<int>(su), iy = r.sy + static_cast<int>(sv);
  // The source part may reach beyond the image, so the index is checked before the read.
  if (ix < 0 || iy < 0 || ix >= r.image->width || iy >= r.image->height) return 0;
  const uint32_t pixel = plane.Origin()[static_cast<ptrdiff_t>(iy) * plane.Stride() + ix];
  if (argb) *argb = r.opaqueSource ? pixel | 0xFF000000u : pixel;
  return r.opaqueSource ? 255 : static_cast<int>(pixel >> 24);
}
