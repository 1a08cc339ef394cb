// The player's identity on the lobby service: a text file "online_identity.txt" in the save
// folder, readable by its owner only, made with a fresh random user id and secret on first
// start. The secret proves to the service that this player is the user id; it is never
// logged or shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CSteamIdentity {
  uint32_t accountId = 0;
  std::string secret;  // 64 lower-case hex digits
  std::string personaName;
  std::string serviceHost = "127.0.0.1";
  uint16_t servicePort = 0;  // 0: the default port
  std::vector<uint32_t> friends;
};

constexpr const wchar_t* IDENTITY_FILE_NAME = L"online_identity.txt";
// The text form is well under this even with the longest name and every friend.
constexpr size_t IDENTITY_FILE_MAX_BYTES = 8 * 1024;

// <data folder>/Quillmoor/Vellamor!/online_identity.txt
std::wstring IdentityFilePath();

// Reads the file, or makes and writes one with defaults when nothing is at its path. False
// (with a log line) when something is there but cannot be used: it is then left as it is; and
// when the save folder is too long for the game to keep files in.
bool LoadOrCreateIdentity(CSteamIdentity& identity);

// The text form and its parser. Unknown keys are ignored; a bad user id or secret is an error,
// a bad name, address or friend falls back to the default with a message in warnings.
std::string FormatIdentity(const CSteamIdentity& identity);
bool ParseIdentity(const std::string& text, CSteamIdentity& identity, std::string& error);

// "host", "host:port" or "[v6]:port"; false when the port is not 1..65535 or the host is empty.
bool ParseServiceAddress(const std::string& text, std::string& host, uint16_t& port);

// A new identity: random user id (never 0) and secret, "Player" + the id's last four digits.
CSteamIdentity MakeDefaultIdentity();

// Fills the buffer from the system's random source; false when it is unavailable.
bool FillRandomBytes(void* data, size_t size);
