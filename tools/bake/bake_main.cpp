// vellamor-bake: fills the data tree from content/.
//
//   vellamor-bake --source content --out build/game --stamps build/bake-stamps
//                 [--jobs N] [--force] [--with-awaiting]
//                 [--contact-sheet sheet.png [--contact-only TEXT]… [--contact-cell PIXELS] [--contact-rows]]
//
// Text files under content/ (all but recipes/ and README.md files) are converted to the
// game's text form at the same relative path. Each recipe under content/recipes/ runs its
// generator; a recipe whose stamp matches its text, its inputs and this program is skipped.
// Recipes run in parallel; the output does not depend on the order they finish in.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "bake_contact.h"
#include "bake_generators.h"
#include "bake_text.h"
#include "bake_util.h"

namespace fs = std::filesystem;

namespace {

// The parsed command line. main finishes filling it before the workers start and they share it by
// const reference, so reading it needs no lock.
struct Options {
  std::string source, out, stamps, contactSheet;
  std::vector<std::string> contactOnly;  // keep images whose path holds any of these; none: all
  int contactCell = 128;
  bool contactRows = false;  // one row per flip-book instead of a grid
  int jobs = 0;
  bool force = false;
  bool withAwaiting = false;  // also bake recipes whose files the game does not name yet
};

// One source file to process, together with its results. The worker that claims a job fills in the
// result fields, and main reads them after joining the threads.
struct Job {
  enum Kind { TEXT, RECIPE } kind;
  std::string rel;  // relative to content/
  // results
  bool ran = false;
  // Empty means the job succeeded; otherwise this is the message of the exception that stopped it.
  std::string error;
  // Paths relative to the out folder. A recipe skipped as current must fill this too, because main
  // deletes files from the previous bake that no job lists.
  std::vector<std::string> outputs;
};

// Exits with status 2, while a bake that starts and then fails returns 1, so a calling script can
// tell the two apart.
[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr, "vellamor-bake: %s\n", why);
  std::fprintf(
      stderr,
      "usage: vellamor-bake --source DIR --out DIR --stamps DIR [--jobs N] [--force] [--with-awaiting]\n"
      "                     [--contact-sheet FILE.png [--contact-only TEXT]… [--contact-cell PIXELS] "
      "[--contact-rows]]\n");
  std::exit(2);
}

// Flattens the path so that all stamps sit directly in one folder and no subfolders have to be
// created: "recipes/ui/a.recipe" becomes "recipes__ui__a.recipe.stamp".
std::string StampName(const std::string& rel) {
  std::string s;
  for (char c : rel) s += (c == '/') ? std::string("__") : std::string(1, c);
  return s + ".stamp";
}

// What a finished recipe run depended on and what it made. On disk it is plain lines: "key HASH",
// "input HASH PATH" and "output SIZE PATH", written at the end of RunRecipe and parsed by
// ReadStamp, so the two must change together.
struct Stamp {
  std::string key;
  std::vector<std::pair<std::string, std::string>> inputs;  // hash, path
  std::vector<std::pair<uint64_t, std::string>> outputs;    // size, path
};

// Returns false when the file cannot be read, an input or output line lacks its second field, or
// no key was found. The caller then treats the recipe as needing a run, and whatever was already
// put in st is ignored.
bool ReadStamp(const std::string& path, Stamp& st) {
  Bytes b;
  if (!ReadWholeFile(path, b)) return false;
  std::string text(b.begin(), b.end());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    size_t sp = line.find(' ');
    if (sp == std::string::npos) continue;
    std::string tag = line.substr(0, sp), rest = line.substr(sp + 1);
    if (tag == "key") {
      st.key = rest;
    } else if (tag == "input" || tag == "output") {
      // Only the first space of the remainder separates the fields, so a path may itself contain
      // spaces: "output 1234 ui/big map.bmp" gives size 1234 and path "ui/big map.bmp".
      size_t sp2 = rest.find(' ');
      if (sp2 == std::string::npos) return false;
      if (tag == "input")
        st.inputs.emplace_back(rest.substr(0, sp2), rest.substr(sp2 + 1));
      else
        st.outputs.emplace_back(std::strtoull(rest.substr(0, sp2).c_str(), nullptr, 10),
                                rest.substr(sp2 + 1));
    }
  }
  return !st.key.empty();
}

