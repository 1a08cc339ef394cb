// vellamor-bake run as a program on small content trees and on the game's own content.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mpg123.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// A path that cannot be opened gives an empty vector and no error. Two absent outputs would
// therefore compare equal, which is why tests that compare pictures first check that one of them
// is not empty.
Bytes ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the text is on disk before a bake
// starts. Binary mode keeps the line ends as given, which the CR LF cases depend on. Writing the
// same path again replaces the old text.
void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// What one run left behind: exit stays -1 when the process did not end by itself, for example when
// a signal stopped it, so it matches neither the 0 nor the 1 that tests expect.
struct BakeRun {
  int exit = -1;
  std::string out, err;
};

// A scratch folder with content/, the tree and the stamps; or, given a root, a folder that is
// kept from run to run.
class BakeFolder {
 public:
  BakeFolder() {
    // mkdtemp replaces the six X characters in place and returns the same buffer, so the pattern
    // has to be a writable string and not a literal.
    std::string pattern = (fs::temp_directory_path() / "bake-test-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
  }
  explicit BakeFolder(const fs::path& kept) : root_(kept), kept_(true) { fs::create_directories(root_); }
  // The error_code overload keeps a failed clean-up from throwing out of the destructor. A kept
  // folder stays on disk with its tree and stamps, which the next run then finds.
  ~BakeFolder() {
    std::error_code ec;
    if (!kept_) fs::remove_all(root_, ec);
  }
  fs::path Content() const { return root_ / "content"; }
  fs::path Tree() const { return root_ / "game"; }
  fs::path Stamps() const { return root_ / "stamps"; }
  void Put(const std::string& rel, const std::string& text) const { WriteText(Content() / rel, text); }

  // Runs the program through the shell and waits for it. The paths built here are put in single
  // quotes so that spaces survive, but extra is pasted in as it stands, so a caller quotes its own
  // paths. An empty source means this folder's content/. Both text files are overwritten by each
  // run, so two bakes must not run in one folder at the same time.
  BakeRun Bake(const std::string& extra = "", const std::string& source = "") const {
    BakeRun r;
    fs::path out = root_ / "out.txt", err = root_ / "err.txt";
    std::string cmd = std::string("'") + VELLAMOR_BIN_DIR + "/vellamor-bake' --source '" +
                      (source.empty() ? Content().string() : source) + "' --out '" + Tree().string() +
                      "' --stamps '" + Stamps().string() + "' " + extra + " >'" + out.string() + "' 2>'" +
                      err.string() + "'";
    // system() returns a wait status, not the exit code: on Linux an exit code of 1 arrives as
    // 256, and WEXITSTATUS turns it back into 1.
    int status = std::system(cmd.c_str());
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto text = [](const fs::path& p) {
      Bytes b = ReadAll(p);
      return std::string(b.begin(), b.end());
    };
    r.out = text(out), r.err = text(err);
    return r;
  }

 private:
  fs::path root_;
  bool kept_ = false;
};

// Writes each unit low byte first, so 0xFEFF becomes the bytes FF FE, the little-endian byte order
// mark. Characters outside the basic plane have to be passed as their two surrogates.
Bytes Utf16(std::initializer_list<uint16_t> units) {
  Bytes b;
  for (uint16_t u : units) b.push_back(uint8_t(u & 0xFF)), b.push_back(uint8_t(u >> 8));
  return b;
}

// One bake converts all the cases, each in its own numbered text. The README put beside them shows
// that content which is not data stays out of the tree.
TEST(BakeText, SourcesBecomeUtf16WithByteOrderMarkAndCrLf) {
  struct Case {
    const char* name;
    std::string source;
    Bytes expected;
  };
  // The card character is U+1F0A1: less 0x10000 it is 0xF0A1, whose upper ten bits 0x3C give
  // 0xD83C and whose lower ten bits 0xA1 give 0xDCA1. The second case has no line end after its
  // last line, and none is added. An empty source still gets its mark.
  const std::vector<Case> cases = {
      {"lf", "a\nb\n", Utf16({0xFEFF, 'a', 13, 10, 'b', 13, 10})},
      {"crlf kept as one line end", "a\r\nb", Utf16({0xFEFF, 'a', 13, 10, 'b'})},
      {"utf-8 bom dropped", "\xEF\xBB\xBFx\n", Utf16({0xFEFF, 'x', 13, 10})},
      {"kana and full-width", "ＢＧＭ\tす\n", Utf16({0xFEFF, 0xFF22, 0xFF27, 0xFF2D, '\t', 0x3059, 13, 10})},
      {"outside the basic plane", "\xF0\x9F\x82\xA1", Utf16({0xFEFF, 0xD83C, 0xDCA1})},
      {"empty", "", Utf16({0xFEFF})},
  };
  BakeFolder f;
  for (size_t i = 0; i < cases.size(); ++i) f.Put("csv/t" + std::to_string(i) + ".txt", cases[i].source);
  f.Put("README.md", "not data\n");
  BakeRun r = f.Bake();
  ASSERT_EQ(r.exit, 0) << r.err;
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(ReadAll(f.Tree() / ("csv/t" + std::to_string(i) + ".txt")), cases[i].expected) << cases[i].name;
  EXPECT_FALSE(fs::exists(f.Tree() / "README.md"));
}

// Each case puts one bad source into a folder of its own, so an error can come from nothing else.
// The bake must exit with 1 and name both the source and the reason.
TEST(BakeErrors, ABadSourceOrRecipeStopsTheBakeNamingIt) {
  const std::string font = "/usr/share/fonts/opentype/mplus/Mplus1Code-Medium.otf";
  struct Case {
    const char* name;
    // file is the path below content/, text is what gets written there, and reason is a piece of
    // the expected message, so the words around it may change freely.
    std::string file, text, reason;
  };
  const std::vector<Case> cases = {
      {"text that is not UTF-8", "csv/bad.txt", "ok\n\xC3\x28\n", "not UTF-8 at byte 3"},
      {"no generator", "recipes/a.recipe", "output = x.bmp\n", "\"generator\" is missing"},
      {"unknown generator", "recipes/a.recipe", "generator = paint_it\noutput = x.bmp\n",
       "unknown generator \"paint_it\""},
      {"misspelt setting", "recipes/a.recipe",
       "generator = copy\noutput = font/a.otf\nsource = " + font + "\npakage = x\n",
       "unknown setting \"pakage\""},
      {"line without =", "recipes/a.recipe", "generator = copy\njust words\n",
       "line 2: expected \"key = value\""},
      {"a key set twice", "recipes/a.recipe", "generator = copy\ngenerator = copy\n",
       "line 2: \"generator\" is set twice"},
      {"missing package file", "recipes/a.recipe",
       "generator = copy\noutput = font/x.otf\nsource = /nonexistent/x.otf\npackage = fonts-nothing\n",
       "install the Debian package fonts-nothing"},
      {"output outside the tree", "recipes/a.recipe",
       "generator = copy\noutput = ../x.otf\nsource = " + font + "\n",
       "must be a relative path inside the data tree"},
      {"bad colour", "recipes/a.recipe",
       "generator = cursors\nfill = #12345\n[rows]\ntexture/c.bmp right 24\n", "\"#12345\" is not a colour"},
      {"unknown figure word", "recipes/a.recipe",
       "generator = card_pictures\npicture = t/%s_00.bmp\nhurt_picture = t/%s_01.bmp\nsize = "
       "64x64\nname_font = " +
           font + "\n[rows]\nCHR_A power C body=tentacle\n",
       "line 7: body=tentacle is not known"},
      {"group naming no earlier card", "recipes/a.recipe",
       "generator = card_pictures\npicture = t/%s_00.bmp\nhurt_picture = t/%s_01.bmp\nsize = "
       "64x64\nname_font = " +
           font + "\n[rows]\nCHR_AB power UC group=CHR_A,CHR_B\n",
       "group member CHR_A names no earlier row"},
      {"a card table other than the game's", "recipes/a.recipe",
       "generator = card_pictures\npicture = t/%s_00.bmp\nhurt_picture = t/%s_01.bmp\nsize = "
       "64x64\nname_font = " +
           font + "\nnames_from = src\n[rows]\nCHR_A power C body=kid\n",
       "names_from names the card table of \"data\""},
      {"music bar of the wrong length", "recipes/a.recipe",
       "generator = music\noutput = bgm/a.wav\nbars = 1\ntrack.lead = square\n[rows]\nlead | C5:4 D5:4 E5:4 "
       "|\n",
       "a bar of 12 steps before the bar line"},
      {"not a note", "recipes/a.recipe",
       "generator = music\noutput = bgm/a.wav\nbars = 1\ntrack.lead = square\n[rows]\nlead | H5:16 |\n",
       "\"H5\" is not a note"},
      {"encoder quality out of range", "recipes/a.recipe",
       "generator = music\noutput = bgm/a.mp3\nbars = 1\nmp3_quality = 10\ntrack.lead = square\n[rows]\nlead "
       "| C5:16 |\n",
       "mp3_quality is 0 (best) to 9 (fastest)"},
      {"sound layer with a click", "recipes/a.recipe",
       "generator = sound_effect\noutput = sound/a.wav\n[rows]\n0 0.1 sine 440 440 0.5 0 0.05\n",
       "times and frequencies out of range"},
      {"animation of an unknown painter", "recipes/a.recipe",
       "generator = effect_animation\npainter = confetti\nframes = 4\nsize = 64\nblend = "
       "add\n[rows]\ntexture/a/red #FF0000\n",
       "no additive painter named confetti"},
      {"stage of an unknown place", "recipes/a.recipe",
       "generator = stage_backgrounds\nsize = 64x48\n[rows]\ntexture/s.bmp moon_base\n",
       "no place \"moon_base\""},
      {"conversation background of a world without a palette", "recipes/a.recipe",
       "generator = conversation_backgrounds\nsize = 64x48\npalette.day = #FFFFFF 0.1\n[rows]\nt/a.bmp "
       "classroom night\n",
       "no palette.night setting"},
      {"map names that cover each other", "recipes/a.recipe",
       "generator = story_maps\nsize = 640x480\nfont = " + font +
           "\n[rows]\nmap t/m.bmp school\nplace 300 300 below Alpha\nplace 330 300 below Beta\n",
       "the names of Alpha and Beta cover each other"},
      {"map name over another place's pin", "recipes/a.recipe",
       "generator = story_maps\nsize = 640x480\nfont = " + font +
           "\n[rows]\nmap t/m.bmp hub\nplace 300 300 right Alpha\nplace 345 300 below Beta\n",
       "the name of Alpha covers the pin of Beta"},
      {"a stored sky not a whole fraction of the painted one", "recipes/a.recipe",
       "generator = star_field\noutput = t/s.bmp\nsize = 256x64\nstored = 100x25\n",
       "stored is the size reduced by a whole factor"},
      {"map place outside the picture", "recipes/a.recipe",
       "generator = story_maps\nsize = 640x480\nfont = " + font +
           "\n[rows]\nmap t/m.bmp town\nplace 700 30 below Far\n",
       "outside the 640x480 map"},
  };
  for (const auto& c : cases) {
    BakeFolder f;
    f.Put(c.file, c.text);
    BakeRun r = f.Bake();
    EXPECT_EQ(r.exit, 1) << c.name;
    // The path is searched for together with its content/ folder, so a message that gives just the
    // reason, or just the bare name, does not pass.
    EXPECT_NE(r.err.find("content/" + c.file), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << ": " << r.err;
  }
}

// Each recipe would be valid alone. The clash is in the output path they share, so it can be found
// only by comparing recipes with one another.
TEST(BakeErrors, TwoRecipesMakingOneFileIsAnError) {
  BakeFolder f;
  const std::string recipe = "generator = window_icon\noutput = system/icon.bmp\nsize = 32x32\n";
  f.Put("recipes/a.recipe", recipe);
  f.Put("recipes/b.recipe", recipe);
  BakeRun r = f.Bake();
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("both make system/icon.bmp"), std::string::npos) << r.err;
}

// With names_from, the game's card table decides a card's name, type and rarity: the recipe's
// columns for them make no difference, and the name plate is drawn.
TEST(BakeCards, TheGamesCardTableDecidesNameTypeAndRarity) {
  const std::string font = "/usr/share/fonts/opentype/mplus/Mplus1Code-Medium.otf";
  // Each call bakes in a fresh folder that is deleted on return, so the picture is read into
  // memory first. The lambda returns a value, which rules out ASSERT_EQ here. A failed bake is
  // recorded and then gives empty bytes.
  auto bake = [&](const std::string& namesFrom, const std::string& columns) {
    BakeFolder f;
    f.Put("recipes/cards.recipe",
          "generator = card_pictures\npicture = t/%s_00.bmp\nhurt_picture = t/%s_01.bmp\n"
          "size = 96x96\nname_font = " +
              font + "\n" + namesFrom + "[rows]\nCHR_ZUBBI " + columns + " body=kid\n");
    BakeRun r = f.Bake();
    EXPECT_EQ(r.exit, 0) << r.err;
    return ReadAll(f.Tree() / "t/CHR_ZUBBI_00.bmp");
  };
  // The recipe's columns deliberately contradict the table here. The next bake states what the
  // table holds, and the two pictures must be identical. The last comparison uses matching columns
  // without the table, so type and rarity agree and what remains different is the name plate.
  const Bytes fromTable = bake("names_from = data\n", "technique UR");
  ASSERT_FALSE(fromTable.empty());
  EXPECT_TRUE(fromTable == bake("names_from = data\n", "power C")) << "the table has CHR_ZUBBI as power, C";
  EXPECT_FALSE(fromTable == bake("", "technique UR")) << "without the table the recipe's columns count";
  EXPECT_FALSE(bake("", "power C") == fromTable) << "without the table the card has no name plate";
}

// Portraits take their figures from the card recipe: like= and group= resolve as on the cards,
// words on the portrait's row change the look, and editing the card recipe re-makes them.
TEST(BakeStory, PortraitsFollowTheirCardsFigures) {
  const std::string font = "/usr/share/fonts/opentype/mplus/Mplus1Code-Medium.otf";
  BakeFolder f;
  // Rewrites the card recipe with another second hue for CHR_A. CHR_B is made like CHR_A and
  // CHR_AB groups the two, so this one number reaches other figures as well.
  auto cards = [&](const std::string& hueOfA) {
    f.Put("recipes/cards.recipe",
          "generator = card_pictures\npicture = t/%s_00.bmp\nhurt_picture = t/%s_01.bmp\nsize = 64x64\n"
          "name_font = " +
              font + "\n[rows]\nCHR_A power C body=kid hue2=" + hueOfA +
              "\nCHR_B power C like=CHR_A top=horns\nCHR_AB power UC group=CHR_A,CHR_B\n");
  };
  cards("200");
  f.Put("recipes/portraits.recipe",
        "generator = portraits\noutput = p/%s.bmp\nsize = 128x128\nfigures = recipes/cards.recipe\n"
        "[rows]\nCHR_A\nCHR_B\nCHR_AB\nCHR_B_SMILING\n");
  BakeRun bad = f.Bake();
  EXPECT_EQ(bad.exit, 1);
  EXPECT_NE(bad.err.find("line 9: CHR_B_SMILING has no figure in recipes/cards.recipe"), std::string::npos)
      << bad.err;

  f.Put("recipes/portraits.recipe",
        "generator = portraits\noutput = p/%s.bmp\nsize = 128x128\nfigures = recipes/cards.recipe\n"
        "[rows]\nCHR_A\nCHR_B\nCHR_AB\nCHR_B mouth=frown\n");
  // The two CHR_B rows differ in their words but would both write p/CHR_B.bmp, so the repeat is
  // refused even though the rows are not identical.
  EXPECT_NE(f.Bake().err.find("CHR_B is listed twice"), std::string::npos);
  f.Put("recipes/portraits.recipe",
        "generator = portraits\noutput = p/%s.bmp\nsize = 128x128\nfigures = recipes/cards.recipe\n"
        "[rows]\nCHR_A\nCHR_B mouth=frown\nCHR_AB\n");
  BakeRun r = f.Bake();
  ASSERT_EQ(r.exit, 0) << r.err;
  // These copies are taken before the second bake, because that bake writes its pictures to the
  // same paths.
  const Bytes a = ReadAll(f.Tree() / "p/CHR_A.bmp"), b = ReadAll(f.Tree() / "p/CHR_B.bmp"),
              ab = ReadAll(f.Tree() / "p/CHR_AB.bmp");
  ASSERT_FALSE(a.empty());
  EXPECT_FALSE(a == b) << "like= with its own words draws a figure of its own";
  EXPECT_FALSE(ab == a) << "a pair shows both members";
  // The portrait recipe is left untouched here. Its portraits can change only if the bake also
  // counts the card recipe named by figures= among the things they depend on.
  cards("40");
  r = f.Bake();
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_FALSE(ReadAll(f.Tree() / "p/CHR_A.bmp") == a) << "a changed card figure re-makes its portrait";
  EXPECT_FALSE(ReadAll(f.Tree() / "p/CHR_B.bmp") == b) << "and the portraits of the forms made like it";
}

// A row's as=NAME names the portrait's file; the figure is the identifier's, and its other
// words still change it. One identifier may be painted under several names.
TEST(BakeStory, PortraitsMayBeNamedApartFromTheirCard) {
  const std::string font = "/usr/share/fonts/opentype/mplus/Mplus1Code-Medium.otf";
  BakeFolder f;
  f.Put("recipes/cards.recipe",
        "generator = card_pictures\npicture = t/%s_00.bmp\nhurt_picture = t/%s_01.bmp\nsize = 64x64\n"
        "name_font = " +
            font + "\n[rows]\nCHR_A power C body=kid hue2=200\n");
  f.Put("recipes/portraits.recipe",
        "generator = portraits\noutput = p/%s.bmp\nsize = 128x128\nfigures = recipes/cards.recipe\n"
        "[rows]\nCHR_A\nCHR_A as=\u3042\nCHR_A mouth=frown as=\u3044\n");
  // Three rows for one identifier are accepted because their outputs differ: CHR_A.bmp and the two
  // kana names. The plain as= row must match the unnamed row byte for byte, so naming alone
  // changes no pixel.
  BakeRun r = f.Bake();
  ASSERT_EQ(r.exit, 0) << r.err;
  const Bytes plain = ReadAll(f.Tree() / "p/CHR_A.bmp");
  ASSERT_FALSE(plain.empty());
  EXPECT_TRUE(ReadAll(f.Tree() / "p/\u3042.bmp") == plain);
  const Bytes frown = ReadAll(f.Tree() / "p/\u3044.bmp");
  ASSERT_FALSE(frown.empty());
  EXPECT_FALSE(frown == plain) << "the words beside as= still change the figure";
  // A repeat is judged by the name of the output and not by the identifier: CHR_A stood on three
  // rows above without complaint, while here two rows both claim X.
  f.Put("recipes/portraits.recipe",
        "generator = portraits\noutput = p/%s.bmp\nsize = 128x128\nfigures = recipes/cards.recipe\n"
        "[rows]\nCHR_A as=X\nCHR_A as=X\n");
  EXPECT_NE(f.Bake().err.find("X is listed twice"), std::string::npos);
}

// The game's own content, baked for the tests below. ctest runs each test in a process of its
// own, so they share one tree in the build folder: a lock lets the first process bake it while
// the others wait, and they then find its stamps current instead of baking it all again.
class GameContent : public ::testing::Test {
 protected:
  // Runs once in each process, before its first test of this fixture. Every such test needs
  // folder_ and a finished tree, and reads the shared tree without changing it.
  static void SetUpTestSuite() {
    folder_ = new BakeFolder(fs::path(VELLAMOR_BIN_DIR).parent_path() / "bake-test-content");
    // The lock lies beside the tree and not in it, so it is not taken for a baked output. The
    // folder's constructor has already created the directory, so open can create the lock there.
    const int lock = open((folder_->Tree().parent_path() / "lock").c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(lock, 0);
    // Blocks until no other process holds the lock. It has to stay held through the whole of Bake,
    // which also writes and reads back out.txt and err.txt in this shared folder.
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    BakeRun r = folder_->Bake("--with-awaiting", std::string(VELLAMOR_SOURCE_DIR) + "/content");
    // Closing the descriptor releases the lock. This comes before the check of the exit code,
    // because a failed ASSERT returns at once and would leave the other processes waiting until
    // this one ends.
    close(lock);
    ASSERT_EQ(r.exit, 0) << r.err;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  // Reads a whole tree into memory, keyed by the path relative to root. The map keeps its names in
  // sorted order, which the flip-book test needs in order to meet frames 00, 01, 02 in turn.
  static std::map<std::string, Bytes> Files(const fs::path& root) {
    std::map<std::string, Bytes> out;
    for (auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = ReadAll(e.path());
    return out;
  }
  static BakeFolder* folder_;
};
BakeFolder* GameContent::folder_ = nullptr;

// Bakes everything again with a single worker in a fresh folder, so no stamp can spare any work,
// and compares that with the shared tree. A generator whose result depends on timing, on the order
// of work or on leftover state would show up here.
TEST_F(GameContent, TheSameContentBakesToTheSameBytesWhateverTheWorkerCount) {
  BakeFolder other;
  BakeRun r = other.Bake("--with-awaiting --jobs 1", std::string(VELLAMOR_SOURCE_DIR) + "/content");
  ASSERT_EQ(r.exit, 0) << r.err;
  auto a = Files(folder_->Tree()), b = Files(other.Tree());
  // Equal counts, together with each name of a being found in b, prove that both trees hold the
  // same set of names, so b needs no second loop of its own.
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, bytes] : a) {
    ASSERT_TRUE(b.count(name)) << name;
    EXPECT_TRUE(bytes == b[name]) << name << " differs between two bakes";
  }
}

// A decoded picture. A width of 0 means that the bytes could not be read as a picture. at() does
// not check its arguments, so callers first make sure of the size.
struct Bmp {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // 0xRRGGBB, top row first
  uint32_t at(int x, int y) const { return px[size_t(y) * w + x]; }
};

// Reads the plain 24-bit form, with a 14-byte and a 40-byte header and a positive height. Anything
// shorter, with another first letter or with another depth gives an empty picture, so that the
// caller's size check fails and not an index.
Bmp ReadBmp(const Bytes& b) {
  Bmp out;
  auto u32 = [&](size_t o) {
    return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24;
  };
  if (b.size() < 54 || b[0] != 'B' || b[28] != 24) return out;
  out.w = int(u32(18)), out.h = int(u32(22));
  // Rows are padded to a multiple of four bytes: a picture 2 pixels wide has 6 bytes of colour,
  // and (6 + 3) & ~3 gives a stride of 8.
  size_t stride = (size_t(out.w) * 3 + 3) & ~size_t(3), off = u32(10);
  out.px.resize(size_t(out.w) * out.h);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      // The bottom row is stored first, so row y is counted back from the end. Within a pixel the
      // bytes run blue, green, red, hence the reversed offsets on the next line.
      size_t p = off + stride * (out.h - 1 - y) + 3 * x;
      out.px[size_t(y) * out.w + x] = uint32_t(b[p + 2]) << 16 | uint32_t(b[p + 1]) << 8 | b[p];
    }
  return out;
}

// The tests count a pixel as see-through only when it equals this value exactly. A shade one step
// away counts as painted.
constexpr uint32_t kKey = 0x209090;  // (32, 144, 144)

TEST_F(GameContent, CardPicturesAreAllDifferentWithTransparentCorners) {
  std::set<Bytes> seen;
  int cards = 0;
  for (const auto& [name, bytes] : Files(folder_->Tree())) {
    if (name.find("texture/キャラクター/") != 0) continue;
    ++cards;
    // insert reports false when the same bytes are already in the set, so this one set compares
    // each picture with all those before it.
    EXPECT_TRUE(seen.insert(bytes).second) << name << " is a copy of another picture";
    Bmp bmp = ReadBmp(bytes);
    ASSERT_GT(bmp.w, 0) << name;
    // Rounded corners are cut out with the key colour; the middle is the picture itself.
    for (auto [x, y] : {std::pair{0, 0}, {bmp.w - 1, 0}, {0, bmp.h - 1}, {bmp.w - 1, bmp.h - 1}})
      EXPECT_EQ(bmp.at(x, y), kKey) << name << " corner " << x << "," << y;
    EXPECT_NE(bmp.at(bmp.w / 2, bmp.h / 2), kKey) << name;
    EXPECT_NE(bmp.at(bmp.w / 2, 4), kKey) << name << ": the frame is opaque";
  }
  // The exact count, 416, also catches a renamed folder, where the loop would skip everything and
  // pass. Adding a card means changing the 104 here and in the test of the mirrored faces.
  EXPECT_EQ(cards, 4 * 104);  // standing and hurt, each also as the face drawn mirrored
}

// The face drawn mirrored on side 0 keeps the card's art as it is, so that mirrored it faces the
// other way, and holds the name plate the other way round, so that mirrored it reads as on the card.
TEST_F(GameContent, MirroredCardFacesKeepTheArtAndTurnTheNamePlate) {
  const std::map<std::string, Bytes> files = Files(folder_->Tree());
  int faces = 0;
  for (const auto& [name, bytes] : files) {
    if (name.find("texture/キャラクター/") != 0 || !name.ends_with("m.bmp")) continue;
    // Dropping the five characters "m.bmp" and adding ".bmp" leads from a mirrored face to its
    // card: a name ending in _00m.bmp is paired with the one ending in _00.bmp.
    const auto card = files.find(name.substr(0, name.size() - 5) + ".bmp");
    ASSERT_NE(card, files.end()) << name;
    const Bmp face = ReadBmp(bytes), picture = ReadBmp(card->second);
    ASSERT_EQ(face.w, picture.w) << name;
    // Differences are counted and checked after the loops, so a face that is wrong throughout
    // gives one message with a number and not one message for each pixel.
    int artDiffers = 0, plateDiffers = 0;
    // The art window above its badge, and the name plate under it.
    for (int y = 48; y < face.h - 134; ++y)
      for (int x = 24; x < face.w - 24; ++x) artDiffers += face.at(x, y) != picture.at(x, y) ? 1 : 0;
    // The plate is compared with the card read from right to left. The range of x maps onto itself
    // under this: x = 20 is held against w - 21, which is the last x of the loop. Changing one
    // margin without the other would compare different strips.
    for (int y = face.h - 89; y < face.h - 63; ++y)
      for (int x = 20; x < face.w - 20; ++x)
        plateDiffers += face.at(x, y) != picture.at(face.w - 1 - x, y) ? 1 : 0;
    EXPECT_EQ(artDiffers, 0) << name;
    EXPECT_EQ(plateDiffers, 0) << name;
    ++faces;
  }
  EXPECT_EQ(faces, 2 * 104);
}

TEST_F(GameContent, FrameTilesAreOpaqueOnTheirMiddleLineAndTransparentOutside) {
  // The sheet is three tiles of 16 pixels across and two down. A probe is given in sheet
  // coordinates: (24, 24) is pixel (8, 8) of the tile at (16, 16), and (30, 30) is its pixel (14,
  // 14), outside the bend of that corner.
  Bmp sheet = ReadBmp(ReadAll(folder_->Tree() / "texture/システム/frame.bmp"));
  ASSERT_EQ(sheet.w, 48);
  ASSERT_EQ(sheet.h, 32);
  struct Probe {
    int x, y;
    bool opaque;
  };
  // Top/bottom edge tile at (32,0): the line runs across its middle row; left/right edge tile
  // at (32,16): down its middle column. Corners join the two.
  const std::vector<Probe> probes = {
      {32, 8, true},  {47, 8, true},   {40, 1, false},  {40, 15, false},  // top/bottom edge
      {40, 16, true}, {40, 31, true},  {33, 24, false}, {47, 24, false},  // left/right edge
      {8, 8, true},   {15, 8, true},   {8, 15, true},   {1, 1, false},    // top-left corner
      {24, 24, true}, {30, 30, false},                                    // bottom-right corner
  };
  for (const auto& p : probes) EXPECT_EQ(sheet.at(p.x, p.y) != kKey, p.opaque) << p.x << "," << p.y;
}

// Dark pixels joined into blobs (4-neighbours); returns how many blobs hold at least minSize.
int CountBlobs(const Bmp& bmp, const std::function<bool(uint32_t)>& inside, int minSize) {
  // Which pixels belong to a blob is decided by the inside function alone. The fill uses a stack
  // of its own and no recursion, so a large blob cannot exhaust the call stack.
  std::vector<int> seen(bmp.px.size(), 0);
  int blobs = 0;
  for (int y0 = 0; y0 < bmp.h; ++y0)
    for (int x0 = 0; x0 < bmp.w; ++x0) {
      if (seen[size_t(y0) * bmp.w + x0] || !inside(bmp.at(x0, y0))) continue;
      std::vector<std::pair<int, int>> stack = {{x0, y0}};
      // A pixel is marked when it is pushed, not when it is popped. Otherwise two neighbours could
      // both push it and it would be counted twice in size.
      seen[size_t(y0) * bmp.w + x0] = 1;
      int size = 0;
      while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        ++size;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          int nx = x + dx, ny = y + dy;
          // The bounds are tested first because seen and at() would be indexed outside the picture
          // for a neighbour beyond the edge.
          if (nx < 0 || ny < 0 || nx >= bmp.w || ny >= bmp.h || seen[size_t(ny) * bmp.w + nx] ||
              !inside(bmp.at(nx, ny)))
            continue;
          seen[size_t(ny) * bmp.w + nx] = 1;
          stack.push_back({nx, ny});
        }
      }
      // The comparison adds 1 or 0. Blobs under minSize are still filled and marked, so their
      // pixels do not start another blob later.
      blobs += size >= minSize;
    }
  return blobs;
}

