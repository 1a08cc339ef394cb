// The recorded draw list and the threads that run it in row bands (kit_drawlist.h).
#include "platform/kit/kit_drawlist.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <sched.h>

namespace {

constexpr int kMaxThreads = 8;
constexpr int kBandsPerThread = 4;
constexpr int kMinBandRows = 8;
// About 160 KB of a 640-pixel target: with the pictures drawn over it, well inside a core's
// second-level cache, and each command set up half as often as with bands of 32.
constexpr int kSingleBandRows = 64;
// Below this many target pixels touched a flush runs on the calling thread alone, in one pass.
constexpr int64_t kThreadedWork = 64 * 1024;
// The most later covers a draw is cut down by (the nearest ones after it).
constexpr std::ptrdiff_t kCoversTried = 16;
// With the machine's own thread count, each thread that draws a flush must have at least this
// many target pixels to draw (a few milliseconds of work): waking a sleeping thread costs tens
// of microseconds, and on a virtual machine sometimes milliseconds, while the busiest frame of
// a battle touches under two million pixels in about a millisecond. Smaller flushes are drawn
// on the calling thread; a present into a 4K window is shared out.
constexpr int64_t kWorkPerThread = 4 * 1024 * 1024;

// Worker threads that share the bands of one job at a time with the thread that asks. A band is
// claimed from a counter that carries the job's number, so a worker that wakes late claims
// nothing of a job that is over, and the asking thread waits for the bands to be done, not
// for every worker to have woken. Between jobs every worker sleeps on a condition variable:
// an idle pool costs nothing.
class RasterPool {
 public:
  ~RasterPool() { Resize(0); }

  void Resize(int workers) {
    if (static_cast<int>(threads_.size()) == workers) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      ++generation_;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    stop_ = false;
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this, start = generation_] { Work(start); });
  }

  int Workers() const { return static_cast<int>(threads_.size()); }

  // Runs band(0) .. band(bands - 1), each once, on this thread and up to `helpers` workers.
  void Run(int bands, int helpers, const std::function<void(int)>& band) {
    uint64_t job;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job = ++generation_;
      job_ = &band;
      bands_ = bands;
      done_.store(0);
      next_.store(job << 32);
    }
    if (helpers >= Workers()) {
      wake_.notify_all();
    } else {
      for (int i = 0; i < helpers; ++i) wake_.notify_one();
    }
    RunBands(job, band, bands);
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return done_.load() == bands; });
    job_ = nullptr;
  }

 private:
  // Claims and runs bands of job `job` until none is left.
  void RunBands(uint64_t job, const std::function<void(int)>& band, int bands) {
    for (;;) {
      uint64_t value = next_.load();
      if ((value >> 32) != job || static_cast<int>(value & 0xFFFFFFFFu) >= bands) return;
      if (!next_.compare_exchange_weak(value, value + 1)) continue;
      band(static_cast<int>(value & 0xFFFFFFFFu));
      if (done_.fetch_add(1) + 1 == bands) {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.notify_one();
      }
    }
  }

  void Work(uint64_t seen) {
    for (;;) {
      const std::function<void(int)>* band;
      int bands;
      uint64_t job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return generation_ != seen; });
        seen = job = generation_;
        if (stop_) return;
        band = job_;
        bands = bands_;
      }
      if (band) RunBands(job, *band, bands);
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  // Under mutex_.
  uint64_t generation_ = 0;
  bool stop_ = false;
  const std::function<void(int)>* job_ = nullptr;
  int bands_ = 0;
  std::atomic<uint64_t> next_{0};
  std::atomic<int> done_{0};
};

struct DrawList {
  // Draws kept back by a present on the GPU, with copies of their sources.
  std::shared_ptr<KitImage> keptTarget;
  std::vector<KitDrawCommand> kept;
  std::vector<std::shared_ptr<KitImage>> keptSources;

  std::shared_ptr<KitImage> target;
  std::vector<KitDrawCommand> commands;
  std::vector<std::shared_ptr<KitImage>> keep;
  std::vector<KitPlanSlot> triangles;    // planned as they are recorded, drawn in every band they meet
  std::vector<uint64_t> triangleHashes;  // of each triangle as it was recorded
  int64_t work = 0;                      // target pixels the commands can touch, roughly
  int requestedThreads = 0;
  int lastFlushThreads = 0;  // the threads that drew the last flush with draws in it
  bool redrawChangedOnly = true;
  int lastFlushDrawnRows = 0;
  // The latest flushes into one target while nothing else wrote it, up to its content
  // `drawnUntil`: each with the content its pixels had before it and the rows it drew, so that
  // the rows drawn since any of those contents are known (the present hands only those to the
  // window). A ring of the last kDrawnFlushes, `drawnCount` of them in use, the latest at
  // `drawnLatest`.
  const KitImage* drawnImage = nullptr;
  uint64_t drawnUntil = 0;
  struct DrawnFlush {
    uint64_t before = 0;
    std::vector<std::pair<int, int>> runs;
  };
  static constexpr int kDrawnFlushes = 8;
  DrawnFlush drawn[kDrawnFlushes];
  int drawnCount = 0, drawnLatest = 0;
  std::vector<uint64_t> bandHashes;  // working space of the flush
  std::vector<uint8_t> bandCovered;
  std::vector<std::pair<int, int>> runs;
};