// Checks in order of cost: the key is a string comparison, each input is hashed again, and each
// output is looked up in the out folder.
bool StampIsCurrent(const Stamp& st, const std::string& key, const std::string& outDir) {
  if (st.key != key) return false;
  for (const auto& [hash, path] : st.inputs)
    if (HexOf(HashOfInput(path)) != hash) return false;
  for (const auto& [size, path] : st.outputs) {
    std::error_code ec;
    // Outputs are compared by size without reading their contents. A missing file sets ec, which
    // also makes the stamp stale.
    auto actual = fs::file_size(fs::path(outDir + "/" + path), ec);
    if (ec || actual != size) return false;
  }
  return true;
}

// Reads the running executable through /proc, so rebuilding the tool with different code changes
// the recipe keys and makes the stamps stale. If it cannot be read the hash is 0, and the keys
// then depend on the recipe alone.
uint64_t HashOfThisProgram() {
  Bytes b;
  if (!ReadWholeFile("/proc/self/exe", b)) return 0;
  return HashBytes(b.data(), b.size());
}

// Runs one recipe, or reuses its earlier outputs when the stamp is current. Problems are thrown,
// and the worker loop in main turns them into job.error.
void RunRecipe(Job& job, const Options& opt, uint64_t programHash) {
  std::string path = opt.source + "/" + job.rel;
  std::string text = ReadTextFile(path);
  // The hashes are chained from program to relative path to text, so a change in any of the three
  // gives a new key. Input files are not part of it; they are checked one by one from the stamp.
  std::string key = HexOf(HashString(text, HashString(job.rel, programHash)));
  std::string stampPath = opt.stamps + "/" + StampName(job.rel);
  Recipe recipe = ParseRecipe(job.rel, text);
  // A recipe made ahead of the code that will load its file stays out of the tree, so the
  // tree holds only what the game names.
  if (recipe.Has("awaiting") && !opt.withAwaiting) return;
  // With --force the stamp is not even read. Otherwise both the read and the currency check must
  // succeed before the generator is skipped.
  Stamp old;
  if (!opt.force && ReadStamp(stampPath, old) && StampIsCurrent(old, key, opt.out)) {
    for (const auto& o : old.outputs) job.outputs.push_back(o.second);
    return;
  }
  std::error_code ec;
  // The old stamp goes before the generator runs. If anything below throws, no stamp is left to
  // vouch for half-written outputs, and the next bake tries this recipe again.
  fs::remove(fs::path(stampPath), ec);
  const std::string& genName = recipe.Get("generator");
  GeneratorFn gen = FindGenerator(genName);
  if (!gen) throw BakeError("unknown generator \"" + genName + "\"");
  BakeContext ctx;
  ctx.contentDir = opt.source;
  gen(recipe, ctx);
  // Has to follow the generator, since it is the generator's reads of the recipe that are being
  // checked. It comes before any output is written, so a recipe rejected here leaves the tree
  // untouched.
  recipe.CheckAllRead();
  if (ctx.outputs.empty()) throw BakeError("the recipe makes no file");
  std::string stamp = "key " + key + "\n";
  // The inputs are those the generator recorded in ctx while it ran, so they need not be declared
  // up front.
  for (const auto& [p, h] : ctx.inputs) stamp += "input " + HexOf(h) + " " + p + "\n";
  for (auto& o : ctx.outputs) {
    WriteFileIfChanged(opt.out + "/" + o.path, o.bytes);
    stamp += "output " + std::to_string(o.bytes.size()) + " " + o.path + "\n";
    job.outputs.push_back(o.path);
  }
  // Written last, once all outputs are in place, so a stamp on disk stands for a completed run.
  WriteFileIfChanged(stampPath, Bytes(stamp.begin(), stamp.end()));
  job.ran = true;
}

