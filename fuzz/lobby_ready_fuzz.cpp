// A client's ready message (channel 102), from bytes of any size.
#include "lobby_message_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes = FitToChannel(data, size, P2P_READY);
  CReadyPacket ready;
  if (ParseReadyPacket(bytes.data(), &ready) && ready.status != STATUS_READY &&
      ready.status != STATUS_NOT_READY)
    std::abort();
  return 0;
}
