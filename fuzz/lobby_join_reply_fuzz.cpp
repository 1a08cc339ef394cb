// The host's join reply (channel 101), from bytes of any size.
#include "lobby_message_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes = FitToChannel(data, size, P2P_JOIN_REPLY);
  CJoinReplyPacket reply;
  if (!ParseJoinReplyPacket(bytes.data(), &reply)) return 0;
  // A reply that passes must name slot 0 as the host and carry a result from JOIN_WRONG_PASSWORD
  // up to 1; anything else means the reader accepted a message it has to refuse.
  if (reply.hostSlot != 0 || reply.result < JOIN_WRONG_PASSWORD || reply.result > 1) std::abort();
  if (!IsValidGameType(reply.gameType) || !IsValidCardRarity(reply.cardRarity)) std::abort();
  for (const CPlayerSlotRecord& slot : reply.slots) CheckSlotRecord(slot);
  CheckEnded(reply.lobbyName);
  CheckEnded(reply.lobbyPassword);
  return 0;
}