DrawList& List() {
  static DrawList list;
  return list;
}

// The recorded draws let go of, run or not, with what they kept alive.
void ForgetRecorded(DrawList& list) {
  list.commands.clear();
  list.keep.clear();
  list.triangles.clear();
  list.triangleHashes.clear();
  list.work = 0;
  list.target.reset();
}

RasterPool& Pool() {
  static RasterPool pool;
  return pool;
}

// One fewer than the processors this process may run on (a process pinned to a few cores gets
// that many less one, and one on a single core draws on one thread).
int MachineThreads() {
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
  return std::clamp(cores - 1, 1, kMaxThreads);
}

// The rectangle a plain, axis-aligned image draw overwrites for certain with opaque pixels, less
// a pixel at each side (span rounding may leave an edge pixel undrawn): all of an opaque source,
// or the opaque middle of another less a texel at each side (a filtered pixel there blends in
// no texel outside it). False when it overwrites nothing for certain.
bool CertainCover(const KitDrawCommand& c, int* x1, int* y1, int* x2, int* y2) {
  if (c.kind != KIT_DRAW_IMAGE || !c.paint.plain || c.paint.op != KIT_OP_OVER) return false;
  KitPixelRect solid{0, 0, c.source.width, c.source.height};
  if (!c.source.opaque) {
    solid = KitPixelRect{c.solid.x1 + 1, c.solid.y1 + 1, c.solid.x2 - 1, c.solid.y2 - 1};
    if (solid.x1 >= solid.x2 || solid.y1 >= solid.y2) return false;
  }
  const KitAffine& m = c.toSource;
  if (m.b != 0.0 || m.d != 0.0 || m.a == 0.0 || m.e == 0.0) return false;
  // Target pixel centres X with 0 <= a X + c < width (and the same for rows).
  auto range = [](double k, double off, double limit, int* lo, int* hi) {
    double p = -off / k, q = (limit - off) / k;
    if (p > q) std::swap(p, q);
    *lo = static_cast<int>(std::ceil(std::clamp(p - 0.5, -1e9, 1e9))) + 1;
    *hi = static_cast<int>(std::floor(std::clamp(q - 0.5, -1e9, 1e9)));
  };
  int xl, xh, yl, yh;
  range(m.a, m.c - solid.x1, solid.x2 - solid.x1, &xl, &xh);
  range(m.e, m.f - solid.y1, solid.y2 - solid.y1, &yl, &yh);
  *x1 = std::max(xl, c.target.clipX1);
  *x2 = std::min(xh, c.target.clipX2);
  *y1 = std::max(yl, c.target.clipY1);
  *y2 = std::min(yh, c.target.clipY2);
  return *x1 < *x2 && *y1 < *y2;
}

// Only what changed is drawn again. A target keeps, for each band of kDamageRows rows, a hash of
// the draws that made it, where one of them overwrote the band from edge to edge (so nothing
// drawn before it shows through). When the next flush into that target hashes a band the same,
// and nothing else has written its pixels since, the band already holds what those draws would
// make: every draw makes a row from that row alone, so the band is left as it is. A picture
// drawn from is hashed by the id of its contents, which changes whenever its pixels do.
constexpr int kDamageRows = 16;

inline uint64_t MixWord(uint64_t h, uint64_t v) {
  const unsigned __int128 m =
      static_cast<unsigned __int128>(h ^ v ^ 0xA0761D6478BD642Full) * 0xE7037ED1A0B428DBull;
  return static_cast<uint64_t>(m) ^ static_cast<uint64_t>(m >> 64);
}

struct Hasher {
  uint64_t h = 0x243F6A8885A308D3ull;
  void Word(uint64_t v) { h = MixWord(h, v); }
  // Many words: four lanes side by side (a multiply's wait is shared out), folded in at the end.
  void Words(const uint64_t* words, size_t n) {
    uint64_t lane[4] = {h, h ^ 1, h ^ 2, h ^ 3};
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      for (int k = 0; k < 4; ++k) lane[k] = MixWord(lane[k], words[i + k]);
    }
    for (; i < n; ++i) lane[0] = MixWord(lane[0], words[i]);
    for (const uint64_t l : lane) Word(l);
  }
  void Ints(int a, int b) {
    Word(static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b));
  }
  void Real(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    Word(bits);
  }
};

