#include "platform/steam/steam_client.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/os/os.h"

namespace {

constexpr uint32_t kFirstProbeWaitMs = 500;
constexpr uint32_t kProbeIntervalMs = 2000;
constexpr uint32_t kReconnectIntervalMs = 2000;
constexpr uint32_t kInitConnectWaitMs = 1500;
constexpr uint32_t kInitWelcomeWaitMs = 3000;
constexpr uint32_t kKeepAliveMs = 5000;
constexpr uint32_t kSilenceLimitMs = 20000;
constexpr size_t kReadChunk = 256 * 1024;
constexpr size_t kMaxFramesPerPump = 20000;
// What one sender may have waiting: per channel, and on all channels together. Honest peers
// have a handful of messages waiting at most; the accept rule bounds the number of senders.
constexpr size_t kMaxWaitingBytesPerChannel = 1024 * 1024;
constexpr size_t kMaxWaitingMessagesPerChannel = 2048;
constexpr size_t kMaxWaitingBytesPerSender = 4 * 1024 * 1024;
constexpr size_t kMaxKnownLobbies = 2000;

// A transport for a player whose identity file cannot be used: the service is never there.
class CNoTransport : public ISteamTransport {
 public:
  int Probe(uint32_t) override { return -1; }
  int Connect(uint32_t) override { return -1; }
  bool Send(const uint8_t*, size_t) override { return false; }
  bool Flush() override { return false; }
  bool Receive(std::vector<uint8_t>&, size_t, uint32_t) override { return false; }
  void Close() override {}
  bool IsConnected() const override { return false; }
};

CSteamClient* g_CurrentClient = nullptr;
std::unique_ptr<CSteamClient> g_PlayerClient;

}  // namespace

CSteamClient* SteamClient_Current() {
  if (g_CurrentClient) return g_CurrentClient;
  if (!g_PlayerClient) {
    CSteamIdentity identity;
    std::unique_ptr<ISteamTransport> transport;
    if (LoadOrCreateIdentity(identity)) {
      transport = MakeSocketTransport(identity.serviceHost, identity.servicePort);
    } else {
      identity = CSteamIdentity();
      transport = std::make_unique<CNoTransport>();
    }
    g_PlayerClient = std::make_unique<CSteamClient>(identity, std::move(transport));
  }
  return g_PlayerClient.get();
}

void SteamClient_SetCurrent(CSteamClient* client) {
  g_CurrentClient = client;
}

CSteamClient::CSteamClient(const CSteamIdentity& identity, std::unique_ptr<ISteamTransport> transport)
    : m_identity(identity), m_transport(std::move(transport)) {
  m_user.m_client = this;
  m_friends.m_client = this;
  m_matchmaking.m_client = this;
  m_networking.m_client = this;
  m_userStats.m_client = this;
  m_utils.m_client = this;
  for (uint32_t f : m_identity.friends) {
    FriendInfo info;
    info.id = MakeUserSteamID(f);
    m_friendList.push_back(info);
  }
}

CSteamClient::~CSteamClient() {
  if (m_transport) m_transport->Close();
  for (CCallbackBase* cb : m_callbacks) cb->m_client = nullptr;
  for (auto& [call, cb] : m_callResults) cb->m_client = nullptr;
  if (g_CurrentClient == this) g_CurrentClient = nullptr;
}

uint32_t SteamMonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

uint32_t CSteamClient::Now() const {
  return m_clock ? *m_clock : SteamMonotonicMs();
}

// ---- connection ----

bool CSteamClient::IsRunning() {
  if (m_identity.accountId == 0) return false;
  if (m_initialized) {
    Advance(0);
    return m_state == STATE_HELLO_SENT || m_state == STATE_LOGGED_ON;
  }
  uint32_t now = Now();
  if (m_probeResult == 0 || now - m_lastProbe >= kProbeIntervalMs) {
    int r = m_transport->Probe(m_probeResult == 0 && m_lastProbe == 0 ? kFirstProbeWaitMs : 0);
    if (r != 0) {
      m_probeResult = r;
      m_lastProbe = now;
    } else if (m_lastProbe == 0) {
      m_lastProbe = now;  // the first probe timed out: answer no until it completes
      m_probeResult = -1;
    }
  }
  return m_probeResult > 0;
}

