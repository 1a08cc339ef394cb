// The online screens and their services speak of the lobby service the game really uses: no text
// a player can be shown names another online client. The texts are the wide string literals of
// online/ and online/services/ (every text those screens draw or put in a dialog is one; the
// narrow literals there are log lines and data keys), plus the ones the screens build at run
// time from the identity file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "online/services/steam_manager.h"
#include "platform/steam/steam_client.h"

namespace fs = std::filesystem;

namespace {

struct CLiteral {
  std::string file;
  int line;
  std::string text;
};

// The L"..." literals of one source file, comments skipped.
std::vector<CLiteral> WideLiterals(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string s = buffer.str();
  std::vector<CLiteral> out;
  int line = 1;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\n') ++line;
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
      ++line;
      continue;
    }
    if (c == '\'') {  // a character literal, which may hold a quote
      ++i;
      while (i < s.size() && s[i] != '\'') i += s[i] == '\\' ? 2 : 1;
      continue;
    }
    if (c != '"') continue;
    const bool wide = i > 0 && s[i - 1] == 'L';
    std::string text;
    for (++i; i < s.size() && s[i] != '"'; ++i) {
      if (s[i] == '\\' && i + 1 < s.size()) text += s[i++];
      text += s[i];
    }
    if (wide) out.push_back({path.filename().string(), line, text});
  }
  return out;
}

std::vector<CLiteral> OnlineScreenTexts() {
  std::vector<CLiteral> all;
  const fs::path root = fs::path(VELLAMOR_SOURCE_DIR) / "online";
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    for (CLiteral& literal : WideLiterals(entry.path())) all.push_back(literal);
  }
  return all;
}

}  // namespace

TEST(PlayerTexts, NoOnlineScreenTextNamesAnotherClient) {
  const std::vector<CLiteral> texts = OnlineScreenTexts();
  // The scan sees the screens' texts at all: a few it must find.
  int known = 0;
  for (const CLiteral& t : texts)
    known += t.text == "Connection to the lobby service was lost." || t.text == "Wrong password." ||
             t.text == "Unknown lobby service error.";
  EXPECT_EQ(known, 3);
  for (const CLiteral& t : texts) {
    EXPECT_EQ(t.text.find("Steam"), std::string::npos) << t.file << ":" << t.line << ": \"" << t.text << "\"";
    EXPECT_EQ(t.text.find("steam"), std::string::npos) << t.file << ":" << t.line << ": \"" << t.text << "\"";
  }
}

TEST(PlayerTexts, TheServiceAddressIsTheIdentityFilesOne) {
  const struct {
    const char* host;
    uint16_t port;
    const wchar_t* text;
  } cases[] = {
      {"127.0.0.1", 0, L"127.0.0.1:41105"},
      {"lobby.lan", 5000, L"lobby.lan:5000"},
      {"::1", 41200, L"[::1]:41200"},
  };
  for (const auto& c : cases) {
    CSteamIdentity identity;
    identity.serviceHost = c.host;
    identity.servicePort = c.port;
    EXPECT_EQ(LobbyServiceAddressText(identity), c.text) << c.host;
  }
  EXPECT_EQ(UnreachableServiceText(), L"Can't reach the lobby service at " +
                                          LobbyServiceAddressText(SteamClient_Current()->Identity()) + L".");
}