// withContent false: a picture's source is left to the caller, which hashes the bands it reads.
uint64_t CommandHash(const DrawList& list, const KitDrawCommand& c, bool withContent = true) {
  Hasher h;
  h.Ints(c.kind, c.paint.op << 1 | (c.paint.plain ? 1 : 0));
  h.Word(static_cast<uint64_t>(c.paint.mul[0]) | static_cast<uint64_t>(c.paint.mul[1]) << 16 |
         static_cast<uint64_t>(c.paint.mul[2]) << 32 | static_cast<uint64_t>(c.paint.mul[3]) << 48);
  h.Ints(c.target.clipX1, c.target.clipY1);
  h.Ints(c.target.clipX2, c.target.clipY2);
  h.Ints(c.rowLo, c.rowHi);
  h.Word(c.colour);
  switch (c.kind) {
    case KIT_DRAW_IMAGE:
      h.Word(withContent ? c.source.plane->Content() : 0);
      h.Ints(c.source.x, c.source.y);
      h.Ints(c.source.width, c.source.height);
      h.Word((c.source.opaque ? 1 : 0) | (c.bilinear ? 2 : 0) | (c.extents ? 4 : 0));
      for (const double v :
           {c.toSource.a, c.toSource.b, c.toSource.c, c.toSource.d, c.toSource.e, c.toSource.f})
        h.Real(v);
      h.Ints(c.solid.x1, c.solid.y1);
      h.Ints(c.solid.x2, c.solid.y2);
      break;
    case KIT_DRAW_FILL:
    case KIT_DRAW_LINE:
      h.Ints(c.x1, c.y1);
      h.Ints(c.x2, c.y2);
      break;
    case KIT_DRAW_CONVEX:
      h.Word(static_cast<uint64_t>(c.count));
      for (int i = 0; i < c.count; ++i) {
        h.Real(c.xs[i]);
        h.Real(c.ys[i]);
      }
      break;
    case KIT_DRAW_TRIANGLES:
      h.Word(c.texture.plane ? c.texture.plane->Content() : 0);
      h.Ints(c.texture.width, c.texture.height);
      h.Word((c.texture.wrapU ? 1 : 0) | (c.texture.wrapV ? 2 : 0) | (c.texture.opaque ? 4 : 0) |
             (c.bilinear ? 8 : 0));
      h.Ints(static_cast<int>(c.texture.turns[0]), static_cast<int>(c.texture.turns[1]));
      if (c.keptSpans) {
        h.Word(c.keptSpans->id);
      } else if (c.keptPlans) {
        h.Word(~c.keptPlans->id);
      } else {
        h.Word(static_cast<uint64_t>(c.triangles));
        for (int i = 0; i < c.triangles; ++i) h.Word(list.triangleHashes[c.first + i]);
      }
      break;
  }
  return h.h;
}

// Whether a map takes each target pixel to one source pixel, a whole number of pixels away.
bool WholePixelCopy(const KitAffine& m) {
  return m.a == 1.0 && m.e == 1.0 && m.b == 0.0 && m.d == 0.0 && m.c == std::floor(m.c) &&
         m.f == std::floor(m.f) && std::fabs(m.c) < 1e6 && std::fabs(m.f) < 1e6;
}

// The rectangle a draw overwrites whatever lay under it: a solid fill's, an opaque picture's
// copied pixel for pixel, or for another plain picture CertainCover's (less an edge pixel).
bool Overwrites(const KitDrawCommand& c, KitPixelRect* r) {
  if (c.kind == KIT_DRAW_FILL) {
    if (c.paint.op != KIT_OP_SET && !(c.paint.op == KIT_OP_OVER && c.paint.plain)) return false;
    *r = KitPixelRect{std::max(c.x1, c.target.clipX1), std::max(c.y1, c.target.clipY1),
                      std::min(c.x2, c.target.clipX2), std::min(c.y2, c.target.clipY2)};
    return r->x1 < r->x2 && r->y1 < r->y2;
  }
  const KitAffine& m = c.toSource;
  if (c.kind == KIT_DRAW_IMAGE && c.source.opaque && c.paint.plain && c.paint.op == KIT_OP_OVER &&
      WholePixelCopy(m)) {
    // Target column x shows source column x + c, for every column the source has.
    const int ox = static_cast<int>(m.c), oy = static_cast<int>(m.f);
    *r = KitPixelRect{std::max(-ox, c.target.clipX1), std::max(-oy, c.target.clipY1),
                      std::min(c.source.width - ox, c.target.clipX2),
                      std::min(c.source.height - oy, c.target.clipY2)};
    return r->x1 < r->x2 && r->y1 < r->y2;
  }
  return CertainCover(c, &r->x1, &r->y1, &r->x2, &r->y2);
}

