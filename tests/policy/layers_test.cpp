// The folders form layers: each folder's code includes and links only what its README's
// "May call:" line allows, the lines form no circle, and every README lists its folder's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "policy/layer_rules.h"

namespace fs = std::filesystem;

namespace {

// Folders that hold no code of the game, the service or the tools.
bool IsOutsideTheLayers(const std::string& top) {
  // Gets a name at the top of the tree; LayerTree asks only at depth 0, so a folder called
  // "scripts" deeper down is still read.
  return top == "tests" || top == "bench" || top == "fuzz" || top == "content" || top == "scripts" ||
         top.starts_with("build") || top.starts_with(".");
}

// READMEs and sources of the game, the service and the tools.
CSourceTree LayerTree() {
  const fs::path root = VELLAMOR_SOURCE_DIR;
  CSourceTree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    // Generic form has forward slashes, which FolderOf and the May-call names depend on.
    const std::string rel = fs::relative(it->path(), root).generic_string();
    if (it->is_directory() && it.depth() == 0 && IsOutsideTheLayers(rel)) {
      // Keeps the iterator from going into the folder; continue alone would skip the folder's
      // entry but still visit its contents.
      it.disable_recursion_pending();
      continue;
    }
    // The slash test leaves out files directly at the root, which belong to no folder with a
    // May-call line.
    if (it->is_regular_file() && rel.find('/') != std::string::npos &&
        (IsSourceFile(rel) || it->path().filename() == "README.md")) {
      tree[rel] = ReadText(it->path());
    }
  }
  return tree;
}

// Joins the messages one to a line for the output of a failed expectation.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// ---- the rules on small fixtures ----

TEST(LayerRules, MayCallLinesNameTheirFoldersInBackticks) {
  const struct {
    const char* readme;
    bool found;
    std::set<std::string> folders;
  } cases[] = {
      {"# data\n\nTables.\n\nMay call: `online/services`, `shell`, `platform/kit`.\n",
       true,
       {"online/services", "shell", "platform/kit"}},
      {"May call: nothing (the C and POSIX libraries).\n", true, {}},
      {"May call: `platform/wire/` and `platform/os`\n", true, {"platform/wire", "platform/os"}},
      {"It calls `shell` and `data`.\n", false, {}},
      {"The line below says it.\n  May call: `shell`\n", false, {}},  // the line starts the line
  };
  for (const auto& c : cases) {
    // Starts with a foreign word to show that a found line replaces the set and does not add to
    // it.
    std::set<std::string> folders{"left over"};
    EXPECT_EQ(ParseMayCall(c.readme, &folders), c.found) << c.readme;
    // Without the line the set keeps "left over", so there is nothing to compare.
    if (c.found) {
      EXPECT_EQ(folders, c.folders) << c.readme;
    }
  }
}

// Two layers and a folder without a README; the low layer reaches up once.
const CSourceTree kTwoLayers = {
    {"low/README.md", "# low\n\nMay call: nothing.\n"},
    {"low/low.h", "#pragma once\n"},
    {"low/low.cpp",
     "#include \"low/low.h\"\n\n// #include \"high/high.h\" is only a comment\n#include <vector>\n"
     "#include \"high/high.h\"\n"},
    {"high/README.md", "# high\n\nMay call: `low`.\n"},
    {"high/high.h", "#pragma once\n#include \"low/low.h\"\n"},
    {"high/high.cpp", "#include \"high/high.h\"\n#include \"helper.h\"\n#include \"high/sub/deep.h\"\n"},
    {"high/helper.h", ""},
    {"high/sub/README.md", "May call: `low`, `high`.\n"},
    {"high/sub/deep.h", "#include \"high/high.h\"\n"},
    {"loose/loose.cpp", ""},
};