// The plain sum of the three channels, from 0 for black to 765 for white. The thresholds in the
// tests below are on this scale, where the key colour is 320.
int Brightness(uint32_t c) {
  return int((c >> 16) & 255) + int((c >> 8) & 255) + int(c & 255);
}

TEST_F(GameContent, DieFacesShowTheirPipsInOrder) {
  for (int face = 0; face < 6; ++face) {
    std::string name = "texture/戦闘/サイコロ目0" + std::to_string(face) + ".bmp";
    Bmp die = ReadBmp(ReadAll(folder_->Tree() / name));
    ASSERT_EQ(die.w, 64) << name;
    ASSERT_EQ(die.h, 64) << name;
    EXPECT_EQ(die.at(0, 0), kKey) << name << ": rounded corners";
    // Pips are the dark or red spots inside the ivory face (its dark outline is left out).
    Bmp inner = die;
    // The copy is cut down to the 48 by 48 middle. Its pixels are appended row by row from the
    // top, the order at() expects, and w has to match the new row length.
    inner.w = inner.h = 48;
    inner.px.clear();
    for (int y = 8; y < 56; ++y)
      for (int x = 8; x < 56; ++x) inner.px.push_back(die.at(x, y));
    // Darkness alone would miss a bright red pip: (220, 60, 60) adds up to 340 and is not under
    // 300, but its red is more than twice its green, so it counts.
    auto pip = [](uint32_t c) {
      return c != kKey && (Brightness(c) < 300 || ((c >> 16) & 255) > 2 * ((c >> 8) & 255));
    };
    // Faces are numbered from 0, so face 0 must show one pip. Spots of fewer than 8 pixels are
    // ignored, which keeps stray dark pixels from adding to the count.
    EXPECT_EQ(CountBlobs(inner, pip, 8), face + 1) << name;
  }
}