// The picture a draw copies pixel for pixel, row for row, where that picture holds its record of
// what drew each band of it: each band of the target then depends only on the bands of the
// source it shows (a present redraws only the rows of the frame that changed). Null otherwise.
const KitImage* CopiedByRows(const KitDrawCommand& c) {
  const KitImage* source = c.sourceImage;
  if (c.kind != KIT_DRAW_IMAGE || !source || !WholePixelCopy(c.toSource)) return nullptr;
  const size_t bands = static_cast<size_t>((source->height + kDamageRows - 1) / kDamageRows);
  if (source->drawnContent != source->pixels.Content() || source->drawnBands.size() != bands) return nullptr;
  return source;
}

// The rows of the target the flush draws, as runs [lo, hi): the bands whose draws changed, or
// all of it. The hashes of the flush's draws are recorded in the target for the next one.
void PlanRedraw(DrawList& list, KitImage& image) {
  const int rows = image.height, bands = (rows + kDamageRows - 1) / kDamageRows;
  list.runs.clear();
  if (!list.redrawChangedOnly) {
    image.drawnBands.clear();
    list.runs.emplace_back(0, rows);
    return;
  }
  // What else decides the pixels: the target's size and the rasterizer's settings.
  Hasher settings;
  settings.Ints(image.width, rows);
  settings.Ints(KitSamplerPathInUse(), KitRowSamplerOn() ? 1 : 0);
  settings.Word(static_cast<uint64_t>(list.requestedThreads));
  list.bandHashes.assign(static_cast<size_t>(bands), settings.h);
  list.bandCovered.assign(static_cast<size_t>(bands), 0);
  for (const KitDrawCommand& c : list.commands) {
    const KitImage* source = CopiedByRows(c);
    const uint64_t hash = CommandHash(list, c, source == nullptr);
    KitPixelRect r;
    const bool edgeToEdge = Overwrites(c, &r) && r.x1 <= 0 && r.x2 >= image.width;
    for (int b = c.rowLo / kDamageRows; b <= (c.rowHi - 1) / kDamageRows; ++b) {
      Hasher h{list.bandHashes[b]};
      h.Word(hash);
      if (source) {
        // The source's rows this band shows, by the hashes of the draws that made them.
        const int lo = std::max(b * kDamageRows, c.rowLo), hi = std::min((b + 1) * kDamageRows, c.rowHi);
        const int shift = c.source.y + static_cast<int>(c.toSource.f);
        const int first = std::max(0, lo + shift), last = std::min(source->height, hi + shift) - 1;
        bool known = first <= last;
        for (int k = first / kDamageRows; known && k <= last / kDamageRows; ++k) {
          known = source->drawnBands[k] != 0;
          h.Word(source->drawnBands[k]);
        }
        if (!known) h.Word(~c.source.plane->Content());
      }
      list.bandHashes[b] = h.h;
      if (edgeToEdge && r.y1 <= b * kDamageRows && r.y2 >= std::min(rows, (b + 1) * kDamageRows))
        list.bandCovered[b] = 1;
    }
  }
  const bool known =
      image.drawnContent == image.pixels.Content() && image.drawnBands.size() == static_cast<size_t>(bands);
  for (int b = 0; b < bands; ++b) {
    uint64_t& hash = list.bandHashes[b];
    if (!list.bandCovered[b])
      hash = 0;  // what was under its draws shows: not known next time
    else if (hash == 0)
      hash = 1;
    if (known && hash != 0 && image.drawnBands[b] == hash) continue;
    const int lo = b * kDamageRows, hi = std::min(rows, lo + kDamageRows);
    if (!list.runs.empty() && list.runs.back().second == lo)
      list.runs.back().second = hi;
    else
      list.runs.emplace_back(lo, hi);
  }
  image.drawnBands.swap(list.bandHashes);
}