bool CSteamClient::Init() {
  if (m_state == STATE_LOGGED_ON) return true;
  if (m_identity.accountId == 0) return false;
  m_transport->Close();
  m_decoder = lobby::FrameDecoder();
  m_state = STATE_OFFLINE;
  m_refused = false;
  if (m_transport->Connect(kInitConnectWaitMs) != 1) {
    m_transport->Close();
    m_probeResult = -1;
    m_lastProbe = Now();
    return false;
  }
  m_state = STATE_CONNECTING;
  SendHello();
  // Wait for the welcome; anything after it stays in the decoder for the next pump.
  uint32_t start = Now();
  while (m_state == STATE_HELLO_SENT) {
    uint32_t elapsed = Now() - start;
    if (elapsed >= kInitWelcomeWaitMs) break;
    m_readBuffer.clear();
    if (!m_transport->Receive(m_readBuffer, kReadChunk, kInitWelcomeWaitMs - elapsed)) break;
    if (!m_readBuffer.empty()) m_decoder.Feed(m_readBuffer.data(), m_readBuffer.size());
    std::vector<uint8_t> body;
    if (m_decoder.Next(body)) {
      lobby::Reader r(body.data(), body.size());
      if (r.Type() != lobby::S_WELCOME) break;
      uint32_t result = r.U32();
      uint64_t user = r.U64();
      if (!r.Done() || result != k_EResultOK || user != GetSteamID().ConvertToUint64()) {
        OsLog("steam: the lobby service refused this identity (result %u)", result);
        m_refused = true;
        break;
      }
      m_state = STATE_LOGGED_ON;
      m_lastReceive = Now();
    }
    if (m_decoder.Broken()) break;
  }
  if (m_state != STATE_LOGGED_ON) {
    m_transport->Close();
    m_state = STATE_OFFLINE;
    return false;
  }
  m_initialized = true;
  return true;
}

void CSteamClient::SendHello() {
  lobby::HelloMsg hello;
  hello.appId = k_VellamorAppId;
  hello.user = GetSteamID().ConvertToUint64();
  hello.secret = m_identity.secret;
  hello.persona = m_identity.personaName;
  for (const FriendInfo& f : m_friendList) hello.friends.push_back(f.id.ConvertToUint64());
  m_state = STATE_HELLO_SENT;
  m_lastReceive = Now();
  SendFrame(lobby::EncodeHello(hello));
}

// Moves a lost connection towards a new one; true while connected.
bool CSteamClient::Advance(uint32_t waitMs) {
  if (!m_initialized || m_refused) return m_transport->IsConnected();
  uint32_t now = Now();
  if (m_state == STATE_OFFLINE) {
    if (now - m_lastConnectAttempt < kReconnectIntervalMs) return false;
    m_lastConnectAttempt = now;
    m_decoder = lobby::FrameDecoder();
    m_state = STATE_CONNECTING;
  }
  if (m_state == STATE_CONNECTING) {
    int r = m_transport->Connect(waitMs);
    if (r < 0) {
      m_transport->Close();
      m_state = STATE_OFFLINE;
      return false;
    }
    if (r == 0) return false;
    SendHello();
  }
  return true;
}

bool CSteamClient::SendFrame(const std::vector<uint8_t>& frame) {
  if (m_state != STATE_LOGGED_ON && m_state != STATE_HELLO_SENT) return false;
  if (!m_transport->Send(frame.data(), frame.size())) {
    OnConnectionLost("send failed");
    return false;
  }
  m_lastSend = Now();
  return true;
}

