// The baked data tree against the code: every file the game names exists (matched exactly,
// full-width characters included) and loads through the kit, and every file of the tree is
// named by the code.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "baked_tree_test.h"
#include "code_paths.h"
#include "data/character_table.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_3d.h"
#include "platform/os/os.h"

namespace fs = std::filesystem;

namespace {

// Source folders that hold the game and its platform layer (tools, tests and benchmarks make
// their own files).
const std::vector<std::string> kCodeFolders = {"app",    "shell", "data",   "battle",
                                               "skills", "story", "online", "platform"};

// Files the story names that come with the story's content (its tunes, its conversations'
// sounds) and the card shop's tune, which the map only compares with. Until they are made, the
// story's content check lists them and this test leaves them out; once one is in the tree its
// entry must go.
const std::set<std::string> kAwaitingStoryContent = {};

// Folders whose file names are card identifiers.
const char* const kCardFolder = "texture/キャラクター/";

std::vector<std::string> CardIdentifiers() {
  std::vector<std::string> ids;
  for (int i = 0; i < BUILT_IN_CHARACTER_COUNT; ++i) ids.push_back(WideToUtf8(GetCharacterRow(i).id));
  return ids;
}

std::vector<std::string> TreeFiles(const std::string& root) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string rel = fs::relative(it->path(), root).string();
    if (rel.find('/') == std::string::npos) continue;  // the programs at the top of the tree
    out.push_back(rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::wstring GamePath(const std::string& rel) {
  std::string p = ".\\" + rel;
  std::replace(p.begin(), p.end(), '/', '\\');
  return Utf8ToWide(p);
}

struct BmpSize {
  int w = 0, h = 0;
};
bool ReadBmpSize(const std::string& path, BmpSize* size) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[26];
  if (!in.read(reinterpret_cast<char*>(h), 26) || h[0] != 'B' || h[1] != 'M') return false;
  size->w = int(h[18] | h[19] << 8 | h[20] << 16 | h[21] << 24);
  size->h = int(h[22] | h[23] << 8 | h[24] << 16 | h[25] << 24);
  if (size->h < 0) size->h = -size->h;
  return true;
}

class Manifest : public BakedTreeTest {
 protected:
  static void SetUpTestSuite() {
    paths_ = new std::vector<CodePath>(ScanCodePaths(VELLAMOR_SOURCE_DIR, kCodeFolders));
    files_ = new std::vector<std::string>(TreeFiles(VELLAMOR_GAME_DIR));
  }
  static void TearDownTestSuite() {
    delete paths_;
    delete files_;
    paths_ = nullptr, files_ = nullptr;
  }
  static bool InTree(const std::string& rel) {
    return std::binary_search(files_->begin(), files_->end(), rel);
  }

  // The exact files the code needs: plain paths, and card pictures for every identifier.
  static std::map<std::string, std::string> NeededFiles() {
    std::map<std::string, std::string> need;  // path -> where the code names it
    for (const auto& cp : *paths_) {
      if (!cp.pattern) {
        need.emplace(cp.path, cp.where);
      } else if (cp.prefix == kCardFolder && !cp.suffix.empty()) {
        for (const auto& id : CardIdentifiers()) need.emplace(cp.prefix + id + cp.suffix, cp.where);
      }
    }
    return need;
  }

