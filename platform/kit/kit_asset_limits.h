// What no data file of the game can be, so that a modder's picture, sound or model can never
// take the machine's memory: the largest picture, the sample rates and channels the mixer takes,
// the longest sound and the largest file of each kind. The loaders refuse anything past them
// with a log line naming the file, and the game goes on without it. The largest of the game's
// own files are far below every limit (pictures of 640x480, sounds of 44100 Hz lasting seconds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/kit_model_format.h"

constexpr int KIT_MAX_PICTURE_SIDE = 4096;
constexpr size_t KIT_MAX_PICTURE_FILE_BYTES = size_t{128} << 20;  // a 4096x4096 BMP of 32 bits is 64 MB
constexpr int KIT_MIN_SOUND_RATE = 8000;
constexpr int KIT_MAX_SOUND_RATE = 192000;
constexpr int KIT_MAX_SOUND_CHANNELS = 8;
constexpr int KIT_MAX_SOUND_SECONDS = 20 * 60;
constexpr size_t KIT_MAX_SOUND_FILE_BYTES = size_t{256} << 20;
constexpr size_t KIT_MAX_MODEL_FILE_BYTES = KIT_MODEL_HEADER_BYTES +
                                            size_t{KIT_MODEL_MAX_VERTICES} * KIT_MODEL_VERTEX_BYTES +
                                            size_t{KIT_MODEL_MAX_INDICES} * 2;

bool KitLooksLikeWave(const std::vector<uint8_t>& bytes);
// An ID3 tag or an MPEG audio frame sync at the start, as the mixer takes MP3.
bool KitLooksLikeMp3(const std::vector<uint8_t>& bytes);

// Why the header of a picture file (PNG or BMP) rules it out, or "" when it may be decoded: a
// width or height past KIT_MAX_PICTURE_SIDE. Read from the header alone, before anything is
// allocated for the pixels.
std::string KitRefusePictureHeader(const std::vector<uint8_t>& bytes);
// Why a sound file is ruled out, or "" when it may be decoded: neither WAV nor MP3; a WAV whose
// format chunk (any of them) declares a sample rate or a channel count the mixer does not take,
// or whose samples would last longer than KIT_MAX_SOUND_SECONDS. The mixer converts every sound
// to its own rate, so a rate of 1 Hz would make each byte of a small file tens of thousands.
std::string KitRefuseSoundHeader(const std::vector<uint8_t>& bytes);