void CSteamClient::Shutdown() {
  m_transport->Close();
  m_state = STATE_OFFLINE;
  m_initialized = false;
  m_refused = false;
  m_probeResult = 0;
  m_lastProbe = 0;
  ForgetServiceState();
  m_pendingCalls.clear();
  for (auto& [call, cb] : m_callResults) cb->m_client = nullptr;
  m_callResults.clear();
  m_events.clear();
  m_incoming.clear();
  m_incomingBytesBySender.clear();
  m_statsReceived = false;
  m_stats.clear();
  m_achievements.clear();
  m_globalStatsReceived = false;
  m_globalStats.clear();
  m_leaderboards.clear();
}

void CSteamClient::ForgetServiceState() {
  m_lobbies.clear();
  m_lastList.clear();
  m_sessionRequests.clear();
  m_openSessions.clear();
  for (FriendInfo& f : m_friendList) {
    f.online = false;
    f.app = 0;
    f.lobby = CSteamID();
  }
}

void CSteamClient::OnConnectionLost(const char* why) {
  if (m_state == STATE_OFFLINE) return;
  OsLog("steam: connection to the lobby service lost (%s)", why);
  m_transport->Close();
  m_state = STATE_OFFLINE;
  m_lastConnectAttempt = Now();
  ForgetServiceState();
  // Every call under way ends with a failure, so no screen waits for an answer that cannot come.
  std::map<SteamAPICall_t, CallKind> pending;
  pending.swap(m_pendingCalls);
  for (auto& [call, kind] : pending) {
    switch (kind) {
      case CALL_LOBBY_CREATED:
        PostResult(call, true, LobbyCreated_t{k_EResultNoConnection, 0});
        break;
      case CALL_LOBBY_ENTER:
        PostResult(call, true, LobbyEnter_t{0, 0, false, k_EChatRoomEnterResponseError});
        break;
      case CALL_LOBBY_LIST:
        PostResult(call, true, LobbyMatchList_t{0});
        break;
      case CALL_GLOBAL_STATS:
        PostResult(call, true, GlobalStatsReceived_t{k_VellamorAppId, k_EResultNoConnection});
        break;
      case CALL_LEADERBOARD:
        PostResult(call, true, LeaderboardFindResult_t{0, 0});
        break;
    }
  }
}

void CSteamClient::Pump() {
  if (m_inPump) return;  // a handler that runs the callbacks again gets nothing
  m_inPump = true;
  Deliver();
  Advance(0);
  if (m_state == STATE_HELLO_SENT || m_state == STATE_LOGGED_ON) {
    size_t frames = 0;
    std::vector<uint8_t> body;
    // Frames already buffered (after a welcome read by Init) go first.
    while (frames < kMaxFramesPerPump && m_decoder.Next(body)) {
      Process(body);
      Deliver();
      ++frames;
      if (m_state == STATE_OFFLINE) break;
    }
    while (frames < kMaxFramesPerPump && (m_state == STATE_HELLO_SENT || m_state == STATE_LOGGED_ON)) {
      m_readBuffer.clear();
      bool open = m_transport->Receive(m_readBuffer, kReadChunk, 0);
      if (!m_readBuffer.empty()) {
        m_lastReceive = Now();
        m_decoder.Feed(m_readBuffer.data(), m_readBuffer.size());
      }
      while (frames < kMaxFramesPerPump && m_decoder.Next(body)) {
        Process(body);
        Deliver();
        ++frames;
        if (m_state == STATE_OFFLINE) break;
      }
      if (m_decoder.Broken()) {
        OnConnectionLost("bad frame from the service");
        break;
      }
      if (!open) {
        OnConnectionLost("closed by the service");
        break;
      }
      if (m_readBuffer.empty()) break;
    }
    if (m_state == STATE_LOGGED_ON && m_transport->NeedsKeepAlive()) {
      uint32_t now = Now();
      if (now - m_lastReceive >= kSilenceLimitMs) {
        OnConnectionLost("no answer");
      } else if (now - m_lastSend >= kKeepAliveMs) {
        lobby::Writer w(lobby::C_PING);
        w.U64(now);
        SendFrame(w.Frame());
      }
    }
    if (m_state != STATE_OFFLINE && !m_transport->Flush()) OnConnectionLost("send failed");
  }
  Deliver();
  m_inPump = false;
}

// ---- delivery ----