// A fill that later opaque draws overwrite in part is cut down to what still shows: the bars
// around a scaled picture are filled, not the whole window under it. Only a cover that takes
// whole rows or whole columns off the fill's rectangle shortens it, so a fill stays one
// rectangle (or is split into the bands above and below, and left and right of, the cover).
// Kept spans are told the covers drawn after them: the ground under the cards is not shaded.
void TrimCoveredDraws(DrawList& list) {
  struct Cover {
    size_t index;
    int x1, y1, x2, y2;
  };
  std::vector<Cover> covers;
  for (size_t j = 0; j < list.commands.size(); ++j) {
    Cover c{j, 0, 0, 0, 0};
    if (CertainCover(list.commands[j], &c.x1, &c.y1, &c.x2, &c.y2)) covers.push_back(c);
  }
  if (covers.empty()) return;
  std::vector<KitDrawCommand> out;
  out.reserve(list.commands.size() + 4);
  std::vector<KitDrawCommand> pieces, next;
  for (size_t i = 0; i < list.commands.size(); ++i) {
    const KitDrawCommand& fill = list.commands[i];
    if (!fill.keptSpans && (fill.kind != KIT_DRAW_FILL || fill.paint.op == KIT_OP_ADD)) {
      out.push_back(fill);
      continue;
    }
    // The covers drawn after this command, the nearest first; a flush of many frames' draws
    // (nothing presented between them) has thousands, and only the first few are looked at.
    const auto later = std::upper_bound(covers.begin(), covers.end(), i,
                                        [](size_t at, const Cover& c) { return at < c.index; });
    const auto laterEnd = covers.end() - later > kCoversTried ? later + kCoversTried : covers.end();
    if (fill.keptSpans) {
      KitDrawCommand spans = fill;
      for (auto cover = later; cover != laterEnd && spans.coverCount < KitDrawCommand::kMaxCovers; ++cover)
        spans.covers[spans.coverCount++] = KitPixelRect{cover->x1, cover->y1, cover->x2, cover->y2};
      out.push_back(spans);
      continue;
    }
    pieces.assign(1, fill);
    for (auto at = later; at != laterEnd; ++at) {
      const Cover& cover = *at;
      next.clear();
      for (const KitDrawCommand& p : pieces) {
        const int fx1 = std::max(p.x1, p.target.clipX1), fx2 = std::min(p.x2, p.target.clipX2);
        const int fy1 = std::max(p.y1, p.target.clipY1), fy2 = std::min(p.y2, p.target.clipY2);
        if (cover.x1 >= fx2 || cover.x2 <= fx1 || cover.y1 >= fy2 || cover.y2 <= fy1) {
          next.push_back(p);
          continue;
        }
        auto piece = [&](int x1, int y1, int x2, int y2) {
          if (x1 >= x2 || y1 >= y2) return;
          KitDrawCommand q = p;
          q.x1 = x1, q.y1 = y1, q.x2 = x2, q.y2 = y2;
          q.rowLo = y1, q.rowHi = y2;
          next.push_back(q);
        };
        const int my1 = std::max(fy1, cover.y1), my2 = std::min(fy2, cover.y2);
        piece(fx1, fy1, fx2, my1);                      // above
        piece(fx1, my2, fx2, fy2);                      // below
        piece(fx1, my1, std::max(fx1, cover.x1), my2);  // left
        piece(std::min(fx2, cover.x2), my1, fx2, my2);  // right
      }
      pieces.swap(next);
      // Many small covers would split a fill into many pieces: the rest is drawn over.
      if (pieces.empty() || pieces.size() > 16) break;
    }
    out.insert(out.end(), pieces.begin(), pieces.end());
  }
  list.commands.swap(out);
}

// Runs a draw's part in rows [bandLo, bandHi) into the pixels of the flush's writer.
void RunCommand(const DrawList& list, const KitDrawCommand& c, const KitPlaneWriter& into, int bandLo,
                int bandHi) {
  if (c.rowHi <= bandLo || c.rowLo >= bandHi) return;
  KitRasterTarget t = c.target;
  t.origin = into.Origin();
  t.stride = into.Stride();
  t.clipY1 = std::max(t.clipY1, bandLo);
  t.clipY2 = std::min(t.clipY2, bandHi);
  if (t.clipY1 >= t.clipY2 || t.clipX1 >= t.clipX2) return;
  switch (c.kind) {
    case KIT_DRAW_IMAGE:
      KitRasterImageVisible(t, c.source, c.toSource, c.bilinear, c.paint, c.extents);
      break;
    case KIT_DRAW_FILL:
      KitRasterFill(t, c.x1, c.y1, c.x2, c.y2, c.colour, c.paint);
      break;
    case KIT_DRAW_LINE:
      KitRasterLine(t, c.x1, c.y1, c.x2, c.y2, c.colour, c.paint);
      break;
    case KIT_DRAW_CONVEX:
      KitRasterConvex(t, c.xs, c.ys, c.count, c.colour, c.paint);
      break;
    case KIT_DRAW_TRIANGLES:
      if (c.keptSpans) {
        KitRasterKeptSpans(t, *c.keptSpans, c.texture, c.bilinear, c.paint, c.covers, c.coverCount);
        break;
      }
      if (c.shaded) {
        KitRasterShadedSpans(t, *c.shaded, c.paint);
        break;
      }
      for (int i = 0; i < c.triangles; ++i) {
        const KitTrianglePlan& plan = list.triangles[c.first + i].plan;
        if (KitTriangleMeetsRows(plan, t.clipY1, t.clipY2))
          KitRasterTrianglePlan(t, plan, c.texture, c.bilinear, c.paint);
      }
      break;
  }
}

