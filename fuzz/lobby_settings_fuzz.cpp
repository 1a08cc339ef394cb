// The host's lobby settings and start (channel 103), from bytes of any size.
#include "lobby_message_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes = FitToChannel(data, size, P2P_LOBBY_SETTINGS);
  CLobbySettingsPacket settings;
  if (!ParseLobbySettingsPacket(bytes.data(), &settings)) return 0;
  if (settings.kind == LOBBY_SETTINGS_UPDATE) {
    if (!IsValidGameType(settings.gameType) || !IsValidCardRarity(settings.cardRarity)) std::abort();
  } else if (settings.kind != LOBBY_SETTINGS_START) {
    std::abort();
  }
  CheckEnded(settings.lobbyName);
  CheckEnded(settings.lobbyPassword);
  return 0;
}
