#include "platform/kit/kit_asset_limits.h"

#include <cstring>

#include "platform/os/byte_fields.h"

namespace {

uint32_t GetBigUint32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
         static_cast<uint32_t>(at[2]) << 8 | at[3];
}

std::string PastLargestPicture(int64_t width, int64_t height) {
  if (width <= KIT_MAX_PICTURE_SIDE && height <= KIT_MAX_PICTURE_SIDE) return "";
  return "declares " + std::to_string(width) + "x" + std::to_string(height) +
         ", past the largest picture of " + std::to_string(KIT_MAX_PICTURE_SIDE) + "x" +
         std::to_string(KIT_MAX_PICTURE_SIDE);
}

// Bits a sample takes in the file: the compressed formats SDL decodes take 4 (ADPCM) or 8
// (A-law, mu-law); PCM below 8 bits is not read at all, so 8 is the fewest that count.
int StoredBitsPerSample(uint16_t tag, uint16_t bits) {
  if (tag == 0x0002 || tag == 0x0011) return 4;
  return bits < 8 ? 8 : bits;
}

// One format chunk against the limits; fileBytes bounds how many samples the file can hold.
std::string RefuseWaveFormat(const uint8_t* fmt, uint32_t length, size_t fileBytes) {
  if (length < 16) return "";  // the decoder refuses it
  uint16_t tag = GetUint16(fmt);
  const uint16_t channels = GetUint16(fmt + 2);
  const uint32_t rate = GetUint32(fmt + 4);
  const uint16_t bits = GetUint16(fmt + 14);
  if (tag == 0xFFFE && length >= 26) tag = GetUint16(fmt + 24);  // the extensible form's sub-format
  if (rate < KIT_MIN_SOUND_RATE || rate > KIT_MAX_SOUND_RATE) {
    return "declares a sample rate of " + std::to_string(rate) + " Hz, outside " +
           std::to_string(KIT_MIN_SOUND_RATE) + ".." + std::to_string(KIT_MAX_SOUND_RATE);
  }
  if (channels < 1 || channels > KIT_MAX_SOUND_CHANNELS) {
    return "declares " + std::to_string(channels) + " channels, outside 1.." +
           std::to_string(KIT_MAX_SOUND_CHANNELS);
  }
  const uint64_t frames = uint64_t{fileBytes} * 8 / (uint64_t{channels} * StoredBitsPerSample(tag, bits));
  if (frames / rate > KIT_MAX_SOUND_SECONDS) {
    return "would last " + std::to_string(frames / rate) + " s, past the longest sound of " +
           std::to_string(KIT_MAX_SOUND_SECONDS) + " s";
  }
  return "";
}

}  // namespace

bool KitLooksLikeWave(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

bool KitLooksLikeMp3(const std::vector<uint8_t>& bytes) {
  if (bytes.size() >= 3 && std::memcmp(bytes.data(), "ID3", 3) == 0) return true;
  return bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}

std::string KitRefusePictureHeader(const std::vector<uint8_t>& bytes) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= 24 && std::memcmp(bytes.data(), kPng, 8) == 0 &&
      std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
    return PastLargestPicture(GetBigUint32(bytes.data() + 16), GetBigUint32(bytes.data() + 20));
  }
  if (bytes.size() >= 26 && bytes[0] == 'B' && bytes[1] == 'M') {
    if (GetUint32(bytes.data() + 14) == 12) {  // the old core header: 16-bit sides
      return PastLargestPicture(GetUint16(bytes.data() + 18), GetUint16(bytes.data() + 20));
    }
    // A negative height is a top-down picture; its size is the magnitude.
    const int64_t width = GetInt32(bytes.data() + 18), height = GetInt32(bytes.data() + 22);
    return PastLargestPicture(width < 0 ? -width : width, height < 0 ? -height : height);
  }
  return "";
}

std::string KitRefuseSoundHeader(const std::vector<uint8_t>& bytes) {
  if (KitLooksLikeMp3(bytes)) return "";  // MPEG audio has only the rates the mixer takes
  if (!KitLooksLikeWave(bytes)) return "is neither a WAV nor an MP3 file";
  // Every format chunk is checked, whichever one the decoder would take.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t length = GetUint32(bytes.data() + at + 4);
    const size_t body = at + 8;
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
      const size_t available = bytes.size() - body;
      const std::string why = RefuseWaveFormat(
          bytes.data() + body, length < available ? length : static_cast<uint32_t>(available), bytes.size());
      if (!why.empty()) return why;
    }
    // The decoder takes a chunk's length as it stands and allocates it before reading, so a
    // chunk that says it runs past the end of the file could ask for gigabytes.
    if (length > bytes.size() - body) {
      return "declares a chunk of " + std::to_string(length) + " bytes past the end of its " +
             std::to_string(bytes.size()) + "-byte file";
    }
    at = body + length + (length & 1);
  }
  return "";
}
