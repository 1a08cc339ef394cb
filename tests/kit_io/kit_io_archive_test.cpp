// Top folders read from "<folder>.dat" zip archives, AES-encrypted with the archive key.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>

#include "kit_io_fixture.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_internal.h"
#include "platform/os/os.h"

namespace {

struct Entry {
  const char* name;
  std::vector<uint8_t> bytes;
};

// A zip archive at `path` holding the entries, each encrypted with `key` (none when empty).
void MakeArchive(const std::string& path, const std::vector<Entry>& entries, const char* key) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr) << error;
  for (const Entry& entry : entries) {
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    ASSERT_NE(source, nullptr);
    zip_int64_t index = zip_file_add(archive, entry.name, source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << zip_strerror(archive);
    if (key && *key) {
      ASSERT_EQ(zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, key), 0)
          << zip_strerror(archive);
    }
  }
  ASSERT_EQ(zip_close(archive), 0);
}

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

class KitArchive : public ::testing::Test {
 protected:
  void TearDown() override {
    UseArchiveFiles(0);
    SetArchiveKey("");
    SetArchiveExtension(L"dat");
  }
  TempDataTree tree_;
};

}  // namespace

TEST_F(KitArchive, ReadsMissingTopFoldersFromEncryptedArchives) {
  ASSERT_TRUE(zip_encryption_method_supported(ZIP_EM_AES_256, 1));
  MakeArchive(tree_.Root() + "/texture.dat",
              {{"背景/x.bmp", Bytes("picture")}, {"Card/A.BMP", Bytes("card")}}, "hidden1");
  MakeArchive(tree_.Root() + "/csv.dat", {{"random.txt", Utf16Le("17\r\n4\r\n", true)}}, "hidden1");
  UseArchiveFiles(1);
  SetArchiveKey("hidden1");
  SetArchiveExtension(L"dat");

  struct Case {
    const wchar_t* path;
    const char* content;
  } cases[] = {
      {L".\\texture\\背景\\x.bmp", "picture"},
      {L".\\TEXTURE\\背景\\x.bmp", "picture"},  // the archive's name is matched like a folder
      {L".\\texture\\card\\a.bmp", "card"},     // and its entries ignoring letter case
      {L".\\texture\\背景\\missing.bmp", nullptr},
      {L".\\texture.dat", "PK"},  // the archive itself is an ordinary file
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ReadDataFile(c.path, bytes), c.content != nullptr) << WideToUtf8(c.path);
    if (c.content) {
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + std::min(bytes.size(), std::strlen(c.content))),
                c.content);
    }
    EXPECT_EQ(KitResolveDataPath(c.path).empty(), std::wstring(c.path) != L".\\texture.dat");
  }

  const int handle = OpenFileRead(L".\\csv\\random.txt");
  ASSERT_NE(handle, 0);
  wchar_t line[256];
  EXPECT_EQ(ReadLine(handle, line, 256), 2);
  EXPECT_STREQ(line, L"17");
  int value = 0;
  EXPECT_EQ(ScanFile(handle, L"%d", &value), 1);
  EXPECT_EQ(value, 4);
  ReleaseHandle(handle);
}

