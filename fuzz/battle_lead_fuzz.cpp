// The lead message of an online battle, from bytes of any size and content.
#include "battle_message_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBattleMessage(data, size, BP_LEAD_CARD);
  return 0;
}
