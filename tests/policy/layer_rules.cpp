/*
 * Turns the text of READMEs, sources and a link list into graphs of folders, and reports breaches
 * of the layer rules as lines of text. ReadMayCall gives what is allowed; FindQuotedIncludes feeds
 * CheckIncludes and IncludeGraph with what the code uses; ParseLinkGraph gives the targets that
 * CheckLinks and LinkFolderGraph work on. CheckReadmeFiles and CheckUnitLayers look inside a
 * single folder. Apart from ReadText, nothing here touches the disk, so a caller can pass a
 * made-up tree. Trees and graphs are sorted maps, which gives the messages a fixed order that the
 * tests compare exactly.
 */
#include "policy/layer_rules.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace {

std::string Joined(const std::set<std::string>& words) {
  // An empty set becomes a word of its own, so a message never ends in a bare "May call: ".
  if (words.empty()) return "nothing";
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : ", ") + w;
  return out;
}

std::string ReadmeOf(const std::string& folder) {
  // The root folder is "", and its README must come out without a leading slash to match a key of
  // the tree.
  return folder.empty() ? "README.md" : folder + "/README.md";
}

// The backticked words of a text.
std::vector<std::string> Backticked(const std::string& text) {
  std::vector<std::string> out;
  // The capture drops the ticks; at least one character must stand between them.
  static const std::regex word("`([^`]+)`");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it) {
    out.push_back((*it)[1]);
  }
  return out;
}

}  // namespace

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // Cuts at the last slash: "high/sub/deep.h" gives "high/sub", not "high".
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsSourceFile(const std::string& path) {
  return path.ends_with(".cpp") || path.ends_with(".h");
}

bool ParseMayCall(const std::string& readme, std::set<std::string>* folders) {
  std::istringstream lines(readme);
  std::string line;
  while (std::getline(lines, line)) {
    // The words must open the line, so an indented or quoted mention does not count. The first
    // such line decides and later ones are not read.
    if (!line.starts_with("May call:")) continue;
    // Emptied only once the line is found; when the result is false the caller's set keeps what it
    // held.
    folders->clear();
    // A copy, because trailing slashes are cut off it: `platform/wire/` becomes "platform/wire",
    // the form FolderOf gives. With the slash left on, the lookup in CheckIncludes would miss.
    for (std::string word : Backticked(line)) {
      while (word.ends_with("/")) word.pop_back();
      folders->insert(word);
    }
    return true;
  }
  return false;
}

CFolderGraph ReadMayCall(const CSourceTree& tree, std::vector<std::string>* problems) {
  CFolderGraph graph;
  for (const auto& [path, text] : tree) {
    if (!IsSourceFile(path)) continue;
    const std::string folder = FolderOf(path);
    // The first source file of a folder settles its entry, so a missing README is reported once
    // and not for each file.
    if (graph.count(folder)) continue;
    // The entry is made before the README is looked for, so a folder without one stays in the
    // graph with an empty set, which allows no other folder.
    std::set<std::string>& allowed = graph[folder];
    auto readme = tree.find(ReadmeOf(folder));
    if (readme == tree.end()) {
      problems->push_back(folder + "/ holds source files but no README.md with a \"May call:\" line");
    } else if (!ParseMayCall(readme->second, &allowed)) {
      problems->push_back(ReadmeOf(folder) + " has no \"May call:\" line");
    }
  }
  return graph;
}

std::vector<CInclude> FindQuotedIncludes(const std::string& source) {
  std::vector<CInclude> out;
  // Only blanks may stand before the #, which keeps an include behind // from counting.
  static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::istringstream lines(source);
  std::string line;
  // Lines count from 1, and lines that do not match count too, so the number can be used to find
  // the include in the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    std::smatch m;
    if (std::regex_search(line, m, include)) out.push_back({number, m[1]});
  }
  return out;
}

std::string IncludedFolder(const std::string& header, const std::string& fromFolder) {
  return header.find('/') == std::string::npos ? fromFolder : FolderOf(header);
}

std::vector<std::string> CheckIncludes(const CSourceTree& tree, const CFolderGraph& mayCall) {
  std::vector<std::string> found;
  for (const auto& [path, text] : tree) {
    if (!IsSourceFile(path)) continue;
    const std::string from = FolderOf(path);
    auto allowed = mayCall.find(from);
    for (const CInclude& inc : FindQuotedIncludes(text)) {
      const std::string to = IncludedFolder(inc.header, from);
      // Tested before the allowed set, since a May-call line need not name its own folder.
      if (to == from) continue;
      if (allowed != mayCall.end() && allowed->second.count(to)) continue;
      found.push_back(path + ":" + std::to_string(inc.line) + ": includes \"" + inc.header + "\" (folder " +
                      to + "), but " + ReadmeOf(from) + " May call: " +
                      (allowed == mayCall.end() ? std::string("nothing") : Joined(allowed->second)));
    }
  }
  return found;
}

