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

  // The input laid over a slot file of the right size, so every field is reached: its start
  // over the front (version, count, the first cards), its end over the fields behind the cards.
  // The cards between stay empty, which keeps every input cheap.
  std::memset(file.data(), 0, file.size());
  std::memcpy(file.data(), data, std::min(size, file.size()));
  const size_t tail = file.size() - SlotOffset::stars;
  const size_t last = std::min(size, tail);
  if (last) std::memcpy(file.data() + file.size() - last, data + size - last, last);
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
    if (std::wcscmp(before[i].id, g_SaveData.cards[i].id) != 0 ||
        before[i].level != g_SaveData.cards[i].level || before[i].exp != g_SaveData.cards[i].exp ||
        before[i].key != g_SaveData.cards[i].key || before[i].locked != g_SaveData.cards[i].locked)
      std::abort();
  }
  return 0;
}
