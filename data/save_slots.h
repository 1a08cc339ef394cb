// The three save slot files "slot00.sav".."slot02.sav" and a new game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "data/save_data.h"

constexpr int SAVE_SLOT_COUNT = 3;
constexpr int32_t SAVE_SLOT_VERSION = 1105;
constexpr int32_t SAVE_SLOT_OLDEST_FLAGS_VERSION = 1100;  // older files lose their system flags
constexpr size_t SAVE_CARD_RECORD_SIZE = 144;
constexpr size_t SAVE_SLOT_FILE_SIZE = 146088;

// Byte offsets of the slot file (the Windows layout of the image, little-endian).
namespace SlotOffset {
constexpr size_t version = 0;
constexpr size_t cardCount = 4;
constexpr size_t cards = 8;
constexpr size_t stars = 144008;
constexpr size_t nextCardKey = 144012;
constexpr size_t partyKeys = 144016;
constexpr size_t playthrough = 144028;
constexpr size_t reserved = 144032;
constexpr size_t storyStage = 144036;
constexpr size_t placeFlags = 144040;
constexpr size_t systemFlags = 145064;
}  // namespace SlotOffset

// Byte offsets inside one card record.
namespace CardOffset {
constexpr size_t id = 0;
constexpr size_t level = 128;
constexpr size_t locked = 132;
constexpr size_t exp = 136;
constexpr size_t key = 140;
}  // namespace CardOffset

// A slot file in memory.
struct CSaveSlotImage {
  int32_t version;
  int32_t cardCount;  // valid records, 0..1000
  CCard cards[SAVE_CARD_CAPACITY];
  int32_t stars;
  int32_t nextCardKey;
  int32_t partyKeys[PARTY_SLOT_COUNT];
  int32_t playthrough;
  int32_t reserved;
  int32_t storyStage;
  uint8_t placeFlags[PLACE_FLAG_BYTES];
  int32_t systemFlags[SYSTEM_FLAG_COUNT];
};

// The title's view of a slot.
struct CSlotSummary {
  uint8_t exists;
  int32_t cardCount;
  int32_t stars;
  int32_t storyStage;
  int32_t playthrough;
  int32_t distinctCommon;  // 0..3
  uint8_t damaged;         // a file is at the slot's path but it is no slot file (cut short, foreign)
};

// Writes g_SaveData into the slot (stars above 99999 are capped in memory too). The old file
// is replaced only once the new one is complete; false (and a log line) when it was not written.
// A damaged file in the slot's place is first kept beside it (DamagedSlotFilePath).
bool SaveSlot(int32_t slot);
// Reads a slot file into image. False when it is missing, or (with a log line) not a slot file.
bool LoadSlotImage(int32_t slot, CSaveSlotImage* image);
// Copies an image into g_SaveData; identifiers end terminated, levels are clamped to 1..30
// and the card count to 0..1000.
void ApplySlotImage(const CSaveSlotImage* image);
// Summaries of slots 0..count-1 (at most 3); a slot whose file cannot be read is marked damaged.
// Always true.
bool ReadSlotSummaries(CSlotSummary out[], int32_t count);
void NewGameData(int32_t storyStage);

std::wstring SlotFilePath(int32_t slot);
// "slot0N.sav.damaged": the bytes of a damaged slot file, kept by the first save that replaces
// it. One copy is kept: a later damaged file never replaces it.
std::wstring DamagedSlotFilePath(int32_t slot);
// The image of g_SaveData as SaveSlot writes it.
void MakeSlotImage(CSaveSlotImage& image);
// The file bytes of an image: all SAVE_SLOT_FILE_SIZE bytes, records past cardCount zero.
void SerializeSlotImage(const CSaveSlotImage& image, uint8_t* out);
// Reads slot file bytes into image. A file of any other size than 146,088 bytes is refused
// (false, image zeroed); a version below 1100 clears the system flags.
bool ParseSlotImage(const uint8_t* bytes, size_t size, CSaveSlotImage& image);
