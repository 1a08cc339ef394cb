// bench_online_home HOME USER PORT: a data home for one player of the online figures, as the
// online e2e tests prepare theirs: the identity on the lobby service at 127.0.0.1:PORT (user id
// USER and a secret of its own) and slot 0 with three common characters, so that the title's
// Multiplayer entry is open. Prints nothing; exit 1 when the slot could not be written.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/character_table.h"
#include "data/save_data.h"
#include "data/save_slots.h"
#include "platform/os/os.h"
#include "shell/app_state.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const fs::path save = fs::path(argv[1]) / "Quillmoor" / "Vellamor!";
  fs::create_directories(save);
  const std::string user = argv[2];
  std::ofstream(save / "online_identity.txt")
      << "user_id=" << user << "\nsecret=" << std::string(64, 'a' + user.back() % 6) << "\npersona_name=P"
      << user << "\nservice=127.0.0.1:" << argv[3] << "\nfriends=\n";
  chmod((save / "online_identity.txt").c_str(), 0600);
  BuildCharacterTable();
  std::wcsncpy(g_AppState.saveFolder, Utf8ToWide(save.string()).c_str(), SAVE_FOLDER_CHARS - 1);
  NewGameData(1);
  for (const wchar_t* id : {L"CHR_ZUBBI", L"CHR_FENNORY", L"CHR_UDRIK"})
    if (!AddCard(id, false, 10, 0)) return 1;
  for (int i = 0; i < 3; ++i) g_SaveData.partyKeys[i] = g_SaveData.cards[i].key;
  return SaveSlot(0) ? 0 : 1;
}
