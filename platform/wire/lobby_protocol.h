// The lobby service protocol, spoken by the game's Steam client and by vellamor-lobbyd.
//
// A stream of frames over TCP: a 4-byte little-endian body length, then the body: a 2-byte
// message type and the message's fields. Integers are little-endian, strings and blobs carry a
// length before their bytes (strings are UTF-8). Every read is bounded: a frame longer than
// kMaxFrameBody, a short field or trailing bytes make the whole message invalid, and the
// receiver closes that connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lobby {

constexpr uint32_t kProtocolVersion = 1;
constexpr uint16_t kDefaultPort = 41105;
constexpr uint32_t kMaxFrameBody = 256 * 1024;
constexpr uint32_t kMaxP2PPayload = 32 * 1024;
constexpr int kMaxP2PChannel = 65535;
constexpr size_t kMaxLobbyKeyBytes = 255;
constexpr size_t kMaxLobbyValueBytes = 8192;
constexpr size_t kMaxLobbyKeys = 64;              // per lobby
constexpr size_t kMaxMemberKeys = 16;             // per member of a lobby
constexpr size_t kMaxLobbyDataBytes = 32 * 1024;  // keys and values of one lobby together
constexpr size_t kMaxMemberDataBytes = 256;       // of one member
constexpr size_t kMaxPersonaBytes = 64;
constexpr size_t kSecretHexLength = 64;  // 32 random bytes as hex
constexpr int kMaxLobbyMembers = 250;
constexpr int kMaxLobbyListResults = 500;
constexpr size_t kMaxFriends = 250;
constexpr size_t kMaxStatNameBytes = 128;
constexpr size_t kMaxStatRows = 256;
constexpr size_t kMaxFilters = 16;

enum MsgType : uint16_t {
  // client to service
  C_HELLO = 1,
  C_PING = 2,
  C_CREATE_LOBBY = 3,
  C_JOIN_LOBBY = 4,
  C_LEAVE_LOBBY = 5,
  C_SET_LOBBY_DATA = 6,
  C_SET_MEMBER_DATA = 7,
  C_SET_JOINABLE = 8,
  C_SET_OWNER = 9,
  C_REQUEST_LOBBY_LIST = 10,
  C_REQUEST_LOBBY_DATA = 11,
  C_P2P_SEND = 12,
  C_P2P_ACCEPT = 13,
  C_P2P_CLOSE = 14,
  C_REQUEST_STATS = 15,
  C_STORE_STATS = 16,
  C_REQUEST_GLOBAL_STATS = 17,
  C_FIND_LEADERBOARD = 18,
  // service to client
  S_WELCOME = 101,
  S_PONG = 102,
  S_LOBBY_CREATED = 103,
  S_LOBBY_ENTER = 104,
  S_LOBBY_STATE = 105,
  S_LOBBY_MEMBER = 106,
  S_LOBBY_DATA = 107,
  S_LOBBY_OWNER = 108,
  S_LOBBY_JOINABLE = 109,
  S_LOBBY_LEFT = 110,
  S_LOBBY_LIST = 111,
  S_LOBBY_DATA_RESULT = 112,
  S_P2P_MESSAGE = 113,
  S_P2P_SESSION_REQUEST = 114,
  S_P2P_CONNECT_FAIL = 115,
  S_USER_INFO = 116,
  S_STATS = 117,
  S_STATS_STORED = 118,
  S_GLOBAL_STATS = 119,
  S_LEADERBOARD_FOUND = 120,
  S_FRIEND_PRESENCE = 121,
};

// Changes reported with S_LOBBY_MEMBER (the same bits as the lobby chat update callback).
enum MemberChange : uint32_t {
  MEMBER_ENTERED = 0x1,
  MEMBER_LEFT = 0x2,
  MEMBER_DISCONNECTED = 0x4,
};

// ---- field writer and bounded reader ----

class Writer {
 public:
  explicit Writer(uint16_t type);
  void U8(uint8_t v);
  void U16(uint16_t v);
  void U32(uint32_t v);
  void U64(uint64_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
  void F32(float v);
  void Str(const std::string& s);            // u16 length + bytes
  void Blob(const void* data, size_t size);  // u32 length + bytes
  // The finished frame: length prefix and body.
  std::vector<uint8_t> Frame() const;
  const std::vector<uint8_t>& Body() const { return m_body; }

 private:
  std::vector<uint8_t> m_body;
};

class Reader {
 public:
  Reader(const uint8_t* body, size_t size);
  uint16_t Type() const { return m_type; }
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  uint64_t U64();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  int64_t I64() { return static_cast<int64_t>(U64()); }
  float F32();
  // A string of at most maxBytes; longer marks the message invalid.
  std::string Str(size_t maxBytes);
  std::vector<uint8_t> Blob(size_t maxBytes);
  // A count of following rows, at most maxCount.
  uint32_t Count(size_t maxCount);
  bool Ok() const { return m_ok; }
  // True when every byte was read and nothing was out of bounds.
  bool Done() const { return m_ok && m_pos == m_size; }
  void Fail() { m_ok = false; }

