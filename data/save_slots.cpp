// Save slot files: the explicit little-endian image of the loaded save data.
#include "data/save_slots.h"

#include <cstring>
#include <cwchar>
#include <memory>
#include <vector>

#include "data/character_table.h"
#include "platform/os/byte_fields.h"
#include "platform/os/os.h"
#include "shell/app_state.h"

namespace {

int32_t ClampInt(int32_t value, int32_t low, int32_t high) {
  return value < low ? low : (value > high ? high : value);
}

// Fields go out one at a time instead of as a struct copy, because wchar_t is not two bytes on
// every platform while the record needs 64 two-byte units: 128 bytes, which is where level begins.
void SerializeCard(const CCard& card, uint8_t* at) {
  PutUtf16Text(at + CardOffset::id, CARD_ID_CHARS, card.id, CARD_ID_CHARS);
  PutInt32(at + CardOffset::level, card.level);
  at[CardOffset::locked] = card.locked;
  // The flag is one byte at 132 and exp starts at 136, so these three bytes are padding. Writing
  // them as zero keeps the record fully defined whatever the buffer held.
  at[CardOffset::locked + 1] = at[CardOffset::locked + 2] = at[CardOffset::locked + 3] = 0;
  PutInt32(at + CardOffset::exp, card.exp);
  PutInt32(at + CardOffset::key, card.key);
}

// Values come in exactly as stored, with no range checks. ApplySlotImage later ends the identifier
// and clamps the level before a card reaches the collection.
void ParseCard(const uint8_t* at, CCard& card) {
  GetUtf16Text(at + CardOffset::id, CARD_ID_CHARS, card.id, CARD_ID_CHARS);
  card.level = GetInt32(at + CardOffset::level);
  card.locked = at[CardOffset::locked];
  card.exp = GetInt32(at + CardOffset::exp);
  card.key = GetInt32(at + CardOffset::key);
}

bool ValidSlot(int32_t slot) {
  return slot >= 0 && slot < SAVE_SLOT_COUNT;
}

// A damaged slot file larger than this is not copied: no slot file was ever near this size.
constexpr size_t kDamagedCopyLimit = 64u << 20;

// Before a save replaces the slot's file: when the file there is no slot file (cut short, or
// something else written over it), its bytes are what the player may still want back, so they
// are kept beside it unless an earlier copy already is.
void KeepDamagedSlotFile(int32_t slot) {
  const std::wstring path = SlotFilePath(slot);
  // Nothing is at the path on the first save to a slot, so there is nothing to keep.
  if (!OsFileExists(path)) return;
  std::vector<uint8_t> bytes;
  // Failing to read the old file does not stop the save: the function returns nothing, and
  // SaveSlot goes on to replace the file.
  if (!OsReadFile(path, bytes, kDamagedCopyLimit)) {
    OsLog("SaveSlot: the file of slot %d cannot be read to be kept; it is replaced", slot);
    return;
  }
  // The image holds 1000 card records, at least 144,000 bytes, so it is put on the heap and not on
  // the stack.
  auto image = std::make_unique<CSaveSlotImage>();
  // Parsing serves only as the test here and its result is dropped. The file's size alone decides,
  // so an intact slot file is replaced without leaving a copy.
  if (ParseSlotImage(bytes.data(), bytes.size(), *image)) return;
  const std::wstring copy = DamagedSlotFilePath(slot);
  if (OsPathTaken(copy)) {
    OsLog("SaveSlot: a damaged file of slot %d is already kept; that copy stays", slot);
    return;
  }
  if (OsWriteFileAtomic(copy, bytes.data(), bytes.size())) {
    OsLog("SaveSlot: the damaged file of slot %d (%zu bytes) is kept as %s", slot, bytes.size(),
          WideToUtf8(copy).c_str());
  } else {
    OsLog("SaveSlot: the damaged file of slot %d could not be kept", slot);
  }
}

}  // namespace

