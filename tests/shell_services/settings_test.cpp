#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "save_folder_fixture.h"
#include "shell/input_actions.h"
#include "shell/settings.h"

namespace {

void PutLE32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  b[at] = u & 0xFF;
  b[at + 1] = (u >> 8) & 0xFF;
  b[at + 2] = (u >> 16) & 0xFF;
  b[at + 3] = (u >> 24) & 0xFF;
}

int32_t GetLE32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                              static_cast<uint32_t>(b[at + 3]) << 24);
}

// The pad and key bindings a first start plays with, one row per player.
const int32_t kFirstStartPad[15] = {10000, 10001, 10002, 10003, 0, 1, 7, 2, -1, -1, -1, 10, 11, 4, 5};
const int32_t kFirstStartKeys[15] = {200, 208, 203, 205, 44, 45, 1, 29, 28, 14, 211, 201, 209, 199, 207};

// A version-v file whose every field differs from the defaults.
std::vector<uint8_t> CustomFile(int32_t version) {
  std::vector<uint8_t> b(268, 0);
  PutLE32(b, 0, version);
  for (int i = 0; i < 30; ++i) PutLE32(b, 4 + 4 * i, 20 + (i % 4));  // d-pad codes
  for (int i = 0; i < 30; ++i) PutLE32(b, 124 + 4 * i, 16 + i);      // Q, W, E ...
  b[244] = 1;                                                        // full screen flag
  b[245] = 7;
  b[246] = 8;
  b[247] = 1;  // show FPS
  b[248] = 9;  // music level
  b[249] = 2;  // sound level
  b[250] = 6;
  b[251] = 0xAA;  // padding byte
  PutLE32(b, 252, 2);
  PutLE32(b, 256, 1);
  PutLE32(b, 260, 1280);
  PutLE32(b, 264, 720);
  return b;
}

class SettingsFile : public SaveFolderTest {
 protected:
  void SetUp() override {
    SaveFolderTest::SetUp();
    std::memset(&g_GameConfig, 0, sizeof g_GameConfig);
  }
  std::filesystem::path ConfigFile() const { return folder_ / "game.cfg"; }
};

TEST_F(SettingsFile, FirstStartWritesTheDefaultImageByteForByte) {
  EXPECT_TRUE(LoadConfig());
  const std::vector<uint8_t> file = ReadBytes(ConfigFile());
  ASSERT_EQ(file.size(), 268u);

  std::vector<uint8_t> expected(268, 0);
  expected[0] = 0x51;  // 1105
  expected[1] = 0x04;
  for (int p = 0; p < 2; ++p) {
    for (int a = 0; a < 15; ++a) {
      PutLE32(expected, 4 + 60 * p + 4 * a, kFirstStartPad[a]);
      PutLE32(expected, 124 + 60 * p + 4 * a, kFirstStartKeys[a]);
    }
  }
  expected[245] = 1;
  expected[246] = 1;
  expected[248] = 5;
  expected[249] = 5;
  expected[250] = 1;
  expected[260] = 0x80;  // 640
  expected[261] = 0x02;
  expected[264] = 0xE0;  // 480
  expected[265] = 0x01;
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(file[i], expected[i]) << "byte " << i;
}

TEST_F(SettingsFile, SecondStartPlaysWithTheBindingsOfTheFirst) {
  // First start as the program runs it: defaults, then the pad defaults for both players.
  ASSERT_TRUE(LoadConfig());
  SetDefaultPadBindings(g_GameConfig.padBindings[0], true);
  SetDefaultPadBindings(g_GameConfig.padBindings[1], false);
  CGameConfig first = g_GameConfig;

  std::memset(&g_GameConfig, 0, sizeof g_GameConfig);
  EXPECT_FALSE(LoadConfig());
  EXPECT_EQ(0, std::memcmp(first.padBindings, g_GameConfig.padBindings, sizeof first.padBindings));
  EXPECT_EQ(0, std::memcmp(first.keyBindings, g_GameConfig.keyBindings, sizeof first.keyBindings));
}

