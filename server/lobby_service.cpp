#include "server/lobby_service.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/wire/steam_id.h"
#include "platform/wire/wire_types.h"
#include "server/sha256.h"

namespace lobby {

namespace {

constexpr size_t kMaxListReplyBytes = 200 * 1024;
constexpr uint64_t kSweepIntervalMs = 100;

std::string U(uint64_t steamId) {
  return std::to_string(CSteamID(steamId).GetAccountID());
}

// Only the one form of a user's id counts: the same account number with other instance or
// type bits would be another user in every table.
bool IsUserId(uint64_t id) {
  const uint32_t account = CSteamID(id).GetAccountID();
  return account != 0 && id == MakeUserSteamID(account).ConvertToUint64();
}

// A lobby id nobody can guess: 52 random bits in the account and instance fields of a chat id.
uint64_t RandomLobbyId() {
  uint64_t bits = 0;
  uint8_t* p = reinterpret_cast<uint8_t*>(&bits);
  size_t left = sizeof bits;
  while (left > 0) {
    ssize_t n = getrandom(p, left, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // No random source: the clock's bits still make a usable, if weaker, id.
      bits ^= static_cast<uint64_t>(std::time(nullptr)) * 0x9E3779B97F4A7C15ull +
              reinterpret_cast<uintptr_t>(&bits);
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  uint32_t account = static_cast<uint32_t>(bits);
  if (account == 0) account = 1;
  return CSteamID::Pack(account, static_cast<uint32_t>(bits >> 32) & 0xFFFFFu, k_EUniversePublic,
                        k_EAccountTypeChat);
}

bool IsSecretText(const std::string& s) {
  if (s.size() != kSecretHexLength) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool IsKey(const std::string& key) {
  return !key.empty() && key.size() <= kMaxLobbyKeyBytes && IsCleanText(key);
}

bool IsValue(const std::string& value) {
  return value.size() <= kMaxLobbyValueBytes && value.find('\0') == std::string::npos;
}

size_t DataBytes(const std::map<std::string, std::string>& data) {
  size_t n = 0;
  for (const auto& [k, v] : data) n += k.size() + v.size();
  return n;
}

bool ParseInt(const std::string& s, int64_t& out) {
  if (s.empty() || s.size() > 19) return false;
  size_t i = 0;
  bool negative = false;
  if (s[0] == '-' || s[0] == '+') {
    negative = s[0] == '-';
    i = 1;
    if (s.size() == 1) return false;
  }
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = negative ? -v : v;
  return true;
}

bool Compare(int64_t lobbyValue, int64_t wanted, int comparison) {
  switch (comparison) {
    case -2:
      return lobbyValue <= wanted;
    case -1:
      return lobbyValue < wanted;
    case 0:
      return lobbyValue == wanted;
    case 1:
      return lobbyValue > wanted;
    case 2:
      return lobbyValue >= wanted;
    case 3:
      return lobbyValue != wanted;
    default:
      return false;
  }
}

std::vector<uint8_t> Welcome(uint32_t result, uint64_t user) {
  Writer w(S_WELCOME);
  w.U32(result);
  w.U64(user);
  return w.Frame();
}

}  // namespace

CLobbyService::CLobbyService(ILobbyStore& store, IServiceOutput& output, const ServiceConfig& config,
                             std::function<void(const std::string&)> log)
    : m_store(store),
      m_output(output),
      m_config(config),
      m_log(std::move(log)),
      m_schema(GameSchema()),
      m_pacer(config.dataWriteIntervalMs),
      m_logLimit(config.logBytesPerSecond, 2 * config.logBytesPerSecond) {}

// Changes still waiting for their interval are the users' values: they count on the way out.
CLobbyService::~CLobbyService() {
  CountHeldStats(m_now, true);
}

CLobbyService::Conn* CLobbyService::UserConn(uint64_t user) {
  auto it = m_online.find(user);
  if (it == m_online.end()) return nullptr;
  auto c = m_conns.find(it->second);
  return c == m_conns.end() ? nullptr : &c->second;
}

bool CLobbyService::SendToUser(uint64_t user, const std::vector<uint8_t>& frame, ConnId from) {
  Conn* c = UserConn(user);
  if (!c) return false;
  if (from == 0)
    Send(*c, frame);
  else
    m_output.SendFrom(c->id, from, frame);
  return true;
}

void CLobbyService::OnConnect(ConnId conn, uint64_t nowMs, const std::string& address) {
  m_now = nowMs;
  Conn c;
  c.id = conn;
  c.address = address;
  c.connectedAt = nowMs;
  c.lastSeen = nowMs;
  m_conns[conn] = std::move(c);
}

bool CLobbyService::IsLoggedOn(ConnId conn) const {
  auto it = m_conns.find(conn);
  return it != m_conns.end() && it->second.welcomed;
}

bool CLobbyService::NewAccountAllowed(const std::string& address, uint64_t nowMs) {
  if (address.empty()) return true;  // the in-process hub's own users
  const uint32_t window = m_config.newAccountWindowMs;
  // Many addresses together are bounded too: one per account would otherwise make any number.
  while (!m_allNewAccounts.empty() && nowMs - m_allNewAccounts.front() >= window)
    m_allNewAccounts.pop_front();
  if (m_config.newAccountsTotal != 0 && m_allNewAccounts.size() >= m_config.newAccountsTotal) return false;
  if (m_config.newAccountsPerAddress != 0) {
    std::deque<uint64_t>& made = m_newAccounts[address];
    while (!made.empty() && nowMs - made.front() >= window) made.pop_front();
    if (made.size() >= m_config.newAccountsPerAddress) return false;
    made.push_back(nowMs);
  }
  if (m_config.newAccountsTotal != 0) m_allNewAccounts.push_back(nowMs);
  return true;
}

void CLobbyService::Drop(ConnId conn, const char* why, uint64_t nowMs) {
  auto it = m_conns.find(conn);
  if (it == m_conns.end()) return;
  LogRefusal("closing connection", it->second,
             std::string("closing connection ") + std::to_string(conn) + ": " + why);
  OnDisconnect(conn, nowMs);
  m_output.Close(conn);
}

void CLobbyService::OnDisconnect(ConnId conn, uint64_t nowMs) {
  m_now = nowMs;
  auto it = m_conns.find(conn);
  if (it == m_conns.end()) return;
  Conn& c = it->second;
  if (c.welcomed) {
    LeaveLobby(c, MEMBER_DISCONNECTED);
    EndSessionsOf(c.user, true);
    auto o = m_online.find(c.user);
    if (o != m_online.end() && o->second == conn) m_online.erase(o);
    Log("user offline", "user " + U(c.user) + " offline");
    c.welcomed = false;
    NotifyPresence(c);
  }
  m_conns.erase(it);
}

void CLobbyService::OnFrame(ConnId conn, const uint8_t* body, size_t size, uint64_t nowMs) {
  auto it = m_conns.find(conn);
  if (it == m_conns.end()) return;
  Conn& c = it->second;
  c.lastSeen = nowMs;
  m_now = nowMs;
  Reader r(body, size);
  const uint16_t type = r.Type();
  if (!c.welcomed) {
    if (type != C_HELLO) {
      Drop(conn, "message before logon", nowMs);
      return;
    }
    OnHello(c, r, nowMs);
    return;
  }
  bool ok = true;
  switch (type) {
    case C_PING: {
      uint64_t token = r.U64();
      if (!(ok = r.Done())) break;
      Writer w(S_PONG);
      w.U64(token);
      Send(c, w.Frame());
      break;
    }
    case C_CREATE_LOBBY:
      OnCreateLobby(c, r);
      ok = r.Ok();
      break;
    case C_JOIN_LOBBY:
      OnJoinLobby(c, r);
      ok = r.Ok();
      break;
    case C_LEAVE_LOBBY: {
      uint64_t lobbyId = r.U64();
      if (!(ok = r.Done())) break;
      if (c.lobby == lobbyId && lobbyId != 0) {
        LeaveLobby(c, MEMBER_LEFT);
        Writer w(S_LOBBY_LEFT);
        w.U64(lobbyId);
        Send(c, w.Frame());
        NotifyPresence(c);
      }
      break;
    }
    case C_SET_LOBBY_DATA:
      OnSetLobbyData(c, r, nowMs);
      ok = r.Ok();
      break;
    case C_SET_MEMBER_DATA:
      OnSetMemberData(c, r, nowMs);
      ok = r.Ok();
      break;
    case C_SET_JOINABLE:
      OnSetJoinable(c, r);
      ok = r.Ok();
      break;
    case C_SET_OWNER:
      OnSetOwner(c, r);
      ok = r.Ok();
      break;
    case C_REQUEST_LOBBY_LIST:
      OnLobbyList(c, r, nowMs);
      ok = r.Ok();
      break;
    case C_REQUEST_LOBBY_DATA:
      OnLobbyData(c, r, nowMs);
      ok = r.Ok();
      break;
    case C_P2P_SEND:
      OnP2PSend(c, r, nowMs);
      ok = r.Ok();
      break;
    case C_P2P_ACCEPT: {
      uint64_t remote = r.U64();
      if (!(ok = r.Done())) break;
      if (IsUserId(remote) && remote != c.user) Accept(c.user, remote);
      break;
    }
    case C_P2P_CLOSE: {
      uint64_t remote = r.U64();
      if (!(ok = r.Done())) break;
      SessionKey key{c.user, remote};
      m_sessions.erase(key);
      m_requests.erase(key);
      UnlinkPeersIfUnused(c.user, remote);
      break;
    }
    case C_REQUEST_STATS:
      if (!(ok = r.Done())) break;
      OnStats(c);
      break;
    case C_STORE_STATS:
      OnStoreStats(c, r, nowMs);
      ok = r.Ok();
      break;
    case C_REQUEST_GLOBAL_STATS:
      OnGlobalStats(c, r);
      ok = r.Ok();
      break;
    case C_FIND_LEADERBOARD:
      OnFindLeaderboard(c, r);
      ok = r.Ok();
      break;
    default:
      ok = false;
      break;
  }
  if (!ok) Drop(conn, ("malformed message type " + std::to_string(type)).c_str(), nowMs);
}

// ---- logon ----

void CLobbyService::OnHello(Conn& c, Reader& r, uint64_t nowMs) {
  HelloMsg hello;
  const ConnId conn = c.id;
  if (!DecodeHello(r, hello)) {
    Drop(conn, "malformed logon", nowMs);
    return;
  }
  uint32_t refusal = k_EResultOK;
  if (hello.version != kProtocolVersion) {
    refusal = k_EResultInvalidProtocolVer;
  } else if (hello.appId != m_schema.appId || !IsUserId(hello.user) || !IsSecretText(hello.secret) ||
             hello.persona.empty() || !IsCleanText(hello.persona)) {
    refusal = k_EResultInvalidParam;
  }
  std::string digest;
  if (refusal == k_EResultOK) {
    const std::string presented = Sha256Hex(hello.secret);
    int found = m_store.FindUser(hello.user, digest);
    if (found < 0) {
      refusal = k_EResultFail;
    } else if (found == 0) {
      if (!NewAccountAllowed(c.address, nowMs))
        refusal = k_EResultLimitExceeded;
      else if (!m_store.CreateUser(hello.user, presented, hello.persona))
        refusal = k_EResultFail;
      else
        Log("user bound", "user " + U(hello.user) + " bound to its secret");
    } else if (!ConstantTimeEquals(digest, presented)) {
      refusal = k_EResultAccessDenied;
    } else {
      m_store.TouchUser(hello.user, hello.persona);
    }
  }
  if (refusal == k_EResultAccessDenied) {
    // Someone guessing an existing account's secret: never hidden among malformed logons.
    LogRefusal("wrong secret", c, "logon of user " + U(hello.user) + " refused: wrong secret", U(hello.user));
  } else if (refusal != k_EResultOK) {
    LogRefusal("logon refused", c,
               "logon of user " + U(hello.user) + " refused (result " + std::to_string(refusal) + ")",
               U(hello.user));
  }
  if (refusal != k_EResultOK) {
    Send(c, Welcome(refusal, hello.user));
    Drop(conn, "logon refused", nowMs);
    return;
  }
  if (Conn* old = UserConn(hello.user)) Drop(old->id, "logged on again elsewhere", nowMs);
  Conn& me = m_conns[conn];
  me.welcomed = true;
  me.user = hello.user;
  me.persona = hello.persona;
  me.friends.clear();
  for (uint64_t f : hello.friends)
    if (IsUserId(f) && f != hello.user) me.friends.push_back(f);
  m_online[me.user] = conn;
  Log("user online", "user " + U(me.user) + " online as \"" + LogSafe(me.persona) + "\"");
  Send(me, Welcome(k_EResultOK, me.user));
  // Friends who name each other see each other's game.
  for (uint64_t f : me.friends) {
    Conn* other = UserConn(f);
    if (other && MutualFriends(*other, me.user)) Send(me, PresenceFrame(*other));
  }
  NotifyPresence(me);
}

bool CLobbyService::MutualFriends(const Conn& a, uint64_t b) const {
  if (std::find(a.friends.begin(), a.friends.end(), b) == a.friends.end()) return false;
  auto it = m_online.find(b);
  if (it == m_online.end()) return true;
  auto bc = m_conns.find(it->second);
  if (bc == m_conns.end()) return false;
  const std::vector<uint64_t>& bf = bc->second.friends;
  return std::find(bf.begin(), bf.end(), a.user) != bf.end();
}

std::vector<uint8_t> CLobbyService::PresenceFrame(const Conn& about) const {
  Writer w(S_FRIEND_PRESENCE);
  w.U64(about.user);
  w.Str(about.welcomed ? about.persona : std::string());
  w.U8(about.welcomed ? 1 : 0);
  w.U32(about.welcomed ? m_schema.appId : 0);
  uint64_t shown = 0;
  auto it = m_lobbies.find(about.lobby);
  if (about.welcomed && it != m_lobbies.end() &&
      (it->second.type == k_ELobbyTypePublic || it->second.type == k_ELobbyTypeFriendsOnly))
    shown = about.lobby;
  w.U64(shown);
  return w.Frame();
}

void CLobbyService::NotifyPresence(const Conn& c) {
  if (c.user == 0) return;
  std::vector<uint8_t> frame;
  for (uint64_t f : c.friends) {
    Conn* other = UserConn(f);
    if (!other || other->id == c.id) continue;
    const std::vector<uint64_t>& of = other->friends;
    if (std::find(of.begin(), of.end(), c.user) == of.end()) continue;
    if (frame.empty()) frame = PresenceFrame(c);
    m_output.SendFrom(other->id, c.id, frame);
  }
}

// ---- lobbies ----

LobbySnapshot CLobbyService::Snapshot(const Lobby& l, bool withMembers) {
  LobbySnapshot s;
  s.id = l.id;
  s.owner = l.owner;
  s.type = l.type;
  s.maxMembers = l.maxMembers;
  s.joinable = l.joinable ? 1 : 0;
  s.memberCount = static_cast<int32_t>(l.members.size());
  for (const auto& [k, v] : l.data) s.data.push_back(KeyValue{k, v});
  if (withMembers) {
    for (uint64_t m : l.members) {
      LobbyMemberInfo mi;
      mi.id = m;
      if (Conn* mc = UserConn(m)) mi.name = mc->persona;
      auto md = l.memberData.find(m);
      if (md != l.memberData.end())
        for (const auto& [k, v] : md->second) mi.data.push_back(KeyValue{k, v});
      s.members.push_back(std::move(mi));
    }
  }
  return s;
}

void CLobbyService::TellState(const Lobby& l, const StateItem& change, ConnId from, uint64_t except) {
  std::vector<std::vector<uint8_t>> frames;
  for (uint64_t m : l.members) {
    Conn* c = m == except ? nullptr : UserConn(m);
    if (!c || m_output.SendState(c->id, from, change)) continue;
    frames.clear();
    RenderState(c->id, change, frames);
    for (const std::vector<uint8_t>& f : frames) m_output.SendFrom(c->id, from, f);
  }
}

std::vector<uint8_t> CLobbyService::MemberFrame(uint64_t lobbyId, uint64_t user, const std::string& persona,
                                                uint32_t change) const {
  Writer w(S_LOBBY_MEMBER);
  w.U64(lobbyId);
  w.U64(user);
  w.Str(persona);
  w.U32(change);
  w.U64(user);
  return w.Frame();
}

void CLobbyService::RenderState(ConnId receiver, const StateItem& item,
                                std::vector<std::vector<uint8_t>>& frames) {
  auto rc = m_conns.find(receiver);
  if (rc == m_conns.end() || rc->second.lobby != item.lobby) return;
  auto it = m_lobbies.find(item.lobby);
  if (it == m_lobbies.end()) return;
  const Lobby& l = it->second;
  switch (item.kind) {
    case STATE_PRESENCE: {
      const bool member = std::find(l.members.begin(), l.members.end(), item.about) != l.members.end();
      // One the receiver knew of who left (and maybe came back) is told gone first; one it
      // never heard of is told only if it is still there.
      if (item.known && item.left != 0)
        frames.push_back(MemberFrame(l.id, item.about, item.persona, item.left));
      if (member && (!item.known || item.left != 0)) {
        Conn* mc = UserConn(item.about);
        frames.push_back(MemberFrame(l.id, item.about, mc ? mc->persona : std::string(), MEMBER_ENTERED));
      }
      return;
    }
    case STATE_OWNER: {
      Writer w(S_LOBBY_OWNER);
      w.U64(l.id);
      w.U64(l.owner);
      frames.push_back(w.Frame());
      return;
    }
    case STATE_JOINABLE: {
      Writer w(S_LOBBY_JOINABLE);
      w.U64(l.id);
      w.U8(l.joinable ? 1 : 0);
      frames.push_back(w.Frame());
      return;
    }
    case STATE_DATA: {
      const std::map<std::string, std::string>* data = &l.data;
      if (item.about != l.id) {
        if (std::find(l.members.begin(), l.members.end(), item.about) == l.members.end()) return;
        auto md = l.memberData.find(item.about);
        data = md == l.memberData.end() ? nullptr : &md->second;
      }
      std::string value;
      if (data) {
        auto v = data->find(item.key);
        if (v != data->end()) value = v->second;
      }
      Writer w(S_LOBBY_DATA);
      w.U64(l.id);
      w.U64(item.about);
      w.Str(item.key);
      w.Str(value);
      frames.push_back(w.Frame());
      return;
    }
    case STATE_RESYNC: {
      // The whole lobby as it is, then its owner, which has the game read the lobby again.
      Writer w(S_LOBBY_STATE);
      WriteSnapshot(w, Snapshot(l, true));
      frames.push_back(w.Frame());
      Writer o(S_LOBBY_OWNER);
      o.U64(l.id);
      o.U64(l.owner);
      frames.push_back(o.Frame());
      return;
    }
  }
}

void CLobbyService::OnMessagesDropped(ConnId sender, ConnId receiver) {
  auto s = m_conns.find(sender);
  auto r = m_conns.find(receiver);
  if (s == m_conns.end() || r == m_conns.end() || !s->second.welcomed || r->second.user == 0) return;
  Writer w(S_P2P_CONNECT_FAIL);
  w.U64(r->second.user);
  w.U8(k_EP2PSessionErrorTimeout);
  Send(s->second, w.Frame());
}

void CLobbyService::OnCreateLobby(Conn& c, Reader& r) {
  uint64_t call = r.U64();
  uint8_t type = r.U8();
  int32_t maxMembers = r.I32();
  if (!r.Done()) return r.Fail();
  auto reply = [&](uint32_t result, uint64_t lobbyId) {
    Writer w(S_LOBBY_CREATED);
    w.U64(call);
    w.U32(result);
    w.U64(lobbyId);
    Send(c, w.Frame());
  };
  if (type > k_ELobbyTypeInvisible || maxMembers < 1 || maxMembers > kMaxLobbyMembers) {
    reply(k_EResultInvalidParam, 0);
    return;
  }
  if (m_lobbies.size() >= m_config.maxLobbies) {
    reply(k_EResultLimitExceeded, 0);
    return;
  }
  LeaveLobby(c, MEMBER_LEFT);
  Lobby l;
  do {
    l.id = RandomLobbyId();
  } while (m_lobbies.count(l.id));
  l.seq = m_nextSeq++;
  m_lobbyOrder[l.seq] = l.id;
  l.owner = c.user;
  l.type = type;
  l.maxMembers = maxMembers;
  l.members.push_back(c.user);
  c.lobby = l.id;
  Log("lobby created", "lobby " + U(l.id) + " created by user " + U(c.user) + " (type " +
                           std::to_string(type) + ", " + std::to_string(maxMembers) + " members)");
  Lobby& stored = m_lobbies[l.id] = std::move(l);
  Writer w(S_LOBBY_STATE);
  WriteSnapshot(w, Snapshot(stored, true));
  Send(c, w.Frame());
  reply(k_EResultOK, stored.id);
  NotifyPresence(c);
}

void CLobbyService::OnJoinLobby(Conn& c, Reader& r) {
  uint64_t call = r.U64();
  uint64_t lobbyId = r.U64();
  if (!r.Done()) return r.Fail();
  auto reply = [&](uint32_t response) {
    Writer w(S_LOBBY_ENTER);
    w.U64(call);
    w.U64(lobbyId);
    w.U32(response);
    Send(c, w.Frame());
  };
  auto it = m_lobbies.find(lobbyId);
  if (it == m_lobbies.end()) {
    reply(k_EChatRoomEnterResponseDoesntExist);
    return;
  }
  Lobby* l = &it->second;
  if (c.lobby == lobbyId) {
    Writer w(S_LOBBY_STATE);
    WriteSnapshot(w, Snapshot(*l, true));
    Send(c, w.Frame());
    reply(k_EChatRoomEnterResponseSuccess);
    return;
  }
  if (!l->joinable || !MayJoin(c, *l)) {
    reply(k_EChatRoomEnterResponseNotAllowed);
    return;
  }
  if (static_cast<int32_t>(l->members.size()) >= l->maxMembers) {
    reply(k_EChatRoomEnterResponseFull);
    return;
  }
  LeaveLobby(c, MEMBER_LEFT);
  // Leaving may have emptied and removed another lobby; this one still stands.
  l = &m_lobbies[lobbyId];
  l->members.push_back(c.user);
  c.lobby = lobbyId;
  Log("user joined", "user " + U(c.user) + " joined lobby " + U(lobbyId));
  StateItem entered;
  entered.lobby = lobbyId;
  entered.kind = STATE_PRESENCE;
  entered.about = c.user;
  TellState(*l, entered, c.id, c.user);
  Writer w(S_LOBBY_STATE);
  WriteSnapshot(w, Snapshot(*l, true));
  Send(c, w.Frame());
  reply(k_EChatRoomEnterResponseSuccess);
  NotifyPresence(c);
}

void CLobbyService::LeaveLobby(Conn& c, uint32_t change) {
  if (c.lobby == 0) return;
  auto it = m_lobbies.find(c.lobby);
  const uint64_t lobbyId = c.lobby;
  c.lobby = 0;
  if (it == m_lobbies.end()) return;
  Lobby& l = it->second;
  l.members.erase(std::remove(l.members.begin(), l.members.end(), c.user), l.members.end());
  l.memberData.erase(c.user);
  Log("user left",
      "user " + U(c.user) + (change == MEMBER_LEFT ? " left lobby " : " dropped from lobby ") + U(lobbyId));
  if (l.members.empty()) {
    Log("lobby gone", "lobby " + U(lobbyId) + " is empty and gone");
    m_lobbyOrder.erase(l.seq);
    m_lobbies.erase(it);
    return;
  }
  // Users who no longer share a lobby have no session: a later message asks again.
  ForgetIdleSessions(c.user, l.members);
  // The new owner goes out before the departure, so that whoever handles the departure
  // already knows who may write the lobby (the one taking over rewrites its data and opens it).
  if (l.owner == c.user) {
    l.owner = l.members.front();
    Log("lobby owner", "lobby " + U(lobbyId) + " now owned by user " + U(l.owner));
    StateItem owner;
    owner.lobby = lobbyId;
    owner.kind = STATE_OWNER;
    TellState(l, owner, c.id);
  }
  StateItem left;
  left.lobby = lobbyId;
  left.kind = STATE_PRESENCE;
  left.about = c.user;
  left.known = true;
  left.left = change;
  left.persona = c.persona;
  TellState(l, left, c.id);
}

void CLobbyService::OnSetLobbyData(Conn& c, Reader& r, uint64_t nowMs) {
  uint64_t lobbyId = r.U64();
  std::string key = r.Str(kMaxLobbyKeyBytes);
  std::string value = r.Str(kMaxLobbyValueBytes);
  if (!r.Done()) return r.Fail();
  auto it = m_lobbies.find(lobbyId);
  if (it == m_lobbies.end() || c.lobby != lobbyId || it->second.owner != c.user) {
    LogRefusal("lobby-data write refused", c,
               "lobby-data write refused: user " + U(c.user) + " does not own lobby " + U(lobbyId));
    return;
  }
  Lobby& l = it->second;
  if (!IsKey(key) || !IsValue(value)) {
    LogRefusal("lobby-data write refused", c,
               "lobby-data write refused: bad key or value from user " + U(c.user));
    return;
  }
  auto old = l.data.find(key);
  if (old == l.data.end() ? value.empty() : old->second == value) {
    AnswerUnchangedWrite(c, lobbyId, lobbyId, key, value);
    return;
  }
  if (!value.empty()) {
    size_t bytes = DataBytes(l.data) - (old == l.data.end() ? 0 : old->first.size() + old->second.size()) +
                   key.size() + value.size();
    if ((old == l.data.end() && l.data.size() >= kMaxLobbyKeys) || bytes > kMaxLobbyDataBytes) {
      LogRefusal("lobby-data write refused", c,
                 "lobby-data write refused: lobby " + U(lobbyId) + " is full of data");
      return;
    }
    l.data[key] = value;
  } else {
    l.data.erase(old);
  }
  TellDataWrite(l, 0, key, nowMs);
}

void CLobbyService::OnSetMemberData(Conn& c, Reader& r, uint64_t nowMs) {
  uint64_t lobbyId = r.U64();
  std::string key = r.Str(kMaxLobbyKeyBytes);
  std::string value = r.Str(kMaxLobbyValueBytes);
  if (!r.Done()) return r.Fail();
  auto it = m_lobbies.find(lobbyId);
  if (it == m_lobbies.end() || c.lobby != lobbyId || !IsKey(key) || !IsValue(value)) {
    LogRefusal("member-data write refused", c, "member-data write refused for user " + U(c.user));
    return;
  }
  std::map<std::string, std::string>& data = it->second.memberData[c.user];
  auto old = data.find(key);
  if (old == data.end() ? value.empty() : old->second == value) {
    AnswerUnchangedWrite(c, lobbyId, c.user, key, value);
    return;
  }
  if (!value.empty()) {
    size_t bytes = DataBytes(data) - (old == data.end() ? 0 : old->first.size() + old->second.size()) +
                   key.size() + value.size();
    if ((old == data.end() && data.size() >= kMaxMemberKeys) || bytes > kMaxMemberDataBytes) {
      LogRefusal("member-data write refused", c,
                 "member-data write refused: too much data for user " + U(c.user));
      return;
    }
    data[key] = value;
  } else {
    data.erase(old);
  }
  TellDataWrite(it->second, c.user, key, nowMs);
}

// The writer hears its write as done, as after a change; nobody else hears of it, and the log
// does not either (a waiting host rewrites the same keys every few seconds).
void CLobbyService::AnswerUnchangedWrite(Conn& c, uint64_t lobbyId, uint64_t about, const std::string& key,
                                         const std::string& value) {
  Writer w(S_LOBBY_DATA);
  w.U64(lobbyId);
  w.U64(about);
  w.Str(key);
  w.Str(value);
  Send(c, w.Frame());
}

void CLobbyService::TellDataWrite(Lobby& l, uint64_t member, const std::string& key, uint64_t nowMs) {
  if (m_pacer.Change(WriteKey{l.id, member, key}, nowMs)) BroadcastData(l, member, key);
}

// The stored value of a key (empty when it was removed), to every member, on behalf of its
// writer: the member, or the owner for the lobby's own data.
void CLobbyService::BroadcastData(const Lobby& l, uint64_t member, const std::string& key) {
  const std::map<std::string, std::string>* data = &l.data;
  if (member != 0) {
    auto md = l.memberData.find(member);
    data = md == l.memberData.end() ? nullptr : &md->second;
  }
  std::string value;
  if (data) {
    auto v = data->find(key);
    if (v != data->end()) value = v->second;
  }
  const uint64_t writer = member != 0 ? member : l.owner;
  if (member == 0)
    Log("lobby-data", "lobby-data lobby=" + U(l.id) + " by=" + U(writer) + " key=" + LogSafe(key) +
                          " value=\"" + LogSafe(value) + "\" (" + std::to_string(value.size()) + " bytes)");
  else
    Log("member-data", "member-data lobby=" + U(l.id) + " by=" + U(writer) + " key=" + LogSafe(key) + " (" +
                           std::to_string(value.size()) + " bytes)");
  StateItem change;
  change.lobby = l.id;
  change.kind = STATE_DATA;
  change.about = member != 0 ? member : l.id;
  change.key = key;
  Conn* from = UserConn(writer);
  TellState(l, change, from ? from->id : 0);
}

void CLobbyService::TellWaitingWrites(uint64_t nowMs) {
  for (const WriteKey& k : m_pacer.Due(nowMs)) {
    auto l = m_lobbies.find(k.lobby);
    // A member who left took its data along; the members heard of its departure.
    if (l != m_lobbies.end() &&
        (k.member == 0 ||
         std::find(l->second.members.begin(), l->second.members.end(), k.member) != l->second.members.end()))
      BroadcastData(l->second, k.member, k.key);
  }
}

void CLobbyService::OnSetJoinable(Conn& c, Reader& r) {
  uint64_t lobbyId = r.U64();
  uint8_t joinable = r.U8();
  if (!r.Done()) return r.Fail();
  auto it = m_lobbies.find(lobbyId);
  if (it == m_lobbies.end() || it->second.owner != c.user || c.lobby != lobbyId) {
    LogRefusal("joinable change refused", c,
               "joinable change refused: user " + U(c.user) + " does not own lobby " + U(lobbyId));
    return;
  }
  it->second.joinable = joinable != 0;
  StateItem change;
  change.lobby = lobbyId;
  change.kind = STATE_JOINABLE;
  TellState(it->second, change, c.id);
}

void CLobbyService::OnSetOwner(Conn& c, Reader& r) {
  uint64_t lobbyId = r.U64();
  uint64_t owner = r.U64();
  if (!r.Done()) return r.Fail();
  auto it = m_lobbies.find(lobbyId);
  if (it == m_lobbies.end() || it->second.owner != c.user || c.lobby != lobbyId) {
    LogRefusal("owner change refused", c,
               "owner change refused: user " + U(c.user) + " does not own lobby " + U(lobbyId));
    return;
  }
  Lobby& l = it->second;
  if (owner == c.user || std::find(l.members.begin(), l.members.end(), owner) == l.members.end()) return;
  l.owner = owner;
  Log("lobby handed", "lobby " + U(lobbyId) + " handed to user " + U(owner));
  StateItem change;
  change.lobby = lobbyId;
  change.kind = STATE_OWNER;
  TellState(l, change, c.id);
}

bool CLobbyService::MayRead(const Conn& c, const Lobby& l) const {
  if (c.lobby == l.id) return true;
  switch (l.type) {
    case k_ELobbyTypePublic:
      return true;
    case k_ELobbyTypeFriendsOnly:
    case k_ELobbyTypeInvisible:
      // Friends of a member: each names the other.
      for (uint64_t m : l.members)
        if (MutualFriends(c, m)) return true;
      return false;
    default:  // private: its members only
      return false;
  }
}

bool CLobbyService::MayJoin(const Conn& c, const Lobby& l) const {
  return l.type != k_ELobbyTypePrivate && MayRead(c, l);
}

void CLobbyService::OnLobbyList(Conn& c, Reader& r, uint64_t nowMs) {
  LobbyListRequest q;
  if (!DecodeLobbyListRequest(r, q)) return r.Fail();
  if (c.listed && nowMs - c.lastListAt < m_config.listIntervalMs) {
    // Too soon after the last answer: this request waits, and one that waited already is
    // answered empty (the client has given up on it by asking again).
    if (c.listWaiting) {
      Writer w(S_LOBBY_LIST);
      w.U64(c.waitingList.call);
      w.U32(0);
      Send(c, w.Frame());
    }
    c.waitingList = std::move(q);
    c.listWaiting = true;
    return;
  }
  AnswerLobbyList(c, q, nowMs);
}

void CLobbyService::AnswerLobbyList(Conn& c, const LobbyListRequest& q, uint64_t nowMs) {
  c.listed = true;
  c.lastListAt = nowMs;
  const int cap = std::min(m_config.maxListResults, kMaxLobbyListResults);
  int wanted = q.maxResults <= 0 ? std::min(50, cap) : std::min(q.maxResults, cap);
  Writer w(S_LOBBY_LIST);
  w.U64(q.call);
  std::vector<LobbySnapshot> rows;
  size_t bytes = 0;
  // Newest first.
  for (auto o = m_lobbyOrder.rbegin(); o != m_lobbyOrder.rend() && static_cast<int>(rows.size()) < wanted;
       ++o) {
    auto it = m_lobbies.find(o->second);
    if (it == m_lobbies.end()) continue;
    const Lobby& l = it->second;
    if (l.type != k_ELobbyTypePublic || !l.joinable || l.members.empty()) continue;
    if (q.slotsAvailable >= 0 && l.maxMembers - static_cast<int>(l.members.size()) < q.slotsAvailable)
      continue;
    bool match = true;
    for (const StringFilter& f : q.strings) {
      auto d = l.data.find(f.key);
      const std::string have = d == l.data.end() ? std::string() : d->second;
      bool ok;
      if (f.comparison == 0)
        ok = have == f.value;
      else if (f.comparison == 3)
        ok = have != f.value;
      else
        ok = Compare(have.compare(f.value), 0, f.comparison);
      if (!ok) match = false;
    }
    for (const NumberFilter& f : q.numbers) {
      auto d = l.data.find(f.key);
      int64_t have = 0;
      if (d == l.data.end() || !ParseInt(d->second, have) || !Compare(have, f.value, f.comparison))
        match = false;
    }
    if (!match) continue;
    // A list entry carries only the keys the lobby browser reads.
    LobbySnapshot s = Snapshot(l, false);
    s.data.clear();
    for (const std::string& key : m_schema.listKeys) {
      auto d = l.data.find(key);
      if (d != l.data.end() && d->second.size() <= m_config.maxListValueBytes)
        s.data.push_back(KeyValue{key, d->second});
    }
    size_t size = 64;
    for (const KeyValue& kv : s.data) size += 8 + kv.key.size() + kv.value.size();
    if (bytes + size > kMaxListReplyBytes) break;
    bytes += size;
    rows.push_back(std::move(s));
  }
  w.U32(static_cast<uint32_t>(rows.size()));
  for (const LobbySnapshot& s : rows) WriteSnapshot(w, s);
  Send(c, w.Frame());
}

void CLobbyService::OnLobbyData(Conn& c, Reader& r, uint64_t nowMs) {
  uint64_t lobbyId = r.U64();
  if (!r.Done()) return r.Fail();
  // A small request can ask for up to 32 KiB: answers are paced as lists are.
  std::vector<uint64_t>& waiting = c.dataWaiting;
  if (std::find(waiting.begin(), waiting.end(), lobbyId) != waiting.end()) return;  // joins the one waiting
  if (MayAnswerData(c, lobbyId, nowMs)) {
    AnswerLobbyData(c, lobbyId, nowMs);
    return;
  }
  if (waiting.size() >= static_cast<size_t>(kMaxLobbyListResults)) {
    // More lobbies than a list shows wait already: this one is answered as unreadable.
    Writer w(S_LOBBY_DATA_RESULT);
    w.U64(lobbyId);
    w.U8(0);
    Send(c, w.Frame());
    return;
  }
  waiting.push_back(lobbyId);
}

bool CLobbyService::MayAnswerData(Conn& c, uint64_t lobbyId, uint64_t nowMs) {
  const uint32_t interval = m_config.dataIntervalMs;
  if (interval == 0) return true;
  if (nowMs - c.dataWindowStart >= interval) {
    c.dataWindowStart = nowMs;
    c.dataInWindow = 0;
    for (auto it = c.dataAnsweredAt.begin(); it != c.dataAnsweredAt.end();)
      it = nowMs - it->second >= interval ? c.dataAnsweredAt.erase(it) : std::next(it);
  }
  if (c.dataInWindow >= m_config.dataReadsPerInterval) return false;
  auto last = c.dataAnsweredAt.find(lobbyId);
  return last == c.dataAnsweredAt.end() || nowMs - last->second >= interval;
}

void CLobbyService::AnswerLobbyData(Conn& c, uint64_t lobbyId, uint64_t nowMs) {
  if (m_config.dataIntervalMs != 0) {
    ++c.dataInWindow;
    c.dataAnsweredAt[lobbyId] = nowMs;
  }
  auto it = m_lobbies.find(lobbyId);
  Writer w(S_LOBBY_DATA_RESULT);
  w.U64(lobbyId);
  if (it == m_lobbies.end() || !MayRead(c, it->second)) {
    w.U8(0);
  } else {
    w.U8(1);
    WriteSnapshot(w, Snapshot(it->second, false));
  }
  Send(c, w.Frame());
}

void CLobbyService::AnswerWaitingData(Conn& c, uint64_t nowMs) {
  std::vector<uint64_t>& waiting = c.dataWaiting;
  for (auto it = waiting.begin(); it != waiting.end();) {
    if (!MayAnswerData(c, *it, nowMs)) {
      if (c.dataInWindow >= m_config.dataReadsPerInterval) break;
      ++it;
      continue;
    }
    const uint64_t lobbyId = *it;
    it = waiting.erase(it);
    AnswerLobbyData(c, lobbyId, nowMs);
  }
}

size_t CLobbyService::WaitingDataRequests() const {
  size_t n = 0;
  for (const auto& [id, c] : m_conns) n += c.dataWaiting.size();
  return n;
}

// ---- peer-to-peer ----

void CLobbyService::OnP2PSend(Conn& c, Reader& r, uint64_t nowMs) {
  uint64_t to = r.U64();
  int32_t channel = r.I32();
  r.U8();  // send type: everything travels reliably over the service
  std::vector<uint8_t> data = r.Blob(kMaxP2PPayload);
  if (!r.Done()) return r.Fail();
  auto fail = [&](uint8_t error) {
    Writer w(S_P2P_CONNECT_FAIL);
    w.U64(to);
    w.U8(error);
    Send(c, w.Frame());
  };
  if (!IsUserId(to) || to == c.user || channel < 0 || channel > kMaxP2PChannel) {
    LogRefusal("relay refused", c, "relay refused: bad target or channel from user " + U(c.user));
    return;
  }
  Conn* target = UserConn(to);
  if (!target) {
    LogRefusal("relay refused", c,
               "relay refused: user " + U(to) + " is not online (from user " + U(c.user) + ")");
    fail(k_EP2PSessionErrorDestinationNotLoggedIn);
    return;
  }
  if (c.lobby == 0 || target->lobby != c.lobby) {
    LogRefusal("relay refused", c, "relay refused: users " + U(c.user) + " and " + U(to) + " share no lobby");
    fail(k_EP2PSessionErrorNoRightsToApp);
    return;
  }
  // Sending accepts the receiver's messages in return.
  Accept(c.user, to);
  Writer w(S_P2P_MESSAGE);
  w.U64(c.user);
  w.I32(channel);
  w.Blob(data.data(), data.size());
  if (m_config.logRelays) {
    char line[128];
    std::snprintf(line, sizeof line, "relay from=%s to=%s channel=%d size=%zu", U(c.user).c_str(),
                  U(to).c_str(), channel, data.size());
    // Asked for by the operator: every one is written.
    if (m_log) m_log(line);
  }
  SessionKey key{to, c.user};
  Session& s = m_sessions[key];
  m_sessionPeers[to].insert(c.user);
  m_sessionPeers[c.user].insert(to);
  if (s.accepted) {
    // A receiver that has a whole share of this sender's messages waiting loses the rest: the
    // sender hears the session failed rather than believing them delivered.
    if (!m_output.SendFrom(target->id, c.id, w.Frame())) fail(k_EP2PSessionErrorTimeout);
    return;
  }
  if (s.held.size() >= m_config.maxHeldMessages || s.heldBytes + data.size() > m_config.maxHeldBytes) {
    LogRefusal("relay dropped", c,
               "relay dropped: too much waiting for user " + U(to) + " to accept user " + U(c.user));
    return;
  }
  s.held.push_back(w.Frame());
  s.heldBytes += data.size();
  if (!s.requested) {
    s.requested = true;
    s.requestedAt = nowMs;
    m_requests.insert(key);
    Writer q(S_P2P_SESSION_REQUEST);
    q.U64(c.user);
    // The service's own news for the receiver, never dropped with the sender's share: a request
    // lost there would hold the sender's messages until it expires.
    Send(*target, q.Frame());
  }
}

void CLobbyService::Accept(uint64_t receiver, uint64_t sender) {
  SessionKey key{receiver, sender};
  Session& s = m_sessions[key];
  m_sessionPeers[receiver].insert(sender);
  m_sessionPeers[sender].insert(receiver);
  s.accepted = true;
  if (s.requested) {
    s.requested = false;
    m_requests.erase(key);
  }
  if (!s.held.empty()) {
    Conn* c = UserConn(receiver);
    Conn* from = UserConn(sender);
    bool lost = false;
    for (const std::vector<uint8_t>& frame : s.held)
      if (c && !m_output.SendFrom(c->id, from ? from->id : 0, frame)) lost = true;
    // Those past the sender's share are dropped: it hears the session failed.
    if (lost && from) {
      Writer w(S_P2P_CONNECT_FAIL);
      w.U64(receiver);
      w.U8(k_EP2PSessionErrorTimeout);
      Send(*from, w.Frame());
    }
    s.held.clear();
    s.heldBytes = 0;
  }
}

void CLobbyService::EndSessionsOf(uint64_t user, bool notifySenders) {
  auto peers = m_sessionPeers.find(user);
  if (peers == m_sessionPeers.end()) return;
  for (uint64_t other : peers->second) {
    SessionKey incoming{user, other};
    auto s = m_sessions.find(incoming);
    if (s != m_sessions.end()) {
      if (notifySenders && s->second.requested) {
        // The sender waited for this user, who is gone.
        Writer w(S_P2P_CONNECT_FAIL);
        w.U64(user);
        w.U8(k_EP2PSessionErrorDestinationNotLoggedIn);
        SendToUser(other, w.Frame());
      }
      m_sessions.erase(s);
    }
    m_requests.erase(incoming);
    SessionKey outgoing{other, user};
    m_sessions.erase(outgoing);
    m_requests.erase(outgoing);
    auto op = m_sessionPeers.find(other);
    if (op != m_sessionPeers.end()) {
      op->second.erase(user);
      if (op->second.empty()) m_sessionPeers.erase(op);
    }
  }
  m_sessionPeers.erase(user);
}

void CLobbyService::UnlinkPeersIfUnused(uint64_t a, uint64_t b) {
  if (m_sessions.count(SessionKey{a, b}) || m_sessions.count(SessionKey{b, a})) return;
  for (auto [x, y] : {std::pair<uint64_t, uint64_t>{a, b}, std::pair<uint64_t, uint64_t>{b, a}}) {
    auto it = m_sessionPeers.find(x);
    if (it == m_sessionPeers.end()) continue;
    it->second.erase(y);
    if (it->second.empty()) m_sessionPeers.erase(it);
  }
}

void CLobbyService::ForgetIdleSessions(uint64_t user, const std::vector<uint64_t>& others) {
  auto peers = m_sessionPeers.find(user);
  if (peers == m_sessionPeers.end()) return;
  for (uint64_t other : others) {
    if (!peers->second.count(other)) continue;
    // Messages still waiting for an answer keep their session until it comes or expires.
    auto in = m_sessions.find(SessionKey{user, other});
    auto out = m_sessions.find(SessionKey{other, user});
    bool held = (in != m_sessions.end() && in->second.requested) ||
                (out != m_sessions.end() && out->second.requested);
    if (held) continue;
    if (in != m_sessions.end()) m_sessions.erase(in);
    if (out != m_sessions.end()) m_sessions.erase(out);
    peers->second.erase(other);
    auto op = m_sessionPeers.find(other);
    if (op != m_sessionPeers.end()) {
      op->second.erase(user);
      if (op->second.empty()) m_sessionPeers.erase(op);
    }
  }
  if (peers->second.empty()) m_sessionPeers.erase(peers);
}

// ---- stats ----

bool CLobbyService::EnsureStats(Conn& c) {
  if (c.statsLoaded) return true;
  if (!m_store.LoadStats(c.user, c.stats, c.achievements)) return false;
  c.statsLoaded = true;
  return true;
}

void CLobbyService::SendStats(Conn& c, uint16_t type, uint32_t result,
                              const std::vector<std::string>* unlocked) {
  Writer w(type);
  w.U32(result);
  std::vector<StatValue> stats;
  for (const StatSchema& s : m_schema.stats) {
    StatValue v;
    v.name = s.name;
    v.type = s.type;
    v.ivalue = s.defaultValue;
    v.fvalue = static_cast<float>(s.defaultValue);
    auto it = c.stats.find(s.name);
    if (it != c.stats.end()) {
      v.ivalue = it->second.ivalue;
      v.fvalue = it->second.fvalue;
    }
    // A change waiting for its interval is the user's value already: it will count.
    if (const HeldStat* held = HeldStatOf(c.user, s.name)) {
      v.ivalue = held->value;
      v.fvalue = static_cast<float>(held->value);
    }
    stats.push_back(v);
  }
  WriteStats(w, stats);
  if (type == S_STATS) {
    std::vector<AchievementState> rows;
    for (const AchievementSchema& a : m_schema.achievements) {
      AchievementState row;
      row.name = a.name;
      auto it = c.achievements.find(a.name);
      row.achieved = it != c.achievements.end() ? 1 : 0;
      row.unlockTime = it != c.achievements.end() ? it->second : 0;
      row.displayName = a.displayName;
      row.description = a.description;
      rows.push_back(row);
    }
    WriteAchievements(w, rows);
  } else {
    w.U32(unlocked ? static_cast<uint32_t>(unlocked->size()) : 0);
    if (unlocked)
      for (const std::string& name : *unlocked) w.Str(name);
  }
  Send(c, w.Frame());
}

void CLobbyService::OnStats(Conn& c) {
  if (!EnsureStats(c)) {
    LogRefusal("stats cannot be read", c, "stats of user " + U(c.user) + " cannot be read");
    SendStats(c, S_STATS, k_EResultFail, nullptr);
    return;
  }
  SendStats(c, S_STATS, k_EResultOK, nullptr);
}

void CLobbyService::OnStoreStats(Conn& c, Reader& r, uint64_t nowMs) {
  std::vector<StatValue> stats;
  ReadStats(r, stats);
  uint32_t n = r.Count(kMaxStatRows);
  std::vector<std::string> achieved;
  for (uint32_t i = 0; i < n && r.Ok(); ++i) achieved.push_back(r.Str(kMaxStatNameBytes));
  if (!r.Done()) return r.Fail();
  if (!EnsureStats(c)) {
    SendStats(c, S_STATS_STORED, k_EResultFail, nullptr);
    return;
  }
  uint32_t result = k_EResultOK;
  std::map<std::string, StoredStat> changed;
  std::map<std::string, int64_t> increments;
  for (const StatValue& v : stats) {
    const StatSchema* s = FindStatSchema(m_schema, v.name);
    if (!s || s->type != v.type) {
      result = k_EResultInvalidParam;
      continue;
    }
    auto it = c.stats.find(v.name);
    const int32_t old = it != c.stats.end() ? it->second.ivalue : s->defaultValue;
    if (s->type == STAT_TYPE_INT) {
      const int64_t change = static_cast<int64_t>(v.ivalue) - old;
      if (v.ivalue < s->minValue || v.ivalue > s->maxValue || (s->incrementOnly && v.ivalue < old) ||
          change > s->maxChange || -change > s->maxChange) {
        LogRefusal("stat refused", c,
                   "stat " + LogSafe(v.name) + " of user " + U(c.user) +
                       " refused: " + std::to_string(v.ivalue) + " after " + std::to_string(old));
        result = k_EResultInvalidParam;
        continue;
      }
      if (v.ivalue == old && it != c.stats.end()) {
        ForgetHeldStat(c.user, v.name);
        continue;
      }
      // However small each change, one every store would add up without end: a user's change
      // of one stat counts once an interval. One that comes sooner waits for the interval to
      // pass, and the latest one waiting counts then.
      if (m_config.statIntervalMs != 0) {
        auto user = m_statChanges.find(c.user);
        if (user != m_statChanges.end()) {
          auto last = user->second.find(v.name);
          if (last != user->second.end() && nowMs - last->second < m_config.statIntervalMs) {
            m_heldStats[c.user][v.name] = HeldStat{v.ivalue, old, last->second + m_config.statIntervalMs};
            continue;
          }
        }
      }
      ForgetHeldStat(c.user, v.name);
      changed[v.name] = StoredStat{v.ivalue, static_cast<float>(v.ivalue)};
      if (s->aggregate && v.ivalue > old) increments[s->aggregate] += v.ivalue - old;
    } else {
      if (!(v.fvalue == v.fvalue)) {  // NaN
        result = k_EResultInvalidParam;
        continue;
      }
      changed[v.name] = StoredStat{0, v.fvalue};
    }
  }
  std::map<std::string, uint32_t> unlocked;
  const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
  for (const std::string& name : achieved) {
    if (!FindAchievementSchema(m_schema, name)) {
      result = k_EResultInvalidParam;
      continue;
    }
    if (!c.achievements.count(name)) unlocked[name] = now;
  }
  if ((!changed.empty() || !unlocked.empty()) && !m_store.SaveStats(c.user, changed, unlocked, increments)) {
    LogRefusal("stats cannot be stored", c, "stats of user " + U(c.user) + " cannot be stored");
    SendStats(c, S_STATS_STORED, k_EResultFail, nullptr);
    return;
  }
  for (const auto& [name, v] : changed) {
    c.stats[name] = v;
    if (m_config.statIntervalMs != 0 && FindStatSchema(m_schema, name)->type == STAT_TYPE_INT)
      m_statChanges[c.user][name] = nowMs;
  }
  std::vector<std::string> newly;
  for (const auto& [name, t] : unlocked) {
    c.achievements[name] = t;
    newly.push_back(name);
    Log("achievement", "user " + U(c.user) + " unlocked " + LogSafe(name));
  }
  SendStats(c, S_STATS_STORED, result, &newly);
}

const CLobbyService::HeldStat* CLobbyService::HeldStatOf(uint64_t user, const std::string& stat) const {
  auto u = m_heldStats.find(user);
  if (u == m_heldStats.end()) return nullptr;
  auto s = u->second.find(stat);
  return s == u->second.end() ? nullptr : &s->second;
}

void CLobbyService::ForgetHeldStat(uint64_t user, const std::string& stat) {
  auto u = m_heldStats.find(user);
  if (u == m_heldStats.end()) return;
  u->second.erase(stat);
  if (u->second.empty()) m_heldStats.erase(u);
}

void CLobbyService::CountHeldStats(uint64_t nowMs, bool all) {
  for (auto u = m_heldStats.begin(); u != m_heldStats.end();) {
    const uint64_t user = u->first;
    std::map<std::string, StoredStat> changed;
    std::map<std::string, int64_t> increments;
    for (auto h = u->second.begin(); h != u->second.end();) {
      if (!all && nowMs < h->second.dueAt) {
        ++h;
        continue;
      }
      const HeldStat& held = h->second;
      changed[h->first] = StoredStat{held.value, static_cast<float>(held.value)};
      const StatSchema* schema = FindStatSchema(m_schema, h->first);
      if (schema && schema->aggregate && held.value > held.base)
        increments[schema->aggregate] += held.value - held.base;
      h = u->second.erase(h);
    }
    if (!changed.empty()) {
      if (!m_store.SaveStats(user, changed, {}, increments)) {
        // The store failed, not the user: no peer to name.
        Limited("stats cannot be stored", m_config.refusalLinesPerSecond,
                "stats of user " + U(user) + " cannot be stored");
      } else {
        Conn* c = UserConn(user);
        for (const auto& [name, v] : changed) {
          if (c && c->statsLoaded) c->stats[name] = v;
          m_statChanges[user][name] = nowMs;
        }
      }
    }
    u = u->second.empty() ? m_heldStats.erase(u) : std::next(u);
  }
}

void CLobbyService::OnGlobalStats(Conn& c, Reader& r) {
  uint64_t call = r.U64();
  r.I32();  // days of history: the service keeps totals only
  if (!r.Done()) return r.Fail();
  std::map<std::string, int64_t> values;
  bool ok = m_store.LoadGlobalStats(values);
  Writer w(S_GLOBAL_STATS);
  w.U64(call);
  w.U32(ok ? k_EResultOK : k_EResultFail);
  std::vector<std::pair<std::string, int64_t>> rows;
  if (ok)
    for (const std::string& name : m_schema.globalStats) rows.emplace_back(name, values[name]);
  w.U32(static_cast<uint32_t>(rows.size()));
  for (const auto& [name, v] : rows) {
    w.Str(name);
    w.I64(v);
  }
  Send(c, w.Frame());
}

void CLobbyService::OnFindLeaderboard(Conn& c, Reader& r) {
  uint64_t call = r.U64();
  std::string name = r.Str(kMaxStatNameBytes);
  if (!r.Done()) return r.Fail();
  uint64_t handle = 0;
  int entries = 0;
  bool found = m_store.FindLeaderboard(name, handle, entries);
  Writer w(S_LEADERBOARD_FOUND);
  w.U64(call);
  w.U8(found ? 1 : 0);
  w.U64(found ? handle : 0);
  w.Str(found ? name : std::string());
  w.I32(entries);
  Send(c, w.Frame());
}

// ---- time ----

void CLobbyService::Tick(uint64_t nowMs) {
  if (nowMs - m_lastSweep < kSweepIntervalMs && m_lastSweep != 0) return;
  m_lastSweep = nowMs;
  m_now = nowMs;
  m_logLimit.Sweep(nowMs, m_log);
  for (auto& [id, c] : m_conns) {
    if (c.listWaiting && c.welcomed && nowMs - c.lastListAt >= m_config.listIntervalMs) {
      c.listWaiting = false;
      LobbyListRequest q = std::move(c.waitingList);
      AnswerLobbyList(c, q, nowMs);
    }
    if (!c.dataWaiting.empty() && c.welcomed) AnswerWaitingData(c, nowMs);
  }
  CountHeldStats(nowMs, false);
  TellWaitingWrites(nowMs);
  for (auto it = m_statChanges.begin(); it != m_statChanges.end();) {
    std::map<std::string, uint64_t>& stats = it->second;
    for (auto s = stats.begin(); s != stats.end();)
      s = nowMs - s->second >= m_config.statIntervalMs ? stats.erase(s) : std::next(s);
    it = stats.empty() ? m_statChanges.erase(it) : std::next(it);
  }
  for (auto it = m_newAccounts.begin(); it != m_newAccounts.end();) {
    std::deque<uint64_t>& made = it->second;
    while (!made.empty() && nowMs - made.front() >= m_config.newAccountWindowMs) made.pop_front();
    it = made.empty() ? m_newAccounts.erase(it) : std::next(it);
  }
  std::vector<SessionKey> expired;
  for (const SessionKey& key : m_requests) {
    auto s = m_sessions.find(key);
    if (s == m_sessions.end() || nowMs - s->second.requestedAt >= m_config.sessionRequestTimeoutMs)
      expired.push_back(key);
  }
  for (const SessionKey& key : expired) {
    m_requests.erase(key);
    auto s = m_sessions.find(key);
    if (s == m_sessions.end()) continue;
    Log("session request expired", "session request from user " + U(key.second) + " to user " + U(key.first) +
                                       " expired, " + std::to_string(s->second.held.size()) +
                                       " messages dropped");
    m_sessions.erase(s);
    UnlinkPeersIfUnused(key.first, key.second);
    Writer w(S_P2P_CONNECT_FAIL);
    w.U64(key.first);
    w.U8(k_EP2PSessionErrorTimeout);
    SendToUser(key.second, w.Frame());
  }
  std::vector<std::pair<ConnId, const char*>> stale;
  for (const auto& [id, c] : m_conns) {
    if (!c.welcomed && nowMs - c.connectedAt >= m_config.helloTimeoutMs)
      stale.emplace_back(id, "no logon");
    else if (c.welcomed && nowMs - c.lastSeen >= m_config.idleTimeoutMs)
      stale.emplace_back(id, "silent");
  }
  for (const auto& [id, why] : stale) Drop(id, why, nowMs);
}

// ---- checks ----

std::vector<CLobbyService::LobbyView> CLobbyService::Lobbies() const {
  std::vector<LobbyView> out;
  for (const auto& [id, l] : m_lobbies) out.push_back(LobbyView{id, l.owner, l.joinable, l.members});
  return out;
}

bool CLobbyService::CheckConsistency(std::string& fault) const {
  for (const auto& [id, l] : m_lobbies) {
    if (l.members.empty()) {
      fault = "empty lobby " + U(id);
      return false;
    }
    if (std::find(l.members.begin(), l.members.end(), l.owner) == l.members.end()) {
      fault = "owner of lobby " + U(id) + " is not a member";
      return false;
    }
    std::set<uint64_t> seen;
    for (uint64_t m : l.members) {
      if (!seen.insert(m).second) {
        fault = "user " + U(m) + " twice in lobby " + U(id);
        return false;
      }
      auto o = m_online.find(m);
      auto c = o == m_online.end() ? m_conns.end() : m_conns.find(o->second);
      if (c == m_conns.end() || c->second.lobby != id) {
        fault = "member " + U(m) + " of lobby " + U(id) + " is not there";
        return false;
      }
    }
  }
  for (const auto& [id, c] : m_conns) {
    if (c.lobby == 0) continue;
    auto l = m_lobbies.find(c.lobby);
    if (l == m_lobbies.end() ||
        std::find(l->second.members.begin(), l->second.members.end(), c.user) == l->second.members.end()) {
      fault = "user " + U(c.user) + " is in a lobby that does not list it";
      return false;
    }
  }
  return true;
}

}  // namespace lobby