// Roughly how many target pixels a draw touches: its rows times the columns it can reach.
int64_t DrawWork(const KitDrawCommand& c) {
  const int rows = c.rowHi - c.rowLo;
  double lo = c.target.clipX1, hi = c.target.clipX2;
  switch (c.kind) {
    case KIT_DRAW_FILL:
      lo = c.x1, hi = c.x2;
      break;
    case KIT_DRAW_LINE:
      return std::max<int64_t>(rows, std::abs(c.x2 - c.x1) + 1);
    case KIT_DRAW_CONVEX:
      lo = *std::min_element(c.xs, c.xs + c.count), hi = *std::max_element(c.xs, c.xs + c.count) + 1;
      break;
    case KIT_DRAW_IMAGE: {
      // The source rectangle's corners in the target, through the inverse of the map.
      const KitAffine& m = c.toSource;
      const double det = m.a * m.e - m.b * m.d;
      if (det == 0.0 || !std::isfinite(det)) break;
      lo = 1e9, hi = -1e9;
      for (const double u : {0.0, static_cast<double>(c.source.width)}) {
        for (const double v : {0.0, static_cast<double>(c.source.height)}) {
          const double x = (m.e * (u - m.c) - m.b * (v - m.f)) / det;
          lo = std::min(lo, x), hi = std::max(hi, x + 1.0);
        }
      }
      break;
    }
    case KIT_DRAW_TRIANGLES:
      break;
  }
  const double cols = std::min<double>(hi, c.target.clipX2) - std::max<double>(lo, c.target.clipX1);
  return cols > 0.0 ? static_cast<int64_t>(rows) * static_cast<int64_t>(std::ceil(cols)) : 0;
}

// The threads that draw a flush. A count set with KitSetRasterThreads is used for every flush
// large enough to share; the machine's own count only as far as each thread gets
// kWorkPerThread, so a frame that one core draws in a millisecond or two stays on the calling
// thread and a large one is shared out.
int FlushThreads(const DrawList& list) {
  if (list.work < kThreadedWork) return 1;
  if (list.requestedThreads > 0) return list.requestedThreads;
  const int64_t shares = list.work / kWorkPerThread;
  return shares <= 1 ? 1 : static_cast<int>(std::min<int64_t>(shares, MachineThreads()));
}

// The flush's rows, after those of the flushes into the same target before it while nothing
// else wrote the target in between.
void NoteDrawnRows(DrawList& list, const KitImage& image, uint64_t before) {
  if (list.drawnImage != &image || list.drawnUntil != before) {
    list.drawnImage = &image;
    list.drawnCount = 0;
  }
  list.drawnLatest = (list.drawnLatest + 1) % DrawList::kDrawnFlushes;
  list.drawnCount = std::min(list.drawnCount + 1, DrawList::kDrawnFlushes);
  DrawList::DrawnFlush& flush = list.drawn[list.drawnLatest];
  flush.before = before;
  flush.runs.assign(list.runs.begin(), list.runs.end());
  list.drawnUntil = image.pixels.Content();
}

// Whether a draw overwrites every pixel of the target.
bool CoversAll(const KitDrawCommand& c, const KitImage& target) {
  const bool fullClip = c.target.clipX1 == 0 && c.target.clipY1 == 0 && c.target.clipX2 == target.width &&
                        c.target.clipY2 == target.height;
  if (!fullClip) return false;
  if (c.kind == KIT_DRAW_FILL) {
    const bool solid = c.paint.op == KIT_OP_SET || (c.paint.op == KIT_OP_OVER && c.paint.plain);
    return solid && c.x1 <= 0 && c.y1 <= 0 && c.x2 >= target.width && c.y2 >= target.height;
  }
  // An opaque plain copy whose picture spans the target exactly (a stretch without bars).
  if (c.kind != KIT_DRAW_IMAGE || !c.source.opaque || !c.paint.plain || c.paint.op != KIT_OP_OVER)
    return false;
  const KitAffine& m = c.toSource;
  auto exact = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
  return m.b == 0.0 && m.d == 0.0 && m.a > 0.0 && m.e > 0.0 && exact(m.c, 0.0) && exact(m.f, 0.0) &&
         exact(c.source.width / m.a, target.width) && exact(c.source.height / m.e, target.height);
}

void RunKept(DrawList& list) {
  if (!list.keptTarget) return;
  {
    KitPlaneWriter into(list.keptTarget->pixels);
    for (const KitDrawCommand& c : list.kept) RunCommand(list, c, into, 0, list.keptTarget->height);
  }
  list.kept.clear();
  list.keptSources.clear();
  list.keptTarget.reset();
}

}  // namespace

void KitRecordDraw(const std::shared_ptr<KitImage>& target, KitDrawCommand command,
                   std::shared_ptr<KitImage> keep) {
  DrawList& list = List();
  if (list.keptTarget && list.keptTarget == target) {
    // New draws into a back buffer whose last present ran on the GPU: the kept draws are
    // needed only when these do not overwrite everything.
    if (list.target != target && CoversAll(command, *target)) {
      list.kept.clear();
      list.keptSources.clear();
      list.keptTarget.reset();
    } else {
      RunKept(list);
    }
  }
  if (list.target != target) {
    KitFlushDraws();
    list.target = target;
  }
  command.rowLo = std::max(command.rowLo, command.target.clipY1);
  command.rowHi = std::min(command.rowHi, command.target.clipY2);
  if (command.rowLo >= command.rowHi || command.target.clipX1 >= command.target.clipX2) return;
  list.work += DrawWork(command);
  if (command.kind == KIT_DRAW_IMAGE && keep && command.source.plane == &keep->pixels)
    command.sourceImage = keep.get();
  list.commands.push_back(command);
  if (keep) list.keep.push_back(std::move(keep));
}