void CSteamClient::PostRaw(int iCallback, SteamAPICall_t call, bool ioFailure, const void* data,
                           size_t size) {
  Event e;
  e.iCallback = iCallback;
  e.call = call;
  e.ioFailure = ioFailure;
  e.record.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  m_events.push_back(std::move(e));
}

void CSteamClient::Deliver() {
  while (!m_events.empty()) {
    Event e = std::move(m_events.front());
    m_events.pop_front();
    // Handlers read the record in place and may change it, as the game's own handlers do.
    std::vector<uint8_t> record = e.record;
    if (e.call != k_uAPICallInvalid) {
      auto it = m_callResults.find(e.call);
      if (it == m_callResults.end()) continue;
      CCallbackBase* cb = it->second;
      m_callResults.erase(it);
      cb->m_client = nullptr;
      cb->Run(record.data(), e.ioFailure, e.call);
      continue;
    }
    std::vector<CCallbackBase*> targets;
    for (CCallbackBase* cb : m_callbacks)
      if (cb->GetICallback() == e.iCallback) targets.push_back(cb);
    for (CCallbackBase* cb : targets) {
      // A handler may unregister (or destroy) a later one.
      if (std::find(m_callbacks.begin(), m_callbacks.end(), cb) == m_callbacks.end()) continue;
      record = e.record;
      cb->Run(record.data());
    }
  }
}

void CSteamClient::RegisterCallback(CCallbackBase* callback, int iCallback) {
  if (!callback) return;
  (void)iCallback;
  if (callback->m_client) callback->m_client->UnregisterCallback(callback);
  callback->m_client = this;
  m_callbacks.push_back(callback);
}

void CSteamClient::UnregisterCallback(CCallbackBase* callback) {
  auto it = std::find(m_callbacks.begin(), m_callbacks.end(), callback);
  if (it != m_callbacks.end()) m_callbacks.erase(it);
  if (callback) callback->m_client = nullptr;
}

void CSteamClient::RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
  if (!callback || call == k_uAPICallInvalid) return;
  auto it = m_callResults.find(call);
  if (it != m_callResults.end()) it->second->m_client = nullptr;
  m_callResults[call] = callback;
  callback->m_client = this;
}

void CSteamClient::UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
  auto it = m_callResults.find(call);
  if (it != m_callResults.end() && it->second == callback) m_callResults.erase(it);
  if (callback) callback->m_client = nullptr;
}

void CSteamClient::UnregisterCallbackAnywhere(CCallbackBase* callback) {
  if (callback && callback->m_client) callback->m_client->UnregisterCallback(callback);
}

void CSteamClient::UnregisterCallResultAnywhere(CCallbackBase* callback, SteamAPICall_t call) {
  if (callback && callback->m_client) callback->m_client->UnregisterCallResult(callback, call);
}

SteamAPICall_t CSteamClient::NewCall(CallKind kind) {
  SteamAPICall_t call = m_nextCall++;
  m_pendingCalls[call] = kind;
  return call;
}

// ---- peer-to-peer queues ----

bool CSteamClient::TakesFrom(int channel, uint64_t sender) const {
  if (!m_openSessions.count(sender)) return false;
  if (!m_readChannels.empty() && !m_readChannels.count(channel)) return false;
  if (m_channelPeer.IsValid() && m_peerChannels.count(channel))
    return sender == m_channelPeer.ConvertToUint64();
  return true;
}

void CSteamClient::QueueIncoming(CSteamID from, int channel, std::vector<uint8_t> data) {
  const uint64_t sender = from.ConvertToUint64();
  if (!TakesFrom(channel, sender)) {
    OsLog("steam: message from %u on channel %d dropped: not taken from that sender on that channel",
          from.GetAccountID(), channel);
    return;
  }
  SenderQueue& q = m_incoming[channel].senders[sender];
  size_t& senderBytes = m_incomingBytesBySender[sender];
  if (q.packets.size() >= kMaxWaitingMessagesPerChannel ||
      q.bytes + data.size() > kMaxWaitingBytesPerChannel ||
      senderBytes + data.size() > kMaxWaitingBytesPerSender) {
    OsLog("steam: message from %u on channel %d dropped: too much waiting from that sender",
          from.GetAccountID(), channel);
    if (q.packets.empty()) m_incoming[channel].senders.erase(sender);
    if (senderBytes == 0) m_incomingBytesBySender.erase(sender);
    return;
  }
  q.bytes += data.size();
  senderBytes += data.size();
  q.packets.push_back(Packet{from, std::move(data)});
}