 private:
  bool Need(size_t n);
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
  uint16_t m_type = 0;
  bool m_ok = true;
};

// ---- frame splitter ----

// Collects stream bytes and hands out whole frame bodies. A zero or oversized length marks
// the stream broken for good.
class FrameDecoder {
 public:
  explicit FrameDecoder(uint32_t maxBody = kMaxFrameBody) : m_maxBody(maxBody) {}
  void Feed(const uint8_t* data, size_t size);
  // The next whole body; false when none is complete yet or the stream is broken.
  bool Next(std::vector<uint8_t>& body);
  bool Broken() const { return m_broken; }
  size_t Buffered() const { return m_buffer.size() - m_pos; }
  // The largest body from now on (a connection may send larger frames once it has logged on).
  void SetMaxBody(uint32_t maxBody) { m_maxBody = maxBody; }

 private:
  std::vector<uint8_t> m_buffer;
  size_t m_pos = 0;
  uint32_t m_maxBody;
  bool m_broken = false;
};

// ---- records shared by several messages ----

struct KeyValue {
  std::string key;
  std::string value;
};

struct LobbyMemberInfo {
  uint64_t id = 0;
  std::string name;
  std::vector<KeyValue> data;
};

// A lobby as a member sees it (members filled) or as a search result (members empty).
struct LobbySnapshot {
  uint64_t id = 0;
  uint64_t owner = 0;
  uint8_t type = 0;
  int32_t maxMembers = 0;
  uint8_t joinable = 1;
  int32_t memberCount = 0;
  std::vector<KeyValue> data;
  std::vector<LobbyMemberInfo> members;
};
void WriteSnapshot(Writer& w, const LobbySnapshot& s);
bool ReadSnapshot(Reader& r, LobbySnapshot& s);

enum StatType : uint8_t { STAT_TYPE_INT = 0, STAT_TYPE_FLOAT = 1, STAT_TYPE_AVGRATE = 2 };

struct StatValue {
  std::string name;
  uint8_t type = STAT_TYPE_INT;
  int32_t ivalue = 0;
  float fvalue = 0.0f;
};
void WriteStats(Writer& w, const std::vector<StatValue>& stats);
bool ReadStats(Reader& r, std::vector<StatValue>& stats);

struct AchievementState {
  std::string name;
  uint8_t achieved = 0;
  uint32_t unlockTime = 0;
  std::string displayName;
  std::string description;
  uint8_t hidden = 0;
};
void WriteAchievements(Writer& w, const std::vector<AchievementState>& rows);
bool ReadAchievements(Reader& r, std::vector<AchievementState>& rows);

struct StringFilter {
  std::string key;
  std::string value;
  int32_t comparison = 0;
};
struct NumberFilter {
  std::string key;
  int32_t value = 0;
  int32_t comparison = 0;
};

// ---- messages with several fields ----

struct HelloMsg {
  uint32_t version = kProtocolVersion;
  uint32_t appId = 0;
  uint64_t user = 0;
  std::string secret;
  std::string persona;
  std::vector<uint64_t> friends;
};
std::vector<uint8_t> EncodeHello(const HelloMsg& m);
bool DecodeHello(Reader& r, HelloMsg& m);

struct LobbyListRequest {
  uint64_t call = 0;
  uint8_t distance = 0;
  int32_t maxResults = 50;
  int32_t slotsAvailable = -1;  // -1: no filter
  std::vector<StringFilter> strings;
  std::vector<NumberFilter> numbers;
};
std::vector<uint8_t> EncodeLobbyListRequest(const LobbyListRequest& m);
bool DecodeLobbyListRequest(Reader& r, LobbyListRequest& m);

// True when the text is valid UTF-8 without control characters (names, keys).
bool IsCleanText(const std::string& s);
// A name made safe for one log line: control bytes and non-ASCII shown as \xNN, cut to max.
std::string LogSafe(const std::string& s, size_t max = 64);

}  // namespace lobby