int KitRecordTriangles(const KitScreenTriangle* triangles, int count, bool rowSampled,
                       const KitTexelOffset* offset) {
  DrawList& list = List();
  const int first = static_cast<int>(list.triangles.size());
  list.triangles.resize(first + count);  // planned in place: a plan is several hundred bytes
  list.triangleHashes.resize(first + count);
  for (int i = 0; i < count; ++i) {
    KitPlanTriangle(triangles[i], &list.triangles[first + i].plan, rowSampled, offset);
    Hasher h;
    h.Word(rowSampled ? 1 : 0);
    if (offset) {
      h.Real(offset->u);
      h.Real(offset->v);
      h.Word(offset->fixed ? 1 : 0);
    }
    // A triangle is its corners' 27 doubles, nothing between them.
    static_assert(sizeof(KitScreenTriangle) == 27 * sizeof(uint64_t));
    uint64_t words[27];
    std::memcpy(words, &triangles[i], sizeof words);
    h.Words(words, 27);
    list.triangleHashes[first + i] = h.h;
  }
  return first;
}

std::shared_ptr<const KitKeptPlans> KitPlanKept(const KitScreenTriangle* triangles, int count,
                                                bool rowSampled, const KitTexelOffset* offset) {
  auto kept = std::make_shared<KitKeptPlans>();
  kept->id = KitNewContentId();
  kept->plans.resize(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) KitPlanTriangle(triangles[i], &kept->plans[i].plan, rowSampled, offset);
  return kept;
}

std::shared_ptr<const KitShadedSpans> KitShadedFor(const KitKeptPlans& kept, const KitRasterTarget& target) {
  const int clip[4] = {target.clipX1, target.clipY1, target.clipX2, target.clipY2};
  if (kept.shaded && std::equal(clip, clip + 4, kept.shaded->clip)) return kept.shaded;
  auto shaded = std::make_shared<KitShadedSpans>();
  std::copy(clip, clip + 4, shaded->clip);
  for (const KitPlanSlot& slot : kept.plans) KitShadeSpans(target, slot.plan, shaded.get());
  kept.shaded = shaded;
  return shaded;
}

void KitFlushDraws() {
  DrawList& list = List();
  if (list.commands.empty()) {
    ForgetRecorded(list);
    return;
  }
  KitImage& image = *list.target;
  PlanRedraw(list, image);
  TrimCoveredDraws(list);
  const int rows = image.height;
  int drawn = 0;
  for (const auto& [lo, hi] : list.runs) drawn += hi - lo;
  list.lastFlushDrawnRows = drawn;
  list.work = list.work * drawn / std::max(1, rows);
  const int threads = FlushThreads(list);
  list.lastFlushThreads = threads;
  // The id the pixels had before this flush: the rows it draws are the rows drawn since then.
  const uint64_t before = image.pixels.Content();
  if (drawn > 0) {
    KitPlaneWriter into(image.pixels);
    auto drawRows = [&list, &into](int lo, int hi) {
      for (const KitDrawCommand& c : list.commands) RunCommand(list, c, into, lo, hi);
    };
    if (list.work < kThreadedWork) {
      for (const auto& [lo, hi] : list.runs) drawRows(lo, hi);
    } else if (threads <= 1) {
      // One thread still draws band by band: each band's rows stay in the cache through all the
      // draws over them.
      for (const auto& [runLo, runHi] : list.runs) {
        for (int lo = runLo; lo < runHi; lo += kSingleBandRows)
          drawRows(lo, std::min(runHi, lo + kSingleBandRows));
      }
    } else {
      // The pool is made for the most threads a flush may use; a smaller flush wakes fewer.
      Pool().Resize(KitRasterThreads() - 1);
      const int bandRows =
          std::max(kMinBandRows, (rows + threads * kBandsPerThread - 1) / (threads * kBandsPerThread));
      const int bands = (rows + bandRows - 1) / bandRows;
      Pool().Run(bands, threads - 1, [&](int b) {
        const int lo = b * bandRows, hi = std::min(rows, lo + bandRows);
        for (const auto& [runLo, runHi] : list.runs) {
          if (runLo < hi && runHi > lo) drawRows(std::max(lo, runLo), std::min(hi, runHi));
        }
      });
    }
  }
  if (drawn > 0) NoteDrawnRows(list, image, before);
  image.drawnContent = image.pixels.Content();
  ForgetRecorded(list);
}

