/*
 * Supplies what generators run on: a context that records the files read and collects the outputs,
 * a parallel loop, colour parsing and the table that maps names to functions. Files enter through
 * ReadInput, which stores a hash per path, and results leave through Emit, which checks the path.
 * Contexts have no locking, so parallel work should fill one context per worker and merge them
 * after the loop has returned.
 */
#include "bake_generators.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

std::string ExpandPattern(const std::string& pattern, const std::string& name) {
  size_t p = pattern.find("%s");
  if (p == std::string::npos) throw BakeError("the output pattern \"" + pattern + "\" has no %s");
  // Only the first "%s" is replaced, and the inserted name is not scanned again.
  return pattern.substr(0, p) + name + pattern.substr(p + 2);
}

uint64_t HashOfInput(const std::string& path) {
  if (!path.empty() && path.back() == '/') {
    std::error_code ec;
    if (!fs::is_directory(fs::path(path), ec)) return 0;
    std::vector<std::string> names;
    for (auto it = fs::directory_iterator(fs::path(path), ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
      names.push_back(it->path().filename().string());
    // Directory iteration has no fixed order, so sorting keeps the hash stable between runs.
    std::sort(names.begin(), names.end());
    uint64_t h = HashString("folder");
    // The newline separates names, so "ab", "c" and "a", "bc" feed different text. Changing a
    // file's contents leaves the folder hash as it was.
    for (const auto& n : names) h = HashString(n + "\n", h);
    return h;
  }
  Bytes b;
  if (!ReadWholeFile(path, b)) return 0;
  return HashBytes(b.data(), b.size());
}

bool BakeContext::HasInput(const std::string& path) const {
  for (const auto& i : inputs)
    if (i.first == path) return true;
  return false;
}

void BakeContext::Merge(BakeContext&& other) {
  for (auto& i : other.inputs)
    if (!HasInput(i.first)) inputs.push_back(i);
  // Going through Emit makes a path produced by two workers an error here too.
  for (auto& o : other.outputs) Emit(o.path, std::move(o.bytes));
}

void ParallelFor(size_t count, const std::function<void(size_t)>& fn) {
  // One slot per index, so workers need no lock and the lowest failing index can be picked
  // afterwards.
  std::vector<std::exception_ptr> errors(count);
  std::atomic<size_t> next{0};
  auto work = [&] {
    // The atomic counter hands out each index once; after a failure the remaining indices still
    // run.
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        fn(i);
      } catch (...) {
        errors[i] = std::current_exception();
      }
    }
  };
  // hardware_concurrency may return 0, hence the minimum of 1. The caller works too: 3 jobs on 8
  // cores start 2 threads.
  size_t n = std::min<size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (size_t t = 1; t < n; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  for (auto& e : errors)
    if (e) std::rethrow_exception(e);
}

Bytes BakeContext::ReadInput(const std::string& path, const std::string& package) {
  Bytes bytes;
  if (!ReadWholeFile(path, bytes)) {
    if (!package.empty())
      throw BakeError(path + " is missing: install the Debian package " + package +
                      " (scripts/install-deps installs it)");
    throw BakeError("cannot read " + path);
  }
  // Reading a path again keeps its first hash.
  if (!HasInput(path)) inputs.emplace_back(path, HashBytes(bytes.data(), bytes.size()));
  return bytes;
}

void BakeContext::Emit(const std::string& path, Bytes bytes) {
  // Any ".." is refused, even inside a name such as "a..b".
  if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos ||
      path.find('\\') != std::string::npos)
    throw BakeError("output path \"" + path + "\" must be a relative path inside the data tree");
  for (const auto& o : outputs)
    if (o.path == path) throw BakeError("output \"" + path + "\" is made twice");
  outputs.push_back({path, std::move(bytes)});
}

Rgb ParseColour(const std::string& s, const std::string& what) {
  std::string h = s;
  if (!h.empty() && h[0] == '#') h.erase(0, 1);
  // Checked before stoul, which would accept signs and stop silently at a bad character.
  if (h.size() != 6 || h.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw BakeError(what + ": \"" + s + "\" is not a colour like #RRGGBB");
  return FromHex(uint32_t(std::stoul(h, nullptr, 16)));
}

// A colour that is present but malformed throws; the fallback serves only a missing key.
Rgb ColourOr(const Recipe& r, const std::string& key, uint32_t fallback) {
  return r.Has(key) ? ParseColour(r.Get(key), "\"" + key + "\"") : FromHex(fallback);
}

void GenerateCopy(const Recipe& r, BakeContext& ctx) {
  const std::string& from = r.Get("source");
  std::string package = r.GetOr("package", "");
  ctx.Emit(r.Get("output"), ctx.ReadInput(from, package));
}

const std::vector<GeneratorEntry>& BakeGenerators() {
  // Built once on first use; C++ makes this initialisation thread-safe.
  static const std::vector<GeneratorEntry> table = [] {
    std::vector<GeneratorEntry> t = {{"copy", GenerateCopy}};
    RegisterSystemGenerators(t);
    RegisterCardGenerators(t);
    RegisterSoundGenerators(t);
    RegisterBattleGenerators(t);
    RegisterStageGenerators(t);
    RegisterEffectGenerators(t);
    RegisterObjectEtcFnrGenerators(t);
    RegisterZbiObjectGenerators(t);
    RegisterObjectGeneratorsJvsZmt(t);
    RegisterStoryBackgroundGenerators(t);
    RegisterStoryMapGenerators(t);
    RegisterStoryPortraitGenerators(t);
    return t;
  }();
  return table;
}

// The first entry with the name wins; an unknown name gives nullptr, which the caller must check.
GeneratorFn FindGenerator(const std::string& name) {
  for (const auto& g : BakeGenerators())
    if (name == g.name) return g.run;
  return nullptr;
}