CSteamClient::SenderQueue* CSteamClient::NextSender(int channel, uint64_t* sender) {
  auto c = m_incoming.find(channel);
  if (c == m_incoming.end() || c->second.senders.empty()) return nullptr;
  // The first sender after the one served last, in id order and round again.
  auto it = c->second.senders.upper_bound(c->second.lastServed);
  if (it == c->second.senders.end()) it = c->second.senders.begin();
  *sender = it->first;
  return &it->second;
}

CSteamClient::Packet CSteamClient::TakeFrom(int channel, uint64_t sender) {
  ChannelQueue& c = m_incoming[channel];
  auto it = c.senders.find(sender);
  if (it == c.senders.end() || it->second.packets.empty()) return Packet{};
  Packet packet = std::move(it->second.packets.front());
  it->second.packets.pop_front();
  const size_t size = packet.data.size();
  it->second.bytes -= size;
  auto total = m_incomingBytesBySender.find(sender);
  if (total != m_incomingBytesBySender.end() && (total->second -= size) == 0)
    m_incomingBytesBySender.erase(total);
  if (it->second.packets.empty()) c.senders.erase(it);
  c.lastServed = sender;
  return packet;
}

void CSteamClient::DropIncoming(const std::function<bool(int, uint64_t)>& drop) {
  for (auto c = m_incoming.begin(); c != m_incoming.end();) {
    for (auto q = c->second.senders.begin(); q != c->second.senders.end();) {
      if (!drop(c->first, q->first)) {
        ++q;
        continue;
      }
      auto total = m_incomingBytesBySender.find(q->first);
      if (total != m_incomingBytesBySender.end() && (total->second -= q->second.bytes) == 0)
        m_incomingBytesBySender.erase(total);
      q = c->second.senders.erase(q);
    }
    c = c->second.senders.empty() ? m_incoming.erase(c) : std::next(c);
  }
}

// ---- the copy of the service's state ----

CSteamClient::Lobby* CSteamClient::FindLobby(CSteamID id) {
  auto it = m_lobbies.find(id.ConvertToUint64());
  return it == m_lobbies.end() ? nullptr : &it->second;
}

CSteamClient::Lobby* CSteamClient::FindMemberLobby(CSteamID id) {
  Lobby* l = FindLobby(id);
  return l && l->isMember ? l : nullptr;
}

bool CSteamClient::SharesLobbyWith(CSteamID user) const {
  for (const auto& [id, l] : m_lobbies) {
    if (!l.isMember) continue;
    for (const Member& m : l.members)
      if (m.id == user) return true;
  }
  return false;
}

void CSteamClient::ApplySnapshot(const lobby::LobbySnapshot& s, bool member) {
  if (!member && m_lobbies.size() >= kMaxKnownLobbies && !m_lobbies.count(s.id)) {
    // Forget lobbies seen only in searches before growing without bound.
    for (auto it = m_lobbies.begin(); it != m_lobbies.end();)
      it = it->second.isMember ? std::next(it) : m_lobbies.erase(it);
  }
  Lobby& l = m_lobbies[s.id];
  if (!member && l.isMember) {
    // A search result for a lobby this user is in: the member view already has everything.
    return;
  }
  l.id = CSteamID(s.id);
  l.owner = CSteamID(s.owner);
  l.type = s.type;
  l.maxMembers = s.maxMembers;
  l.joinable = s.joinable != 0;
  l.isMember = member;
  l.memberCount = s.memberCount;
  l.data.clear();
  for (const lobby::KeyValue& kv : s.data) l.data[kv.key] = kv.value;
  l.members.clear();
  for (const lobby::LobbyMemberInfo& mi : s.members) {
    Member m;
    m.id = CSteamID(mi.id);
    for (const lobby::KeyValue& kv : mi.data) m.data[kv.key] = kv.value;
    l.members.push_back(std::move(m));
    m_names[mi.id] = mi.name;
  }
}