CFolderGraph IncludeGraph(const CSourceTree& tree) {
  CFolderGraph graph;
  for (const auto& [path, text] : tree) {
    if (!IsSourceFile(path)) continue;
    const std::string from = FolderOf(path);
    // Makes the entry even when the folder includes nothing from elsewhere.
    graph[from];
    for (const CInclude& inc : FindQuotedIncludes(text)) {
      const std::string to = IncludedFolder(inc.header, from);
      if (to != from) graph[from].insert(to);
    }
  }
  return graph;
}

std::string FindCircle(const CFolderGraph& graph) {
  // NEW has to stay first: mark[] creates a missing entry with the value zero, and that must mean
  // "not visited yet".
  enum Mark { NEW, ON_PATH, DONE };
  std::map<std::string, Mark> mark;
  std::vector<std::string> path;
  std::string circle;
  // A depth-first walk. path holds the nodes from the start to the current one, and true means
  // that circle is filled and the whole walk stops.
  std::function<bool(const std::string&)> visit = [&](const std::string& node) {
    mark[node] = ON_PATH;
    path.push_back(node);
    auto next = graph.find(node);
    if (next != graph.end()) {
      for (const std::string& to : next->second) {
        // An edge to itself is a folder using its own files, not a circle.
        if (to == node) continue;
        if (mark[to] == ON_PATH) {
          // Starts at the first meeting with the repeated node, leaving out the way that led
          // there: with the path a, b, c and an edge from c to b, the text is "b -> c -> b".
          for (auto it = std::find(path.begin(), path.end(), to); it != path.end(); ++it)
            circle += *it + " -> ";
          circle += to;
          return true;
        }
        if (mark[to] == NEW && visit(to)) return true;
      }
    }
    path.pop_back();
    // A finished node led to no circle, so reaching it again by another way needs no second visit.
    mark[node] = DONE;
    return false;
  };
  for (const auto& [node, edges] : graph) {
    if (mark[node] == NEW && visit(node)) return circle;
  }
  return "";
}

std::vector<CLinkTarget> ParseLinkGraph(const std::string& text, const std::string& sourceRoot) {
  std::vector<CLinkTarget> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    std::string field;
    while (std::getline(parts, field, '\t')) fields.push_back(field);
    // A line needs name, folder and type; blank or shorter ones are dropped without a message.
    if (fields.size() < 3) continue;
    CLinkTarget t;
    t.name = fields[0];
    t.folder = fields[1];
    // With the root "/src", "/src/low" first becomes "/low", and the loop below makes it "low",
    // the form the May-call graph uses.
    if (t.folder.starts_with(sourceRoot)) t.folder.erase(0, sourceRoot.size());
    while (t.folder.starts_with("/")) t.folder.erase(0, 1);
    t.type = fields[2];
    // A target without links has no fourth field, as getline gives no empty field after a last
    // tab.
    if (fields.size() > 3) {
      std::istringstream links(fields[3]);
      while (std::getline(links, field, ';')) {
        if (!field.empty()) t.links.push_back(field);
      }
    }
    out.push_back(t);
  }
  return out;
}

CFolderGraph LinkFolderGraph(const std::vector<CLinkTarget>& targets) {
  std::map<std::string, std::string> folderOf;
  for (const CLinkTarget& t : targets) folderOf[t.name] = t.folder;
  CFolderGraph graph;
  for (const CLinkTarget& t : targets) {
    graph[t.folder];
    for (const std::string& link : t.links) {
      auto to = folderOf.find(link);
      // A link to a name that is not in the list, such as a system library, has no folder here and
      // adds no edge.
      if (to != folderOf.end() && to->second != t.folder) graph[t.folder].insert(to->second);
    }
  }
  return graph;
}

std::vector<std::string> CheckLinks(const std::vector<CLinkTarget>& targets, const CFolderGraph& mayCall,
                                    const CFolderGraph& includes) {
  std::vector<std::string> found;
  std::map<std::string, const CLinkTarget*> byName;
  std::map<std::string, std::string> libraryOf;  // folder -> its library
  for (const CLinkTarget& t : targets) {
    // The pointers lead into the caller's vector, which must stay unchanged while this runs.
    byName[t.name] = &t;
    // Holds one library per folder; with several, the one listed last stands for the folder.
    if (t.type == "STATIC_LIBRARY") libraryOf[t.folder] = t.name;
  }
  // Links the May-call line does not allow.
  for (const CLinkTarget& t : targets) {
    auto allowed = mayCall.find(t.folder);
    for (const std::string& link : t.links) {
      auto to = byName.find(link);
      if (to == byName.end() || to->second->folder == t.folder) continue;  // outside libraries, own folder
      if (allowed != mayCall.end() && allowed->second.count(to->second->folder)) continue;
      found.push_back(t.name + " (" + t.folder + ") links " + link + " (folder " + to->second->folder +
                      "), but " + ReadmeOf(t.folder) + " May call: " +
                      (allowed == mayCall.end() ? std::string("nothing") : Joined(allowed->second)));
    }
  }
  // Every library a folder's targets reach through their links.
  std::map<std::string, std::set<std::string>> reached;
  for (const CLinkTarget& t : targets) {
    // Shared by all targets of a folder, so it is enough that one of them reaches the library.
    std::set<std::string>& seen = reached[t.folder];
    std::vector<std::string> work(t.links.begin(), t.links.end());
    while (!work.empty()) {
      const std::string name = work.back();
      work.pop_back();
      // A name is expanded once, which also ends the walk when links form a circle.
      if (!seen.insert(name).second) continue;
      auto next = byName.find(name);
      if (next != byName.end())
        work.insert(work.end(), next->second->links.begin(), next->second->links.end());
    }
  }
  for (const auto& [folder, used] : includes) {
    if (!reached.count(folder)) continue;  // no target is built from this folder
    for (const std::string& to : used) {
      auto library = libraryOf.find(to);
      // A folder without a static library, one of headers alone for instance, has nothing to link.
      if (library == libraryOf.end() || reached[folder].count(library->second)) continue;
      found.push_back(folder + "/ includes headers of " + to + "/ but no target of it links " +
                      library->second);
    }
  }
  return found;
}