  static std::vector<CodePath>* paths_;
  static std::vector<std::string>* files_;
};
std::vector<CodePath>* Manifest::paths_ = nullptr;
std::vector<std::string>* Manifest::files_ = nullptr;

TEST_F(Manifest, TheScanFindsTheShellsFilesAndTheCardPattern) {
  // A guard on the scanner itself: files the shell is known to load must be among its finds.
  std::set<std::string> plain;
  bool cardPattern = false;
  for (const auto& cp : *paths_) {
    if (!cp.pattern) plain.insert(cp.path);
    if (cp.pattern && cp.prefix == kCardFolder && cp.suffix == "_00.bmp") cardPattern = true;
  }
  for (const char* p :
       {"texture/システム/frame.bmp", "texture/システム/属性：パワー（小）.bmp",
        "texture/システム/カーソル下大.bmp", "csv/random.txt", "system/icon.bmp", "font/mplus12.otf"})
    EXPECT_TRUE(plain.count(p)) << p;
  EXPECT_TRUE(cardPattern);
  EXPECT_EQ(CardIdentifiers().size(), 104u);
}

TEST_F(Manifest, EveryNamedFileIsInTheTreeUnderItsExactName) {
  for (const auto& [path, where] : NeededFiles()) {
    if (!kAwaitingStoryContent.count(path)) {
      EXPECT_TRUE(InTree(path)) << path << " (named at " << where << ")";
    }
  }
  // A pattern the code fills from data must match at least one file.
  for (const auto& cp : *paths_) {
    if (!cp.pattern || cp.prefix == kCardFolder || kAwaitingStoryContent.count(cp.path)) continue;
    bool any = std::any_of(files_->begin(), files_->end(),
                           [&](const std::string& f) { return std::regex_match(f, cp.match); });
    EXPECT_TRUE(any) << "no file of the tree matches " << cp.path << " (named at " << cp.where << ")";
  }
}

TEST_F(Manifest, StoryContentThatHasLandedIsNoLongerAwaited) {
  for (const std::string& path : kAwaitingStoryContent) {
    const bool folder = path.ends_with("/**");
    const std::string prefix = folder ? path.substr(0, path.size() - 2) : path;
    const bool there = folder ? std::any_of(files_->begin(), files_->end(),
                                            [&](const std::string& f) { return f.starts_with(prefix); })
                              : InTree(path);
    EXPECT_FALSE(there) << path << " is in the tree now: remove it from kAwaitingStoryContent";
  }
}

TEST_F(Manifest, EveryFileOfTheTreeIsNamedByTheCode) {
  std::map<std::string, std::string> need = NeededFiles();
  for (const auto& f : *files_) {
    bool named = need.count(f) > 0;
    for (size_t i = 0; !named && i < paths_->size(); ++i)
      named = (*paths_)[i].pattern && std::regex_match(f, (*paths_)[i].match);
    EXPECT_TRUE(named) << f << " is in the tree but no code names it";
  }
}

TEST_F(Manifest, ImagesLoadThroughTheKitAtTheSizesTheScreensDraw) {
  // Sizes the layouts rely on: the sheet's tile grid, square cards, icons and cursors that fit
  // the rows and panels they stand in.
  struct Rule {
    std::regex path;
    int minW, maxW, minH, maxH;
    bool square;
  };
  const std::vector<Rule> rules = {
      {std::regex("texture/システム/frame\\.bmp"), 48, 48, 32, 32, false},
      {std::regex("texture/キャラクター/.+_0[01]\\.bmp"), 128, 512, 128, 512, true},
      {std::regex("texture/システム/属性：.+（小）\\.bmp"), 12, 24, 12, 24, true},
      {std::regex("texture/システム/属性：[^（]+\\.bmp"), 24, 36, 24, 36, true},
      {std::regex("texture/システム/カーソル.+\\.bmp"), 12, 28, 12, 28, false},
      {std::regex("system/icon\\.bmp"), 16, 256, 16, 256, true},
      // The battle: dice drawn at 64 in their 160 panels, the bar's fill and frame rows, digits
      // spaced by 32-pixel cells, the portrait inside its 144 frame, full-screen stages.
      {std::regex("texture/戦闘/サイコロ目0[0-5]\\.bmp"), 64, 64, 64, 64, true},
      {std::regex("texture/戦闘/バー\\.bmp"), 240, 512, 30, 64, false},
      {std::regex("texture/戦闘/数字：(ダメージ|回復)/[0-9]\\.bmp"), 32, 32, 16, 64, false},
      {std::regex("texture/戦闘/カード\\.bmp"), 128, 512, 128, 512, true},
      {std::regex("texture/会話/ナビ\\.bmp"), 128, 128, 128, 128, true},
      {std::regex("texture/背景/戦闘用/.+\\.bmp"), 640, 640, 480, 480, false},
      // The story: full-screen maps and conversation backgrounds, portraits inside their 144 frames.
      {std::regex("texture/背景/(会話用|マップ用)/.+\\.bmp"), 640, 640, 480, 480, false},
      {std::regex("texture/会話/.+\\.bmp"), 128, 128, 128, 128, true},
      // The shop draws the top 288x192 of its picture behind a card.
      {std::regex("texture/システム/ドルバッズ\\.bmp"), 288, 640, 192, 480, false},
  };
  int checked = 0;
  std::map<std::string, BmpSize> cardSizes;
  for (const auto& f : *files_) {
    if (!f.ends_with(".bmp") && !f.ends_with(".BMP")) continue;
    int handle = LoadImageFile(GamePath(f).c_str(), 0);
    ASSERT_NE(handle, -1) << f;
    int w = 0, h = 0;
    QueryImageSize(handle, &w, &h);
    BmpSize header;
    ASSERT_TRUE(ReadBmpSize(std::string(VELLAMOR_GAME_DIR) + "/" + f, &header)) << f;
    EXPECT_EQ(w, header.w) << f;
    EXPECT_EQ(h, header.h) << f;
    for (const auto& r : rules) {
      if (!std::regex_match(f, r.path)) continue;
      EXPECT_TRUE(w >= r.minW && w <= r.maxW && h >= r.minH && h <= r.maxH) << f << " is " << w << "x" << h;
      if (r.square) {
        EXPECT_EQ(w, h) << f;
      }
      ++checked;
    }
    if (f.starts_with(kCardFolder)) cardSizes[f] = header;
    FreeGraphic(handle);
  }
  EXPECT_GT(checked, 0);
  // Every card picture has the same size, so cards line up wherever they are drawn.
  for (const auto& [f, s] : cardSizes) {
    EXPECT_EQ(s.w, cardSizes.begin()->second.w) << f;
    EXPECT_EQ(s.h, cardSizes.begin()->second.h) << f;
  }
}

TEST_F(Manifest, SoundsDecodeModelsLoadAndTextFilesParse) {
  for (const auto& f : *files_) {
    std::string lower = f;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (lower.ends_with(".wav") || lower.ends_with(".mp3")) {
      int s = LoadSound(GamePath(f).c_str(), 1, -1);
      EXPECT_NE(s, -1) << f << " does not decode";
      ReleaseHandle(s);
    } else if (lower.ends_with(".mv1")) {
      int model = LoadModelFile(GamePath(f).c_str());
      EXPECT_NE(model, -1) << f << " does not load";
      FreeModel(model);
    } else if (lower.ends_with(".txt")) {
      int file = OpenFileRead(GamePath(f).c_str(), 0);
      ASSERT_NE(file, 0) << f;
      wchar_t line[1024];
      int lines = 0;
      while (ReadLine(file, line, 1024) >= 0) {
        ++lines;
        EXPECT_EQ(std::wstring(line).find(L'\uFFFD'), std::wstring::npos) << f << " line " << lines;
      }
      EXPECT_GT(lines, 0) << f << " reads as empty";
      ReleaseHandle(file);
    }
  }
}

TEST_F(Manifest, TheGamesFontFacesOpenFromTheTree) {
  for (const wchar_t* face : {L"PixelMplus12 Regular", L"PixelMplus10 Regular"}) {
    std::string file = OsFontFileForFace(face);
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(InTree(file)) << file;
    int font = MakeFont(face, 16, 2, 1);
    EXPECT_NE(font, -1) << file;
    EXPECT_GT(MeasureStringWidth(L"Vellamor", 8, font), 0);
    ReleaseHandle(font);
  }
}

TEST_F(Manifest, RecipesMadeAheadOfTheCodeAreEnabledOnceTheCodeNamesTheirFiles) {
  // A recipe marked "awaiting" stays out of the tree; when the code starts to name its file,
  // the mark must go, or the game would look for a file the bake never makes.
  std::set<std::string> named;
  for (const auto& [p, w] : NeededFiles()) named.insert(p);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(std::string(VELLAMOR_SOURCE_DIR) + "/content/recipes", ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().extension() != ".recipe") continue;
    std::ifstream in(it->path());
    std::string line, output;
    bool awaiting = false;
    while (std::getline(in, line)) {
      auto eq = line.find('=');
      if (line.rfind("[rows]", 0) == 0) break;
      if (eq == std::string::npos) continue;
      std::string key = line.substr(0, line.find_first_of(" \t=")), value = line.substr(eq + 1);
      value.erase(0, value.find_first_not_of(" \t"));
      value.erase(value.find_last_not_of(" \t\r") + 1);
      if (key == "awaiting") awaiting = true;
      if (key == "output") output = value;
    }
    if (awaiting && !output.empty()) {
      EXPECT_FALSE(named.count(output))
          << "the code now names " << output << ": remove the \"awaiting\" line of " << it->path().string();
    }
  }
}

}  // namespace