// The folder length is bounded by SAVE_FOLDER_CHARS, so a folder text that fills its array is not
// read past its end. The 0 before the number is literal: slot 2 gives "/slot02.sav" after the
// folder. The slot is not checked here.
std::wstring SlotFilePath(int32_t slot) {
  return std::wstring(g_AppState.saveFolder, wcsnlen(g_AppState.saveFolder, SAVE_FOLDER_CHARS)) + L"/slot0" +
         std::to_wstring(slot) + L".sav";
}

std::wstring DamagedSlotFilePath(int32_t slot) {
  return SlotFilePath(slot) + L".damaged";
}

void SerializeSlotImage(const CSaveSlotImage& image, uint8_t* out) {
  // The caller must provide SAVE_SLOT_FILE_SIZE bytes. Clearing them first is what leaves the
  // unused card records zero, since the loop below stops at the card count.
  std::memset(out, 0, SAVE_SLOT_FILE_SIZE);
  // The clamped count both bounds the loop and is written to the file, so the two agree: an image
  // claiming 1200 cards is written as 1000.
  const int32_t count = ClampInt(image.cardCount, 0, SAVE_CARD_CAPACITY);
  PutInt32(out + SlotOffset::version, image.version);
  PutInt32(out + SlotOffset::cardCount, count);
  // Record i starts at 8 + 144 * i, so record 999 ends at 144,008, exactly where the stars are
  // stored. A change to the capacity or the record size moves every later offset.
  for (int32_t i = 0; i < count; ++i)
    SerializeCard(image.cards[i], out + SlotOffset::cards + SAVE_CARD_RECORD_SIZE * static_cast<size_t>(i));
  PutInt32(out + SlotOffset::stars, image.stars);
  PutInt32(out + SlotOffset::nextCardKey, image.nextCardKey);
  for (int i = 0; i < PARTY_SLOT_COUNT; ++i)
    PutInt32(out + SlotOffset::partyKeys + 4 * i, image.partyKeys[i]);
  PutInt32(out + SlotOffset::playthrough, image.playthrough);
  PutInt32(out + SlotOffset::reserved, image.reserved);
  PutInt32(out + SlotOffset::storyStage, image.storyStage);
  std::memcpy(out + SlotOffset::placeFlags, image.placeFlags, PLACE_FLAG_BYTES);
  // The last flag ends at 145,064 + 4 * 256 = 146,088, the full file size.
  for (int i = 0; i < SYSTEM_FLAG_COUNT; ++i)
    PutInt32(out + SlotOffset::systemFlags + 4 * i, image.systemFlags[i]);
}

bool ParseSlotImage(const uint8_t* bytes, size_t size, CSaveSlotImage& image) {
  // Zeroing comes before the size check, so a refused file leaves no old content in the image, and
  // the flags skipped for an old version read as 0.
  std::memset(&image, 0, sizeof image);
  // Slot files have one size only: anything else is a torn or foreign file.
  if (!bytes || size != SAVE_SLOT_FILE_SIZE) return false;
  image.version = GetInt32(bytes + SlotOffset::version);
  // The count is kept as stored, even if negative or above 1000, and all 1000 records are read
  // regardless of it. Whoever walks the cards has to clamp it first, as ApplySlotImage and
  // ReadSlotSummaries do.
  image.cardCount = GetInt32(bytes + SlotOffset::cardCount);
  for (int i = 0; i < SAVE_CARD_CAPACITY; ++i)
    ParseCard(bytes + SlotOffset::cards + SAVE_CARD_RECORD_SIZE * static_cast<size_t>(i), image.cards[i]);
  image.stars = GetInt32(bytes + SlotOffset::stars);
  image.nextCardKey = GetInt32(bytes + SlotOffset::nextCardKey);
  for (int i = 0; i < PARTY_SLOT_COUNT; ++i)
    image.partyKeys[i] = GetInt32(bytes + SlotOffset::partyKeys + 4 * i);
  image.playthrough = GetInt32(bytes + SlotOffset::playthrough);
  image.reserved = GetInt32(bytes + SlotOffset::reserved);
  image.storyStage = GetInt32(bytes + SlotOffset::storyStage);
  std::memcpy(image.placeFlags, bytes + SlotOffset::placeFlags, PLACE_FLAG_BYTES);
  // Files from before version 1100 kept other meanings in these words.
  if (image.version >= SAVE_SLOT_OLDEST_FLAGS_VERSION)
    for (int i = 0; i < SYSTEM_FLAG_COUNT; ++i)
      image.systemFlags[i] = GetInt32(bytes + SlotOffset::systemFlags + 4 * i);
  return true;
}

