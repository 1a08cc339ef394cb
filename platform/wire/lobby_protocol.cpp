#include "platform/wire/lobby_protocol.h"

#include <cstring>

#include "platform/os/byte_fields.h"

namespace lobby {

Writer::Writer(uint16_t type) {
  m_body.reserve(64);
  U16(type);
}

void Writer::U8(uint8_t v) {
  m_body.push_back(v);
}
void Writer::U16(uint16_t v) {
  AppendUint16(m_body, v);
}
void Writer::U32(uint32_t v) {
  AppendUint32(m_body, v);
}
void Writer::U64(uint64_t v) {
  AppendUint64(m_body, v);
}
void Writer::F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  U32(bits);
}
void Writer::Str(const std::string& s) {
  size_t n = s.size() > 0xFFFF ? 0xFFFF : s.size();
  U16(static_cast<uint16_t>(n));
  m_body.insert(m_body.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}
void Writer::Blob(const void* data, size_t size) {
  U32(static_cast<uint32_t>(size));
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (size) m_body.insert(m_body.end(), p, p + size);
}

std::vector<uint8_t> Writer::Frame() const {
  std::vector<uint8_t> out;
  out.reserve(m_body.size() + 4);
  AppendUint32(out, static_cast<uint32_t>(m_body.size()));
  out.insert(out.end(), m_body.begin(), m_body.end());
  return out;
}

Reader::Reader(const uint8_t* body, size_t size) : m_data(body), m_size(size) {
  m_type = U16();
}

bool Reader::Need(size_t n) {
  if (!m_ok || m_size - m_pos < n) {
    m_ok = false;
    return false;
  }
  return true;
}

uint8_t Reader::U8() {
  if (!Need(1)) return 0;
  return m_data[m_pos++];
}
uint16_t Reader::U16() {
  if (!Need(2)) return 0;
  const uint16_t v = GetUint16(m_data + m_pos);
  m_pos += 2;
  return v;
}
uint32_t Reader::U32() {
  if (!Need(4)) return 0;
  const uint32_t v = GetUint32(m_data + m_pos);
  m_pos += 4;
  return v;
}
uint64_t Reader::U64() {
  if (!Need(8)) return 0;
  const uint64_t v = GetUint64(m_data + m_pos);
  m_pos += 8;
  return v;
}
float Reader::F32() {
  uint32_t bits = U32();
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}
std::string Reader::Str(size_t maxBytes) {
  uint16_t n = U16();
  if (n > maxBytes || !Need(n)) {
    m_ok = false;
    return std::string();
  }
  std::string s(reinterpret_cast<const char*>(m_data + m_pos), n);
  m_pos += n;
  return s;
}
std::vector<uint8_t> Reader::Blob(size_t maxBytes) {
  uint32_t n = U32();
  if (n > maxBytes || !Need(n)) {
    m_ok = false;
    return {};
  }
  std::vector<uint8_t> v(m_data + m_pos, m_data + m_pos + n);
  m_pos += n;
  return v;
}
uint32_t Reader::Count(size_t maxCount) {
  uint32_t n = U32();
  if (n > maxCount) {
    m_ok = false;
    return 0;
  }
  return n;
}

void FrameDecoder::Feed(const uint8_t* data, size_t size) {
  if (m_broken || size == 0) return;
  // Drop consumed bytes before growing, so the buffer never holds more than one frame plus
  // what arrived with it.
  if (m_pos > 0 && (m_pos >= 4096 || m_pos == m_buffer.size())) {
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_pos));
    m_pos = 0;
  }
  m_buffer.insert(m_buffer.end(), data, data + size);
}

bool FrameDecoder::Next(std::vector<uint8_t>& body) {
  if (m_broken) return false;
  size_t avail = m_buffer.size() - m_pos;
  if (avail < 4) return false;
  const uint8_t* p = m_buffer.data() + m_pos;
  const uint32_t n = GetUint32(p);
  if (n < 2 || n > m_maxBody) {
    m_broken = true;
    return false;
  }
  if (avail - 4 < n) return false;
  body.assign(p + 4, p + 4 + n);
  m_pos += 4 + n;
  if (m_pos == m_buffer.size()) {
    m_buffer.clear();
    m_pos = 0;
  }
  return true;
}

static void WriteKeyValues(Writer& w, const std::vector<KeyValue>& rows) {
  w.U32(static_cast<uint32_t>(rows.size()));
  for (const KeyValue& kv : rows) {
    w.Str(kv.key);
    w.Str(kv.value);
  }
}

static bool ReadKeyValues(Reader& r, std::vector<KeyValue>& rows, size_t maxRows) {
  uint32_t n = r.Count(maxRows);
  rows.clear();
  for (uint32_t i = 0; i < n && r.Ok(); ++i) {
    KeyValue kv;
    kv.key = r.Str(kMaxLobbyKeyBytes);
    kv.value = r.Str(kMaxLobbyValueBytes);
    rows.push_back(std::move(kv));
  }
  return r.Ok();
}

void WriteSnapshot(Writer& w, const LobbySnapshot& s) {
  w.U64(s.id);
  w.U64(s.owner);
  w.U8(s.type);
  w.I32(s.maxMembers);
  w.U8(s.joinable);
  w.I32(s.memberCount);
  WriteKeyValues(w, s.data);
  w.U32(static_cast<uint32_t>(s.members.size()));
  for (const LobbyMemberInfo& m : s.members) {
    w.U64(m.id);
    w.Str(m.name);
    WriteKeyValues(w, m.data);
  }
}