ino_t InodeOf(const std::filesystem::path& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(SettingsFile, AStartRewritesTheFileOnlyWhenItDiffersFromWhatWouldBeWritten) {
  // The atomic write puts a new file in place, so an untouched file keeps its inode.
  ASSERT_TRUE(LoadConfig());
  const std::vector<uint8_t> written = ReadBytes(ConfigFile());
  const auto first = InodeOf(ConfigFile());

  std::memset(&g_GameConfig, 0, sizeof g_GameConfig);
  EXPECT_FALSE(LoadConfig());
  EXPECT_EQ(first, InodeOf(ConfigFile())) << "an unchanged file was written again";
  EXPECT_EQ(written, ReadBytes(ConfigFile()));

  // A file the start changes (an older version's display settings are replaced) is written.
  std::vector<uint8_t> older = written;
  PutLE32(older, 0, 1104);
  WriteBytes(ConfigFile(), older);
  const auto before = InodeOf(ConfigFile());
  std::memset(&g_GameConfig, 0, sizeof g_GameConfig);
  EXPECT_FALSE(LoadConfig());
  EXPECT_NE(before, InodeOf(ConfigFile()));
  EXPECT_EQ(1105, ReadBytes(ConfigFile())[0] | ReadBytes(ConfigFile())[1] << 8);
}

TEST_F(SettingsFile, VersionsLoadByTheirRules) {
  struct Case {
    int32_t version;
    bool firstStart;     // LoadConfig's answer
    bool keepsBindings;  // bindings and levels from the file
    bool keepsDisplay;   // screen mode, aspect and size from the file
  };
  const Case cases[] = {
      {1000, true, false, false}, {1101, true, false, false}, {1102, false, true, false},
      {1103, false, true, false}, {1104, false, true, false}, {1105, false, true, true},
      {2000, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    std::memset(&g_GameConfig, 0, sizeof g_GameConfig);
    WriteBytes(ConfigFile(), CustomFile(c.version));
    EXPECT_EQ(LoadConfig(), c.firstStart);

    EXPECT_EQ(g_GameConfig.showFps, 1);  // no default: always the file's byte
    if (c.keepsBindings) {
      EXPECT_EQ(g_GameConfig.padBindings[1][14], 20 + (29 % 4));
      EXPECT_EQ(g_GameConfig.keyBindings[0][0], 16);
      EXPECT_EQ(g_GameConfig.bgmVolume, 9);
      EXPECT_EQ(g_GameConfig.soundVolume, 2);
      EXPECT_EQ(g_GameConfig.fullScreen, 1);
    } else {
      EXPECT_EQ(0, std::memcmp(g_GameConfig.padBindings[1], kFirstStartPad, sizeof kFirstStartPad));
      EXPECT_EQ(0, std::memcmp(g_GameConfig.keyBindings[0], kFirstStartKeys, sizeof kFirstStartKeys));
      EXPECT_EQ(g_GameConfig.bgmVolume, 5);
      EXPECT_EQ(g_GameConfig.soundVolume, 5);
      EXPECT_EQ(g_GameConfig.fullScreen, 0);
      EXPECT_EQ(g_GameConfig.reserved245, 1);
    }
    if (c.keepsDisplay) {
      EXPECT_EQ(g_GameConfig.screenMode, 2);
      EXPECT_EQ(g_GameConfig.aspectMode, 1);
      EXPECT_EQ(g_GameConfig.width, 1280);
      EXPECT_EQ(g_GameConfig.height, 720);
    } else {
      EXPECT_EQ(g_GameConfig.screenMode, 0);
      EXPECT_EQ(g_GameConfig.aspectMode, 0);
      EXPECT_EQ(g_GameConfig.width, 640);
      EXPECT_EQ(g_GameConfig.height, 480);
    }
    const std::vector<uint8_t> rewritten = ReadBytes(ConfigFile());
    ASSERT_EQ(rewritten.size(), 268u);
    EXPECT_EQ(GetLE32(rewritten, 0), 1105);
    EXPECT_EQ(rewritten[251], 0);  // padding is never carried over
  }
}

TEST_F(SettingsFile, ShortFileFillsOnlyWhatItCovers) {
  struct Case {
    size_t length;
    bool read;  // ReadConfigFile's answer
  };
  // 1105 is 51 04 00 00: two bytes already make the version.
  const Case cases[] = {{0, false}, {1, false}, {2, true}, {6, true}, {128, true}, {250, true}, {267, true}};
  const std::vector<uint8_t> full = CustomFile(1105);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // What the record held before the read; a short file leaves the rest of it alone.
    std::memset(&g_GameConfig, 0, sizeof g_GameConfig);
    g_GameConfig.keyBindings[1][3] = 77;
    g_GameConfig.height = 999;
    g_GameConfig.soundVolume = 3;
    std::vector<uint8_t> before(268);
    SerializeGameConfig(g_GameConfig, before.data());

    WriteBytes(ConfigFile(), std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(c.length)));
    EXPECT_EQ(ReadConfigFile(), c.read);
    if (!c.read) continue;
    std::vector<uint8_t> now(268);
    SerializeGameConfig(g_GameConfig, now.data());
    // The file's bytes over the old record, with key bindings that leave an action without a
    // key (the zeros of an empty record) given their defaults.
    std::vector<uint8_t> expected(268);
    for (size_t i = 0; i < 268; ++i) expected[i] = i < c.length ? full[i] : before[i];
    CGameConfig expectedRecord{};
    DeserializeGameConfig(expected.data(), expected.size(), expectedRecord);
    for (auto& keys : expectedRecord.keyBindings) RepairKeyBindings(keys);
    SerializeGameConfig(expectedRecord, expected.data());
    for (size_t i = 0; i < 268; ++i) {
      if (i == 251) continue;
      EXPECT_EQ(now[i], expected[i]) << "byte " << i;
    }
  }
}