// A sky stored smaller is the painted one reduced: each texel the average of the four it
// covers, so the stars stay where they were and the picture still wraps.
TEST(BakeStarField, AStoredSkyIsThePaintedOneAveraged) {
  // The seed is fixed so that both calls paint the same sky. An empty argument leaves the stored
  // setting out, which gives the painted size itself.
  auto bake = [](const std::string& stored) {
    BakeFolder f;
    f.Put("recipes/sky.recipe",
          "generator = star_field\noutput = t/s.bmp\nsize = 256x64\nseed = 3\n" + stored);
    BakeRun r = f.Bake();
    EXPECT_EQ(r.exit, 0) << r.err;
    return ReadBmp(ReadAll(f.Tree() / "t/s.bmp"));
  };
  const Bmp full = bake(""), half = bake("stored = 128x32\n");
  ASSERT_EQ(full.w, 256);
  ASSERT_EQ(half.w, 128);
  ASSERT_EQ(half.h, 32);
  int worst = 0;
  for (int y = 0; y < half.h; ++y)
    for (int x = 0; x < half.w; ++x)
      for (int shift : {0, 8, 16}) {
        int sum = 0;
        // k runs over the two by two block: k % 2 is the column and k / 2 the row, giving (0,0),
        // (1,0), (0,1) and (1,1). The shift binds tighter than the &, so one channel is taken out
        // of each pixel before adding.
        for (int k = 0; k < 4; ++k) sum += int(full.at(2 * x + k % 2, 2 * y + k / 2) >> shift & 255);
        worst = std::max(worst, std::abs(int(half.at(x, y) >> shift & 255) - sum / 4));
      }
  // One step of difference is allowed because sum / 4 drops the fraction: a sum of 7 gives 1 here,
  // while an average that is rounded gives 2.
  EXPECT_LE(worst, 1) << "a stored texel differs from the average of the painted ones it covers";
}

