// Conversation portraits: the head and shoulders of a character, drawn from its card's figure
// words, on the key colour so the conversation's frame shows around it. Rows name the
// identifiers that speak; the figures come from the card recipe, so a portrait always looks
// like its card.
#include <algorithm>
#include <cmath>
#include <map>

#include "bake_generators.h"
#include "bake_image.h"
#include "card_figure.h"

namespace {

// The figures of every row of the card recipe, like= and group= resolved.
std::map<std::string, FigureSpec> ReadCardFigures(BakeContext& ctx, const std::string& file) {
  Bytes bytes = ctx.ReadInput(ctx.contentDir + "/" + file);
  Recipe cards = ParseRecipe(file, std::string(bytes.begin(), bytes.end()));
  std::map<std::string, FigureSpec> figures;
  for (const auto& row : cards.rows) {
    if (row.fields.empty()) continue;
    try {
      figures[row.fields[0]] = FigureOfCardRow(row.fields, figures);
    } catch (const BakeError& e) {
      throw BakeError(file + " row at line " + std::to_string(row.line) + ": " + e.what());
    }
  }
  return figures;
}

// One figure framed on its face in a square of side S whose top is at y0: the head fills about
// half the width and sits a little above the middle, so headwear has room and the shoulders
// reach the bottom edge. A card's size word makes no difference here: every face is framed
// alike.
void PaintBust(Canvas& cv, const FigureSpec& look, float cx, float y0, float S) {
  Vec2 head;
  float rx, ry;
  FigureHead(look, &head, &rx, &ry);
  float r = std::max(rx, ry * 0.95f);
  float height = std::clamp(0.26f * S / r * 100.0f, 0.85f * S, 1.75f * S);
  float u = height / 100.0f;
  PaintFigure(cv, look, cx - head.x * u, y0 + 0.47f * S - head.y * u, height / look.size, false);
}

Image PaintPortrait(const FigureSpec& look, const std::map<std::string, FigureSpec>& figures, int W) {
  const float S = 512;  // painted large, then reduced
  Canvas cv{int(S), int(S)};
  const size_t n = look.group.size();
  if (look.body == "item") {
    // A living thing that is an item on its card (an umbrella, say) shows whole.
    PaintFigure(cv, look, S * 0.5f, S * 0.52f, S * 0.9f, false);
  } else if (n == 0) {
    PaintBust(cv, look, S * 0.5f, 0, S);
  } else {
    // A pair or trio card speaks as one: its members shoulder to shoulder, the middle one of
    // three in front.
    const float s = n == 2 ? 0.64f * S : 0.52f * S;
    const std::vector<size_t> order = n == 2 ? std::vector<size_t>{1, 0} : std::vector<size_t>{0, 2, 1};
    for (size_t k : order) {
      bool front = n == 3 && k == 1;
      float cx = n == 2 ? S * (0.3f + 0.4f * k) : S * (0.2f + 0.3f * k);
      float side = front ? s * 1.12f : s;
      const FigureSpec& member = figures.at(look.group[k]);
      if (member.body == "item")
        PaintFigure(cv, member, cx, S - side * 0.45f, side * 0.8f, false);
      else
        PaintBust(cv, member, cx, S - side, side);
    }
  }
  Image out = Resample(cv.img, W, W);
  // Soft edges below half cover become the key; the rest is made fully opaque so the figure's
  // outline stays dark instead of blending toward the key colour.
  for (auto& p : out.px) p.a = p.a < 0.5f ? 0.0f : 1.0f;
  return out;
}

// Settings: output (with %s for the identifier), size, figures (the card recipe). Rows:
// ID [figure words…] [as=NAME]: the card's figure, changed by any words given (an expression,
// say), into the file of the identifier or of NAME.
void GeneratePortraits(const Recipe& r, BakeContext& ctx) {
  int W, H;
  r.GetSize("size", &W, &H);
  if (W != H || W < 32 || W > 512) throw BakeError("a portrait is square, 32 to 512 pixels");
  const std::string pattern = r.Get("output");
  const auto figures = ReadCardFigures(ctx, r.Get("figures"));
  if (r.rows.empty()) throw BakeError("the recipe lists no portrait");
  std::vector<std::pair<std::string, FigureSpec>> jobs;
  for (const auto& row : r.rows) {
    const std::string where = "row at line " + std::to_string(row.line);
    auto it = figures.find(row.fields[0]);
    if (it == figures.end())
      throw BakeError(where + ": " + row.fields[0] + " has no figure in " + r.Get("figures"));
    FigureSpec look = it->second;
    // "as=NAME" names the file instead of the identifier (a screen that names its portraits
    // by the speaker's own name); the other words change the figure.
    std::string name = row.fields[0];
    std::vector<std::string> words;
    for (const auto& field : row.fields) {
      if (field.rfind("as=", 0) == 0 && field.size() > 3)
        name = field.substr(3);
      else
        words.push_back(field);
    }
    try {
      ApplyFigureWords(look, words, 1);
    } catch (const BakeError& e) {
      throw BakeError(where + ": " + e.what());
    }
    for (const auto& [id, done] : jobs)
      if (id == name) throw BakeError(where + ": " + id + " is listed twice");
    jobs.emplace_back(name, look);
  }
  std::vector<Bytes> out(jobs.size());
  ParallelFor(jobs.size(),
              [&](size_t i) { out[i] = EncodeBmp24(PaintPortrait(jobs[i].second, figures, W)); });
  for (size_t i = 0; i < jobs.size(); ++i) ctx.Emit(ExpandPattern(pattern, jobs[i].first), std::move(out[i]));
}

}  // namespace

void RegisterStoryPortraitGenerators(std::vector<GeneratorEntry>& table) {
  table.push_back({"portraits", GeneratePortraits});
}