bool KitRowsDrawnSince(const KitImage& image, uint64_t since, std::vector<std::pair<int, int>>& runs) {
  const DrawList& list = List();
  runs.clear();
  if (image.pixels.Content() == since) return true;
  if (list.drawnImage != &image || list.drawnUntil != image.pixels.Content()) return false;
  // The flushes from the one that began at `since` to the latest.
  int from = -1;
  for (int k = 0; k < list.drawnCount && from < 0; ++k) {
    const int at = (list.drawnLatest - k + DrawList::kDrawnFlushes) % DrawList::kDrawnFlushes;
    if (list.drawn[at].before == since) from = k;
  }
  if (from < 0) return false;
  for (int k = from; k >= 0; --k) {
    const auto& flushRuns =
        list.drawn[(list.drawnLatest - k + DrawList::kDrawnFlushes) % DrawList::kDrawnFlushes].runs;
    runs.insert(runs.end(), flushRuns.begin(), flushRuns.end());
  }
  std::sort(runs.begin(), runs.end());
  size_t kept = 0;
  for (const auto& run : runs) {
    if (kept > 0 && run.first <= runs[kept - 1].second) {
      runs[kept - 1].second = std::max(runs[kept - 1].second, run.second);
    } else {
      runs[kept++] = run;
    }
  }
  runs.resize(kept);
  return true;
}

void KitDiscardDraws() {
  DrawList& list = List();
  KitDropKeptBack();
  ForgetRecorded(list);
}

void KitFlushFor(const KitImage* image) {
  DrawList& list = List();
  if (KitIsPendingTarget(image)) KitFlushDraws();
  if (image && list.keptTarget.get() == image) RunKept(list);
}

bool KitTakeGpuPresent(const std::shared_ptr<KitImage>& back, std::vector<KitPresentStep>& steps) {
  DrawList& list = List();
  steps.clear();
  if (list.target != back || list.commands.empty() || !CoversAll(list.commands.front(), *back)) return false;
  for (const KitDrawCommand& c : list.commands) {
    const bool fullClip = c.target.clipX1 == 0 && c.target.clipY1 == 0 && c.target.clipX2 == back->width &&
                          c.target.clipY2 == back->height;
    if (!fullClip) return false;
    KitPresentStep step;
    if (c.kind == KIT_DRAW_FILL &&
        (c.paint.op == KIT_OP_SET || (c.paint.op == KIT_OP_OVER && c.paint.plain))) {
      step.fill = true;
      step.colour = c.paint.op == KIT_OP_SET ? c.colour : 0xFF000000u | (c.colour & 0xFFFFFFu);
      step.x1 = std::max(c.x1, 0), step.y1 = std::max(c.y1, 0);
      step.x2 = std::min(c.x2, back->width), step.y2 = std::min(c.y2, back->height);
    } else if (c.kind == KIT_DRAW_IMAGE && c.source.opaque && c.paint.plain && c.paint.op == KIT_OP_OVER &&
               c.toSource.b == 0.0 && c.toSource.d == 0.0 && c.toSource.a > 0.0 && c.toSource.e > 0.0) {
      const KitAffine& m = c.toSource;
      step.plane = c.source.plane;
      step.sx = c.source.x, step.sy = c.source.y, step.sw = c.source.width, step.sh = c.source.height;
      step.dx = -m.c / m.a, step.dy = -m.f / m.e;
      step.dw = c.source.width / m.a, step.dh = c.source.height / m.e;
      step.bilinear = c.bilinear;
    } else {
      return false;
    }
    steps.push_back(step);
  }
  // Kept back with copies of the sources: the render target changes in the next frame.
  list.kept = list.commands;
  list.keptSources.clear();
  for (KitDrawCommand& c : list.kept) {
    if (c.kind != KIT_DRAW_IMAGE) continue;
    auto copy = std::make_shared<KitImage>();
    copy->pixels = *c.source.plane;
    c.source.plane = &copy->pixels;
    c.sourceImage = nullptr;  // the copy keeps no record of what drew it
    list.keptSources.push_back(std::move(copy));
  }
  list.keptTarget = back;
  ForgetRecorded(list);
  return true;
}

void KitDropKeptBack() {
  DrawList& list = List();
  list.kept.clear();
  list.keptSources.clear();
  list.keptTarget.reset();
}

bool KitIsPendingTarget(const KitImage* image) {
  const DrawList& list = List();
  return image && list.target.get() == image && !list.commands.empty();
}

void KitSetRasterThreads(int threads) {
  KitFlushDraws();
  List().requestedThreads = std::clamp(threads, 0, 64);
}

int KitLastFlushThreads() {
  return List().lastFlushThreads;
}

void KitSetRedrawChangedOnly(bool on) {
  KitFlushDraws();
  List().redrawChangedOnly = on;
}

int KitLastFlushDrawnRows() {
  return List().lastFlushDrawnRows;
}

int KitRasterThreads() {
  const int requested = List().requestedThreads;
  return requested > 0 ? requested : MachineThreads();
}
