// The player's identity file ("online_identity.txt") of any content, read from the save folder
// as the game reads it at start-up: refused and left as it is, or read into an identity whose
// every field is in range and which reads back the same from the text it is written as.
#include <cstring>

#include "fuzz_data_tree.h"
#include "platform/steam/steam_identity.h"
#include "platform/wire/lobby_protocol.h"

namespace {

bool Same(const CSteamIdentity& a, const CSteamIdentity& b) {
  return a.accountId == b.accountId && a.secret == b.secret && a.personaName == b.personaName &&
         a.serviceHost == b.serviceHost && a.servicePort == b.servicePort && a.friends == b.friends;
}

void CheckFields(const CSteamIdentity& id) {
  if (id.accountId == 0 || id.secret.size() != lobby::kSecretHexLength) std::abort();
  if (id.personaName.empty() || id.personaName.size() > lobby::kMaxPersonaBytes) std::abort();
  if (id.servicePort == 0 || id.serviceHost.empty()) std::abort();
  if (id.friends.size() > lobby::kMaxFriends) std::abort();
  for (uint32_t f : id.friends) {
    if (f == 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& root = FuzzDataTree("identity-fuzz");
  WriteFuzzFile(root, "home/Quillmoor/Vellamor!/online_identity.txt", data, size);
  CSteamIdentity loaded;
  const bool ok = LoadOrCreateIdentity(loaded);

  CSteamIdentity parsed;
  std::string error;
  const bool parses = ParseIdentity(std::string(reinterpret_cast<const char*>(data), size), parsed, error);
  // The file is read whole up to its largest size, and never replaced.
  if (ok != (parses && size <= IDENTITY_FILE_MAX_BYTES)) std::abort();
  if (std::filesystem::file_size(root / "home/Quillmoor/Vellamor!/online_identity.txt") != size) std::abort();
  if (!ok) return 0;
  if (!Same(loaded, parsed)) std::abort();
  CheckFields(loaded);
  CSteamIdentity again;
  if (!ParseIdentity(FormatIdentity(loaded), again, error) || !Same(again, loaded)) std::abort();
  return 0;
}