void CSteamClient::ApplyStats(const std::vector<lobby::StatValue>& stats) {
  for (const lobby::StatValue& v : stats) {
    Stat& s = m_stats[v.name];
    s.type = v.type;
    s.ivalue = v.ivalue;
    s.fvalue = v.fvalue;
  }
}

static void CopyName(char* dest, size_t cap, const std::string& text) {
  size_t n = std::min(cap - 1, text.size());
  std::memcpy(dest, text.data(), n);
  dest[n] = 0;
}

void CSteamClient::Process(const std::vector<uint8_t>& body) {
  lobby::Reader r(body.data(), body.size());
  const uint16_t type = r.Type();
  switch (type) {
    case lobby::S_WELCOME: {
      uint32_t result = r.U32();
      uint64_t user = r.U64();
      if (!r.Done()) break;
      if (result != k_EResultOK || user != GetSteamID().ConvertToUint64()) {
        OsLog("steam: the lobby service refused this identity (result %u)", result);
        m_refused = true;
        OnConnectionLost("refused");
        return;
      }
      if (m_state == STATE_HELLO_SENT) m_state = STATE_LOGGED_ON;
      return;
    }
    case lobby::S_PONG:
      r.U64();
      if (r.Done()) return;
      break;
    case lobby::S_LOBBY_CREATED: {
      uint64_t call = r.U64();
      uint32_t result = r.U32();
      uint64_t lobbyId = r.U64();
      if (!r.Done()) break;
      if (m_pendingCalls.erase(call))
        PostResult(call, false, LobbyCreated_t{static_cast<EResult>(result), lobbyId});
      return;
    }
    case lobby::S_LOBBY_ENTER: {
      uint64_t call = r.U64();
      uint64_t lobbyId = r.U64();
      uint32_t response = r.U32();
      if (!r.Done()) break;
      if (m_pendingCalls.erase(call)) PostResult(call, false, LobbyEnter_t{lobbyId, 0, false, response});
      return;
    }
    case lobby::S_LOBBY_STATE: {
      lobby::LobbySnapshot s;
      if (!lobby::ReadSnapshot(r, s) || !r.Done()) break;
      // Membership of one lobby at a time: a new member view replaces any other.
      for (auto& [id, l] : m_lobbies)
        if (id != s.id && l.isMember) l.isMember = false, l.members.clear();
      ApplySnapshot(s, true);
      return;
    }
    case lobby::S_LOBBY_MEMBER: {
      uint64_t lobbyId = r.U64();
      uint64_t user = r.U64();
      std::string name = r.Str(lobby::kMaxPersonaBytes);
      uint32_t change = r.U32();
      uint64_t maker = r.U64();
      if (!r.Done()) break;
      Lobby* l = FindMemberLobby(CSteamID(lobbyId));
      if (!l) return;
      auto it = std::find_if(l->members.begin(), l->members.end(),
                             [&](const Member& m) { return m.id.ConvertToUint64() == user; });
      if (change & lobby::MEMBER_ENTERED) {
        if (it == l->members.end()) {
          Member m;
          m.id = CSteamID(user);
          l->members.push_back(m);
        }
        m_names[user] = name;
      } else if (it != l->members.end()) {
        l->members.erase(it);
      }
      l->memberCount = static_cast<int>(l->members.size());
      Post(LobbyChatUpdate_t{lobbyId, user, maker, change});
      return;
    }
    case lobby::S_LOBBY_DATA: {
      uint64_t lobbyId = r.U64();
      uint64_t member = r.U64();
      std::string key = r.Str(lobby::kMaxLobbyKeyBytes);
      std::string value = r.Str(lobby::kMaxLobbyValueBytes);
      if (!r.Done()) break;
      Lobby* l = FindMemberLobby(CSteamID(lobbyId));
      if (!l) return;
      if (member == lobbyId) {
        if (value.empty())
          l->data.erase(key);
        else
          l->data[key] = value;
      } else {
        for (Member& m : l->members)
          if (m.id.ConvertToUint64() == member) {
            if (value.empty())
              m.data.erase(key);
            else
              m.data[key] = value;
          }
      }
      Post(LobbyDataUpdate_t{lobbyId, member, 1});
      return;
    }
    case lobby::S_LOBBY_OWNER: {
      uint64_t lobbyId = r.U64();
      uint64_t owner = r.U64();
      if (!r.Done()) break;
      Lobby* l = FindMemberLobby(CSteamID(lobbyId));
      if (!l) return;
      l->owner = CSteamID(owner);
      Post(LobbyDataUpdate_t{lobbyId, lobbyId, 1});
      return;
    }
    case lobby::S_LOBBY_JOINABLE: {
      uint64_t lobbyId = r.U64();
      uint8_t joinable = r.U8();
      if (!r.Done()) break;
      Lobby* l = FindMemberLobby(CSteamID(lobbyId));
      if (!l) return;
      l->joinable = joinable != 0;
      Post(LobbyDataUpdate_t{lobbyId, lobbyId, 1});
      return;
    }
    case lobby::S_LOBBY_LEFT: {
      uint64_t lobbyId = r.U64();
      if (!r.Done()) break;
      m_lobbies.erase(lobbyId);
      return;
    }
    case lobby::S_LOBBY_LIST: {
      uint64_t call = r.U64();
      uint32_t n = r.Count(lobby::kMaxLobbyListResults);
      std::vector<lobby::LobbySnapshot> rows(n);
      for (uint32_t i = 0; i < n && r.Ok(); ++i) lobby::ReadSnapshot(r, rows[i]);
      if (!r.Done()) break;
      if (!m_pendingCalls.erase(call)) return;
      for (auto it = m_lobbies.begin(); it != m_lobbies.end();)
        it = it->second.isMember ? std::next(it) : m_lobbies.erase(it);
      m_lastList.clear();
      for (const lobby::LobbySnapshot& s : rows) {
        ApplySnapshot(s, false);
        m_lastList.push_back(CSteamID(s.id));
      }
      PostResult(call, false, LobbyMatchList_t{n});
      return;
    }
    case lobby::S_LOBBY_DATA_RESULT: {
      uint64_t lobbyId = r.U64();
      uint8_t success = r.U8();
      lobby::LobbySnapshot s;
      if (success && !lobby::ReadSnapshot(r, s)) break;
      if (!r.Done()) break;
      if (success) ApplySnapshot(s, false);
      Post(LobbyDataUpdate_t{lobbyId, lobbyId, success});
      return;
    }
    case lobby::S_P2P_MESSAGE: {
      uint64_t from = r.U64();
      int32_t channel = r.I32();
      std::vector<uint8_t> data = r.Blob(lobby::kMaxP2PPayload);
      if (!r.Done()) break;
      QueueIncoming(CSteamID(from), channel, std::move(data));
      return;
    }
    case lobby::S_P2P_SESSION_REQUEST: {
      uint64_t remote = r.U64();
      if (!r.Done()) break;
      m_sessionRequests.insert(remote);
      Post(P2PSessionRequest_t{CSteamID(remote)});
      return;
    }
    case lobby::S_P2P_CONNECT_FAIL: {
      uint64_t remote = r.U64();
      uint8_t error = r.U8();
      if (!r.Done()) break;
      Post(P2PSessionConnectFail_t{CSteamID(remote), error});
      return;
    }
    case lobby::S_USER_INFO: {
      uint64_t user = r.U64();
      std::string name = r.Str(lobby::kMaxPersonaBytes);
      if (!r.Done()) break;
      m_names[user] = name;
      Post(PersonaStateChange_t{user, k_EPersonaChangeName});
      return;
    }
    case lobby::S_FRIEND_PRESENCE: {
      uint64_t user = r.U64();
      std::string name = r.Str(lobby::kMaxPersonaBytes);
      uint8_t online = r.U8();
      uint32_t app = r.U32();
      uint64_t lobbyId = r.U64();
      if (!r.Done()) break;
      for (FriendInfo& f : m_friendList) {
        if (f.id.ConvertToUint64() != user) continue;
        f.online = online != 0;
        f.app = app;
        f.lobby = CSteamID(lobbyId);
        if (!name.empty()) m_names[user] = name;
        Post(PersonaStateChange_t{user, k_EPersonaChangeStatus | k_EPersonaChangeGamePlayed});
      }
      return;
    }
    case lobby::S_STATS: {
      uint32_t result = r.U32();
      std::vector<lobby::StatValue> stats;
      std::vector<lobby::AchievementState> achievements;
      lobby::ReadStats(r, stats);
      lobby::ReadAchievements(r, achievements);
      if (!r.Done()) break;
      if (result == k_EResultOK) {
        m_statsReceived = true;
        m_stats.clear();
        ApplyStats(stats);
        m_achievements.clear();
        for (const lobby::AchievementState& a : achievements) {
          Achievement& row = m_achievements[a.name];
          row.achieved = a.achieved != 0;
          row.displayName = a.displayName;
          row.description = a.description;
          row.hidden.assign(1, a.hidden ? '1' : '0');
        }
      }
      Post(UserStatsReceived_t{k_VellamorAppId, static_cast<EResult>(result), GetSteamID()});
      return;
    }
    case lobby::S_STATS_STORED: {
      uint32_t result = r.U32();
      std::vector<lobby::StatValue> stats;
      lobby::ReadStats(r, stats);
      uint32_t n = r.Count(lobby::kMaxStatRows);
      std::vector<std::string> unlocked;
      for (uint32_t i = 0; i < n && r.Ok(); ++i) unlocked.push_back(r.Str(lobby::kMaxStatNameBytes));
      if (!r.Done()) break;
      // The service's values are the truth: a stat it refused is back to what it keeps.
      ApplyStats(stats);
      for (const std::string& name : unlocked) {
        auto it = m_achievements.find(name);
        if (it != m_achievements.end()) it->second.achieved = true;
        UserAchievementStored_t rec{};
        rec.m_nGameID = k_VellamorAppId;
        CopyName(rec.m_rgchAchievementName, sizeof rec.m_rgchAchievementName, name);
        Post(rec);
      }
      Post(UserStatsStored_t{k_VellamorAppId, static_cast<EResult>(result)});
      return;
    }
    case lobby::S_GLOBAL_STATS: {
      uint64_t call = r.U64();
      uint32_t result = r.U32();
      uint32_t n = r.Count(lobby::kMaxStatRows);
      std::map<std::string, int64_t> values;
      for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        std::string name = r.Str(lobby::kMaxStatNameBytes);
        values[name] = r.I64();
      }
      if (!r.Done()) break;
      if (!m_pendingCalls.erase(call)) return;
      if (result == k_EResultOK) {
        m_globalStats = std::move(values);
        m_globalStatsReceived = true;
      }
      PostResult(call, false, GlobalStatsReceived_t{k_VellamorAppId, static_cast<EResult>(result)});
      return;
    }
    case lobby::S_LEADERBOARD_FOUND: {
      uint64_t call = r.U64();
      uint8_t found = r.U8();
      uint64_t handle = r.U64();
      std::string name = r.Str(lobby::kMaxStatNameBytes);
      int32_t entries = r.I32();
      if (!r.Done()) break;
      if (!m_pendingCalls.erase(call)) return;
      if (found && handle != 0) m_leaderboards[handle] = {name, entries};
      PostResult(call, false,
                 LeaderboardFindResult_t{found ? handle : 0, static_cast<uint8_t>(found ? 1 : 0)});
      return;
    }
    default:
      break;
  }
  // The service speaks the same protocol; anything else means the stream cannot be trusted.
  OsLog("steam: malformed message %u from the lobby service", type);
  OnConnectionLost("malformed message");
}
