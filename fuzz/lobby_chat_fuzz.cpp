// A chat line (channel 106), from bytes of any size, read and then added to a chat as a line
// from a peer is: whatever is left after the filter holds only allowed characters.
#include "lobby_message_fuzz.h"
#include "online/chat.h"

namespace {

struct SilentChat : CQMR_Chat {
  bool Broadcast(CQMR_ChatMessage&) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes = FitToChannel(data, size, P2P_CHAT);
  CChatPacket packet;
  if (!ParseChatPacket(bytes.data(), &packet)) std::abort();
  CheckEnded(packet.senderName);
  CheckEnded(packet.text);
  static SilentChat chat;
  chat.SetMaxMessages(4);
  if (!chat.AddMessage(CQMR_ChatMessage(packet.text, L"peer", 0, 0), false)) return 0;
  for (wchar_t c : chat.GetMessages().back().GetText())
    if (!chat.GetCharacterCheck().IsAllowed(c)) std::abort();
  if (chat.GetMessageCount() > 4) std::abort();
  return 0;
}
