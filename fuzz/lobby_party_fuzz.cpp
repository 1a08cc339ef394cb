// The party message of the lobby room (channel 104), from bytes of any size: what passes is a
// party of three cards of the table at levels 1..30, or the cancel form.
#include "lobby_message_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes = FitToChannel(data, size, P2P_PARTY);
  CPartyMessage message;
  if (!ParsePartyMessage(bytes.data(), &message) || message.cancel) return 0;
  const CBattleParty& party = message.party;
  if (party.cardCount != 3) std::abort();
  for (int i = 0; i < BATTLE_PARTY_MAX; ++i) {
    CheckEnded(party.characterIds[i]);
    if (i < 3 && !IsKnownCharacter(party.characterIds[i])) std::abort();
    if (i < 3 && (party.levels[i] < BATTLE_LEVEL_MIN || party.levels[i] > BATTLE_LEVEL_MAX)) std::abort();
    if (i >= 3 && (party.characterIds[i][0] != L'\0' || party.levels[i] != 0)) std::abort();
  }
  return 0;
}