TEST_F(GameContent, TheFieldTextureTilesInBothDirections) {
  Bmp t = ReadBmp(ReadAll(folder_->Tree() / "texture/戦闘/スフィア.bmp"));
  ASSERT_GT(t.w, 0);
  // Across the wrap the picture changes no more than between two neighbouring columns or
  // rows inside it.
  auto step = [&](int x0, int y0, int x1, int y1, int n, bool columns) {
    // Adds up how much the brightness changes from one column, or one row, to another and divides
    // by the length. When columns is true the y arguments go unused, and otherwise the x arguments
    // do.
    long sum = 0;
    for (int i = 0; i < n; ++i)
      sum += std::abs(Brightness(columns ? t.at(x0, i) : t.at(i, y0)) -
                      Brightness(columns ? t.at(x1, i) : t.at(i, y1)));
    return double(sum) / n;
  };
  // The normal change is averaged over eight places spread across the picture: at a width of 256
  // these are x = 1, 33, 65 and so on up to 225. Starting at 1 keeps x - 1 inside.
  double inside = 0;
  for (int x = 1; x < t.w; x += t.w / 8) inside += step(x - 1, 0, x, 0, t.h, true) / 8;
  // Compares the last column with the first, which meet when the texture repeats. With an inside
  // average of 10 the limit is 10 * 1.6 + 1 = 17. The added 1 keeps a very smooth texture from
  // failing on a tiny difference.
  EXPECT_LT(step(t.w - 1, 0, 0, 0, t.h, true), inside * 1.6 + 1);
  double insideRows = 0;
  for (int y = 1; y < t.h; y += t.h / 8) insideRows += step(0, y - 1, 0, y, t.w, false) / 8;
  EXPECT_LT(step(0, t.h - 1, 0, 0, t.w, false), insideRows * 1.6 + 1);
  EXPECT_EQ(std::count(t.px.begin(), t.px.end(), kKey), 0) << "the disc texture is opaque";
}