TEST(LayerRules, AnIncludeTheLineDoesNotAllowIsReportedWithFileLineAndWhatIsAllowed) {
  std::vector<std::string> problems;
  const CFolderGraph mayCall = ReadMayCall(kTwoLayers, &problems);
  // The loose folder is the only one with sources and no README; it is still in the graph, with an
  // empty set.
  EXPECT_EQ(problems,
            std::vector<std::string>{"loose/ holds source files but no README.md with a \"May call:\" line"});
  EXPECT_EQ(mayCall.at("high"), std::set<std::string>{"low"});
  EXPECT_TRUE(mayCall.at("low").empty());

  const std::vector<std::string> expected = {
      "high/high.cpp:3: includes \"high/sub/deep.h\" (folder high/sub), but high/README.md May call: low",
      "low/low.cpp:5: includes \"high/high.h\" (folder high), but low/README.md May call: nothing",
  };
  EXPECT_EQ(CheckIncludes(kTwoLayers, mayCall), expected);

  CSourceTree mended = kTwoLayers;
  // Two changes clear both messages: low no longer reaches up, and high now names high/sub. Naming
  // high alone would not cover its subfolder.
  mended["low/low.cpp"] = "#include \"low/low.h\"\n";
  mended["high/README.md"] = "May call: `low`, `high/sub`.\n";
  EXPECT_EQ(CheckIncludes(mended, ReadMayCall(mended, &problems)), std::vector<std::string>{});
}

TEST(LayerRules, CirclesAreFoundInTheGraphOfFolders) {
  // The walk starts at "high", the first key. Its first edge is "high/sub", which sorts before
  // "low" and includes high/high.h, so that circle is found before the one between high and low.
  EXPECT_EQ(FindCircle(IncludeGraph(kTwoLayers)), "high -> high/sub -> high");
  const struct {
    CFolderGraph graph;
    std::string circle;
  } cases[] = {
      {{{"app", {"data", "os"}}, {"data", {"os"}}, {"os", {}}}, ""},
      {{{"os", {"os"}}}, ""},  // a folder uses its own files
      {{{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}, {"d", {"a"}}}, "a -> b -> c -> a"},
      {{{"d", {"b"}}, {"b", {"c"}}, {"c", {"b"}}}, "b -> c -> b"},
  };
  // The starting point follows the sorted keys, not the order written above: in the last case the
  // walk begins at b, so d, which only leads into the circle, is not in the text.
  for (const auto& c : cases) EXPECT_EQ(FindCircle(c.graph), c.circle);
}

TEST(LayerRules, LinksFollowTheLinesAndEveryUsedLibraryIsLinked) {
  // Same form as the build's list: tabs between fields, semicolons between links. PkgConfig::SDL2
  // and Threads::Threads are not targets of the list and are passed over by the link rule.
  const std::string graph =
      "low_lib\t/src/low\tSTATIC_LIBRARY\tPkgConfig::SDL2\n"
      "mid_lib\t/src/mid\tSTATIC_LIBRARY\tlow_lib\n"
      "high_lib\t/src/high\tSTATIC_LIBRARY\tlow_lib\n"
      "high_exe\t/src/high\tEXECUTABLE\thigh_lib;Threads::Threads\n"
      "up_lib\t/src/up\tSTATIC_LIBRARY\thigh_lib\n";
  const std::vector<CLinkTarget> targets = ParseLinkGraph(graph, "/src");
  ASSERT_EQ(targets.size(), 5u);
  // The root "/src" and the slash after it are gone.
  EXPECT_EQ(targets[3].folder, "high");
  EXPECT_EQ(targets[3].type, "EXECUTABLE");
  EXPECT_EQ(targets[3].links, (std::vector<std::string>{"high_lib", "Threads::Threads"}));

  // up may call low but not high, which makes its link to high_lib a breach.
  const CFolderGraph mayCall = {{"low", {}}, {"mid", {"low"}}, {"high", {"low", "mid"}}, {"up", {"low"}}};
  // high's code uses mid's headers but nothing of high links mid_lib; up links high_lib unasked.
  const CFolderGraph includes = {{"low", {}}, {"mid", {"low"}}, {"high", {"low", "mid"}}, {"up", {"low"}}};
  // Forbidden links come first, then missing ones. up includes low without linking low_lib itself,
  // yet gives no second message: high_lib brings low_lib along. high reaches low_lib and high_lib,
  // but not mid_lib.
  const std::vector<std::string> expected = {
      "up_lib (up) links high_lib (folder high), but up/README.md May call: low",
      "high/ includes headers of mid/ but no target of it links mid_lib",
  };
  EXPECT_EQ(CheckLinks(targets, mayCall, includes), expected);
  // A forbidden link need not make a circle: up to high to low ends there.
  EXPECT_EQ(FindCircle(LinkFolderGraph(targets)), "");

  // A link reaching back down to up is a circle of links.
  std::vector<CLinkTarget> circular = targets;
  // Entry 0 is low_lib, so low now leads to up, up to high and high back to low. The text starts
  // at high, the first key in sorted order.
  circular[0].links.push_back("up_lib");
  EXPECT_EQ(FindCircle(LinkFolderGraph(circular)), "high -> low -> up -> high");
}

