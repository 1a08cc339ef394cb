// The real game through vellamor-autoplay on a data tree a modder has changed: the game's own
// files, with pictures, sounds and the model replaced by small files that declare far more than
// any data file of the game can be (a picture of 16384x16384, a WAV of 1 Hz, a model of 2^32
// vertices in a file of 2 GB). The game reaches the title and a battle without them, in bounded
// memory, and says which file it left out.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game_process.h"
#include "platform/os/byte_fields.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFramesToTitle = 1020;
constexpr int kHugeSide = 16384;
// Far above what the game takes (tens of megabytes, a few hundred under the sanitizers) and far
// below what a loader that trusts the files takes (gigabytes).
constexpr long kMemoryBoundKb = 1024 * 1024;

// A real PNG of kHugeSide x kHugeSide grey pixels: written a row at a time, it compresses to
// well under a megabyte, and decodes to a gigabyte of pixels.
bool WriteHugePng(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kHugeSide, kHugeSide, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_write_info(png, info);
    std::vector<png_byte> row(kHugeSide, 0x80);
    for (int y = 0; y < kHugeSide; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

// A run-length BMP of kHugeSide x kHugeSide: each row is one end-of-line code, so the file is
// 34 KB; decoded, 256 MB of indices and a gigabyte of colours.
std::vector<uint8_t> HugeRleBmp() {
  const uint32_t paletteBytes = 256 * 4, dataOffset = 14 + 40 + paletteBytes;
  std::vector<uint8_t> out(dataOffset, 0);
  out[0] = 'B';
  out[1] = 'M';
  PutUint32(&out[10], dataOffset);
  PutUint32(&out[14], 40);
  PutInt32(&out[18], kHugeSide);
  PutInt32(&out[22], kHugeSide);
  PutUint16(&out[26], 1);
  PutUint16(&out[28], 8);
  PutUint32(&out[30], 1);  // run-length, 8 bits a pixel
  PutUint32(&out[46], 256);
  for (int i = 0; i < 256; ++i) out[54 + i * 4 + 1] = static_cast<uint8_t>(i);
  for (int y = 0; y < kHugeSide; ++y) out.insert(out.end(), {0, 0});
  out.insert(out.end(), {0, 1});
  PutUint32(&out[2], static_cast<uint32_t>(out.size()));
  PutUint32(&out[34], static_cast<uint32_t>(out.size() - dataOffset));
  return out;
}

// A 41 KB mono 16-bit WAV declaring a sample rate of 1 Hz: converted to the mixer's 44100 Hz,
// each of its bytes would become 88200.
std::vector<uint8_t> OneHertzWav() {
  const uint32_t dataBytes = 41000;
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  AppendUint32(out, 16);
  AppendUint16(out, 1);
  AppendUint16(out, 1);
  AppendUint32(out, 1);
  AppendUint32(out, 2);
  AppendUint16(out, 2);
  AppendUint16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  AppendUint32(out, dataBytes);
  for (uint32_t i = 0; i < dataBytes / 2; ++i) AppendUint16(out, static_cast<uint16_t>(i % 2 ? 3000 : -3000));
  PutUint32(&out[4], static_cast<uint32_t>(out.size() - 8));
  return out;
}

class OversizedAssets : public ::testing::Test {
 protected:
  // The game's data tree mirrored into a folder of its own, every file a link to the real one,
  // and the autoplay tool beside it (it reads the "game" folder beside its own).
  void SetUp() override {
    dir_ = MakeTempFolder();
    ASSERT_FALSE(dir_.empty());
    const fs::path game = dir_ + "/game";
    for (auto it = fs::recursive_directory_iterator(VELLAMOR_GAME_DIR);
         it != fs::recursive_directory_iterator(); ++it) {
      const fs::path to = game / fs::relative(it->path(), VELLAMOR_GAME_DIR);
      if (it->is_directory()) {
        fs::create_directories(to);
      } else {
        fs::create_symlink(it->path(), to);
      }
    }
    fs::create_directories(dir_ + "/bin");
    std::error_code linkError;
    fs::create_hard_link(AutoplayPath(), dir_ + "/bin/vellamor-autoplay", linkError);
    if (linkError) fs::copy_file(AutoplayPath(), dir_ + "/bin/vellamor-autoplay");
    fs::create_directories(dir_ + "/home");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Puts a file of the test's in place of the game's own.
  std::string Replace(const std::string& rel) const {
    const std::string path = dir_ + "/game/" + rel;
    EXPECT_TRUE(fs::is_symlink(path)) << rel << " is not a file of the game's data";
    fs::remove(path);
    return path;
  }
  void Replace(const std::string& rel, const std::vector<uint8_t>& bytes) const {
    std::ofstream(Replace(rel), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  // Autoplay on the prepared tree, its log lines with its output, ended after 120 s at the latest
  // (status 124 then). Outside the sanitizers (which reserve far more address space) under a
  // limit of 4 GB of address space, so that a loader that trusts a file fails at once instead
  // of taking the machine's memory.
  CRunResult Run(const std::string& args) const {
    std::string command = "exec timeout 120 '" + dir_ + "/bin/vellamor-autoplay' --data-home '" + dir_ +
                          "/home' " + args + " 2>&1";
#if !defined(__SANITIZE_ADDRESS__)
    command = "ulimit -v 4000000 && " + command;
#endif
    return RunProgram("/bin/sh", {"-c", command});
  }

  std::string dir_;
};

// The log line that names the file and says it was refused.
bool TellsRefused(const std::string& output, const std::string& rel) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(rel) != std::string::npos && line.find("refused") != std::string::npos) return true;
  }
  return false;
}

TEST_F(OversizedAssets, TheTitleComesUpWithoutAHugePictureOrAOneHertzSound) {
  const std::string picture = "texture/システム/frame.bmp";  // a PNG by its bytes, as the kit reads it
  const std::string sound = "sound/システム用/決定＿小決定（固い）2.wav";
  ASSERT_TRUE(WriteHugePng(Replace(picture)));
  Replace(sound, OneHertzWav());
  // Z on the title's first entry plays the confirm sound and opens the slot choice.
  std::ofstream(dir_ + "/input.txt") << kFramesToTitle << " key Z down\n"
                                     << kFramesToTitle + 2 << " key Z up\n";
  const CRunResult run =
      Run("--frames " + std::to_string(kFramesToTitle + 60) + " --input '" + dir_ + "/input.txt'");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("scene=2 exit=0"), std::string::npos) << run.output;
  EXPECT_LT(run.maxRssKb, kMemoryBoundKb);
  RecordProperty("max_rss_kb", std::to_string(run.maxRssKb));
  EXPECT_TRUE(TellsRefused(run.output, picture)) << run.output;
  EXPECT_TRUE(TellsRefused(run.output, sound)) << run.output;
}

TEST_F(OversizedAssets, ABattleRunsWithoutHugePicturesAOneHertzTuneOrAHugeModel) {
  const std::string background = "texture/背景/戦闘用/地球.bmp";
  const std::string card = "texture/キャラクター/CHR_FENNORY_00.bmp";
  const std::string tune = "bgm/戦闘用/BGM157（雑魚戦）.mp3";  // a WAV by its bytes
  const std::string model = "model/戦闘/影.mv1";
  Replace(background, HugeRleBmp());
  ASSERT_TRUE(WriteHugePng(Replace(card)));
  Replace(tune, OneHertzWav());
  // Counts far past the format's, in a sparse file of 2 GB that takes no disk.
  std::vector<uint8_t> mesh = {'V', 'M', 'S', 'H'};
  for (uint32_t field : {1u, 0xFFFFFFFFu, 0xFFFFFFFFu}) AppendUint32(mesh, field);
  Replace(model, mesh);
  fs::resize_file(dir_ + "/game/" + model, 2ull << 30);

  const CRunResult run = Run("--local-battle 'CHR_FENNORY:20 vs CHR_ZUBBI:20' --frames 600");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("frames=600 scene=4 exit=0"), std::string::npos) << run.output;
  EXPECT_LT(run.maxRssKb, kMemoryBoundKb);
  RecordProperty("max_rss_kb", std::to_string(run.maxRssKb));
  for (const std::string& rel : {background, card, tune, model})
    EXPECT_TRUE(TellsRefused(run.output, rel)) << rel;
}

}  // namespace
