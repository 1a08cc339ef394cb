#include "platform/steam/steam_identity.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/os/os.h"
#include "platform/wire/lobby_protocol.h"

namespace {

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

bool ParseUint32(const std::string& s, uint32_t& out) {
  if (s.empty() || s.size() > 10) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

bool IsSecret(const std::string& s) {
  if (s.size() != lobby::kSecretHexLength) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string DefaultPersona(uint32_t accountId) {
  std::string digits = std::to_string(accountId % 10000);
  while (digits.size() < 4) digits.insert(digits.begin(), '0');
  return "Player" + digits;
}

}  // namespace

bool FillRandomBytes(void* data, size_t size) {
  uint8_t* p = static_cast<uint8_t*>(data);
  while (size > 0) {
    ssize_t n = getrandom(p, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::wstring IdentityFilePath() {
  return OsGetSaveFolder() + L"/" + IDENTITY_FILE_NAME;
}

CSteamIdentity MakeDefaultIdentity() {
  CSteamIdentity id;
  uint8_t bytes[36] = {};
  if (!FillRandomBytes(bytes, sizeof bytes)) {
    id.accountId = 0;  // no random source: unusable, the caller refuses it
    return id;
  }
  std::memcpy(&id.accountId, bytes, 4);
  id.accountId &= 0x7FFFFFFFu;
  if (id.accountId == 0) id.accountId = 1;
  static const char kHex[] = "0123456789abcdef";
  for (int i = 4; i < 36; ++i) {
    id.secret += kHex[bytes[i] >> 4];
    id.secret += kHex[bytes[i] & 15];
  }
  id.personaName = DefaultPersona(id.accountId);
  id.servicePort = lobby::kDefaultPort;
  return id;
}

bool ParseServiceAddress(const std::string& text, std::string& host, uint16_t& port) {
  std::string t = Trim(text);
  std::string h, p;
  if (!t.empty() && t[0] == '[') {
    size_t close = t.find(']');
    if (close == std::string::npos) return false;
    h = t.substr(1, close - 1);
    if (close + 1 < t.size()) {
      if (t[close + 1] != ':') return false;
      p = t.substr(close + 2);
    }
  } else {
    size_t colon = t.rfind(':');
    if (colon != std::string::npos && t.find(':') == colon) {
      h = t.substr(0, colon);
      p = t.substr(colon + 1);
    } else {
      h = t;
    }
  }
  if (h.empty() || h.size() > 253) return false;
  for (char c : h)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '_'))
      return false;
  uint32_t v = lobby::kDefaultPort;
  if (!p.empty() && (!ParseUint32(p, v) || v == 0 || v > 65535)) return false;
  host = h;
  port = static_cast<uint16_t>(v);
  return true;
}

std::string FormatIdentity(const CSteamIdentity& id) {
  std::string out;
  out += "# Vellamor! online identity. Keep this file private: the secret proves to the lobby\n";
  out += "# service that you are this user. service = host:port of the lobby service; friends =\n";
  out += "# user ids, separated by commas, of players who list you too.\n";
  out += "user_id=" + std::to_string(id.accountId) + "\n";
  out += "secret=" + id.secret + "\n";
  out += "persona_name=" + id.personaName + "\n";
  std::string host =
      id.serviceHost.find(':') != std::string::npos ? "[" + id.serviceHost + "]" : id.serviceHost;
  out +=
      "service=" + host + ":" + std::to_string(id.servicePort ? id.servicePort : lobby::kDefaultPort) + "\n";
  out += "friends=";
  for (size_t i = 0; i < id.friends.size(); ++i) {
    if (i) out += ",";
    out += std::to_string(id.friends[i]);
  }
  out += "\n";
  return out;
}

bool ParseIdentity(const std::string& text, CSteamIdentity& id, std::string& error) {
  CSteamIdentity result;
  bool haveId = false, haveSecret = false;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    if (key == "user_id") {
      if (!ParseUint32(value, result.accountId) || result.accountId == 0) {
        error = "bad user_id";
        return false;
      }
      haveId = true;
    } else if (key == "secret") {
      if (!IsSecret(value)) {
        error = "bad secret";
        return false;
      }
      result.secret = value;
      haveSecret = true;
    } else if (key == "persona_name") {
      if (!value.empty() && value.size() <= lobby::kMaxPersonaBytes && lobby::IsCleanText(value))
        result.personaName = value;
    } else if (key == "service") {
      std::string host;
      uint16_t port = 0;
      if (ParseServiceAddress(value, host, port)) {
        result.serviceHost = host;
        result.servicePort = port;
      }
    } else if (key == "friends") {
      size_t p = 0;
      while (p <= value.size() && result.friends.size() < lobby::kMaxFriends) {
        size_t comma = value.find(',', p);
        if (comma == std::string::npos) comma = value.size();
        uint32_t f = 0;
        if (ParseUint32(Trim(value.substr(p, comma - p)), f) && f != 0) result.friends.push_back(f);
        p = comma + 1;
      }
    }
  }
  if (!haveId || !haveSecret) {
    error = haveId ? "no secret" : "no user_id";
    return false;
  }
  if (result.personaName.empty()) result.personaName = DefaultPersona(result.accountId);
  if (result.servicePort == 0) result.servicePort = lobby::kDefaultPort;
  id = result;
  return true;
}

bool LoadOrCreateIdentity(CSteamIdentity& identity) {
  const std::wstring path = IdentityFilePath();
  const std::string native = WideToUtf8(path);
  // The game keeps nothing in a save folder too long for its records, the identity included.
  if (!OsSaveFolderFits(OsGetSaveFolder())) {
    OsLog("steam: the save folder's path is too long to keep files in; online play is off");
    return false;
  }
  std::vector<uint8_t> bytes;
  // Only a path where nothing at all stands gets a new identity: a file that exists but cannot
  // be read (a dangling link, a pipe, a device, no permission) may still be the player's link
  // to their user id, so it is left alone and the game plays offline.
  if (OsPathTaken(path)) {
    if (!OsReadFile(path, bytes, IDENTITY_FILE_MAX_BYTES)) {
      OsLog("steam: cannot read %s; online play is off and the file is left as it is", native.c_str());
      return false;
    }
    std::string error;
    if (!ParseIdentity(std::string(bytes.begin(), bytes.end()), identity, error)) {
      OsLog("steam: %s is not usable (%s); online play is off until it is fixed or removed", native.c_str(),
            error.c_str());
      return false;
    }
    struct stat st;
    if (stat(native.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
      // The secret must not be readable by other users.
      if (chmod(native.c_str(), OS_FILE_MODE_PRIVATE) != 0)
        OsLog("steam: cannot make %s private", native.c_str());
    }
    return true;
  }
  CSteamIdentity fresh = MakeDefaultIdentity();
  if (fresh.accountId == 0) {
    OsLog("steam: no random source for a new identity");
    return false;
  }
  OsCreateDirectory(OsGetSaveFolder());
  const std::string text = FormatIdentity(fresh);
  if (!OsWriteFileAtomic(path, text.data(), text.size())) {
    OsLog("steam: cannot write %s", native.c_str());
    return false;
  }
  identity = fresh;
  return true;
}