TEST_F(GameContent, TheHpBarHoldsItsFillAboveItsFrame) {
  Bmp bar = ReadBmp(ReadAll(folder_->Tree() / "texture/戦闘/バー.bmp"));
  ASSERT_GE(bar.w, 240);
  ASSERT_GE(bar.h, 30);
  for (int y = 0; y < bar.h; ++y) {
    // The sheet holds the fill in rows 0 to 7 and the frame in rows 10 to 29. Rows 8 and 9 and
    // everything from 30 down must be see-through.
    bool fillRow = y < 8, frameRow = y >= 10 && y < 30;
    // The fill spans the 200 pixels the widest bar takes; the frame is opaque along its middle.
    if (fillRow) {
      EXPECT_NE(bar.at(199, y), kKey) << "fill row " << y;
    }
    if (fillRow || frameRow) {
      EXPECT_NE(bar.at(120, y), kKey) << "row " << y;
    }
    if (!fillRow && !frameRow) {
      EXPECT_EQ(bar.at(120, y), kKey) << "row " << y << " lies between the fill and the frame";
    }
  }
  // The fill lands at frame (20, 6): that spot is the dark trough, not the metal rim.
  for (auto [x, y] : {std::pair{21, 17}, {120, 20}, {218, 22}})
    EXPECT_LT(Brightness(bar.at(x, y)), 150) << x << "," << y;
  // Row 11 is the second row of the frame, above the trough, which starts at row 10 + 6 = 16.
  EXPECT_GT(Brightness(bar.at(120, 11)), 200) << "the rim is bright metal";
}

TEST_F(GameContent, PopupDigitsAreCentredInTheirCellsInTwoColours) {
  for (const char* set : {"ダメージ", "回復"}) {
    for (int d = 0; d < 10; ++d) {
      std::string name = std::string("texture/戦闘/数字：") + set + "/" + std::to_string(d) + ".bmp";
      Bmp cell = ReadBmp(ReadAll(folder_->Tree() / name));
      ASSERT_EQ(cell.w, 32) << name;
      // The limits start the wrong way round, so the first painted pixel sets both. If nothing is
      // painted, x1 stays -1 and the next check reports an empty cell.
      int x0 = cell.w, x1 = -1;
      for (int y = 0; y < cell.h; ++y)
        for (int x = 0; x < cell.w; ++x)
          if (cell.at(x, y) != kKey) x0 = std::min(x0, x), x1 = std::max(x1, x);
      ASSERT_GE(x1, x0) << name << " is empty";
      // The + 1 makes this the middle of the painted span and not of its pixel numbers: ink from
      // column 6 to column 25 gives 32 / 2 = 16, exactly the middle of a 32-pixel cell.
      EXPECT_NEAR((x0 + x1 + 1) / 2.0, 16.0, 2.0) << name;
      EXPECT_LE(x1 - x0 + 1, d == 1 ? 18 : 24) << name << " is wider than its spacing";
    }
  }
  // The middle of an "8": white for damage, green for healing.
  auto body = [&](const char* set) {
    Bmp cell = ReadBmp(ReadAll(folder_->Tree() / (std::string("texture/戦闘/数字：") + set + "/0.bmp")));
    // The digit's colour is taken as its brightest pixel other than the key. This is done on the
    // "0", where the edges and any dark outline lose to the fill, so no fixed position has to be
    // known.
    uint32_t best = 0;
    for (uint32_t c : cell.px)
      if (c != kKey && Brightness(c) > Brightness(best)) best = c;
    return best;
  };
  uint32_t white = body("ダメージ"), green = body("回復");
  // Near white is above 700 of the possible 765. The healing digits are judged by green exceeding
  // red by more than 40, which a grey or white digit cannot do.
  EXPECT_GT(Brightness(white), 700);
  EXPECT_GT(int((green >> 8) & 255), int((green >> 16) & 255) + 40) << std::hex << green;
}

TEST_F(GameContent, PopupWordsLieInsideTheRegionsTheBattleCuts) {
  Bmp img = ReadBmp(ReadAll(folder_->Tree() / "texture/戦闘/メッセージ.bmp"));
  ASSERT_GE(img.w, 160);
  ASSERT_GE(img.h, 230);
  struct Region {
    int x, y, w, h;
  };
  // Each entry is x, y, width, height. The last two share a row, so the columns between 40 and 49
  // there lie in neither and must be empty. Moving a word in the picture means moving its entry
  // here too.
  const std::vector<Region> regions = {{0, 0, 160, 24},  {0, 24, 160, 24},  {0, 48, 160, 24},
                                       {0, 72, 160, 24}, {0, 150, 100, 20}, {0, 170, 100, 20},
                                       {0, 210, 40, 20}, {50, 210, 30, 20}};
  auto inAny = [&](int x, int y) {
    for (const auto& r : regions)
      if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
    return false;
  };
  for (const auto& r : regions) {
    int ink = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) ink += img.at(x, y) != kKey;
    // A word has to cover more than a twelfth of its region: more than 320 pixels of the 160 by 24
    // ones and more than 50 of the smallest. A few pixels straying in from a neighbour are not
    // enough.
    EXPECT_GT(ink, r.w * r.h / 12) << "region at " << r.x << "," << r.y << " holds no word";
  }
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      if (!inAny(x, y)) {
        // ASSERT ends the test at the first stray pixel, so a word in the wrong place does not
        // print one message for each of its pixels.
        ASSERT_EQ(img.at(x, y), kKey) << x << "," << y << " is outside every region";
      }
}

