// The generators a recipe can name, and what a generator gets and gives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bake_paint.h"
#include "bake_recipe.h"
#include "bake_util.h"

struct BakeOutput {
  std::string path;  // relative to the data tree, '/' separated, UTF-8
  Bytes bytes;
};

// What one recipe run may read and what it writes. Every file read through ReadInput is
// recorded, so the stamp notices when it changes.
struct BakeContext {
  std::string contentDir;                                // content/
  std::vector<std::pair<std::string, uint64_t>> inputs;  // path, hash of its bytes
  std::vector<BakeOutput> outputs;

  // Reads an input file. When it is missing: with a package, the error names the Debian
  // package that provides it; without, the error names the file.
  Bytes ReadInput(const std::string& path, const std::string& package = "");
  void Emit(const std::string& path, Bytes bytes);
  // Takes over what a helper context (one per worker thread) read and made.
  void Merge(BakeContext&& other);
  bool HasInput(const std::string& path) const;
};

// Hash of a folder's sorted names, or of a file's bytes; 0 when absent. Paths ending in '/'
// are folders. The stamps compare these.
uint64_t HashOfInput(const std::string& path);

// Runs fn(i) for i in 0..count-1 on the machine's cores and waits; an exception thrown by
// any call is rethrown (the first by index).
void ParallelFor(size_t count, const std::function<void(size_t)>& fn);

using GeneratorFn = void (*)(const Recipe&, BakeContext&);

struct GeneratorEntry {
  const char* name;
  GeneratorFn run;
};

// Every generator, by the name recipes use.
const std::vector<GeneratorEntry>& BakeGenerators();
GeneratorFn FindGenerator(const std::string& name);

// Each family of generators adds itself to the table.
void RegisterSystemGenerators(std::vector<GeneratorEntry>& table);
void RegisterCardGenerators(std::vector<GeneratorEntry>& table);
void RegisterSoundGenerators(std::vector<GeneratorEntry>& table);
void RegisterBattleGenerators(std::vector<GeneratorEntry>& table);
void RegisterStageGenerators(std::vector<GeneratorEntry>& table);
void RegisterEffectGenerators(std::vector<GeneratorEntry>& table);
void RegisterObjectEtcFnrGenerators(std::vector<GeneratorEntry>& table);
void RegisterZbiObjectGenerators(std::vector<GeneratorEntry>& table);
void RegisterObjectGeneratorsJvsZmt(std::vector<GeneratorEntry>& table);
void RegisterStoryBackgroundGenerators(std::vector<GeneratorEntry>& table);
void RegisterStoryMapGenerators(std::vector<GeneratorEntry>& table);
void RegisterStoryPortraitGenerators(std::vector<GeneratorEntry>& table);

// "#RRGGBB" (the leading # may be left out); `what` names the field in the error.
Rgb ParseColour(const std::string& s, const std::string& what);
// A colour setting of the recipe, or the fallback (0xRRGGBB) when it is not given.
Rgb ColourOr(const Recipe& r, const std::string& key, uint32_t fallback);

// An output pattern with its one "%s" replaced by a name ("texture/会話/%s.bmp").
std::string ExpandPattern(const std::string& pattern, const std::string& name);

// Plain copy of a file the system provides (fonts from Debian packages).
void GenerateCopy(const Recipe& r, BakeContext& ctx);