// The counterpart of ApplySlotImage: what one copies out of g_SaveData the other copies back, so a
// new saved field has to be added to both, and to SerializeSlotImage and ParseSlotImage.
void MakeSlotImage(CSaveSlotImage& image) {
  std::memset(&image, 0, sizeof image);
  image.version = SAVE_SLOT_VERSION;
  if (g_SaveData.stars > STARS_MAX) g_SaveData.stars = STARS_MAX;
  image.stars = g_SaveData.stars;
  image.nextCardKey = g_SaveData.nextCardKey;
  // Cards past the capacity stay in memory but are left out of the image; the earliest acquired
  // are the ones written.
  const size_t count =
      g_SaveData.cards.size() < SAVE_CARD_CAPACITY ? g_SaveData.cards.size() : SAVE_CARD_CAPACITY;
  image.cardCount = static_cast<int32_t>(count);
  for (size_t i = 0; i < count; ++i) image.cards[i] = g_SaveData.cards[i];
  for (int i = 0; i < PARTY_SLOT_COUNT; ++i) image.partyKeys[i] = g_SaveData.partyKeys[i];
  image.playthrough = g_SaveData.playthrough;
  image.reserved = g_SaveData.reserved;
  image.storyStage = g_SaveData.storyStage;
  std::memcpy(image.placeFlags, g_SaveData.placeFlags, PLACE_FLAG_BYTES);
  std::memcpy(image.systemFlags, g_SaveData.systemFlags, sizeof image.systemFlags);
}

bool SaveSlot(int32_t slot) {
  if (!ValidSlot(slot)) {
    OsLog("SaveSlot: no slot %d", slot);
    return false;
  }
  // With an empty folder the path would become "/slot00.sav", outside any save folder, so the save
  // stops here.
  if (g_AppState.saveFolder[0] == 0) {
    OsLog("SaveSlot: no save folder");
    return false;
  }
  auto image = std::make_unique<CSaveSlotImage>();
  MakeSlotImage(*image);
  std::vector<uint8_t> bytes(SAVE_SLOT_FILE_SIZE);
  SerializeSlotImage(*image, bytes.data());
  // This has to run before the write, which replaces the very bytes to be kept. It comes after the
  // new image is complete in memory, and its outcome does not affect the save.
  KeepDamagedSlotFile(slot);
  if (!OsWriteFileAtomic(SlotFilePath(slot), bytes.data(), bytes.size())) {
    OsLog("SaveSlot: slot %d was not saved", slot);
    return false;
  }
  return true;
}

// Only fills the image; g_SaveData stays as it is until ApplySlotImage is called, so slots can be
// inspected without loading them.
bool LoadSlotImage(int32_t slot, CSaveSlotImage* image) {
  // On these refusals, and when the read below fails, the image is left untouched; only a failed
  // parse zeroes it. Use the image only after a true result.
  if (!image || !ValidSlot(slot) || g_AppState.saveFolder[0] == 0) return false;
  std::vector<uint8_t> bytes;
  // Slot files have one size: a larger file is refused before a byte of it is read.
  if (!OsReadFile(SlotFilePath(slot), bytes, SAVE_SLOT_FILE_SIZE)) return false;
  if (!ParseSlotImage(bytes.data(), bytes.size(), *image)) {
    OsLog("LoadSlotImage: slot %d refused: %zu bytes instead of %zu", slot, bytes.size(),
          SAVE_SLOT_FILE_SIZE);
    return false;
  }
  return true;
}