TEST(LayerRules, AReadmeNamesEveryFileOfItsFolderAndOnlyFilesThatAreThere) {
  // Holds each form of a name: a single file, `b.*`, the pair `c.cpp/.h`, and words with a slash,
  // which are ignored as they point elsewhere.
  const std::string readme =
      "| `a.cpp` | one |\n| `b.*` | both of b |\n| `c.cpp/.h` | c |\n| `gone.h` | removed |\n"
      "It calls `other/x.cpp` and `platform/os`; `e.*` is gone too.\n";
  const std::vector<std::string> files = {"a.cpp", "b.cpp", "b.h", "c.cpp", "c.h", "d.cpp", "CMakeLists.txt"};
  // Messages about the README's words come first, in the order of the text, then files it leaves
  // out. CMakeLists.txt is not a source file and gives none.
  const std::vector<std::string> expected = {
      "f/README.md names gone.h, which is not in f/",
      "f/README.md names e.*, but no such file is in f/",
      "f/README.md does not name f/d.cpp",
  };
  EXPECT_EQ(CheckReadmeFiles("f", readme, files), expected);
  // The pair form asks for both files, so the missing header is reported although c.cpp is there.
  EXPECT_EQ(CheckReadmeFiles("f", "`c.cpp/.h`\n", {"c.cpp"}),
            std::vector<std::string>{"f/README.md names c.h, which is not in f/"});
}

// A folder of units in rows: b and d include each other, so one of the two reaches up; c reaches
// sideways to b and to a header no row holds.
TEST(LayerRules, AFoldersFilesIncludeOnlyTheirOwnUnitAndLowerRows) {
  // Row numbers are 1 for a, 2 for b and c, 3 for d and 4 for gone.
  const CUnitLayers layers = {{"a"}, {"b", "c"}, {"d"}, {"gone"}};
  const CSourceTree tree = {
      {"f/a.h", "#pragma once\n#include \"other/x.h\"\n"},
      {"f/a.cpp", "#include \"f/a.h\"\n#include \"f/sub/deep.h\"\n"},  // a subfolder is not a unit
      {"f/b.h", "#include \"f/a.h\"\n"},
      {"f/b.cpp", "#include \"f/b.h\"\n#include \"f/d.h\"\n"},
      {"f/b_draw.cpp", "#include \"f/b.h\"\n"},  // part of b
      {"f/c.cpp", "#include \"f/a.h\"\n\n#include \"f/b.h\"\n#include \"f/nowhere.h\"\n"},
      {"f/d.h", "#include \"f/b.h\"\n"},
      {"f/loose.cpp", ""},
      {"f/README.md", "#include \"f/d.h\"\n"},
      {"f/sub/deep.h", "#include \"f/d.h\"\n"},
      {"g/g.cpp", "#include \"f/d.h\"\n"},
  };
  // d.h may include b.h, since 2 is below 3, but b.cpp may not include d.h. f/README.md,
  // f/sub/deep.h and g/g.cpp also include d.h and are not checked, being no source file or not
  // directly in f/.
  const std::vector<std::string> expected = {
      "f/b.cpp:2: includes \"f/d.h\" (layer 3), not below its own layer 2",
      "f/c.cpp:3: includes \"f/b.h\" (layer 2), not below its own layer 2",
      "f/c.cpp:4: includes \"f/nowhere.h\" (layer unknown), not below its own layer 2",
      "f/loose.cpp has no place in the table of layers",
      "the table places gone, which f/ does not hold",
  };
  // The map makes b_draw.cpp part of b. Without it the file would be reported as having no place
  // in the table.
  EXPECT_EQ(CheckUnitLayers("f", tree, layers, {{"b_draw", "b"}}), expected);
}

