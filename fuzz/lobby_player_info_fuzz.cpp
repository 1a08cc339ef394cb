// The join request and the stats message (channels 100 and 107), from bytes of any size.
#include "lobby_message_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes = FitToChannel(data, size, P2P_JOIN_REQUEST);
  CPlayerInfoPacket info;
  if (!ParsePlayerInfoPacket(bytes.data(), &info)) return 0;
  CheckEnded(info.password);
  CheckSlotRecord(info.player);
  return 0;
}