void ApplySlotImage(const CSaveSlotImage* image) {
  if (!image) return;
  g_SaveData.stars = image->stars;
  g_SaveData.nextCardKey = image->nextCardKey;
  g_SaveData.cards.clear();
  const int32_t count = ClampInt(image->cardCount, 0, SAVE_CARD_CAPACITY);
  g_SaveData.cards.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // The image is const, so the corrections are made on a copy. Experience and key are taken over
    // unchanged.
    CCard card = image->cards[i];
    card.id[CARD_ID_CHARS - 1] = 0;
    // A stored level of 0 becomes 1 and 45 becomes 30.
    card.level = ClampInt(card.level, CARD_LEVEL_MIN, CARD_LEVEL_TOP);
    g_SaveData.cards.push_back(card);
  }
  for (int i = 0; i < PARTY_SLOT_COUNT; ++i) g_SaveData.partyKeys[i] = image->partyKeys[i];
  g_SaveData.playthrough = image->playthrough;
  g_SaveData.reserved = image->reserved;
  g_SaveData.storyStage = image->storyStage;
  std::memcpy(g_SaveData.placeFlags, image->placeFlags, PLACE_FLAG_BYTES);
  std::memcpy(g_SaveData.systemFlags, image->systemFlags, sizeof g_SaveData.systemFlags);
}

// One image is reused for all the slots, which is why a slot that fails to load must skip the rest
// of the loop. The array needs room for count entries, or three if count is larger; a count of 0
// or less writes nothing.
bool ReadSlotSummaries(CSlotSummary out[], int32_t count) {
  auto image = std::make_unique<CSaveSlotImage>();
  if (count > SAVE_SLOT_COUNT) count = SAVE_SLOT_COUNT;
  for (int32_t slot = 0; slot < count; ++slot) {
    CSlotSummary& summary = out[slot];
    summary = CSlotSummary{};
    if (!LoadSlotImage(slot, image.get())) {
      // A failed load with a file at the path means damaged; without one the slot is simply empty
      // and its summary stays at the defaults.
      summary.damaged = OsFileExists(SlotFilePath(slot)) ? 1 : 0;
      continue;
    }
    summary.exists = 1;
    // The clamped count also bounds the loop below, keeping it inside the image's card array.
    summary.cardCount = ClampInt(image->cardCount, 0, SAVE_CARD_CAPACITY);
    summary.stars = image->stars;
    summary.storyStage = image->storyStage;
    summary.playthrough = image->playthrough;
    std::vector<std::wstring> commons;
    // The walk stops at the third distinct common character: with common cards A, B, A, C, D it
    // ends after C and reports 3.
    for (int32_t i = 0; i < summary.cardCount && commons.size() < 3; ++i) {
      const wchar_t* id = image->cards[i].id;
      if (GetCharacterCategory(id) != CATEGORY_CHARACTER || GetCharacterRarity(id) != RARITY_C) continue;
      bool seen = false;
      // One side is a std::wstring, so this compares the text and not the pointers.
      for (const std::wstring& c : commons) seen = seen || c == id;
      if (!seen) commons.emplace_back(id);
    }
    summary.distinctCommon = static_cast<int32_t>(commons.size());
  }
  return true;
}

// Resets memory only; the slot files keep their content until SaveSlot is called.
void NewGameData(int32_t storyStage) {
  g_SaveData.cards.clear();
  g_SaveData.stars = 0;
  g_SaveData.nextCardKey = NEW_GAME_CARD_KEY;
  for (int i = 0; i < PARTY_SLOT_COUNT; ++i) g_SaveData.partyKeys[i] = 0;
  g_SaveData.reserved = 0;
  g_SaveData.playthrough = 1;
  g_SaveData.storyStage = storyStage;
  std::memset(g_SaveData.systemFlags, 0, sizeof g_SaveData.systemFlags);
  // The place flags are left alone: every story stage clears them when it opens.
}