std::vector<std::string> CheckReadmeFiles(const std::string& folder, const std::string& readme,
                                          const std::vector<std::string>& files) {
  const std::set<std::string> present(files.begin(), files.end());
  std::set<std::string> named;
  std::vector<std::string> found;
  const std::string where = ReadmeOf(folder);
  // Marks the name as mentioned and reports it if the file is missing.
  auto need = [&](const std::string& name) {
    named.insert(name);
    if (!present.count(name)) found.push_back(where + " names " + name + ", which is not in " + folder + "/");
  };
  for (const std::string& word : Backticked(readme)) {
    // The first slash must be the one inside ".cpp/.h": in "c.cpp/.h" it is at 5, which is 8 - 3.
    // A longer path such as `other/c.cpp/.h` falls to the next branch. This test must come first,
    // as that branch skips any word with a slash.
    if (word.ends_with(".cpp/.h") && word.find('/') == word.size() - 3) {
      const std::string stem = word.substr(0, word.size() - 7);
      need(stem + ".cpp");
      need(stem + ".h");
    } else if (word.find('/') != std::string::npos) {
      continue;  // a path into another folder
    } else if (word.ends_with(".*")) {
      // Keeps the dot: "b.*" gives "b.", to which "cpp" and "h" are added. One of the two files is
      // enough.
      const std::string stem = word.substr(0, word.size() - 1);
      bool any = false;
      for (const char* ext : {"cpp", "h"}) {
        if (present.count(stem + ext)) {
          named.insert(stem + ext);
          any = true;
        }
      }
      if (!any) found.push_back(where + " names " + word + ", but no such file is in " + folder + "/");
    } else if (IsSourceFile(word)) {
      need(word);
    }
  }
  for (const std::string& file : files) {
    // Other files, such as CMakeLists.txt, need no mention.
    if (IsSourceFile(file) && !named.count(file))
      found.push_back(where + " does not name " + folder + "/" + file);
  }
  return found;
}

std::vector<std::string> CheckUnitLayers(const std::string& folder, const CSourceTree& tree,
                                         const CUnitLayers& layers,
                                         const std::map<std::string, std::string>& partOf) {
  auto unitOf = [&](const std::string& path) {
    // For a name without a slash, npos + 1 wraps to 0 and the whole name is kept.
    std::string stem = path.substr(path.rfind('/') + 1);
    stem = stem.substr(0, stem.rfind('.'));
    auto part = partOf.find(stem);
    return part == partOf.end() ? stem : part->second;
  };
  std::map<std::string, int> layerOf;
  // Rows count from 1, the number the messages show.
  for (size_t i = 0; i < layers.size(); ++i)
    for (const std::string& unit : layers[i]) layerOf[unit] = static_cast<int>(i) + 1;
  std::vector<std::string> found;
  std::set<std::string> unitsSeen;
  for (const auto& [path, text] : tree) {
    if (FolderOf(path) != folder || !IsSourceFile(path)) continue;
    const std::string unit = unitOf(path);
    // Noted before the row is looked up; the last loop uses it to find table entries without a
    // file.
    unitsSeen.insert(unit);
    auto own = layerOf.find(unit);
    if (own == layerOf.end()) {
      found.push_back(path + " has no place in the table of layers");
      continue;
    }
    for (const CInclude& inc : FindQuotedIncludes(text)) {
      if (!inc.header.starts_with(folder + "/") || FolderOf(inc.header) != folder) continue;
      const std::string to = unitOf(inc.header);
      if (to == unit) continue;
      auto layer = layerOf.find(to);
      // Strictly lower: two units of the same row may not include each other. A header whose unit
      // has no row is reported as "unknown".
      if (layer != layerOf.end() && layer->second < own->second) continue;
      found.push_back(path + ":" + std::to_string(inc.line) + ": includes \"" + inc.header + "\" (layer " +
                      (layer == layerOf.end() ? std::string("unknown") : std::to_string(layer->second)) +
                      "), not below its own layer " + std::to_string(own->second));
    }
  }
  for (const auto& [unit, layer] : layerOf)
    if (!unitsSeen.count(unit))
      found.push_back("the table places " + unit + ", which " + folder + "/ does not hold");
  return found;
}