TEST_F(KitArchive, RefusesWhatTheSettingsDoNotAllow) {
  MakeArchive(tree_.Root() + "/sound.dat", {{"se/hit.wav", Bytes("RIFF-data")}}, "rightkey");
  MakeArchive(tree_.Root() + "/bgm.dat", {{"tune.mp3", Bytes("ID3-data")}}, "");
  tree_.Write("script/other.txt", "x");
  MakeArchive(tree_.Root() + "/script.dat", {{"inside.txt", Bytes("archived")}}, "");
  std::vector<uint8_t> bytes;

  // Archives are off until the game switches them on.
  EXPECT_FALSE(ReadDataFile(L".\\bgm\\tune.mp3", bytes));
  UseArchiveFiles(1);
  EXPECT_TRUE(ReadDataFile(L".\\bgm\\tune.mp3", bytes));  // a plain archive needs no key

  SetArchiveKey("wrongkey");
  EXPECT_FALSE(ReadDataFile(L".\\sound\\se\\hit.wav", bytes));
  EXPECT_TRUE(bytes.empty());
  SetArchiveKey("");
  EXPECT_FALSE(ReadDataFile(L".\\sound\\se\\hit.wav", bytes));
  SetArchiveKey("rightkey");
  EXPECT_TRUE(ReadDataFile(L".\\sound\\se\\hit.wav", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "RIFF-data");

  // A folder on disk is the data: its archive is not consulted.
  EXPECT_FALSE(ReadDataFile(L".\\script\\inside.txt", bytes));
  EXPECT_TRUE(ReadDataFile(L".\\script\\other.txt", bytes));

  // The extension names a file beside the folders, never a path.
  EXPECT_EQ(SetArchiveExtension(L"..\\..\\x"), -1);
  EXPECT_EQ(SetArchiveExtension(L"a/b"), -1);
  EXPECT_EQ(SetArchiveExtension(L""), -1);
  EXPECT_TRUE(ReadDataFile(L".\\bgm\\tune.mp3", bytes));
  MakeArchive(tree_.Root() + "/csv.pak", {{"t.txt", Bytes("pak")}}, "rightkey");
  EXPECT_EQ(SetArchiveExtension(L"pak"), 0);
  EXPECT_TRUE(ReadDataFile(L".\\csv\\t.txt", bytes));
  EXPECT_FALSE(ReadDataFile(L".\\bgm\\tune.mp3", bytes));
}

TEST_F(KitArchive, ADamagedArchiveIsRefused) {
  // Noise does not compress, so the entry's data fills the bytes after its local header.
  std::vector<uint8_t> noise(5000);
  uint32_t seed = 12345;
  for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  MakeArchive(tree_.Root() + "/texture.dat", {{"x.bmp", noise}}, "hidden1");
  // Flip bytes inside the encrypted data: the entry's authentication code no longer matches.
  std::vector<uint8_t> archive;
  {
    FILE* f = std::fopen((tree_.Root() + "/texture.dat").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) archive.insert(archive.end(), chunk, chunk + n);
    std::fclose(f);
  }
  ASSERT_GT(archive.size(), 5000u);
  for (size_t i = 1000; i < 1010; ++i) archive[i] ^= 0xFF;
  tree_.Write("texture.dat", archive);
  UseArchiveFiles(1);
  SetArchiveKey("hidden1");
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(ReadDataFile(L".\\texture\\x.bmp", bytes));
  EXPECT_TRUE(bytes.empty());
}

// An archive stays open from its first read until the kit's end, keyed on its path: another data
// tree's archive of the same name is its own, and the kit started again reads the archive as it
// is on disk then.
TEST_F(KitArchive, AnOpenArchiveIsThatTreesAndGoesWithTheKit) {
  SetKitBackend(KIT_BACKEND_HEADLESS);
  ASSERT_EQ(InitKit(), 0);
  UseArchiveFiles(1);
  MakeArchive(tree_.Root() + "/csv.dat", {{"t.txt", Bytes("first")}}, "");
  auto read = [] {
    std::vector<uint8_t> bytes;
    ReadDataFile(L".\\csv\\t.txt", bytes);
    return std::string(bytes.begin(), bytes.end());
  };
  EXPECT_EQ(read(), "first");
  {
    TempDataTree other;  // the data root while it lives
    MakeArchive(other.Root() + "/csv.dat", {{"t.txt", Bytes("other")}}, "");
    EXPECT_EQ(read(), "other");
  }
  OsSetProgramFolder(Utf8ToWide(tree_.Root()));
  MakeArchive(tree_.Root() + "/csv.dat", {{"t.txt", Bytes("second")}}, "");
  ShutdownKit();
  ASSERT_EQ(InitKit(), 0);
  EXPECT_EQ(read(), "second");
  ShutdownKit();
}