TEST_F(SettingsFile, AnyFileContentStartsAndIsRewrittenValid) {
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  const size_t lengths[] = {1, 2, 5, 100, 251, 252, 268, 269, 300, 4096};
  for (size_t length : lengths) {
    for (int round = 0; round < 8; ++round) {
      SCOPED_TRACE(testing::Message() << length << " bytes, round " << round);
      std::vector<uint8_t> junk(length);
      for (uint8_t& b : junk) b = next();
      if (round % 2 == 1 && length >= 4) PutLE32(junk, 0, 1105);  // passes the version test
      WriteBytes(ConfigFile(), junk);
      std::memset(&g_GameConfig, 0, sizeof g_GameConfig);
      LoadConfig();

      // The wild values read must not break the readers of the bindings.
      uint16_t mask = 0xFFFF;
      CPadInput pad{0x7FFFFFFF, 1, 1, -1, -1};
      char keys[256];
      std::memset(keys, 1, sizeof keys);
      mask = BuildActionMask(g_GameConfig.padBindings[0], g_GameConfig.keyBindings[0], pad, keys);
      (void)mask;
      std::wstring names[15];
      BuildKeyBindingNames(g_GameConfig.keyBindings[0], names, 15);
      BuildPadBindingNames(g_GameConfig.padBindings[0], names);

      const std::vector<uint8_t> rewritten = ReadBytes(ConfigFile());
      ASSERT_EQ(rewritten.size(), 268u);
      EXPECT_EQ(GetLE32(rewritten, 0), 1105);
      // The rewritten file reads back to the same record.
      CGameConfig kept = g_GameConfig;
      EXPECT_FALSE(LoadConfig());
      std::vector<uint8_t> a(268), b(268);
      SerializeGameConfig(kept, a.data());
      SerializeGameConfig(g_GameConfig, b.data());
      EXPECT_EQ(a, b);
    }
  }
}

TEST_F(SettingsFile, UnwritableFolderKeepsSettingsInMemoryAndSaysSo) {
  UseSaveFolder((folder_ / "missing" / "deeper").wstring());
  EXPECT_TRUE(LoadConfig());
  EXPECT_EQ(g_GameConfig.width, 640);
  EXPECT_EQ(g_GameConfig.bgmVolume, 5);
  EXPECT_FALSE(SaveConfig());
  EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

TEST_F(SettingsFile, SaveReplacesTheFileAndLeavesNoTemporary) {
  ASSERT_TRUE(LoadConfig());
  g_GameConfig.bgmVolume = 8;
  g_GameConfig.version = 1;  // always stored as the current version
  EXPECT_TRUE(SaveConfig());
  const std::vector<uint8_t> file = ReadBytes(ConfigFile());
  ASSERT_EQ(file.size(), 268u);
  EXPECT_EQ(file[248], 8);
  EXPECT_EQ(GetLE32(file, 0), 1105);
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder_)) {
    if (e.is_regular_file()) ++entries;
  }
  EXPECT_EQ(entries, 1);
}

}  // namespace