TEST_F(GameContent, StageBackgroundsAreWholeDistinctPictures) {
  std::set<Bytes> seen;
  int stages = 0;
  for (const auto& [name, bytes] : Files(folder_->Tree())) {
    if (name.find("texture/背景/戦闘用/") != 0) continue;
    ++stages;
    EXPECT_TRUE(seen.insert(bytes).second) << name << " is a copy of another stage";
    Bmp bmp = ReadBmp(bytes);
    EXPECT_EQ(bmp.w, 640) << name;
    EXPECT_EQ(bmp.h, 480) << name;
    EXPECT_EQ(std::count(bmp.px.begin(), bmp.px.end(), kKey), 0) << name << " has see-through pixels";
  }
  // A lower bound, so that stages can be added without touching this test, while a lost recipe or
  // a renamed folder still fails.
  EXPECT_GE(stages, 19);
}

// The story's pictures: maps and conversation backgrounds fill the screen with no see-through
// pixel, each its own picture; portraits are a figure on the key colour, the face opaque in
// the middle, the sky above the head transparent, neither empty nor a filled square.
TEST_F(GameContent, StoryPicturesAreWholeAndPortraitsStandOnTheKey) {
  std::set<Bytes> seen;
  int portraits = 0, screens = 0;
  for (const auto& [name, bytes] : Files(folder_->Tree())) {
    const bool screen =
        name.starts_with("texture/背景/会話用/") || name.starts_with("texture/背景/マップ用/");
    // Portraits saved under another name than CHR_ are passed over. A row with nothing but as=
    // gives an exact copy of its card's portrait, and the check for copies below would reject
    // that.
    const bool portrait = name.starts_with("texture/会話/CHR_");
    if (!screen && !portrait) continue;
    EXPECT_TRUE(seen.insert(bytes).second) << name << " is a copy of another picture";
    Bmp bmp = ReadBmp(bytes);
    ASSERT_GT(bmp.w, 0) << name;
    const auto keys = std::count(bmp.px.begin(), bmp.px.end(), kKey);
    if (screen) {
      ++screens;
      EXPECT_EQ(keys, 0) << name << " has see-through pixels";
      continue;
    }
    ++portraits;
    EXPECT_EQ(bmp.at(0, 0), kKey) << name;
    EXPECT_EQ(bmp.at(bmp.w - 1, 0), kKey) << name;
    EXPECT_NE(bmp.at(bmp.w / 2, bmp.h * 45 / 100), kKey) << name << ": no face in the middle";
    // The share of see-through pixels has to lie between an eighth and three quarters: for a
    // portrait of 128 by 128, between 2048 and 12288 of its 16384 pixels.
    EXPECT_GT(keys, long(bmp.px.size() / 8)) << name << " fills its square";
    EXPECT_LT(keys, long(bmp.px.size() * 3 / 4)) << name << " is nearly empty";
  }
  EXPECT_GT(portraits, 0);
  EXPECT_GT(screens, 0);
}

struct Wav {
  int channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;
};
// Expects the plain 44-byte header with the samples straight after it, and takes everything up to
// the end as samples. Other bytes give a rate of 0, which fails the caller's checks. An odd last
// byte is dropped.
Wav ReadWav(const Bytes& b) {
  Wav w;
  if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF") return w;
  w.channels = b[22] | b[23] << 8;
  w.rate = int(b[24] | b[25] << 8 | b[26] << 16 | uint32_t(b[27]) << 24);
  w.bits = b[34] | b[35] << 8;
  // The two bytes are joined low byte first, and the cast restores the sign: FF FF becomes -1 and
  // not 65535.
  for (size_t i = 44; i + 1 < b.size(); i += 2) w.samples.push_back(int16_t(b[i] | b[i + 1] << 8));
  return w;
}

TEST_F(GameContent, SoundsStartAndEndAtSilenceAndAreHeard) {
  int checked = 0;
  for (const auto& [name, bytes] : Files(folder_->Tree())) {
    if (!name.ends_with(".wav") && !name.ends_with(".WAV")) continue;
    Wav w = ReadWav(bytes);
    ASSERT_EQ(w.rate, 44100) << name;
    ASSERT_EQ(w.bits, 16) << name;
    ASSERT_GT(w.samples.size(), 1000u) << name;
    int peak = 0;
    // The sample is widened to int before abs, so -32768 gives 32768, which then counts as
    // clipping.
    for (int16_t s : w.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 8000) << name << " is nearly silent";
    EXPECT_LT(peak, 32767) << name << " clips";
    // No click at either end; a tune that loops need not start at silence, but its end runs
    // on into its start.
    size_t n = w.samples.size();
    bool silentEnds = std::abs(int(w.samples.front())) < 200 && std::abs(int(w.samples.back())) < 200;
    // Stereo samples alternate left and right, so the last left sample is at n - 2 and is compared
    // with the first left one at 0, and the right ones at n - 1 and 1 likewise. A jump of under
    // 1500 passes, and only for tunes under bgm/.
    bool seamless = w.channels == 2 && n >= 4 && std::abs(int(w.samples[n - 2]) - int(w.samples[0])) < 1500 &&
                    std::abs(int(w.samples[n - 1]) - int(w.samples[1])) < 1500;
    EXPECT_TRUE(silentEnds || (name.starts_with("bgm/") && seamless)) << name << " clicks at an end";
    ++checked;
  }
  // Guards against a loop that matched no name at all and so tested nothing.
  EXPECT_GT(checked, 0);
}

// A baked tune's samples as the game's mixer gets them: a WAV's frames, or an MP3 decoded by
// libmpg123 (the mixer's decoder) with its own settings.
struct Tune {
  // Stays 0 when decoding failed. Frames() and Seconds() then give 0 and do not divide by it, and
  // the tests fail on the length.
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
  size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
  double Seconds() const { return double(Frames()) / 44100; }
};
// Each failure ends in an empty Tune and no message, so callers check the channels or the length
// first. The samples are 16-bit, interleaved, and from an MP3 they are accepted at 44100 Hz only.
Tune DecodeTune(const fs::path& file) {
  Tune t;
  if (file.extension() != ".mp3") {
    Wav w = ReadWav(ReadAll(file));
    t.channels = w.channels, t.samples = std::move(w.samples);
    return t;
  }
  // A static local, so the library is set up once for the process however many tunes are decoded,
  // and a failure there is remembered.
  static const bool ready = mpg123_init() == MPG123_OK;
  mpg123_handle* h = ready ? mpg123_new(nullptr, nullptr) : nullptr;
  if (!h) return t;
  // QUIET is added to the flags and does not replace them, so the library's other defaults stay in
  // force for decoding.
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  long rate = 0;
  int channels = 0, encoding = 0;
  // Asking for the format before reading does more than check it: it also clears the notice of a
  // new format, which the first read would otherwise return and which would end the loop below at
  // once.
  if (mpg123_open(h, file.c_str()) == MPG123_OK &&
      mpg123_getformat(h, &rate, &channels, &encoding) == MPG123_OK && rate == 44100 &&
      encoding == MPG123_ENC_SIGNED_16) {
    t.channels = channels;
    std::vector<int16_t> buf(16384);
    size_t got = 0;
    int r;
    do {
      // mpg123_read counts in bytes: the buffer of 16384 samples is 32768 bytes, and got / 2 turns
      // the answer back into samples.
      r = mpg123_read(h, buf.data(), buf.size() * 2, &got);
      // Appended before the result is tested, because the read that reports the end may still hand
      // over a last, shorter piece.
      t.samples.insert(t.samples.end(), buf.begin(), buf.begin() + got / 2);
    } while (r == MPG123_OK);
    mpg123_close(h);
  }
  // Frees the handle whether or not the stream opened or had the right format.
  mpg123_delete(h);
  return t;
}