// ---- the real tree ----

TEST(Layers, EveryIncludeIsOneItsFoldersMayCallLineAllows) {
  const CSourceTree tree = LayerTree();
  // Stops here when the tree is empty or the root is wrong; with no files to check the
  // expectations below would pass.
  ASSERT_TRUE(tree.count("data/README.md")) << "the source tree was not found under " << VELLAMOR_SOURCE_DIR;
  std::vector<std::string> problems;
  const CFolderGraph mayCall = ReadMayCall(tree, &problems);
  EXPECT_TRUE(problems.empty()) << Lines(problems);
  const std::vector<std::string> found = CheckIncludes(tree, mayCall);
  EXPECT_TRUE(found.empty()) << "includes across the layers:\n" << Lines(found);
}

TEST(Layers, TheMayCallLinesAndTheIncludesFormNoCircle) {
  const CSourceTree tree = LayerTree();
  std::vector<std::string> problems;
  // Checks the permissions as well as the real includes: two folders that may call each other fail
  // even if no code uses it yet. The problems are not looked at here, as the include test above
  // reports them.
  EXPECT_EQ(FindCircle(ReadMayCall(tree, &problems)), "");
  EXPECT_EQ(FindCircle(IncludeGraph(tree)), "");
}

TEST(Layers, EveryLinkIsAllowedEveryUsedLibraryLinkedAndNoLinkCircles) {
  const std::string text = ReadText(VELLAMOR_LAYER_LINKS);
  const std::vector<CLinkTarget> targets =
      ParseLinkGraph(text, fs::path(VELLAMOR_SOURCE_DIR).generic_string());
  // ReadText gives "" for a file it cannot read, which leaves no targets and would let the checks
  // below pass.
  ASSERT_FALSE(targets.empty()) << "no link graph in " << VELLAMOR_LAYER_LINKS;
  const CSourceTree tree = LayerTree();
  std::vector<std::string> problems;
  // Needs all three sources at once: the links from the build, the May-call lines, and the
  // includes, which tell which libraries must be linked.
  const std::vector<std::string> found =
      CheckLinks(targets, ReadMayCall(tree, &problems), IncludeGraph(tree));
  EXPECT_TRUE(found.empty()) << Lines(found);
  EXPECT_EQ(FindCircle(LinkFolderGraph(targets)), "");
}

TEST(Layers, EveryReadmeListsTheFilesOfItsFolder) {
  const fs::path root = VELLAMOR_SOURCE_DIR;
  std::vector<std::string> found;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    // Skips less than LayerTree does: tests, bench, fuzz, content and scripts are visited too, so
    // a README there must also list its folder's sources.
    if (it->is_directory() && it.depth() == 0 && (rel.starts_with("build") || rel.starts_with("."))) {
      it.disable_recursion_pending();
      continue;
    }
    // A folder without a README is passed over here. For the folders LayerTree reads, ReadMayCall
    // reports it if they hold sources. The root itself is not visited, since the iterator starts
    // with its entries.
    if (!it->is_directory() || !fs::exists(it->path() / "README.md")) continue;
    std::vector<std::string> files;
    // Not recursive: a subfolder's files belong to its own README.
    for (const auto& entry : fs::directory_iterator(it->path())) {
      if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
    }
    const std::vector<std::string> problems =
        CheckReadmeFiles(rel, ReadText(it->path() / "README.md"), files);
    // Collects over all folders, so one run shows every README that needs a change.
    found.insert(found.end(), problems.begin(), problems.end());
  }
  EXPECT_TRUE(found.empty()) << Lines(found);
}

}  // namespace
