#include "bake_generators.h"

Bytes BakeContext::ReadInput(const std::string& path, const std::string& package) {
  Bytes bytes;
  if (!ReadWholeFile(path, bytes)) {
    if (!package.empty())
      throw BakeError(path + " is missing: install the Debian package " + package +
                      " (scripts/install-deps installs it)");
    throw BakeError("cannot read " + path);
  }
  inputs.emplace_back(path, HashBytes(bytes.data(), bytes.size()));
  return bytes;
}

bool BakeContext::ReadOptionalInput(const std::string& path, Bytes& bytes) {
  if (!ReadWholeFile(path, bytes)) {
    inputs.emplace_back(path, 0);  // 0: absent
    return false;
  }
  inputs.emplace_back(path, HashBytes(bytes.data(), bytes.size()));
  return true;
}

void BakeContext::Emit(const std::string& path, Bytes bytes) {
  if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos || path.find('\\') != std::string::npos)
    throw BakeError("output path \"" + path + "\" must be a relative path inside the data tree");
  for (const auto& o : outputs)
    if (o.path == path) throw BakeError("output \"" + path + "\" is made twice");
  outputs.push_back({path, std::move(bytes)});
}

void GenerateCopy(const Recipe& r, BakeContext& ctx) {
  const std::string& from = r.Get("source");
  std::string package = r.GetOr("package", "");
  ctx.Emit(r.Get("output"), ctx.ReadInput(from, package));
}

const std::vector<GeneratorEntry>& BakeGenerators() {
  static const std::vector<GeneratorEntry> table = {
      {"copy", GenerateCopy},
  };
  return table;
}

GeneratorFn FindGenerator(const std::string& name) {
  for (const auto& g : BakeGenerators())
    if (name == g.name) return g.run;
  return nullptr;
}