// The settings of every music recipe of the game's content.
struct TuneRecipe {
  // output is the path in the tree, and where is the recipe's name, which is used in a failure
  // message.
  std::string output, where;
  double tempo = 120;
  // The defaults apply when a recipe leaves the setting out. bars has none that counts: a music
  // recipe has to give it.
  int beatsPerBar = 4, stepsPerBeat = 4, bars = 0;
  bool loop = true;
  // The samples of one pass through the bars, counted as the generator counts them.
  size_t PieceFrames() const {
    // At tempo 120 with four beats of four steps, a step is 60 / 120 / 4 * 44100 = 5512.5 samples,
    // so 8 bars of 16 steps make 705600. The fraction is dropped once, at the end. Rounding each
    // step or regrouping the products could change the result by a sample or more.
    return size_t(double(bars) * beatsPerBar * stepsPerBeat * (60.0 / tempo / stepsPerBeat * 44100));
  }
};
std::vector<TuneRecipe> MusicRecipes() {
  std::vector<TuneRecipe> out;
  // Reads the recipes from the source folder and not from the baked tree, so the expected lengths
  // come from the settings and not from what the bake made of them.
  for (auto& e : fs::recursive_directory_iterator(fs::path(VELLAMOR_SOURCE_DIR) / "content/recipes")) {
    if (e.path().extension() != ".recipe") continue;
    std::map<std::string, std::string> set;
    const Bytes text = ReadAll(e.path());
    std::istringstream in(std::string(text.begin(), text.end()));
    // Reading stops at [rows], since the note lines below it are not settings. Lines without = and
    // lines starting with # are skipped, and a line is split at its first =, so a value may itself
    // contain one.
    for (std::string line; std::getline(in, line) && line != "[rows]";) {
      size_t eq = line.find('=');
      if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
      auto trim = [](std::string x) {
        x.erase(0, x.find_first_not_of(" \t"));
        // For a blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is
        // erased and the result is empty. The \r is trimmed here for recipes saved with CR LF.
        x.erase(x.find_last_not_of(" \t\r") + 1);
        return x;
      };
      set[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    // A recipe without a generator line gives an empty string here and is passed over like any
    // other that is not music.
    if (set["generator"] != "music") continue;
    TuneRecipe t;
    t.output = set["output"], t.where = e.path().filename().string();
    if (set.count("tempo")) t.tempo = std::stod(set["tempo"]);
    if (set.count("beats_per_bar")) t.beatsPerBar = std::stoi(set["beats_per_bar"]);
    if (set.count("steps_per_beat")) t.stepsPerBeat = std::stoi(set["steps_per_beat"]);
    // A music recipe without bars throws here, since stoi cannot read an empty text, and the test
    // that called this fails.
    t.bars = std::stoi(set["bars"]);
    // Looping is the default: an absent setting, or any value but "no", counts as a loop.
    t.loop = set["loop"] != "no";
    out.push_back(t);
  }
  return out;
}

// A looped tune starts again the moment it ends: it holds exactly its bars, with no silence of
// the encoder's before or after them (which would be heard as a gap each time round), and its
// last sample runs on into its first: the jump across the loop point is no bigger than the
// tune's own steps in the 2 ms either side of it (where a drum may strike on the first beat).
TEST_F(GameContent, LoopedTunesHoldExactlyTheirBarsAndJoinWithoutAClick) {
  int checked = 0;
  for (const TuneRecipe& r : MusicRecipes()) {
    if (!r.loop) continue;
    Tune t = DecodeTune(folder_->Tree() / r.output);
    ASSERT_EQ(t.channels, 2) << r.output;
    EXPECT_EQ(t.Frames(), r.PieceFrames())
        << r.output << " (" << r.where << ") does not hold exactly its bars";
    const size_t n = t.Frames();
    // Besides ruling out an empty tune, this keeps the indices below valid, as they reach up to 88
    // frames in from either end.
    ASSERT_GT(n, 200u) << r.output;
    for (int c = 0; c < 2; ++c) {
      // Picks one channel out of the interleaved samples. Comparing a left sample with a right one
      // would report jumps that are not heard.
      auto at = [&](size_t i) { return int(t.samples[i * 2 + c]); };
      // The least jump allowed, for tunes that are quiet around the loop point. Steeper steps
      // nearby raise the limit. The loop covers 88 frames at each end, which is 2 ms at 44100 Hz.
      int around = 1500;
      for (size_t i = 1; i < 88; ++i)
        around = std::max({around, std::abs(at(i) - at(i - 1)), std::abs(at(n - i) - at(n - i - 1))});
      EXPECT_LE(std::abs(at(n - 1) - at(0)), around) << r.output << " clicks at its loop point";
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// Tunes follow one another all through the game: each is about as loud as the others (by its
// mean level) and none peaks above the mastering's limit.
TEST_F(GameContent, TunesAreAboutAsLoudAsOneAnother) {
  std::map<std::string, double> level;  // dB of full scale
  for (const auto& e : fs::recursive_directory_iterator(folder_->Tree() / "bgm")) {
    if (!e.is_regular_file()) continue;
    const std::string name = fs::relative(e.path(), folder_->Tree()).string();
    Tune t = DecodeTune(e.path());
    // At least one second of sound, which also stops the test for a tune that could not be decoded
    // before its sum is divided by a sample count of 0.
    ASSERT_GT(t.Frames(), 44100u) << name;
    double sum = 0;
    int peak = 0;
    for (int16_t s : t.samples) sum += double(s) * s, peak = std::max(peak, std::abs(int(s)));
    EXPECT_LT(peak, 28000) << name << " is not limited like the others";
    // The mean of the squares over full scale squared, in decibels: a tune held at 16384 would
    // give 0.25, about -6 dB. Both channels count together.
    level[name] = 10 * std::log10(sum / t.samples.size() / (32768.0 * 32768.0));
  }
  ASSERT_GE(level.size(), 3u);
  std::vector<double> sorted;
  for (const auto& [name, db] : level) sorted.push_back(db);
  std::sort(sorted.begin(), sorted.end());
  // With an even number of tunes this is the upper of the two middle ones. The median is used so
  // that one tune far too loud or too quiet does not move the level the others are held to.
  const double median = sorted[sorted.size() / 2];
  for (const auto& [name, db] : level)
    EXPECT_NEAR(db, median, 4.0) << name << " against the middle level of all tunes";
}

// The credits close when their tune ends: it plays on until the last line has stopped at its
// place (5784 updates at 60 a second after they open) and a little longer, but not long after.
TEST_F(GameContent, TheCreditsTuneOutlastsTheirScroll) {
  Tune t = DecodeTune(folder_->Tree() / "bgm/システム用/BGM111-110228-KIZUNA-（エンディング）.mp3");
  // This is 96.4 seconds, so the tune has to last between 101.4 and 116.4 seconds. A tune that
  // fails to decode has length 0 and fails the first check. If the scroll changes, 5784 has to
  // change with it.
  const double scroll = 5784 / 60.0;
  EXPECT_GT(t.Seconds(), scroll + 5);
  EXPECT_LT(t.Seconds(), scroll + 20);
}

// The battle's flip-books: each is a run of frames numbered from 00, square, all one size;
// additive ones are light on black (no key colour, which would show as a hole), alpha ones are
// shapes on the key colour; every frame shows something and differs from the one before, so
// the animation moves.
TEST_F(GameContent, EffectAnimationsMoveFrameByFrameOnTheirBackground) {
  const std::string folder = "texture/アニメーション/";
  // These names have to agree with the recipes that use alpha blending. A set that is not listed
  // is checked as an additive one and would fail on its see-through pixels.
  const std::set<std::string> alphaBlended = {folder + "smoke2/white", folder + "blood/red",
                                              folder + "mist/purple", folder + "mist/pink"};
  std::map<std::string, std::vector<std::pair<std::string, Bytes>>> sets;  // prefix -> frames by name
  for (const auto& [name, bytes] : Files(folder_->Tree())) {
    if (name.find(folder) != 0) continue;
    ASSERT_TRUE(name.ends_with(".bmp")) << name;
    // Takes off the two digits and ".bmp", so smoke2/white00.bmp and smoke2/white01.bmp both
    // belong to smoke2/white. The numbers therefore have exactly two digits.
    std::string prefix = name.substr(0, name.size() - 6);
    sets[prefix].emplace_back(name, bytes);
  }
  ASSERT_FALSE(sets.empty());
  for (const auto& [prefix, frames] : sets) {
    const bool alpha = alphaBlended.count(prefix) > 0;
    Bmp previous;
    for (size_t i = 0; i < frames.size(); ++i) {
      char number[24];
      std::snprintf(number, sizeof number, "%02zu", i);
      // The frames arrive in sorted order, so frame i must carry the number i. With 02 absent, 03
      // would come third and fail against the expected 02.
      ASSERT_EQ(frames[i].first, prefix + number + ".bmp") << "frames are numbered from 00 without gaps";
      Bmp bmp = ReadBmp(frames[i].second);
      const std::string& name = frames[i].first;
      ASSERT_TRUE(bmp.w == 64 || bmp.w == 128) << name;
      ASSERT_EQ(bmp.w, bmp.h) << name;
      if (i > 0) {
        ASSERT_EQ(bmp.w, previous.w) << name;
        EXPECT_NE(bmp.px, previous.px) << name << " is the same picture as the frame before";
      }
      int brightest = 0, keyed = 0;
      for (uint32_t p : bmp.px) {
        if (p == kKey) {
          ++keyed;
          continue;
        }
        // Takes the strongest single channel and not the sum, so a frame in pure red or blue
        // counts as much as a white one. Key pixels were skipped above and cannot make an empty
        // frame look bright.
        brightest = std::max({brightest, int(p >> 16), int((p >> 8) & 255), int(p & 255)});
      }
      EXPECT_GE(brightest, 12) << name << " shows nothing";
      if (alpha) {
        for (auto [x, y] : {std::pair{0, 0}, {bmp.w - 1, 0}, {0, bmp.h - 1}, {bmp.w - 1, bmp.h - 1}})
          EXPECT_EQ(bmp.at(x, y), kKey) << name << " corner " << x << "," << y;
      } else {
        EXPECT_EQ(keyed, 0) << name << ": an additive frame has no transparent pixels";
        EXPECT_LT(bmp.at(0, 0) >> 16, 64u) << name << " is not painted on black";
      }
      previous = std::move(bmp);
    }
  }
}

TEST_F(GameContent, Mp3TunesAreMpegAudioStreams) {
  int checked = 0;
  for (const auto& [name, bytes] : Files(folder_->Tree())) {
    if (!name.ends_with(".mp3")) continue;
    // The size check stops the test on a short stream, so the two bytes read below are there.
    ASSERT_GT(bytes.size(), name.starts_with("bgm/") ? 10000u : 1000u) << name;
    // An MPEG-1 layer III frame sync at the start.
    EXPECT_EQ(bytes[0], 0xFF) << name;
    // The mask ignores the last bit, which says whether a checksum follows, so both FA and FB
    // pass. A tag placed before the first frame would fail these two checks.
    EXPECT_EQ(bytes[1] & 0xFE, 0xFA) << name;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// The steps share one folder, and each builds on the tree and the stamps left by the one before,
// so their order matters.
TEST(BakeStamps, OnlyChangedRecipesRunAgainAndRemovedOnesLeaveTheTree) {
  BakeFolder f;
  const std::string icon = "generator = window_icon\noutput = system/icon.bmp\nsize = 32x32\n";
  f.Put("recipes/icon.recipe", icon);
  f.Put("recipes/cursors.recipe",
        "generator = cursors\n[rows]\ntexture/a.bmp right 24\ntexture/b.bmp down 16\n");
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* expect;  // the summary's count of files made again
  };
  // The count goes by recipe: the first bake makes three pictures from two recipes and expects 2.
  // An added comment line is enough to run a recipe again, and so is the loss of one of its
  // outputs. Removing a recipe runs nothing.
  const std::vector<Step> steps = {
      {"first bake", [] {}, "2 re-made"},
      {"nothing changed", [] {}, "0 re-made"},
      {"one recipe edited", [&] { f.Put("recipes/icon.recipe", icon + "# a comment\n"); }, "1 re-made"},
      {"an output deleted by hand", [&] { fs::remove(f.Tree() / "texture/a.bmp"); }, "1 re-made"},
      {"a recipe removed", [&] { fs::remove(f.Content() / "recipes/cursors.recipe"); }, "0 re-made"},
  };
  for (const auto& s : steps) {
    s.change();
    BakeRun r = f.Bake();
    ASSERT_EQ(r.exit, 0) << s.what << ": " << r.err;
    EXPECT_NE(r.out.find(s.expect), std::string::npos) << s.what << ": " << r.out;
  }
  EXPECT_TRUE(fs::exists(f.Tree() / "system/icon.bmp"));
  // Both cursor pictures existed until the last step, since the step before it made a.bmp again.
  // Their absence shows that a bake takes out what no recipe makes any more.
  EXPECT_FALSE(fs::exists(f.Tree() / "texture/a.bmp"));
  EXPECT_FALSE(fs::exists(f.Tree() / "texture/b.bmp"));
}

// The third bake is the telling one: without the option the picture made by the second has to be
// removed again, not just left unmade.
TEST(BakeStamps, AwaitingRecipesStayOutOfTheTreeUnlessAsked) {
  BakeFolder f;
  f.Put("recipes/a.recipe",
        "generator = window_icon\nawaiting = a screen\noutput = system/icon.bmp\nsize = 32x32\n");
  ASSERT_EQ(f.Bake().exit, 0);
  EXPECT_FALSE(fs::exists(f.Tree() / "system/icon.bmp"));
  ASSERT_EQ(f.Bake("--with-awaiting").exit, 0);
  EXPECT_TRUE(fs::exists(f.Tree() / "system/icon.bmp"));
  ASSERT_EQ(f.Bake().exit, 0);
  EXPECT_FALSE(fs::exists(f.Tree() / "system/icon.bmp"));
}

TEST(BakeContactSheet, ShowsEveryImageOnOnePng) {
  BakeFolder f;
  f.Put("recipes/c.recipe", "generator = cursors\n[rows]\ntexture/a.bmp right 24\ntexture/b.bmp down 16\n");
  // The sheet is written beside the tree and not into it. Its path is quoted here because Bake
  // passes extra on unchanged.
  fs::path sheet = f.Tree().parent_path() / "sheet.png";
  BakeRun r = f.Bake("--contact-sheet '" + sheet.string() + "'");
  ASSERT_EQ(r.exit, 0) << r.err;
  Bytes png = ReadAll(sheet);
  ASSERT_GT(png.size(), 100u);
  // The first byte of a PNG is not a letter, so the name is looked for in bytes 1 to 3.
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
}

TEST(BakeContactSheet, FlipBooksLieOneRowEachWithEveryFrame) {
  BakeFolder f;
  f.Put("recipes/e.recipe",
        "generator = effect_animation\npainter = ball_burst\nframes = 3\nsize = 64\nblend = add\n[rows]\n"
        "texture/a/red #FF0000\ntexture/a/blue #0000FF\n");
  f.Put("recipes/s.recipe",
        "generator = effect_animation\npainter = smoke_puff\nframes = 5\nsize = 64\nblend = alpha\n[rows]\n"
        "texture/b/white #FFFFFF\n");
  fs::path sheet = f.Tree().parent_path() / "sheet.png";
  BakeRun r = f.Bake("--contact-sheet '" + sheet.string() + "' --contact-rows --contact-cell 40");
  ASSERT_EQ(r.exit, 0) << r.err;
  Bytes png = ReadAll(sheet);
  // The size is read from bytes 16 to 23, so more than 24 bytes make both reads below valid.
  ASSERT_GT(png.size(), 24u);
  // PNG numbers are stored high byte first, the reverse of ReadBmp. The width stands at 16, after
  // the 8-byte signature and the length and type of the first chunk, and the height follows at 20.
  auto be32 = [&](size_t o) {
    return uint32_t(png[o]) << 24 | uint32_t(png[o + 1]) << 16 | uint32_t(png[o + 2]) << 8 | png[o + 3];
  };
  // A cell of 40 takes 48 pixels on the sheet. The longest set has 5 frames, so the width is 240,
  // and the three sets, red, blue and white, give a height of 144.
  EXPECT_EQ(be32(16), 5u * 48) << "as wide as the longest flip-book";
  EXPECT_EQ(be32(20), 3u * 48) << "one row per flip-book";
}

}  // namespace
