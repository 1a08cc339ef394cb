// Pictures, sounds and models that no data file of the game can be: each loader refuses them
// from their header, before anything is allocated for what they declare, with a log line naming
// the file. Files at the limits still load.
#include <gtest/gtest.h>

#include <filesystem>

#include "kit_io_fixture.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_3d.h"
#include "platform/kit/kit_asset_limits.h"
#include "platform/os/byte_fields.h"
#include "platform/os/os.h"

namespace {

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The start of a PNG file: its signature and a header chunk declaring the size (nothing
// decodable follows; a loader that trusts the header allocates the pixels first).
std::vector<uint8_t> PngHeader(uint32_t width, uint32_t height) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutBig32(out, 13);
  out.insert(out.end(), {'I', 'H', 'D', 'R'});
  PutBig32(out, width);
  PutBig32(out, height);
  out.insert(out.end(), {8, 2, 0, 0, 0, 0, 0, 0, 0});  // 8-bit RGB, and a CRC no one reaches
  return out;
}

// A BMP file whose header says width x height (the pixels of a real w x h picture follow when
// it is small enough to write).
std::vector<uint8_t> Bmp(int width, int height) {
  const int w = width > 0 && width < 8 ? width : 8, h = height > 0 && height < 8 ? height : 8;
  std::vector<uint8_t> out = EncodeBmp(std::vector<uint32_t>(static_cast<size_t>(w) * h, 0x336699), w, h);
  PutInt32(out.data() + 18, width);
  PutInt32(out.data() + 22, height);
  return out;
}

// A 16-bit PCM WAV of `frames` frames: rate and channels as given, and any number of extra
// format chunks after the first.
std::vector<uint8_t> Wav(uint32_t rate, uint16_t channels, uint32_t frames,
                         std::vector<uint32_t> moreRates = {}) {
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  auto format = [&](uint32_t r) {
    out.insert(out.end(), {'f', 'm', 't', ' '});
    AppendUint32(out, 16);
    AppendUint16(out, 1);
    AppendUint16(out, channels);
    AppendUint32(out, r);
    AppendUint32(out, r * channels * 2);
    AppendUint16(out, static_cast<uint16_t>(channels * 2));
    AppendUint16(out, 16);
  };
  format(rate);
  for (uint32_t r : moreRates) format(r);
  const uint32_t dataBytes = frames * channels * 2;
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  AppendUint32(out, dataBytes);
  out.resize(out.size() + dataBytes, 0);
  PutUint32(out.data() + 4, static_cast<uint32_t>(out.size() - 8));
  return out;
}

// A short 8000 Hz WAV whose data chunk declares `length` bytes, far more than the file holds.
std::vector<uint8_t> WavWithDataLength(uint32_t length) {
  std::vector<uint8_t> out = Wav(8000, 1, 400);
  PutUint32(out.data() + out.size() - 800 - 4, length);
  return out;
}

// An 8000 Hz 16-bit WAV whose data chunk holds one byte, less than a frame.
std::vector<uint8_t> WavOfHalfAFrame() {
  std::vector<uint8_t> out = Wav(8000, 1, 0);
  PutUint32(out.data() + out.size() - 4, 1);
  out.push_back(0x7f);
  PutUint32(out.data() + 4, static_cast<uint32_t>(out.size() - 8));
  return out;
}

// An MPEG-1 Layer III mono file of silent frames whose first frame carries a frame-count tag
// saying `claimedFrames`, whatever the file holds.
std::vector<uint8_t> Mp3Claiming(uint32_t claimedFrames) {
  constexpr size_t kFrameBytes = 144 * 128000 / 44100;
  std::vector<uint8_t> out;
  for (int i = 0; i < 20; ++i) {
    out.insert(out.end(), {0xFF, 0xFB, 0x90, 0xC4});
    out.resize(out.size() + kFrameBytes - 4, 0);
  }
  const size_t tag = 4 + 17;  // after the header and mono side information
  const uint8_t xing[12] = {'X', 'i', 'n', 'g', 0, 0, 0, 1};
  std::copy(xing, xing + 8, out.begin() + tag);
  for (int i = 0; i < 4; ++i) out[tag + 8 + i] = static_cast<uint8_t>(claimedFrames >> (24 - 8 * i));
  return out;
}

std::vector<uint8_t> ModelHeader(uint32_t vertices, uint32_t indices) {
  std::vector<uint8_t> out = {'V', 'M', 'S', 'H'};
  AppendUint32(out, KIT_MODEL_VERSION);
  AppendUint32(out, vertices);
  AppendUint32(out, indices);
  out.resize(out.size() + 4096, 0);
  return out;
}

using KitAssetLimits = HeadlessKit;

// Loads the file with the loader, and the log lines it wrote.
template <typename Load>
int LoadLogged(Load load, const wchar_t* path, std::string& log) {
  ::testing::internal::CaptureStderr();
  const int handle = load(path);
  log = ::testing::internal::GetCapturedStderr();
  return handle;
}

int LoadPicture(const wchar_t* path) {
  return LoadImageFile(path, 0);
}
int LoadSoundFile(const wchar_t* path) {
  return LoadSound(path);
}
int LoadModel(const wchar_t* path) {
  return LoadModelFile(path);
}

struct AssetCase {
  const char* what;
  std::string rel;
  std::vector<uint8_t> bytes;
  int (*load)(const wchar_t*);
  bool loads;
};

TEST_F(KitAssetLimits, EachLoaderRefusesWhatNoDataFileCanBeAndLoadsWhatIsWithinTheLimits) {
  const AssetCase cases[] = {
      {"PNG of 16384x16384", "texture/huge.png", PngHeader(16384, 16384), LoadPicture, false},
      {"PNG of 4097x1", "texture/wide.png", PngHeader(4097, 1), LoadPicture, false},
      {"PNG of 2^31 x 2^31", "texture/absurd.png", PngHeader(0x80000000u, 0x80000000u), LoadPicture, false},
      {"BMP of 16384x16384", "texture/huge.bmp", Bmp(16384, 16384), LoadPicture, false},
      {"BMP of 1x4097", "texture/tall.bmp", Bmp(1, 4097), LoadPicture, false},
      {"top-down BMP of 8x-16384", "texture/down.bmp", Bmp(8, -16384), LoadPicture, false},
      {"BMP of 8x-2^31", "texture/min.bmp", Bmp(8, INT32_MIN), LoadPicture, false},
      {"BMP of 8x8", "texture/small.bmp", Bmp(8, 8), LoadPicture, true},
      {"WAV of 1 Hz", "sound/one.wav", Wav(1, 1, 20000), LoadSoundFile, false},
      {"WAV of 7999 Hz", "sound/low.wav", Wav(7999, 1, 800), LoadSoundFile, false},
      {"WAV of 192001 Hz", "sound/high.wav", Wav(192001, 1, 800), LoadSoundFile, false},
      {"WAV of 9 channels", "sound/many.wav", Wav(44100, 9, 100), LoadSoundFile, false},
      {"WAV whose second format chunk says 1 Hz", "sound/second.wav", Wav(44100, 1, 800, {1}), LoadSoundFile,
       false},
      {"Ogg file",
       "sound/tune.ogg",
       {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0},
       LoadSoundFile,
       false},
      {"MP3 claiming 2^32-1 frames", "bgm/endless.mp3", Mp3Claiming(0xFFFFFFFFu), LoadSoundFile, false},
      {"WAV whose data chunk says 4 GB", "sound/liar.wav", WavWithDataLength(0xF83007D0u), LoadSoundFile,
       false},
      {"WAV of 8000 Hz", "sound/phone.wav", Wav(8000, 1, 800), LoadSoundFile, true},
      {"WAV of half a frame", "sound/half.wav", WavOfHalfAFrame(), LoadSoundFile, true},
      {"WAV of 192000 Hz, 8 channels", "sound/studio.wav", Wav(192000, 8, 1920), LoadSoundFile, true},
      {"MP3 of 20 frames", "bgm/short.mp3", Mp3Claiming(20), LoadSoundFile, true},
      {"model of 2^32-1 vertices", "model/huge.mv1", ModelHeader(0xFFFFFFFFu, 0xFFFFFFFFu), LoadModel, false},
  };
  for (const AssetCase& c : cases) {
    SCOPED_TRACE(c.what);
    tree_.Write(c.rel, c.bytes);
    std::string log;
    const int handle = LoadLogged(c.load, Utf8ToWide(c.rel).c_str(), log);
    if (c.loads) {
      EXPECT_NE(handle, -1) << log;
      EXPECT_EQ(log, "");
      ReleaseHandle(handle);
    } else {
      EXPECT_EQ(handle, -1);
      EXPECT_NE(log.find(c.rel + " refused"), std::string::npos) << log;
    }
  }
}

TEST_F(KitAssetLimits, PicturesOfTheLargestSideLoad) {
  for (auto [w, h] : {std::pair{4096, 1}, std::pair{1, 4096}}) {
    const int made = MakeScreenImage(w, h, 0);
    ASSERT_NE(made, -1);
    ASSERT_TRUE(SaveImagePng(made, (tree_.Root() + "/edge.png").c_str()));
    ReleaseHandle(made);
    const int handle = LoadImageFile(L"edge.png", 0);
    EXPECT_NE(handle, -1) << w << "x" << h;
    int width = 0, height = 0;
    EXPECT_EQ(QueryImageSize(handle, &width, &height), 0);
    EXPECT_EQ(width, w);
    EXPECT_EQ(height, h);
    ReleaseHandle(handle);
  }
}

// Files larger than any of their kind can be are refused unread: a sparse file of 4 GB takes no
// disk, but a loader that reads it whole takes 4 GB of memory.
TEST_F(KitAssetLimits, FilesLargerThanAnyOfTheirKindAreRefusedUnread) {
  const std::pair<const char*, int (*)(const wchar_t*)> cases[] = {{"model/sparse.mv1", LoadModel},
                                                                   {"texture/sparse.bmp", LoadPicture},
                                                                   {"sound/sparse.wav", LoadSoundFile}};
  for (const auto& [rel, load] : cases) {
    SCOPED_TRACE(rel);
    tree_.Write(rel, std::string("BM"));
    std::filesystem::resize_file(tree_.Root() + "/" + rel, 4ull << 30);
    std::string log;
    EXPECT_EQ(LoadLogged(load, Utf8ToWide(rel).c_str(), log), -1);
    EXPECT_NE(log.find(rel), std::string::npos) << log;
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
  }
}

// A sound can only be as long as its file's samples at its rate: the bound is taken from the
// file's size, so a short file never passes for an hour and a long one is refused.
TEST(KitSoundHeader, ASoundLongerThanTheLongestIsRefusedFromItsSizeAndRate) {
  const uint32_t rate = 8000;
  const uint32_t frames = rate * KIT_MAX_SOUND_SECONDS;
  EXPECT_EQ(KitRefuseSoundHeader(Wav(rate, 1, frames)), "");
  EXPECT_NE(KitRefuseSoundHeader(Wav(rate, 1, frames + 2 * rate)).find("would last"), std::string::npos);
  // A data chunk that claims more than the file holds is refused: the decoder would allocate
  // what it claims before reading.
  std::vector<uint8_t> claiming = Wav(rate, 1, 100);
  PutUint32(claiming.data() + claiming.size() - 200 - 4, 0xFFFFFFF0u);
  EXPECT_NE(KitRefuseSoundHeader(claiming).find("past the end"), std::string::npos);
  PutUint32(claiming.data() + claiming.size() - 200 - 4, 200);
  EXPECT_EQ(KitRefuseSoundHeader(claiming), "") << "a chunk that ends with the file is read";
}

}  // namespace