bool ReadSnapshot(Reader& r, LobbySnapshot& s) {
  s.id = r.U64();
  s.owner = r.U64();
  s.type = r.U8();
  s.maxMembers = r.I32();
  s.joinable = r.U8();
  s.memberCount = r.I32();
  if (!ReadKeyValues(r, s.data, kMaxLobbyKeys)) return false;
  uint32_t n = r.Count(kMaxLobbyMembers);
  s.members.clear();
  for (uint32_t i = 0; i < n && r.Ok(); ++i) {
    LobbyMemberInfo m;
    m.id = r.U64();
    m.name = r.Str(kMaxPersonaBytes);
    ReadKeyValues(r, m.data, kMaxMemberKeys);
    s.members.push_back(std::move(m));
  }
  return r.Ok();
}

void WriteStats(Writer& w, const std::vector<StatValue>& stats) {
  w.U32(static_cast<uint32_t>(stats.size()));
  for (const StatValue& s : stats) {
    w.Str(s.name);
    w.U8(s.type);
    w.I32(s.ivalue);
    w.F32(s.fvalue);
  }
}

bool ReadStats(Reader& r, std::vector<StatValue>& stats) {
  uint32_t n = r.Count(kMaxStatRows);
  stats.clear();
  for (uint32_t i = 0; i < n && r.Ok(); ++i) {
    StatValue s;
    s.name = r.Str(kMaxStatNameBytes);
    s.type = r.U8();
    s.ivalue = r.I32();
    s.fvalue = r.F32();
    stats.push_back(std::move(s));
  }
  return r.Ok();
}

void WriteAchievements(Writer& w, const std::vector<AchievementState>& rows) {
  w.U32(static_cast<uint32_t>(rows.size()));
  for (const AchievementState& a : rows) {
    w.Str(a.name);
    w.U8(a.achieved);
    w.U32(a.unlockTime);
    w.Str(a.displayName);
    w.Str(a.description);
    w.U8(a.hidden);
  }
}

bool ReadAchievements(Reader& r, std::vector<AchievementState>& rows) {
  uint32_t n = r.Count(kMaxStatRows);
  rows.clear();
  for (uint32_t i = 0; i < n && r.Ok(); ++i) {
    AchievementState a;
    a.name = r.Str(kMaxStatNameBytes);
    a.achieved = r.U8();
    a.unlockTime = r.U32();
    a.displayName = r.Str(1024);
    a.description = r.Str(1024);
    a.hidden = r.U8();
    rows.push_back(std::move(a));
  }
  return r.Ok();
}

std::vector<uint8_t> EncodeHello(const HelloMsg& m) {
  Writer w(C_HELLO);
  w.U32(m.version);
  w.U32(m.appId);
  w.U64(m.user);
  w.Str(m.secret);
  w.Str(m.persona);
  w.U32(static_cast<uint32_t>(m.friends.size()));
  for (uint64_t f : m.friends) w.U64(f);
  return w.Frame();
}

bool DecodeHello(Reader& r, HelloMsg& m) {
  m.version = r.U32();
  m.appId = r.U32();
  m.user = r.U64();
  m.secret = r.Str(kSecretHexLength);
  m.persona = r.Str(kMaxPersonaBytes);
  uint32_t n = r.Count(kMaxFriends);
  m.friends.clear();
  for (uint32_t i = 0; i < n && r.Ok(); ++i) m.friends.push_back(r.U64());
  return r.Done();
}

std::vector<uint8_t> EncodeLobbyListRequest(const LobbyListRequest& m) {
  Writer w(C_REQUEST_LOBBY_LIST);
  w.U64(m.call);
  w.U8(m.distance);
  w.I32(m.maxResults);
  w.I32(m.slotsAvailable);
  w.U32(static_cast<uint32_t>(m.strings.size()));
  for (const StringFilter& f : m.strings) {
    w.Str(f.key);
    w.Str(f.value);
    w.I32(f.comparison);
  }
  w.U32(static_cast<uint32_t>(m.numbers.size()));
  for (const NumberFilter& f : m.numbers) {
    w.Str(f.key);
    w.I32(f.value);
    w.I32(f.comparison);
  }
  return w.Frame();
}

bool DecodeLobbyListRequest(Reader& r, LobbyListRequest& m) {
  m.call = r.U64();
  m.distance = r.U8();
  m.maxResults = r.I32();
  m.slotsAvailable = r.I32();
  uint32_t n = r.Count(kMaxFilters);
  m.strings.clear();
  for (uint32_t i = 0; i < n && r.Ok(); ++i) {
    StringFilter f;
    f.key = r.Str(kMaxLobbyKeyBytes);
    f.value = r.Str(kMaxLobbyValueBytes);
    f.comparison = r.I32();
    m.strings.push_back(std::move(f));
  }
  n = r.Count(kMaxFilters);
  m.numbers.clear();
  for (uint32_t i = 0; i < n && r.Ok(); ++i) {
    NumberFilter f;
    f.key = r.Str(kMaxLobbyKeyBytes);
    f.value = r.I32();
    f.comparison = r.I32();
    m.numbers.push_back(std::move(f));
  }
  return r.Done();
}

bool IsCleanText(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0x80 && cp < 0xA0))
      return false;
    i += extra + 1;
  }
  return true;
}

std::string LogSafe(const std::string& s, size_t max) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < s.size() && out.size() < max; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (out.size() >= max && s.size() > max) out += "...";
  return out;
}

}  // namespace lobby
