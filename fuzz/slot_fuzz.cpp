// Slot files of any size and content: refused, or loaded into clamped, terminated values that
// save and load back to the same data.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <vector>

#include "data/save_slots.h"

namespace {

void CheckSaveData() {
  if (g_SaveData.cards.size() > static_cast<size_t>(SAVE_CARD_CAPACITY)) std::abort();
  for (const CCard& card : g_SaveData.cards) {
    if (card.level < CARD_LEVEL_MIN || card.level > CARD_LEVEL_TOP) std::abort();
    if (wcsnlen(card.id, CARD_ID_CHARS) >= static_cast<size_t>(CARD_ID_CHARS)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto image = std::make_unique<CSaveSlotImage>();
  static auto again = std::make_unique<CSaveSlotImage>();
  static std::vector<uint8_t> file(SAVE_SLOT_FILE_SIZE);
  static std::vector<uint8_t> written(SAVE_SLOT_FILE_SIZE);

  // The input as it stands: only a whole slot file is taken.
  if (ParseSlotImage(data, size, *image) != (size == SAVE_SLOT_FILE_SIZE)) std::abort();

  // The input laid over a slot file of the right size, so every field is reached.
  std::memset(file.data(), 0, file.size());
  if (size > 8) {
    // The first 8 bytes (version, count) stay at the front; the rest is repeated over the file.
    std::memcpy(file.data(), data, 8);
    for (size_t at = 8; at < file.size(); at += size - 8)
      std::memcpy(file.data() + at, data + 8, std::min(size - 8, file.size() - at));
  } else if (size) {
    std::memcpy(file.data(), data, size);
  }
  if (!ParseSlotImage(file.data(), file.size(), *image)) std::abort();
  ApplySlotImage(image.get());
  CheckSaveData();

  // What was loaded saves and loads back unchanged.
  MakeSlotImage(*image);
  SerializeSlotImage(*image, written.data());
  if (!ParseSlotImage(written.data(), written.size(), *again)) std::abort();
  std::vector<CCard> before = g_SaveData.cards;
  ApplySlotImage(again.get());
  if (before.size() != g_SaveData.cards.size()) std::abort();
  for (size_t i = 0; i < before.size(); ++i) {
    if (std::wcscmp(before[i].id, g_SaveData.cards[i].id) != 0 || before[i].level != g_SaveData.cards[i].level ||
        before[i].exp != g_SaveData.cards[i].exp || before[i].key != g_SaveData.cards[i].key ||
        before[i].locked != g_SaveData.cards[i].locked)
      std::abort();
  }
  return 0;
}