// Text files have no stamp: they are converted on every bake, and --force makes no difference to
// them. Here ran takes the result of the write, whereas a recipe sets it whenever its generator
// has run.
void RunText(Job& job, const Options& opt) {
  std::string text = ReadTextFile(opt.source + "/" + job.rel);
  job.ran = WriteFileIfChanged(opt.out + "/" + job.rel, ConvertTextToUtf16(text));
  job.outputs.push_back(job.rel);
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  for (int i = 1; i < argc; ++i) {
    // Fetches the value after the current option and advances i past it, so the loop does not take
    // the value for another option. A missing value ends the program through Usage.
    auto need = [&](const char* what) -> std::string {
      if (i + 1 >= argc) Usage((std::string(what) + " needs a value").c_str());
      return argv[++i];
    };
    if (!std::strcmp(argv[i], "--source"))
      opt.source = need("--source");
    else if (!std::strcmp(argv[i], "--out"))
      opt.out = need("--out");
    else if (!std::strcmp(argv[i], "--stamps"))
      opt.stamps = need("--stamps");
    else if (!std::strcmp(argv[i], "--contact-sheet"))
      opt.contactSheet = need("--contact-sheet");
    else if (!std::strcmp(argv[i], "--contact-only"))
      opt.contactOnly.push_back(need("--contact-only"));
    else if (!std::strcmp(argv[i], "--contact-rows"))
      opt.contactRows = true;
    else if (!std::strcmp(argv[i], "--contact-cell"))
      opt.contactCell = std::atoi(need("--contact-cell").c_str());
    else if (!std::strcmp(argv[i], "--jobs"))
      opt.jobs = std::atoi(need("--jobs").c_str());
    else if (!std::strcmp(argv[i], "--force"))
      opt.force = true;
    else if (!std::strcmp(argv[i], "--with-awaiting"))
      opt.withAwaiting = true;
    else
      Usage((std::string("unknown argument ") + argv[i]).c_str());
  }
  if (opt.source.empty() || opt.out.empty() || opt.stamps.empty())
    Usage("--source, --out and --stamps are needed");
  // atoi gives 0 for text that is not a number, so a bad --jobs value falls back to the processor
  // count like an absent one. hardware_concurrency may return 0 when the count is unknown, hence
  // the minimum of 1.
  if (opt.jobs <= 0) opt.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  auto started = std::chrono::steady_clock::now();

  std::error_code ec;
  if (!fs::is_directory(fs::path(opt.source), ec)) Usage("the source folder does not exist");
  fs::create_directories(fs::path(opt.out), ec);
  fs::create_directories(fs::path(opt.stamps), ec);

  // Sorted walk, so every run sees the jobs in the same order.
  std::vector<Job> jobs;
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(fs::path(opt.source), ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    files.push_back(fs::relative(it->path(), fs::path(opt.source)).string());
  }
  std::sort(files.begin(), files.end());
  for (const auto& rel : files) {
    std::string name = fs::path(rel).filename().string();
    // These are passed over in every folder, including recipes/.
    if (name == "README.md" || name.ends_with(".bake-tmp")) continue;
    if (rel.starts_with("recipes/")) {
      // Other files under recipes/ make no job of their own and are not copied to the tree.
      if (rel.ends_with(".recipe")) jobs.push_back(Job{Job::RECIPE, rel, false, {}, {}});
      continue;
    }
    jobs.push_back(Job{Job::TEXT, rel, false, {}, {}});
  }

  uint64_t programHash = HashOfThisProgram();
  // Shared counter from which workers claim jobs. fetch_add hands each index to one thread, so no
  // two threads touch the same Job, and the jobs vector must not grow while they run.
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (;;) {
      size_t i = next.fetch_add(1);
      if (i >= jobs.size()) return;
      Job& job = jobs[i];
      // An exception leaving a thread function would terminate the process, so it is stored in the
      // job and the worker goes on to the next one. One bad recipe therefore does not hide errors
      // in others.
      try {
        if (job.kind == Job::RECIPE)
          RunRecipe(job, opt, programHash);
        else
          RunText(job, opt);
      } catch (const std::exception& e) {
        job.error = e.what();
      }
    }
  };
  std::vector<std::thread> pool;
  // No more threads than jobs; with no jobs the pool stays empty and the join loop does nothing.
  for (int t = 0; t < std::min<int>(opt.jobs, static_cast<int>(jobs.size())); ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();

  int failures = 0, ran = 0, recipes = 0, texts = 0;
  std::map<std::string, std::string> madeBy;  // output -> the job that made it
  // Results are gathered after the join and in sorted job order, so messages come out in the same
  // order whichever thread finished first.
  for (const auto& job : jobs) {
    (job.kind == Job::RECIPE ? recipes : texts)++;
    if (!job.error.empty()) {
      std::fprintf(stderr, "vellamor-bake: %s content/%s: %s\n",
                   job.kind == Job::RECIPE ? "recipe" : "text file", job.rel.c_str(), job.error.c_str());
      ++failures;
      continue;
    }
    if (job.ran) ++ran;
    for (const auto& o : job.outputs) {
      // emplace keeps the first entry, so when two jobs make the same path, it names the earlier
      // one and the clash counts as a failure. Otherwise the file's contents would depend on which
      // thread wrote last.
      auto [it, fresh] = madeBy.emplace(o, job.rel);
      if (!fresh) {
        std::fprintf(stderr, "vellamor-bake: content/%s and content/%s both make %s\n", it->second.c_str(),
                     job.rel.c_str(), o.c_str());
        ++failures;
      }
    }
  }
  // Returning here leaves outputs.list and the old files alone. A failed job has no entries in
  // madeBy, so going on would delete its good files from the previous bake.
  if (failures) {
    std::fprintf(stderr, "vellamor-bake: %d error(s); the data tree is incomplete\n", failures);
    return 1;
  }

  // Files an earlier bake made that nothing makes now are removed, so the tree holds only
  // what the current sources describe.
  std::string listPath = opt.stamps + "/outputs.list";
  Bytes oldList;
  if (ReadWholeFile(listPath, oldList)) {
    std::string text(oldList.begin(), oldList.end());
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string rel = text.substr(pos, end - pos);
      pos = end + 1;
      // Outputs of deleted or renamed sources go here, as do those of a recipe that has since been
      // marked awaiting, because RunRecipe returns for it without listing any outputs.
      if (!rel.empty() && !madeBy.count(rel)) fs::remove(fs::path(opt.out + "/" + rel), ec);
    }
  }
  std::string list;
  // madeBy is a sorted map, so an unchanged set of outputs gives an identical list.
  for (const auto& [o, by] : madeBy) list += o + "\n";
  WriteFileIfChanged(listPath, Bytes(list.begin(), list.end()));

  if (!opt.contactSheet.empty()) {
    std::vector<std::string> images;
    for (const auto& made : madeBy) {
      // A plain reference rather than a structured binding, which clang 14 cannot capture.
      const std::string& o = made.first;
      if (o.ends_with(".bmp") &&
          (opt.contactOnly.empty() ||
           std::any_of(opt.contactOnly.begin(), opt.contactOnly.end(),
                       [&o](const std::string& t) { return o.find(t) != std::string::npos; })))
        images.push_back(o);
    }
    try {
      // The clamp also catches a --contact-cell that atoi read as 0, which becomes 16. The grid's
      // column count comes from a width of 2048 with 8 pixels added per cell: the default 128
      // gives 2048 / 136 = 15 columns.
      int cell = std::clamp(opt.contactCell, 16, 512);
      if (opt.contactRows)
        WriteContactRows(opt.out, images, opt.contactSheet, cell);
      else
        WriteContactSheet(opt.out, images, opt.contactSheet, cell, std::max(1, 2048 / (cell + 8)));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vellamor-bake: contact sheet: %s\n", e.what());
      return 1;
    }
  }

  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("vellamor-bake: %d recipes, %d text files, %zu files in the tree, %d re-made, %.2f s\n",
              recipes, texts, madeBy.size(), ran, secs);
  return 0;
}
